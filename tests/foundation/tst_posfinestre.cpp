/*
 * Checks that a window's state, place and size are written to and read back from the PosFinestre
 * section of QOR_PLCR.INI, under the key "<object name>_Size" with the value
 * "state|top|left|height|width|". The numbers are in twips, 15 to a pixel, and the state is 0 for
 * normal, 1 for minimised and 2 for maximised. PosFinestre_Load reads the key, keeps the window on
 * the work area given by setWorkAreaProvider, and hands back the minimum height and width.
 * PosFinestre_Save writes the window's current values back. init puts a fixed 1280 x 1024 pixel
 * work area in place before every test, and cleanup removes it afterwards.
 */
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "foundation/PosFinestre.h"
#include "platform/IniFile.h"
#include "support/TestEnv.h"

#include <QDialog>
#include <QTest>
#include <QWidget>

#include <memory>

namespace
{

// The INI file and section that hold every stored window place; the key is the window's object
// name plus "_Size".
const QString Ini = QStringLiteral("QOR_PLCR.INI");
const QString Sect = QStringLiteral("PosFinestre");

// 400 x 300 pixels laid out: 6000 x 4500 twips.
std::unique_ptr<QWidget> makeForm(const QString& kind)
{
    std::unique_ptr<QWidget> w;
    // "fixed" makes a QDialog with a fixed size, the case where a stored size is ignored and only
    // the place is applied; any other kind gives a plain resizable widget.
    if (kind == QLatin1String("fixed")) {
        w = std::make_unique<QDialog>();
        w->setFixedSize(400, 300);
    } else {
        w = std::make_unique<QWidget>();
        w->resize(400, 300);
    }
    // The object name F_Test gives the key "F_Test_Size" that PosFinestre reads and writes.
    w->setObjectName(QStringLiteral("F_Test"));
    return w;
}

// Reads back the raw stored text, by default the window's "_Size" key.
QString stored(const QString& key = QStringLiteral("F_Test_Size"))
{
    return IniFile::read(Ini, Sect, key);
}

} // namespace

class TstPosFinestre : public QObject
{
    Q_OBJECT
  private slots:
    void init()
    {
        // A work area of 1280 x 1024 pixels: 19200 x 15360 twips.
        setWorkAreaProvider([] { return QRect(0, 0, 1280, 1024); });
        // Empties the debug log path before each test, so no path set by another test decides
        // where the load's debug lines go.
        Pth_DebugLog.clear();
    }
    // An empty provider returns the work area to its default source for whatever runs next.
    void cleanup() { setWorkAreaProvider({}); }

    void workArea()
    {
        T_WorkArea a;
        setWorkAreaProvider([] { return QRect(0, 40, 1920, 1040); });
        GetWorkArea(a);
        QCOMPARE(a.Top, 40);
        QCOMPARE(a.Left, 0);
        QCOMPARE(a.Height, 1040);
        QCOMPARE(a.Width, 1920);
        // Twips are pixels times 15: 1920 x 1040 pixels are 28800 x 15600 twips, while the area's
        // top offset of 40 is kept in pixels in T_WorkArea.
        QCOMPARE(WorkAreaWidthTw(), 1920 * 15);
        QCOMPARE(WorkAreaHeightTw(), 1040 * 15);
    }

    void load_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value"); // "" = no key
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QPoint>("pos"); // pixels
        QTest::addColumn<QSize>("size"); // pixels
        // With no key, the laid-out 400 x 300 stays at the work area's origin.
        QTest::newRow("first open") << "sizable"
                                    << "" << false << QPoint(0, 0) << QSize(400, 300);
        // "0|1200|2400|6000|9000|" gives top 1200 / 15 = 80, left 2400 / 15 = 160, height 6000 /
        // 15 = 400 and width 9000 / 15 = 600, so position (160, 80) and size 600 x 400.
        QTest::newRow("normal") << "sizable"
                                << "0|1200|2400|6000|9000|" << false << QPoint(160, 80) << QSize(600, 400);
        // State 1 comes back as a normal window at the stored place, not minimised.
        QTest::newRow("minimised counts as normal")
            << "sizable"
            << "1|1200|2400|6000|9000|" << false << QPoint(160, 80) << QSize(600, 400);
        // State 2 maximises the window, and the stored place is left unused, as load checks below.
        QTest::newRow("maximised") << "sizable"
                                   << "2|1200|2400|6000|9000|" << true << QPoint(0, 0) << QSize(400, 300);
        // A window that fits is moved whole onto the work area.
        QTest::newRow("off-screen right, above top")
            << "sizable"
            << "0|-300|20000|6000|9000|" << false << QPoint(1280 - 600, 0) << QSize(600, 400);
        // Top 99999 twips is pulled up to 15360 - 6000 = 9360 twips, which is 624 = 1024 - 400
        // pixels, and left -15 goes to 0; in the row above, left 20000 becomes 19200 - 9000 =
        // 10200 twips, which is 680 pixels.
        QTest::newRow("off-screen bottom, left of screen")
            << "sizable"
            << "0|99999|-15|6000|9000|" << false << QPoint(0, 1024 - 400) << QSize(600, 400);
        // 3000 x 1500 twips is below the laid-out 4500 x 6000 minimum, so the size stays 400 x 300
        // while the place is applied.
        QTest::newRow("below the minimum size")
            << "sizable"
            << "0|1200|2400|3000|1500|" << false << QPoint(160, 80) << QSize(400, 300);
        // A comma is read as the decimal separator and the fraction is dropped: 1200,9 gives 1200
        // twips, which is 80 pixels.
        QTest::newRow("decimal comma, fractions cut")
            << "sizable"
            << "0|1200,9|2400,5|6000,7|9000|" << false << QPoint(160, 80) << QSize(600, 400);
        // The fixed dialog takes the stored place but keeps its 400 x 300 whatever size is stored.
        QTest::newRow("fixed dialog keeps its size")
            << "fixed"
            << "0|1200|2400|9000|12000|" << false << QPoint(160, 80) << QSize(400, 300);
        // A value that cannot be parsed is treated like no key.
        QTest::newRow("garbage") << "sizable"
                                 << "abc" << false << QPoint(0, 0) << QSize(400, 300);
    }

    void load()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(bool, maximised);
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        TestEnv env;
        if (!value.isEmpty()) IniFile::write(Ini, Sect, QStringLiteral("F_Test_Size"), value);
        auto w = makeForm(kind);
        // Both minimums go in as 0 and come back as the laid-out size in twips: 300 x 15 = 4500
        // for the height and 400 x 15 = 6000 for the width.
        qint32 minH = 0, minW = 0;
        PosFinestre_Load(w.get(), minH, minW);
        QCOMPARE(minH, 4500);
        QCOMPARE(minW, 6000);
        QCOMPARE(bool(w->windowState() & Qt::WindowMaximized), maximised);
        if (maximised) { // the desktop places a maximised window; the stored place is not applied
            QVERIFY(w->pos() != QPoint(160, 80));
            QVERIFY(w->size() != QSize(600, 400));
            return;
        }
        QCOMPARE(w->pos(), pos);
        QCOMPARE(w->size(), size);
    }

    // Windows larger than the work area, or partly off it (offscreen windows have no frame).
    void workAreaFit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("laidOut"); // pixels
        QTest::addColumn<QString>("value"); // "" = no key
        QTest::addColumn<QRect>("area");    // pixels
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum"); // what the caller gets back, pixels
        // 1280 x 720 pixels, which is 19200 x 10800 twips, for the rows that give no area of their
        // own.
        const QRect area(0, 0, 1280, 720);
        // With no key, a window 760 pixels tall is cut to the area's 720, and the minimum handed
        // back is lowered to 1180 x 720 as well.
        QTest::newRow("first open, taller than the area: made smaller")
            << "sizable" << QSize(1180, 760) << "" << area << QPoint(0, 0) << QSize(1180, 720)
            << QSize(1180, 720);
        // Stored 21000 x 12000 twips are 1400 x 800 pixels, larger than the area both ways, so the
        // window becomes 1280 x 720 while the minimum stays the laid-out 400 x 300.
        QTest::newRow("stored size larger than the area: made smaller")
            << "sizable" << QSize(400, 300) << "0|0|0|12000|21000|" << area << QPoint(0, 0)
            << QSize(1280, 720) << QSize(400, 300);
        // Top 9000 twips is 600 pixels and 600 + 300 > 720, so y becomes 420; left 15000 twips is
        // 1000 pixels and 1000 + 400 > 1280, so x becomes 880.
        QTest::newRow("fits, but past the right and bottom edges: moved on")
            << "sizable" << QSize(400, 300) << "0|9000|15000|4500|6000|" << area << QPoint(880, 420)
            << QSize(400, 300) << QSize(400, 300);
        // Left 150 twips is 10 pixels and stays; top 0 lies above the area, which starts at 40, so
        // y becomes 40.
        QTest::newRow("work area below a top panel")
            << "sizable" << QSize(400, 300) << "0|0|150|4500|6000|" << QRect(0, 40, 1280, 680)
            << QPoint(10, 40) << QSize(400, 300) << QSize(400, 300);
        // The 400 x 300 dialog cannot fit in 320 x 200: the stored top of 3000 twips lies on the
        // area's bottom edge and becomes 3000 - 100 = 2900 twips, 193 pixels after integer
        // division, while left 4500 twips (300 pixels) stays.
        QTest::newRow("fixed window larger than the area: only its corner is kept on it")
            << "fixed" << QSize(400, 300) << "0|3000|4500|4500|6000|" << QRect(0, 0, 320, 200)
            << QPoint(300, (200 * 15 - 100) / 15) << QSize(400, 300) << QSize(400, 300);
    }
    void workAreaFit()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, laidOut);
        QFETCH(QString, value);
        QFETCH(QRect, area);
        QFETCH(QPoint, pos);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        TestEnv env;
        setWorkAreaProvider([area] { return area; });
        if (!value.isEmpty()) IniFile::write(Ini, Sect, QStringLiteral("F_Test_Size"), value);
        auto w = makeForm(kind);
        // A fixed dialog takes the laid-out size as its fixed size, so makeForm's 400 x 300 is
        // replaced rather than resized.
        if (kind == QLatin1String("fixed"))
            w->setFixedSize(laidOut);
        else
            w->resize(laidOut);
        qint32 minH = 0, minW = 0;
        PosFinestre_Load(w.get(), minH, minW);
        QCOMPARE(w->size(), size);
        QCOMPARE(w->pos(), pos);
        // The minimums go in as 0 and come out in twips; dividing them by 15 compares them in
        // pixels.
        QCOMPARE(QSize(minW / 15, minH / 15), minimum);
    }

    // A window with no stored place opens at the work area's top-left corner once shown,
    // whatever the desktop or its owner would choose (a dialog is centred over its owner).
    void firstOpening_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("area");
        QTest::newRow("window below a top panel") << "sizable" << QRect(0, 40, 1280, 680);
        QTest::newRow("fixed dialog over its owner") << "fixed" << QRect(0, 0, 1280, 720);
        QTest::newRow("sizable dialog over its owner") << "dialog" << QRect(0, 0, 1280, 720);
    }
    void firstOpening()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, area);
        TestEnv env;
        setWorkAreaProvider([area] { return area; });
        // An owner shown at (300, 200) gives the dialog rows a window to be centred over, a
        // placement the load has to override.
        QWidget owner;
        owner.setGeometry(300, 200, 800, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        std::unique_ptr<QWidget> w;
        if (kind == QLatin1String("sizable")) {
            w = makeForm(kind);
        } else {
            auto* d = new QDialog(&owner);
            d->setObjectName(QStringLiteral("F_Test"));
            if (kind == QLatin1String("fixed"))
                d->setFixedSize(400, 300);
            else
                d->resize(400, 300);
            w.reset(d);
        }
        PosFinestre_Load(w.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // The frame's corner is compared, so the window decorations are counted in the placement.
        QCOMPARE(w->frameGeometry().topLeft(), area.topLeft());
        PosFinestre_Save(w.get());
        // A save right after the first opening stores the area's top in twips and a left of 0: an
        // area top of 40 gives "0|600|0|4500|6000|".
        QCOMPARE(stored(), QStringLiteral("0|%1|0|4500|6000|").arg(area.top() * 15));
    }

    // A caller that makes its minimums the window's own minimum too (so the desktop stops a
    // drag of the frame there) still gets a window that fits the work area: the window's
    // minimum is lowered with the caller's.
    void ownMinimumLoweredWithTheCaller()
    {
        TestEnv env;
        setWorkAreaProvider([] { return QRect(0, 0, 1280, 720); });
        auto w = makeForm(QStringLiteral("sizable"));
        w->setMinimumSize(1180, 760);
        // The caller passes the window's own minimum of 760 x 1180 pixels as 11400 and 17700
        // twips; both come back with the height lowered to the area's 720, and the widget's
        // minimum follows.
        qint32 minH = 760 * 15, minW = 1180 * 15;
        PosFinestre_Load(w.get(), minH, minW);
        QCOMPARE(w->size(), QSize(1180, 720));
        QCOMPARE(QSize(minW / 15, minH / 15), QSize(1180, 720));
        QCOMPARE(w->minimumSize(), QSize(1180, 720));
    }

    void minimumsGivenByTheCaller()
    {
        TestEnv env;
        IniFile::write(Ini, Sect, QStringLiteral("F_Test_Size"), QStringLiteral("0|0|0|3000|3000|"));
        auto w = makeForm(QStringLiteral("sizable"));
        qint32 minH = 3750, minW = 999; // 3750 is kept, 999 is below 1000 and replaced
        PosFinestre_Load(w.get(), minH, minW);
        QCOMPARE(minH, 3750);
        QCOMPARE(minW, 6000);
        // Stored 3000 x 3000 twips is 200 x 200 pixels; the height is raised to the kept 3750
        // twips (250 pixels) and the width to the laid-out 6000 twips (400 pixels), which gives
        // 400 x 250.
        QCOMPARE(w->size(), QSize(400, 250));
    }

    void loadWritesDebugLog()
    {
        TestEnv env;
        // Setting G_DirApp makes the load write its debug lines into XMLGESTALO_Debug.LOG in that
        // folder.
        G_DirApp = env.appDir();
        IniFile::write(Ini, Sect, QStringLiteral("F_Test_Size"), QStringLiteral("0|-300|20000|6000|9000|"));
        auto w = makeForm(QStringLiteral("sizable"));
        PosFinestre_Load(w.get());
        const QString log =
            QString::fromUtf8(TestEnv::readFile(env.appDir() + QStringLiteral("XMLGESTALO_Debug.LOG")));
        QVERIFY(log.contains(QLatin1String("----- Form : F_Test\r\n")));
        QVERIFY(log.contains(QLatin1String("1-FsLOAD.Top = -300 - .Left = 20000\r\n")));
        // Step 2 logs the stored values first brought inside the 19200 x 15360 twip area: the top
        // raised to 0 and the left put 100 twips inside the right edge, before the window's width
        // is fitted.
        QVERIFY(log.contains(QLatin1String("2-FsLOAD.Top = 0 - .Left = 19100\r\n")));
        QVERIFY(log.contains(QLatin1String("2-sw_twips = 19200 - sh_twips = 15360\r\n")));
        // The form's entry closes with a line of 72 equals signs.
        QVERIFY(log.endsWith(QString(72, QLatin1Char('=')) + QLatin1String("\r\n")));
        // Cleared so that later tests write no log in this folder.
        G_DirApp.clear();
    }

    void save_data()
    {
        QTest::addColumn<QString>("before"); // "" = no key
        QTest::addColumn<QString>("state");  // "normal", "max", "min"
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QString>("after");
        // Position (100, 50) is stored as top 50 x 15 = 750 and left 100 x 15 = 1500, with the
        // laid-out 300 x 400 pixels as 4500 and 6000 twips.
        QTest::newRow("normal") << ""
                                << "normal" << QPoint(100, 50) << "0|750|1500|4500|6000|";
        // Negative coordinates are stored as 0, and the stored maximised value is replaced in
        // full.
        QTest::newRow("negative position") << "2|1|1|1|1|"
                                           << "normal" << QPoint(-20, -10) << "0|0|0|4500|6000|";
        // Only the state digit changes to 2; the place and size are the ones stored before, not
        // the maximised geometry.
        QTest::newRow("maximised keeps the normal place") << "0|750|1500|4500|6000|"
                                                          << "max" << QPoint(5, 5) << "2|750|1500|4500|6000|";
        QTest::newRow("maximised, nothing stored") << ""
                                                   << "max" << QPoint(5, 5) << "2|1|1|1500|1500|";
        // Minimised writes state 1 and also keeps the stored normal place.
        QTest::newRow("minimised") << "0|750|1500|4500|6000|"
                                   << "min" << QPoint(5, 5) << "1|750|1500|4500|6000|";
    }

    void save()
    {
        QFETCH(QString, before);
        QFETCH(QString, state);
        QFETCH(QPoint, pos);
        QFETCH(QString, after);
        TestEnv env;
        if (!before.isEmpty()) IniFile::write(Ini, Sect, QStringLiteral("F_Test_Size"), before);
        // Keys F_TestS, F_TestT and F_TestL are given a value so the check after the save can show
        // that the save leaves them empty.
        for (const char* s : {"S", "T", "L"})
            IniFile::write(Ini, Sect, QStringLiteral("F_Test") + QLatin1String(s), QStringLiteral("123"));
        auto w = makeForm(QStringLiteral("sizable"));
        w->move(pos);
        if (state == QLatin1String("max"))
            w->setWindowState(Qt::WindowMaximized);
        else if (state == QLatin1String("min"))
            w->setWindowState(Qt::WindowMinimized);
        PosFinestre_Save(w.get());
        QCOMPARE(stored(), after);
        for (const char* s : {"S", "T", "L"})
            QCOMPARE(stored(QStringLiteral("F_Test") + QLatin1String(s)), QString());
        // Keys that held nothing are not added.
        QVERIFY(!IniFile::hasKey(Ini, Sect, QStringLiteral("F_TestW")));
    }

    void sectionAndSuffix()
    {
        TestEnv env;
        auto w = makeForm(QStringLiteral("sizable"));
        w->move(10, 20);
        // The section replaces PosFinestre and the suffix goes between the object name and
        // "_Size"; the position (10, 20) is stored as top 300 and left 150 twips.
        PosFinestre_Save(w.get(), QStringLiteral("PosHelp"), QStringLiteral("_X"));
        QCOMPARE(IniFile::read(Ini, QStringLiteral("PosHelp"), QStringLiteral("F_Test_X_Size")),
                 QStringLiteral("0|300|150|4500|6000|"));
        QVERIFY(!IniFile::hasKey(Ini, Sect, QStringLiteral("F_Test_Size")));
    }

    // Opened and closed again and again, a shown window neither moves nor grows.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sizable") << "sizable";
        QTest::newRow("fixed") << "fixed";
    }

    void roundTrip()
    {
        QFETCH(QString, kind);
        TestEnv env;
        // Every stored number is a multiple of 15 (101, 200, 440 and 601 pixels), so a sizable
        // window can give back exactly the same text.
        IniFile::write(Ini, Sect, QStringLiteral("F_Test_Size"), QStringLiteral("0|1515|3000|6600|9015|"));
        QString first;
        // Ten rounds of load, show, save and close must each write the text of the first round.
        for (int i = 0; i < 10; ++i) {
            auto w = makeForm(kind);
            PosFinestre_Load(w.get());
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            PosFinestre_Save(w.get());
            w->close();
            if (i == 0) first = stored();
            QCOMPARE(stored(), first);
        }
        // The fixed dialog stores its own 300 x 400 pixels as 4500 and 6000 twips in place of the
        // stored size, while keeping the stored place.
        QCOMPARE(first, kind == QLatin1String("fixed") ? QStringLiteral("0|1515|3000|4500|6000|")
                                                       : QStringLiteral("0|1515|3000|6600|9015|"));
    }
};

QTEST_MAIN(TstPosFinestre)
#include "tst_posfinestre.moc"
