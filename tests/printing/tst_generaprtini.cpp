#include "foundation/StartSettings.h"
#include "platform/IniFile.h"
#include "platform/printers/FakePrinterCatalog.h"
#include "printing/GeneraPrtINI.h"
#include "support/TestEnv.h"

#include <QTest>

namespace
{

constexpr double Inch = 1440.0;

QByteArray crlf(const char* text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

const char* const FontBlock = "FontNorm=Courier New\n"
                              "FontNSiz=12\n"
                              "FontComp=Courier New\n"
                              "FontCSiz=7\n"
                              "FontSComp=Courier New\n"
                              "FontSCSiz=6\n";

QByteArray section(const char* name, const char* len, const char* wid, const char* colore)
{
    return crlf((QByteArray("[") + name + "]\nLunghezza=" + len + "\nLarghezza=" + wid +
                 "\nLandscape=0\nColore=" + colore + "\nTop=2\nBottom=2\n" + FontBlock)
                    .constData());
}

FakePrinterCatalog* installCatalog()
{
    auto c = std::make_unique<FakePrinterCatalog>();
    // The A4 sheet of the example: 7.9 x 11.3 inches printable.
    c->installed << FakePrinterCatalog::printer(QStringLiteral("Ufficio"), QStringLiteral("LPT1:"),
                                                QStringLiteral("HP LaserJet"), 1, 11.3 * Inch, 7.9 * Inch)
                 << FakePrinterCatalog::printer(QStringLiteral("Colori"), QStringLiteral("usb://Canon/X"),
                                                QStringLiteral("Canon"), 2, 12 * Inch, 8.0 * Inch)
                 // Same device on another port: a section of its own.
                 << FakePrinterCatalog::printer(QStringLiteral("Ufficio"),
                                                QStringLiteral("socket://10.0.0.5:9100"),
                                                QStringLiteral("HP LaserJet"), 1, 11 * Inch, 13.3 * Inch)
                 << FakePrinterCatalog::printer(QStringLiteral("Etichette"), QStringLiteral("usb://Zebra"),
                                                QStringLiteral("Zebra"), 1, 4 * Inch, 4 * Inch);
    c->defaultIndex = 1;
    FakePrinterCatalog* raw = c.get();
    setPrinterCatalog(std::move(c));
    return raw;
}

} // namespace

class TstGeneraPrtINI : public QObject
{
    Q_OBJECT
  private slots:
    void cleanup()
    {
        setPrinterCatalog(nullptr);
        G_DefPrinter.clear();
    }

    void fullGeneration()
    {
        TestEnv env;
        installCatalog();
        G_DefPrinter = QStringLiteral("Colori,Canon,usb://Canon/X");
        GeneraPrtINI(false);
        const QByteArray expected =
            crlf("[System]\nPrinter=Colori,Canon,usb://Canon/X\n"
                 "[Default]\nPrinter=Colori,usb://Canon/X\n"
                 "Lunghezza=66\nLarghezza=80\nLandscape=0\nColore=0\nTop=2\nBottom=2\n") +
            crlf(FontBlock) + section("Ufficio,LPT1:", "66", "80", "1") +
            section("Colori,usb://Canon/X", "72", "80", "2") +
            section("Ufficio,socket://10.0.0.5:9100", "66", "136", "1") +
            section("Etichette,usb://Zebra", "-1", "-1", "1");
        QCOMPARE(TestEnv::readFile(env.winDir() + QStringLiteral("QOR_PRT.INI")), expected);
    }

    void fullGenerationRebuildsAnExistingFile()
    {
        TestEnv env;
        installCatalog();
        env.writeFile(env.winDir() + QStringLiteral("QOR_PRT.INI"),
                      crlf("[System]\nPrinter=old\n[Default]\nPrinter=Old,LPT2:\nLunghezza=61\nExtra=1\n"
                           "[Ufficio,LPT1:]\nLunghezza=61\nLarghezza=132\nFontNorm=Arial\n"));
        GeneraPrtINI(false);
        const QString ini = QStringLiteral("QOR_PRT.INI");
        QCOMPARE(IniFile::read(ini, QStringLiteral("System"), QStringLiteral("Printer")), QString());
        QCOMPARE(IniFile::read(ini, QStringLiteral("Default"), QStringLiteral("Printer")),
                 QStringLiteral("Colori,usb://Canon/X"));
        QVERIFY(!IniFile::hasKey(ini, QStringLiteral("Default"), QStringLiteral("Extra")));
        QCOMPARE(IniFile::readSection(ini, QStringLiteral("Ufficio,LPT1:")).mid(0, 2),
                 (QStringList{QStringLiteral("Lunghezza=66"), QStringLiteral("Larghezza=80")}));
        QCOMPARE(IniFile::read(ini, QStringLiteral("Ufficio,LPT1:"), QStringLiteral("FontNorm")),
                 QStringLiteral("Courier New"));
    }

    void onlyNewPrinters()
    {
        TestEnv env;
        installCatalog();
        const QByteArray before = crlf("[System]\nPrinter=Sys,drv,LPT1:\n"
                                       "[Default]\nPrinter=Ufficio,LPT1:\nLunghezza=61\n"
                                       "[Ufficio,LPT1:]\nLunghezza=61\nLarghezza=132\nColore=2\n"
                                       "[Colori,usb://Canon/X]\n"
                                       "[Altra,LPT3:]\nLunghezza=72\n");
        env.writeFile(env.winDir() + QStringLiteral("QOR_PRT.INI"), before);
        GeneraPrtINI(true);
        // Kept as they were: [System], [Default], a printer that has its section (even with
        // another page size now) and a section of a printer no longer installed. An empty
        // section counts as missing and is filled in place; new printers go at the end.
        const QByteArray expected = crlf("[System]\nPrinter=Sys,drv,LPT1:\n"
                                         "[Default]\nPrinter=Ufficio,LPT1:\nLunghezza=61\n"
                                         "[Ufficio,LPT1:]\nLunghezza=61\nLarghezza=132\nColore=2\n") +
                                    section("Colori,usb://Canon/X", "72", "80", "2") +
                                    crlf("[Altra,LPT3:]\nLunghezza=72\n") +
                                    section("Ufficio,socket://10.0.0.5:9100", "66", "136", "1") +
                                    section("Etichette,usb://Zebra", "-1", "-1", "1");
        QCOMPARE(TestEnv::readFile(env.winDir() + QStringLiteral("QOR_PRT.INI")), expected);
    }

    void noPrinters()
    {
        TestEnv env;
        setPrinterCatalog(std::make_unique<FakePrinterCatalog>());
        GeneraPrtINI(false);
        const QString ini = QStringLiteral("QOR_PRT.INI");
        QCOMPARE(IniFile::sections(ini), (QStringList{QStringLiteral("System"), QStringLiteral("Default")}));
        QCOMPARE(IniFile::read(ini, QStringLiteral("Default"), QStringLiteral("Lunghezza")),
                 QStringLiteral("66"));
    }

    // Page size measured at six lines and ten columns to the inch, then snapped.
    void snapping_data()
    {
        QTest::addColumn<double>("lines");
        QTest::addColumn<double>("columns");
        QTest::addColumn<QString>("lunghezza");
        QTest::addColumn<QString>("larghezza");
        QTest::newRow("exactly 66 lines, 79 columns") << 66.0 << 79.0 << "66"
                                                      << "80";
        QTest::newRow("65.9 lines, 78.9 columns") << 65.9 << 78.9 << "61"
                                                  << "-1";
        QTest::newRow("72 lines, 132.9 columns") << 72.0 << 132.9 << "72"
                                                 << "132";
        QTest::newRow("71.9 lines, 133 columns") << 71.9 << 133.0 << "66"
                                                 << "136";
        QTest::newRow("61 lines, 120 columns") << 61.0 << 120.0 << "61"
                                               << "132";
        QTest::newRow("60.9 lines, 119.9 columns") << 60.9 << 119.9 << "-1"
                                                   << "80";
    }

    void snapping()
    {
        QFETCH(double, lines);
        QFETCH(double, columns);
        QFETCH(QString, lunghezza);
        QFETCH(QString, larghezza);
        TestEnv env;
        auto c = std::make_unique<FakePrinterCatalog>();
        c->installed << FakePrinterCatalog::printer(QStringLiteral("P"), QStringLiteral("LPT1:"), QString(),
                                                    1, lines / 6.0 * Inch, columns / 10.0 * Inch);
        setPrinterCatalog(std::move(c));
        GeneraPrtINI(false);
        const QString ini = QStringLiteral("QOR_PRT.INI");
        QCOMPARE(IniFile::read(ini, QStringLiteral("P,LPT1:"), QStringLiteral("Lunghezza")), lunghezza);
        QCOMPARE(IniFile::read(ini, QStringLiteral("P,LPT1:"), QStringLiteral("Larghezza")), larghezza);
    }

    void portCleaning_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("port");
        QTest::newRow("plain") << "ipp://srv:631/printers/uff"
                               << "ipp://srv:631/printers/uff";
        QTest::newRow("credentials") << "smb://mario:segreta@srv/Ufficio"
                                     << "smb://srv/Ufficio";
        QTest::newRow("user only") << "ipps://mario@srv/ipp/print"
                                   << "ipps://srv/ipp/print";
        QTest::newRow("at sign in the path kept") << "ipp://srv/printers/a@b"
                                                  << "ipp://srv/printers/a@b";
        QTest::newRow("brackets, comma, semicolon") << "ipp://[fe80::1]:631/p,x;y"
                                                    << "ipp://fe80::1:631/pxy";
        QTest::newRow("control characters") << "usb://HP/\nX\r"
                                            << "usb://HP/X";
    }

    void portCleaning()
    {
        QFETCH(QString, uri);
        QFETCH(QString, port);
        QCOMPARE(cleanPort(uri), port);
    }
};

QTEST_GUILESS_MAIN(TstGeneraPrtINI)
#include "tst_generaprtini.moc"
