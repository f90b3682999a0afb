/*
 * Drives the Stampe su Disco window (F_DbP) through its opening, layout, file search, reprint,
 * viewer and closing paths. Each test function builds a Rig, which swaps in a fake printer
 * catalog, moves TMPDIR and the current folder into the test's work area and resets the global
 * print settings. The window is fetched with F_DbP::instance() after any settings file is written,
 * and the rig unloads it on the way out. Dialog answers are queued before the action that asks for
 * them. The recorded calls, program starts, printed PDF copies and INI keys are then compared with
 * each row's data.
 */
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "platform/IniFile.h"
#include "platform/printers/FakePrinterCatalog.h"
#include "platform/printers/PrinterObject.h"
#include "platform/registry/Registry.h"
#include "printing/F_DbP.h"
#include "printing/F_List.h"
#include "printing/PRT_InitPrinter.h"
#include "printing/PRT_Stampa.h"
#include "support/FixedPitch.h"
#include "support/PdfProbe.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// These are the settings file and section where the window stores its keys; ini() and the hasKey
// checks read them back.
const QString Ini = QStringLiteral("QOR_PLCR.INI");
const QString Sec = QStringLiteral("Stampe su Disco");
// The viewer the start-up chose; the window falls back on it when it has none stored.
const QString StartViewer = QStringLiteral("/usr/bin/iniziale");

// Per-test setup that owns the TestEnv and undoes, in its destructor, the environment changes its
// constructor makes.
struct Rig {
    TestEnv env;
    // This pointer does not own the catalog, which is handed to setPrinterCatalog. Tests use it to
    // read submitted jobs and set refusals until the destructor clears the catalog.
    FakePrinterCatalog* cat = nullptr;
    // These are captured when the members initialise, before the constructor body changes TMPDIR
    // and the current folder.
    QByteArray oldTmp = qgetenv("TMPDIR");
    QString oldCwd = QDir::currentPath();

    // With withPrinter false, the catalog has no installed printer, which is the case
    // reprintFailure's "no printer" row needs.
    explicit Rig(bool withPrinter = true)
    {
        auto c = std::make_unique<FakePrinterCatalog>();
        if (withPrinter)
            c->installed << FakePrinterCatalog::printer(QStringLiteral("Ufficio"), QStringLiteral("LPT1:"),
                                                        QStringLiteral("HP"));
        // Printed jobs land under the work folder, where the tests open each job's copy as a PDF.
        c->jobFolder = env.work() + QStringLiteral("jobs");
        cat = c.get();
        setPrinterCatalog(std::move(c));
        QDir().mkpath(env.work() + QStringLiteral("tmp"));
        // Temporary files and the current folder move inside the work folder; findFiles checks
        // afterwards that browsing left the current folder as set here.
        qputenv("TMPDIR", (env.work() + QStringLiteral("tmp")).toUtf8());
        QDir().mkpath(env.work() + QStringLiteral("cwd"));
        QDir::setCurrent(env.work() + QStringLiteral("cwd"));
        Pth_DebugLog = env.appDir() + QStringLiteral("XMLGESTALO_Debug.LOG");
        PRT_SetControlValues();
        // The globals are reset to one known set. The reprint checks rely on these sizes: FontCSiz
        // 7 is the size reprintEveryCode expects for compressed text.
        G_PrtSet = T_PrtSet();
        G_PrtSet.Top = 2;
        G_PrtSet.Bottom = 2;
        G_PrtSet.FontNorm = QStringLiteral("Courier New");
        G_PrtSet.FontNSiz = 12;
        G_PrtSet.FontComp = QStringLiteral("Courier New");
        G_PrtSet.FontCSiz = 7;
        G_PrtSet.FontSComp = QStringLiteral("Courier New");
        G_PrtSet.FontSCSiz = 6;
        // This is the fallback viewer, which opening and chooseViewer expect whenever no viewer is
        // stored or a choice is refused.
        G_PgmVisualizzatore = StartViewer;
        Printer().reset();
    }
    ~Rig()
    {
        // Unloading the window first means the next test starts without a loaded window and reads
        // its settings again.
        F_DbP::unloadInstance();
        Printer().reset();
        setPrinterCatalog(nullptr);
        qputenv("TMPDIR", oldTmp);
        QDir::setCurrent(oldCwd);
    }
    QString ini(const QString& key) const { return IniFile::read(Ini, Sec, key, QStringLiteral("<none>")); }
    // Asks "Ristampa" of path and answers Yes.
    void reprint(const QString& path)
    {
        F_DbP& f = F_DbP::instance();
        f.Txt_FIL->setText(path);
        // The answer is queued before the click because the question is asked inside
        // Cmd_RePrint_Click.
        env.dialogs().answer(vb::Yes);
        f.Cmd_RePrint_Click();
    }
    QString executable(const QString& name, bool exec)
    {
        // This writes a one-line shell script. Only the owner execute bit differs between the two
        // cases, and chooseViewer's rejection checks depend on that bit.
        const QString p = env.writeFile(env.work() + QStringLiteral("bin/") + name, "#!/bin/sh\n");
        QFile::setPermissions(p, exec ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      : QFile::ReadOwner | QFile::WriteOwner);
        return p;
    }
};

// Builds n lines riga0, riga1, … each ended by end; for example, numbered(2, "\n") gives
// "riga0\nriga1\n".
QByteArray numbered(int n, const char* end = "\r\n")
{
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out += "riga" + QByteArray::number(k) + end;
    return out;
}

} // namespace

class TstFDbP : public QObject
{
    Q_OBJECT
  private slots:
    void opening_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("viewer");
        // With no settings file every field falls back: folder C:\, no file, extension LOG and the
        // start viewer.
        QTest::newRow("no settings file") << QByteArray() << "C:\\"
                                          << ""
                                          << "LOG"
                                          << "LOG" << StartViewer;
        QTest::newRow("ExtCmb TXT") << QByteArray("[Stampe su Disco]\r\nExtCmb=TXT\r\nDirectory=/srv/\r\n")
                                    << "/srv/"
                                    << ""
                                    << "TXT"
                                    << "TXT" << StartViewer;
        // ExtCmb names an item the combo does not hold, so LOG is selected and the hidden
        // extension follows it, ignoring Estensione=XYZ.
        QTest::newRow("ExtCmb DBP not listed")
            << QByteArray("[Stampe su Disco]\r\nExtCmb=DBP\r\nEstensione=XYZ\r\nUltimoFile=/a/b.LOG\r\n")
            << "C:\\"
            << "/a/b.LOG"
            << "LOG"
            << "LOG" << StartViewer;
        QTest::newRow("empty ExtCmb")
            << QByteArray("[Stampe su Disco]\r\nExtCmb=\r\nPgmVisualizzatore=/usr/bin/v\r\n") << "C:\\"
            << ""
            << "LOG"
            << "LOG"
            << "/usr/bin/v";
        // Directory holds "/" plus 299 letters, 300 characters in all; the window keeps the first
        // 254, which is "/" plus 253.
        QTest::newRow("300-character folder cut at 254")
            << QByteArray("[Stampe su Disco]\r\nDirectory=/" + QByteArray(299, 'd') + "\r\n")
            << QStringLiteral("/") + QString(253, QLatin1Char('d')) << ""
            << "LOG"
            << "LOG" << StartViewer;
    }
    void opening()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, dir);
        QFETCH(QString, file);
        QFETCH(QString, ext);
        QFETCH(QString, hidden);
        QFETCH(QString, viewer);
        Rig rig;
        if (!ini.isEmpty()) rig.env.writeFile(rig.env.winDir() + Ini, ini);
        F_DbP& f = F_DbP::instance();
        QCOMPARE(f.windowTitle(), QStringLiteral("Stampe su Disco"));
        QCOMPARE(f.Txt_Dir->text(), dir);
        QCOMPARE(f.Txt_FIL->text(), file);
        QCOMPARE(f.Cmb_Ext->currentText(), ext);
        // The combo always has three items, which findFiles addresses as 0 blank, 1 LOG and 2 TXT.
        QCOMPARE(f.Cmb_Ext->count(), 3);
        QCOMPARE(f.Txt_Ext->text(), hidden);
        QCOMPARE(f.viewer(), viewer);
        QCOMPARE(f.Cmd_Edit->toolTip(), QStringLiteral("Programma visualizzatore : ") + viewer);
        QCOMPARE(f.Cmd_View->toolTip(), QStringLiteral("Programma visualizzatore : ") + viewer);
        // Closing writes the five keys and the window's place.
        f.Unload();
        // Each key reads back as it was shown on opening. Estensione is the exception: it takes
        // the hidden field's value, so XYZ in one row comes back as LOG.
        QCOMPARE(rig.ini(QStringLiteral("Directory")), dir);
        QCOMPARE(rig.ini(QStringLiteral("UltimoFile")), file);
        QCOMPARE(rig.ini(QStringLiteral("Estensione")), hidden);
        QCOMPARE(rig.ini(QStringLiteral("ExtCmb")), ext);
        QCOMPARE(rig.ini(QStringLiteral("PgmVisualizzatore")), viewer);
        QVERIFY(IniFile::hasKey(Ini, QStringLiteral("PosFinestre"), QStringLiteral("F_DbP_Size")));
    }

    void layoutAndKeys()
    {
        Rig rig;
        F_DbP& f = F_DbP::instance();
        QCOMPARE(f.size(), QSize(505, 160));
        QCOMPARE(f.Txt_FIL->geometry(), QRect(8, 88, 489, 19));
        QCOMPARE(f.Cmd_View->geometry(), QRect(432, 112, 65, 33));
        QCOMPARE(f.Cmb_Ext->font().family(), QStringLiteral("Lucida Console"));
        QVERIFY(showsFixedPitch(f.Cmb_Ext->font()));
        QVERIFY(showsFixedPitch(f.Txt_Dir->font()));
        QVERIFY(f.Cmd_Fil->isDefault());
        QVERIFY(f.Txt_Ext->isHidden());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.Txt_Dir->setFocus();
        QTRY_VERIFY(f.Txt_Dir->hasFocus());
        // A focused field turns pale yellow, and Txt_FIL is checked to be white again once focus
        // has moved past it.
        QCOMPARE(f.Txt_Dir->palette().color(QPalette::Base), QColor(255, 255, 128));
        // This is the expected Tab order from Txt_Dir, ending back on Txt_Dir, so the loop makes
        // one full turn.
        QWidget* chain[] = {f.Txt_FIL, f.Cmd_Edit, f.Cmd_RePrint, f.Cmd_View,
                            f.Cmb_Ext, f.Cmd_Fil,  f.Txt_Dir};
        for (QWidget* w : chain) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), w);
        }
        QCOMPARE(f.Txt_FIL->palette().color(QPalette::Base), QColor(Qt::white));
        // Enter in a field runs "Cerca Files".
        rig.env.dialogs().answerFile(QString());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(f.Txt_Dir, &enter);
        QCOMPARE(rig.env.dialogs().calls.size(), 1);
        QCOMPARE(rig.env.dialogs().calls.at(0).title, QStringLiteral("Stampe su disco."));
        // Saves a picture of the window to the build folder for a person to look at; no check
        // depends on it.
        f.grab().save(QStringLiteral(PLICORA_BUILD_DIR "/F_DbP.png"));
    }

    // Enter on a focused button runs that button once; on "Cerca Files" (the default
    // button) too.
    void enterOnButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("dialogs"); // file dialogs and questions asked
        QTest::addColumn<int>("starts");  // programs started
        QTest::newRow("Cerca Files") << "Cmd_Fil" << 1 << 0;
        QTest::newRow("Scelta Editor") << "Cmd_Edit" << 1 << 0;
        QTest::newRow("Ristampa") << "Cmd_RePrint" << 1 << 0;
        QTest::newRow("Visualizza, no file to show") << "Cmd_View" << 1 << 0;
    }
    void enterOnButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, dialogs);
        QFETCH(int, starts);
        Rig rig;
        F_DbP& f = F_DbP::instance();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* b = f.findChild<QPushButton*>(button);
        QVERIFY(b);
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        // Two cancelled file answers and two No answers are queued, more than any single button
        // uses. A button that ran twice would therefore get its answers and show up as a second
        // recorded call.
        rig.env.dialogs().answerFile(QString());
        rig.env.dialogs().answerFile(QString());
        rig.env.dialogs().answer(vb::No);
        rig.env.dialogs().answer(vb::No);
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(rig.env.dialogs().calls.size(), dialogs);
        // No row starts a program; Visualizza in particular has no file named to show.
        QCOMPARE(rig.env.launcher().starts.size(), starts);
    }

    void findFiles_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("dirText");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("folder"); // "@" = the current folder, "~" the test's work folder
        // Txt_Dir names a folder that does not exist, so the dialog opens at the nearest existing
        // parent, ~dbp.
        QTest::newRow("LOG, folder missing: nearest parent") << 1 << "~dbp/manca/ancora/"
                                                             << "Stampe su Disco (*.LOG *.log)"
                                                             << "~dbp";
        QTest::newRow("TXT") << 2 << "~dbp/"
                             << "Stampe su Disco (*.TXT *.txt)"
                             << "~dbp";
        QTest::newRow("blank item: every file") << 0 << "~dbp"
                                                << "Stampe su Disco (*)"
                                                << "~dbp";
        // With the folder text C:\, the dialog starts in the current folder that the rig set.
        QTest::newRow("C:\\ is the current folder") << 1 << "C:\\"
                                                    << "Stampe su Disco (*.LOG *.log)"
                                                    << "@";
    }
    void findFiles()
    {
        QFETCH(int, item);
        QFETCH(QString, dirText);
        QFETCH(QString, filter);
        QFETCH(QString, folder);
        Rig rig;
        const QString work = rig.env.work();
        QDir().mkpath(work + QStringLiteral("dbp"));
        dirText.replace(QLatin1Char('~'), work);
        // "~" becomes the work folder. The expected start folder has no trailing slash, matching
        // what the dialog is given.
        folder = folder == QLatin1String("@") ? QDir::currentPath() : folder.replace(QLatin1Char('~'), work);
        F_DbP& f = F_DbP::instance();
        f.Cmb_Ext->setCurrentIndex(item);
        f.Txt_Dir->setText(dirText);
        f.Txt_FIL->setText(QStringLiteral("prima"));
        // Cancelled: nothing changes.
        rig.env.dialogs().answerFile(QString());
        f.Cmd_Fil_Click();
        QCOMPARE(f.Txt_FIL->text(), QStringLiteral("prima"));
        QCOMPARE(f.Txt_Dir->text(), dirText);
        // A cancelled call still records the filter and the start folder the dialog was given.
        const ScriptedDialogs::Call c = rig.env.dialogs().calls.last();
        QCOMPARE(c.filter, filter);
        QCOMPARE(c.dir, folder);
        const QString chosen = work + QStringLiteral("dbp/con spazi.LOG");
        rig.env.dialogs().answerFile(chosen);
        f.Cmd_Fil_Click();
        QCOMPARE(f.Txt_FIL->text(), chosen);
        // Choosing a file sets Txt_FIL to its full path and Txt_Dir to its folder with a trailing
        // slash.
        QCOMPARE(f.Txt_Dir->text(), work + QStringLiteral("dbp/"));
        // Browsing must not move the current folder the rig set.
        QCOMPARE(QDir::currentPath(), rig.env.work() + QStringLiteral("cwd"));
    }

    void reprint_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("pages");
        // Each probe has the form text@page:top, and a row may hold several probes separated by
        // blanks.
        QTest::addColumn<QString>("probe"); // text@page:top
        // Lines step down 10.8 each from 18 on page 1, so riga68 sits at 18 + 68 × 10.8 = 752.4.
        // The 70th line, riga69, opens page 2 at 42.
        QTest::newRow("69 lines one page") << numbered(69) << 1 << "riga0@1:18 riga68@1:752.4";
        QTest::newRow("70 lines two, the 70th at Top") << numbered(70) << 2 << "riga69@2:42";
        // LF ends lines like CRLF does, so riga2 is the third line, at 18 + 2 × 10.8 = 39.6; lone
        // CR in the next row gives the same.
        QTest::newRow("LF endings") << numbered(3, "\n") << 1 << "riga2@1:39.6";
        QTest::newRow("lone CR endings") << numbered(3, "\r") << 1 << "riga2@1:39.6";
        // A last line with no ending is still printed, on the second row at 18 + 10.8 = 28.8.
        QTest::newRow("last line without end") << QByteArray("a\r\nultima") << 1 << "ultima@1:28.8";
        QTest::newRow("Windows-1252")
            << QByteArray("Societ\xe0 srl\r\n") << 1 << QStringLiteral("Società@1:18");
        // EJEC on its own line starts page 2, where the following line is the first, at 42.
        QTest::newRow("EJEC inside") << QByteArray("uno\r\nEJEC\r\ndue\r\n") << 2 << "due@2:42";
        // The explicit length keeps the embedded NUL, which would otherwise end the literal. The
        // text after the code still prints on the first row.
        QTest::newRow("NUL bytes and codes") << QByteArray("a\0b\x1b"
                                                           "4grassetto\r\n",
                                                           15)
                                             << 1 << "grassetto@1:18";
    }
    void reprint()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, pages);
        QFETCH(QString, probe);
        Rig rig;
        const QString path = rig.env.writeFile(rig.env.work() + QStringLiteral("stampa.DBP"), content);
        rig.reprint(path);
        QCOMPARE(rig.env.dialogs().calls.size(), 1);
        const ScriptedDialogs::Call& ask = rig.env.dialogs().calls.at(0);
        QCOMPARE(ask.text, QStringLiteral("Confermi ristampa documento : \r") + path);
        QCOMPARE(ask.title, QStringLiteral("Stampe su Disco"));
        // One Yes/No question shows the path after a CR, and the Yes answer is also left in
        // G_Risp.
        QCOMPARE(ask.style, vb::YesNo | vb::Question);
        QCOMPARE(G_Risp, int(vb::Yes));
        QCOMPARE(rig.cat->jobs.size(), 1);
        // The job goes by the file's name: a PDF printer names its file after it.
        QCOMPARE(rig.cat->jobs.at(0).options.title, QStringLiteral("stampa.DBP"));
        const QString pdf = rig.cat->jobs.at(0).copy;
        QCOMPARE(PdfProbe::info(pdf).pages, pages);
        const QList<PdfProbe::TextRun> runs = PdfProbe::text(pdf);
        // Each probe's text must be found on its page within 0.5 of its expected top.
        for (const QString& p : probe.split(QLatin1Char(' '))) {
            const QString text = p.section(QLatin1Char('@'), 0, 0);
            const PdfProbe::TextRun r = PdfProbe::find(runs, text);
            QCOMPARE(r.page, p.section(QLatin1Char('@'), 1).section(QLatin1Char(':'), 0, 0).toInt());
            QVERIFY2(qAbs(r.top - p.section(QLatin1Char(':'), -1).toDouble()) <= 0.5,
                     qPrintable(text + QLatin1Char(' ') + QString::number(r.top)));
        }
        // A good reprint does not beep.
        QCOMPARE(rig.env.dialogs().beeps, 0);
    }

    // The engine's commands as the reprint sends them: EJEC once the row is past the
    // body, never before the first line, never for a row equal to it.
    void reprintCommands()
    {
        Rig rig;
        // 62 / 0.9: the 69th line takes the row to 62.1, the 68th to 61.2.
        const QString path = rig.env.writeFile(rig.env.work() + QStringLiteral("a.DBP"), numbered(68));
        rig.reprint(path);
        QCOMPARE(PdfProbe::info(rig.cat->jobs.at(0).copy).pages, 1);
        QCOMPARE(G_PrtMaxRow, qint16(62));
    }

    void reprintWithoutJob_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("No") << "no";
    }
    void reprintWithoutJob()
    {
        QFETCH(QString, kind);
        Rig rig;
        // The empty row writes a file of no bytes, and the missing row adds .manca to the path of
        // a file that exists.
        QString path = rig.env.writeFile(rig.env.work() + QStringLiteral("a.DBP"),
                                         kind == QLatin1String("empty") ? QByteArray() : QByteArray("x\r\n"));
        if (kind == QLatin1String("missing")) path += QStringLiteral(".manca");
        F_DbP& f = F_DbP::instance();
        f.Txt_FIL->setText(path);
        rig.env.dialogs().answer(kind == QLatin1String("no") ? vb::No : vb::Yes);
        f.Cmd_RePrint_Click();
        // Each case asks only the confirmation question and leaves no job submitted or open.
        QCOMPARE(rig.env.dialogs().calls.size(), 1);
        QCOMPARE(rig.cat->submitted, 0);
        QVERIFY(!Printer().jobOpen());
    }

    void reprintUnreadable()
    {
        Rig rig;
        // This returns an empty path where no unreadable file can be made, and the test then
        // skips.
        const QString path = TestEnv::unreadableFile(rig.env.work() + QStringLiteral("chiuso.DBP"), "x\r\n");
        if (path.isEmpty()) QSKIP("no unreadable file can be made here");
        // This lets the error box close without a queued answer; the two recorded calls are the
        // question and then the error.
        rig.env.dialogs().acceptOkBoxes = true;
        rig.reprint(path);
        QCOMPARE(rig.env.dialogs().calls.size(), 2);
        QCOMPARE(rig.env.dialogs().calls.at(1).text,
                 QStringLiteral("IMPOSSIBILE LEGGERE IL FILE !!\r\n") + path);
        QCOMPARE(rig.env.dialogs().calls.at(1).style, vb::OKOnly | vb::Critical);
        QCOMPARE(rig.env.dialogs().calls.at(1).title, QStringLiteral("Stampe su Disco"));
        QCOMPARE(rig.cat->submitted, 0);
    }

    void reprintFailure_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << true
                                 << "STAMPA RIFIUTATA DALLA STAMPANTE !!\r\nUfficio : coda ferma\r\n"
                                    "Nessuna pagina inviata alla stampante.";
        QTest::newRow("no printer")
            << false << "NESSUNA STAMPANTE INSTALLATA !!\r\nNessuna pagina inviata alla stampante.";
    }
    void reprintFailure()
    {
        QFETCH(bool, printer);
        QFETCH(QString, text);
        Rig rig(printer);
        // Refusal is set in both rows. With no printer installed, the window reports that first,
        // and the refusal text never appears.
        rig.cat->refuseJobs = QStringLiteral("coda ferma");
        // At 69 lines a page, 200 lines would fill three pages, yet the message says none was
        // sent.
        const QString path = rig.env.writeFile(rig.env.work() + QStringLiteral("a.DBP"), numbered(200));
        rig.env.dialogs().acceptOkBoxes = true;
        rig.reprint(path);
        QCOMPARE(rig.env.dialogs().calls.size(), 2);
        QCOMPARE(rig.env.dialogs().calls.at(1).text, text);
        QCOMPARE(rig.env.dialogs().calls.at(1).style, vb::OKOnly | vb::Critical);
        QCOMPARE(rig.env.dialogs().calls.at(1).title, QStringLiteral("Stampe su Disco"));
        // The error comes with one beep, no job is kept and none is left open.
        QCOMPARE(rig.env.dialogs().beeps, 1);
        QCOMPARE(rig.cat->jobs.size(), 0);
        QVERIFY(!Printer().jobOpen());
    }

    // Every code in one file, reprinted and rendered for a reviewer.
    void reprintEveryCode()
    {
        Rig rig;
        // Each escape is written as a separate literal from the digit after it, because \x1b4
        // written together would be read as a single hex escape.
        QByteArray content = "Normale \x1b"
                             "4grassetto\x1b"
                             "0 \x1b"
                             "3corsivo\x1b"
                             "0 \x1b"
                             "5sottolineato\x1b"
                             "0\r\n"
                             "\x1b"
                             "2Compresso \x1b"
                             "6Super compresso \x1b"
                             "1normale\r\n"
                             "\x1b"
                             "4\x1b"
                             "3\x1b"
                             "5tutti insieme\x1b"
                             "0 e poi nulla\x1b"
                             "9\x1b\r\n";
        content += "Societ\xc3\xa0 \xe2\x82\xac 100,00\r\n";
        const QString path = rig.env.writeFile(rig.env.work() + QStringLiteral("codici.DBP"), content);
        rig.reprint(path);
        QCOMPARE(rig.cat->jobs.size(), 1);
        const QList<PdfProbe::TextRun> runs = PdfProbe::text(rig.cat->jobs.at(0).copy);
        QVERIFY(PdfProbe::find(runs, QStringLiteral("grassetto")).bold);
        QVERIFY(PdfProbe::find(runs, QStringLiteral("corsivo")).italic);
        // Compressed text comes out at the rig's FontCSiz of 7.
        QVERIFY(qAbs(PdfProbe::find(runs, QStringLiteral("Compresso")).size - 7) <= 0.5);
        // Page 1 is rendered to a picture in the build folder for a person to look at.
        QVERIFY(PdfProbe::renderToFile(rig.cat->jobs.at(0).copy, 1, 100,
                                       QStringLiteral(PLICORA_BUILD_DIR "/F_DbP_Ristampa.png")));
    }

    // The file is checked before it is handed over: a viewer given a missing or empty
    // file fails where the user does not see it.
    void view_data()
    {
        QTest::addColumn<QString>("file"); // under the test's folder; "" names none
        QTest::addColumn<QByteArray>("content"); // "-": the file is not there
        QTest::addColumn<QString>("message");   // "": started; <f> is the path
        QTest::newRow("a path with blanks reaches it whole") << "con spazi/file.DBP" << QByteArray("riga\r\n")
                                                             << "";
        QTest::newRow("no file named") << "" << QByteArray("-")
                                       << "File da visualizzare : <f>\r\nINESISTENTE !!\r\n\r\n";
        QTest::newRow("missing file") << "via/file.DBP" << QByteArray("-")
                                      << "File da visualizzare : <f>\r\nINESISTENTE !!\r\n\r\n";
        QTest::newRow("empty file") << "vuoto.DBP" << QByteArray()
                                    << "File da visualizzare : <f>\r\nVUOTO !!\r\n\r\n";
    }
    void view()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Rig rig;
        G_PgmVisualizzatore = rig.executable(QStringLiteral("vedi"), true);
        const QString path = file.isEmpty() ? QString() : rig.env.work() + file;
        // The file is written only when the row gives content; "-" leaves the path absent.
        if (content != "-") rig.env.writeFile(path, content);
        F_DbP& f = F_DbP::instance();
        f.Txt_FIL->setText(path);
        // A message box needs an OK answer, while a started viewer asks nothing.
        if (!message.isEmpty()) rig.env.dialogs().answer(vb::OK);
        f.Cmd_View_Click();
        if (message.isEmpty()) {
            QCOMPARE(rig.env.launcher().starts.size(), 1);
            QCOMPARE(rig.env.launcher().starts.at(0).kind, QStringLiteral("detached"));
            QCOMPARE(rig.env.launcher().starts.at(0).program, G_PgmVisualizzatore);
            // The path goes to the detached program as a single argument, blanks included.
            QCOMPARE(rig.env.launcher().starts.at(0).args, QStringList{path});
            QVERIFY(rig.env.dialogs().calls.isEmpty());
            return;
        }
        QVERIFY(rig.env.launcher().starts.isEmpty());
        // <f> is replaced by the path, which is empty in the no-file row.
        QCOMPARE(rig.env.dialogs().messages(), QStringList{QString(message).replace(QLatin1String("<f>"), path)});
        QCOMPARE(rig.env.dialogs().calls.at(0).style, vb::OKOnly | vb::Critical);
        QCOMPARE(rig.env.dialogs().calls.at(0).title, QStringLiteral("Stampe su Disco"));
        // Each refused view beeps once along with its error.
        QCOMPARE(rig.env.dialogs().beeps, 1);
    }

    // A viewer that does not start is told, with the file it was to show.
    void viewFailedStart()
    {
        Rig rig;
        G_PgmVisualizzatore = rig.executable(QStringLiteral("vedi"), true);
        const QString path = rig.env.writeFile(rig.env.work() + QStringLiteral("stampa.DBP"), "riga\r\n");
        // Starts are still recorded but reported as failed.
        rig.env.launcher().startsSucceed = false;
        F_DbP& f = F_DbP::instance();
        f.Txt_FIL->setText(path);
        rig.env.dialogs().answer(vb::OK);
        f.Cmd_View_Click();
        QCOMPARE(rig.env.dialogs().messages(),
                 QStringList{QStringLiteral("Impossibile avviare il programma :\r\n") + G_PgmVisualizzatore +
                             QStringLiteral("\r\nper il file :\r\n") + path});
        QCOMPARE(rig.env.dialogs().calls.at(0).style, vb::OKOnly | vb::Critical);
        QCOMPARE(rig.env.dialogs().calls.at(0).title, QStringLiteral("Stampe su Disco"));
        QCOMPARE(rig.env.dialogs().beeps, 1);
    }

    void chooseViewer_data()
    {
        QTest::addColumn<bool>("rightClick");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Scelta Editor, executable") << false << true << false;
        QTest::newRow("Scelta Editor, not executable") << false << false << false;
        QTest::newRow("Scelta Editor, cancelled") << false << true << true;
        QTest::newRow("right click, executable") << true << true << false;
        QTest::newRow("right click, not executable") << true << false << false;
    }
    void chooseViewer()
    {
        QFETCH(bool, rightClick);
        QFETCH(bool, executable);
        QFETCH(bool, cancel);
        Rig rig;
        // ProgramFilesDir points to a real folder. Scelta Editor opens its dialog there, while the
        // right click opens it with no folder.
        Registry::Value v;
        v.text = rig.env.work() + QStringLiteral("programmi");
        QDir().mkpath(v.text);
        Registry::setValue(Registry::HKEY_LOCAL_MACHINE,
                           QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"),
                           QStringLiteral("ProgramFilesDir"), v);
        const QString viewer = rig.executable(QStringLiteral("vedi"), executable);
        F_DbP& f = F_DbP::instance();
        // An empty name stands for a cancelled dialog.
        rig.env.dialogs().answerFile(cancel ? QString() : viewer);
        if (rightClick) {
            f.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            QTest::mouseClick(f.Cmd_View, Qt::RightButton);
        } else {
            f.Cmd_Edit_Click();
        }
        QCOMPARE(rig.env.dialogs().calls.size(), 1);
        const ScriptedDialogs::Call c = rig.env.dialogs().calls.at(0);
        QCOMPARE(c.title, QStringLiteral("Programmi visualizzatori."));
        QCOMPARE(c.filter, QStringLiteral("Programmi visualizzatori (*)"));
        QCOMPARE(c.dir, rightClick ? QString() : v.text);
        QVERIFY(rig.env.launcher().starts.isEmpty());
        const bool taken = executable && !cancel;
        // A beep comes only when the chosen program is not executable; cancelling is silent.
        QCOMPARE(rig.env.dialogs().beeps, executable || cancel ? 0 : 1);
        QCOMPARE(f.viewer(), taken ? viewer : StartViewer);
        // Only Cmd_View's tooltip shows a taken viewer, with the right-click hint; Cmd_Edit's
        // still names the start viewer.
        QCOMPARE(f.Cmd_View->toolTip(), taken ? QStringLiteral("Programma visualizzatore : ") + viewer +
                                                    QStringLiteral(" - Mouse destro per cambiare!")
                                              : QStringLiteral("Programma visualizzatore : ") + StartViewer);
        QCOMPARE(f.Cmd_Edit->toolTip(), QStringLiteral("Programma visualizzatore : ") + StartViewer);
        // Scelta Editor writes at once and changes the program's viewer; the right click waits for closing.
        const bool atOnce = taken && !rightClick;
        QCOMPARE(rig.ini(QStringLiteral("PgmVisualizzatore")), atOnce ? viewer : QStringLiteral("<none>"));
        QCOMPARE(G_PgmVisualizzatore, atOnce ? viewer : StartViewer);
        f.Unload();
        // After closing, a taken viewer is stored whichever way it was chosen; otherwise the start
        // viewer is stored.
        QCOMPARE(rig.ini(QStringLiteral("PgmVisualizzatore")), taken ? viewer : StartViewer);
    }

    // The list window's right click on its view button opens this window modally.
    void fromListWindow()
    {
        Rig rig;
        QStringList shown;
        // Stands in for running the window modally: it records which form was shown and unloads it
        // at once, so the call returns.
        setModalRunner([&shown](VbForm& form) {
            shown << form.objectName();
            form.Unload();
        });
        F_List& list = F_List::instance();
        // Button 1 opens nothing; only button 2 opens the window.
        list.Cmd_View_MouseUp(1, 0, 0, 0);
        QVERIFY(shown.isEmpty());
        list.Cmd_View_MouseUp(2, 0, 0, 0);
        // The runner is cleared once the clicks are done, because it refers to the local list.
        setModalRunner({});
        QCOMPARE(shown, QStringList{QStringLiteral("F_DbP")});
        QCOMPARE(rig.env.dialogs().beeps, 0);
        // The runner's unload closed the window and wrote its keys, as the Directory key shows.
        QVERIFY(!F_DbP::isLoaded());
        QVERIFY(IniFile::hasKey(Ini, Sec, QStringLiteral("Directory")));
        list.Unload();
    }

    // Closing while the settings file refuses the keys: told with the window's place in one
    // question; No keeps the window open with what was typed, Yes closes without them.
    void closingRefused_data()
    {
        QTest::addColumn<bool>("closeBox"); // the window's close box, else its unload as a caller runs it
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("No: the window stays") << false << int(vb::No) << false;
        QTest::newRow("Yes: closed without them") << false << int(vb::Yes) << true;
        QTest::newRow("close box, No: the window stays") << true << int(vb::No) << false;
        QTest::newRow("close box, Yes: closed without them") << true << int(vb::Yes) << true;
    }
    void closingRefused()
    {
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        Rig rig;
        F_DbP& f = F_DbP::instance();
        // This typed value must survive a refused close.
        f.Txt_Dir->setText(QStringLiteral("/nuova/"));
        const QString path = rig.env.winDir() + Ini;
        const QByteArray before = TestEnv::readFile(path);
        // The file is recreated with the same content but unreadable, so the keys cannot be
        // written at closing.
        QFile::remove(path);
        if (TestEnv::unreadableFile(path, before).isEmpty()) QSKIP("no unreadable file can be made here");
        rig.env.dialogs().answer(answer);
        if (closeBox) {
            f.show();
            QCOMPARE(f.close(), closed);
        } else {
            QCOMPARE(f.Unload(), closed);
        }
        QCOMPARE(F_DbP::isLoaded(), !closed);
        const auto& calls = rig.env.dialogs().calls;
        QCOMPARE(calls.size(), 1);
        // There is one Yes/No question with default button 1, and its text lists the window's
        // place key and the Stampe su Disco keys.
        QCOMPARE(calls[0].buttons(), int(vb::YesNo));
        QCOMPARE(calls[0].defaultButton(), 1);
        QVERIFY2(calls[0].text.contains(QStringLiteral("[PosFinestre] F_DbP_Size : file non leggibile")),
                 qPrintable(calls[0].text));
        QVERIFY2(calls[0].text.contains(QStringLiteral("[Stampe su Disco] Directory, UltimoFile, ")),
                 qPrintable(calls[0].text));
        // The unreadable file is removed so the settings can be written on the second close.
        QFile::remove(path);
        if (closed) return;
        QCOMPARE(f.Txt_Dir->text(), QStringLiteral("/nuova/"));
        if (closeBox) QVERIFY(f.isVisible());
        // Closing again now succeeds and stores the folder that was kept.
        QVERIFY(closeBox ? f.close() : f.Unload());
        QCOMPARE(rig.ini(QStringLiteral("Directory")), QStringLiteral("/nuova/"));
    }
};

QTEST_MAIN(TstFDbP)
#include "tst_f_dbp.moc"
