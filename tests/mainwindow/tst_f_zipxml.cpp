// The main window: folders and settings at load and close, folder choice, the
// compaction reminder, the 7-Zip notice, the reference field, keys and menus.
#include "archive/M_Files.h"
#include "foundation/F_CpRt.h"
#include "foundation/F_Splash.h"
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "mainwindow/F_ZipXML.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "support/PlantedLink.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <optional>

namespace
{

// Drives the main window F_ZipXML through Qt Test, building one Fixture per test. Each test writes
// keys into the settings file kIni under section kSec, opens the single window instance, then
// works its controls or calls its handlers directly. It then checks the widgets, the keys written
// back, and the dialogs, beeps and program starts that the test environment records. The Fixture
// points the program globals at test folders and records process ends instead of ending. On
// destruction it closes any window still loaded and restores PATH and both handlers, so no window
// or handler leaks into the next test. Each data-driven slot reads its rows from the matching
// _data table through QFETCH.
const QString kIni = QStringLiteral("QOR_PLCR.INI");
// Section holding the folder list (Pth_n), the remembered folder (DirID), per-folder keys
// (LastZIP_, Rif_, AttPass_ followed by the folder key), DirZIP, Sended and LastCompact; the
// window size goes to PosFinestre instead.
const QString kSec = QStringLiteral("ParamXML");

// One test's program: its folders, globals and an end of process that is only recorded.
struct Fixture {
    // Supplies the work and home folders, a dialog recorder (queued answers, calls, messages,
    // beeps) and a launcher that records starts instead of running programs.
    TestEnv env;
    // Codes passed to the process-end handler, in call order; a close that would end the program
    // appends 0 here.
    QList<int> ends;
    // PATH at construction, put back by the destructor because sevenZipNotice replaces it.
    QByteArray oldPath;

    // The globals are set before any window opens, since the tests expect the window to read them
    // and its settings at Show.
    Fixture()
    {
        // Settings live in G_DirWin (closeRefusedSettings works on G_DirWin + kIni), while the
        // program files the tests plant, such as 7z, XMLGESTALO and U_Readme.txt, go under
        // G_DirApp.
        G_DirApp = Folders::appDir();
        G_DirWin = Folders::windowsDir();
        // A viewer that exists; newsFromMenu compares the launcher's recorded start against this
        // value.
        G_PgmVisualizzatore = QStringLiteral("/usr/bin/true");
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        Pth_DirTmpMDB = G_DirApp + QStringLiteral("DIR_TMP.MDB");
        // Recording rather than exiting lets a test inspect the state after a close that would end
        // the process.
        setProcessEndHandler([this](int code) { ends << code; });
        // No compaction reminder unless a test asks for one.
        set(QStringLiteral("LastCompact"), QStringLiteral("10/12/2026"));
        // Saved here so the destructor can undo any PATH a test sets.
        oldPath = qgetenv("PATH");
    }
    // The window is closed before the handlers are cleared, so an end triggered by that close is
    // still recorded in ends and does not reach the real process end.
    ~Fixture()
    {
        // Only a loaded window is closed; a test that already closed it must not rebuild it by
        // calling instance().
        if (F_ZipXML::isLoaded()) F_ZipXML::instance().close();
        flush();
        setProcessEndHandler({});
        // The runner set in aboutBoxFromMenu captures that test's locals by reference, so it must
        // not stay installed.
        setModalRunner({});
        qputenv("PATH", oldPath);
    }
    // Delivers only the pending deferred deletions. close() and the destructor call it so that a
    // window closed with deleteLater is really gone before the next check or test.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void set(const QString& key, const QString& value) { IniFile::write(kIni, kSec, key, value); }
    static QString get(const QString& key)
    {
        return IniFile::read(kIni, kSec, key, QStringLiteral("<none>"));
    }
    static bool has(const QString& key) { return IniFile::hasKey(kIni, kSec, key); }
    // Decimal text of MDB_FolderKey, the form that DirID and the per-folder key suffixes take in
    // these tests.
    static QString key(const QString& path) { return QString::number(MDB_FolderKey(path)); }

    // Show is where the window loads its settings, so every key a test needs must be written
    // before this call.
    F_ZipXML& open()
    {
        F_ZipXML& w = F_ZipXML::instance();
        w.Show();
        return w;
    }
    // Closes the window the way its frame would, then flushes so F_ZipXML::isLoaded reflects the
    // close.
    void close()
    {
        F_ZipXML::instance().close();
        flush();
    }
};

} // namespace

class TestZipXML : public QObject
{
    Q_OBJECT
  private slots:
    void foldersAtLoad_data();
    void foldersAtLoad();
    void folderChoice();
    void closeWritesKeys_data();
    void closeWritesKeys();
    void closeRefusedSettings_data();
    void closeRefusedSettings();
    void compactionReminder_data();
    void compactionReminder();
    void sevenZipNotice_data();
    void sevenZipNotice();
    void fattPassMenu_data();
    void fattPassMenu();
    void rifCleaning_data();
    void rifCleaning();
    void attPasWritesShownFolder();
    void keysBeep_data();
    void keysBeep();
    void viewButtonFollowsSelection();
    void headerFollowsOrdDoc();
    void layoutsAndSearchFields();
    void controlEventsReachTheWindow();
    void smallerWindowGrowsBack();
    void aboutBoxFromMenu_data();
    void aboutBoxFromMenu();
    void newsFromMenu_data();
    void newsFromMenu();
    void picture();
    void checkBoxPrompts_data();
    void checkBoxPrompts();
    void fitsASmallScreen();
    void listKeepsItsPlaceWhileHidden();
    void headerFollowsTheScroll();
};

// The Pth_i keys are written only for non-empty entries, so a "" entry leaves Pth_i absent. count
// is the expected combo size and selected the index that DirID should pick, or -1.
void TestZipXML::foldersAtLoad_data()
{
    QTest::addColumn<QStringList>("paths"); // "" ends the written keys' run (a gap)
    QTest::addColumn<QString>("dirId");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");

    const QString longPath = QStringLiteral("/home/utente/Documenti/Fatture elettroniche/Emesse/");
    QTest::newRow("no folders") << QStringList() << QString() << 0 << -1;
    // Pth_0 to Pth_2 and Pth_4 are written but Pth_3 is not. Loading stops at the gap, giving 3
    // entries and dropping /e/, and DirID equal to key(/b/) selects index 1.
    QTest::newRow("stops at first empty key")
        << QStringList{QStringLiteral("/a/"), QStringLiteral("/b/"), QStringLiteral("/c/"), QString(),
                       QStringLiteral("/e/")}
        << Fixture::key(QStringLiteral("/b/")) << 3 << 1;
    // The long path's checksum is above 32767 (asserted in foldersAtLoad); its key must still
    // match, so index 1 is selected.
    QTest::newRow("key above 32767") << QStringList{QStringLiteral("/a/"), longPath} << Fixture::key(longPath)
                                     << 2 << 1;
    // ACA and BAB have equal checksums, so DirID matches both index 0 and index 2; the later one,
    // index 2, is expected.
    QTest::newRow("same key, later wins")
        << QStringList{QStringLiteral("/srv/fatture/ACA"), QStringLiteral("/x/"),
                       QStringLiteral("/srv/fatture/BAB")}
        << Fixture::key(QStringLiteral("/srv/fatture/ACA")) << 3 << 2;
    // DirID 999 matches no loaded folder, so the single entry stays unselected.
    QTest::newRow("remembered folder gone")
        << QStringList{QStringLiteral("/a/")} << QStringLiteral("999") << 1 << -1;
}

void TestZipXML::foldersAtLoad()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, dirId);
    QFETCH(int, count);
    QFETCH(int, selected);
    Fixture fx;
    // These guards keep the table rows meaningful: the "same key" row needs the two paths to
    // collide, and the "above 32767" row needs the long checksum to exceed that bound.
    QCOMPARE(Str_CheckSum(QStringLiteral("/srv/fatture/ACA")),
             Str_CheckSum(QStringLiteral("/srv/fatture/BAB")));
    QVERIFY(Str_CheckSum(QStringLiteral("/home/utente/Documenti/Fatture elettroniche/Emesse/")) > 32767);
    for (int i = 0; i < paths.size(); ++i)
        if (!paths[i].isEmpty()) Fixture::set(QStringLiteral("Pth_") + QString::number(i), paths[i]);
    if (!dirId.isEmpty()) Fixture::set(QStringLiteral("DirID"), dirId);

    F_ZipXML& w = fx.open();
    QCOMPARE(w.Cmb_FoldXML->count(), count);
    QCOMPARE(w.Cmb_FoldXML->currentIndex(), selected);
    // Without a selection the date label shows its placeholder with no tooltip, and FolderKey is
    // empty.
    if (selected < 0) {
        QCOMPARE(w.Lbl_LastDo->text(), QStringLiteral("__/__/____"));
        QVERIFY(w.Lbl_LastDo->toolTip().isEmpty());
        QVERIFY(w.FolderKey().isEmpty());
    } else {
        QCOMPARE(w.FolderKey(), dirId);
    }
    // Opening the window must not leave the splash form loaded.
    QVERIFY(!F_Splash::isLoaded());
}

// setFoldListIndex loads the chosen folder's LastZIP_, Rif_ and AttPass_ keys and clears rows left
// from the previous folder. Folder b has no LastZIP_ or Rif_, so it shows the date placeholder and
// an empty reference, and its AttPass_ of 1 checks option 1.
void TestZipXML::folderChoice()
{
    Fixture fx;
    const QString a = QStringLiteral("/home/utente/Documenti/Fatture elettroniche/Emesse/");
    const QString b = QStringLiteral("/srv/ricevute/");
    Fixture::set(QStringLiteral("Pth_0"), a);
    Fixture::set(QStringLiteral("Pth_1"), b);
    Fixture::set(QStringLiteral("LastZIP_") + Fixture::key(a), QStringLiteral("30/11/2026"));
    Fixture::set(QStringLiteral("Rif_") + Fixture::key(a), QStringLiteral("DITTA-EMESSE"));
    Fixture::set(QStringLiteral("AttPass_") + Fixture::key(b), QStringLiteral("1"));
    F_ZipXML& w = fx.open();
    // A stale row and list tooltip are planted so the test can see the folder choice clear them.
    w.Lst_XMLRows->AddItem(QStringLiteral("old row"));
    w.Lst_XML->setToolTip(QStringLiteral("1 Files."));

    w.setFoldListIndex(0);
    QCOMPARE(w.Lbl_LastDo->text(), QStringLiteral("30/11/2026"));
    // The tooltip is the folder key followed by the right-click hint.
    QCOMPARE(w.Lbl_LastDo->toolTip(), Fixture::key(a) + QStringLiteral(" | Click-Dx per Cambio Data"));
    QCOMPARE(w.FolderKey(), Fixture::key(a));
    QCOMPARE(w.Txt_Rif.Text(), QStringLiteral("DITTA-EMESSE"));
    QCOMPARE(w.AttPas(), 0);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 0);
    QVERIFY(w.Lst_XML->toolTip().isEmpty());

    // The user picks the other folder.
    w.Cmb_FoldXML->setCurrentIndex(1);
    // QComboBox emits activated only on user interaction, not from setCurrentIndex, so the test
    // emits it itself to mimic a pick.
    emit w.Cmb_FoldXML->activated(1);
    QCOMPARE(w.Lbl_LastDo->text(), QStringLiteral("__/__/____"));
    QCOMPARE(w.Txt_Rif.Text(), QString());
    QCOMPARE(w.AttPas(), 1);
    QVERIFY(w.Opt_AttPas[1]->isChecked());
}

// Example "three of five": the list is cut to 3 entries before closing. Close writes Pth_0 to
// Pth_2, empties the stored Pth_3 and Pth_4, and leaves Pth_5 absent; select 1 makes DirID equal
// to key(/b/).
void TestZipXML::closeWritesKeys_data()
{
    QTest::addColumn<QStringList>("before"); // Pth_ values in the file ("" = key absent)
    QTest::addColumn<int>("keep");           // entries left in the list before closing, -1 all
    QTest::addColumn<int>("select");         // entry chosen before closing, -1 none
    QTest::addColumn<QStringList>("after");  // Pth_ values expected after closing ("<none>" = absent)
    QTest::addColumn<bool>("dirIdWritten");

    const QString a = QStringLiteral("/a/"), b = QStringLiteral("/b/"), c = QStringLiteral("/c/");
    const QString longPath = QStringLiteral("/home/utente/Documenti/Fatture elettroniche/Emesse/");
    const QString none = QStringLiteral("<none>");
    QTest::newRow("three of five, stale ones emptied")
        << QStringList{a, b, c, QStringLiteral("/d/"), QStringLiteral("/e/")} << 3 << 1
        << QStringList{a, b, c, QString(), QString()} << true;
    // Loading stops at the absent Pth_3, so the list holds 3 entries. Close leaves Pth_3 absent
    // and does not touch Pth_4.
    QTest::newRow("gap: key after the gap untouched")
        << QStringList{a, b, c, QString(), QStringLiteral("/e/")} << -1 << 0
        << QStringList{a, b, c, none, QStringLiteral("/e/")} << true;
    // With nothing selected, DirID keeps the preset 12345.
    QTest::newRow("no folder selected") << QStringList{a, b} << -1 << -1 << QStringList{a, b, none} << false;
    QTest::newRow("no folders at all") << QStringList() << -1 << -1 << QStringList{none} << false;
    // The last folder removed stays removed after a restart.
    QTest::newRow("every folder removed, stored ones emptied")
        << QStringList{a, b} << 0 << -1 << QStringList{QString(), QString(), none} << false;
    QTest::newRow("key above 32767") << QStringList{longPath} << -1 << 0 << QStringList{longPath, none}
                                     << true;
}

// The checks index after by select only when dirIdWritten is true, which every such row pairs with
// select >= 0.
void TestZipXML::closeWritesKeys()
{
    QFETCH(QStringList, before);
    QFETCH(int, keep);
    QFETCH(int, select);
    QFETCH(QStringList, after);
    QFETCH(bool, dirIdWritten);
    Fixture fx;
    for (int i = 0; i < before.size(); ++i)
        if (!before[i].isEmpty()) Fixture::set(QStringLiteral("Pth_") + QString::number(i), before[i]);
    // A marker value that shows whether close rewrote DirID.
    Fixture::set(QStringLiteral("DirID"), QStringLiteral("12345"));
    F_ZipXML& w = fx.open();
    // Folders removed from the list while the window was open.
    while (keep >= 0 && w.Cmb_FoldXML->count() > keep)
        w.Cmb_FoldXML->removeItem(w.Cmb_FoldXML->count() - 1);
    if (select >= 0) w.setFoldListIndex(select);
    // The surrounding blanks are expected to be trimmed when DirZIP is stored.
    w.Txt_DirZIP.setText(QStringLiteral("  /srv/zip/  "));
    w.Chk_Sended.setValue(1);
    fx.close();

    QVERIFY(!F_ZipXML::isLoaded());
    // One process end with code 0 per close.
    QCOMPARE(fx.ends, QList<int>{0});
    // Closing appends a TaskKill line to the debug log.
    QVERIFY(TestEnv::readFile(Pth_DebugLog).contains("   -----   TaskKill"));
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(Fixture::get(QStringLiteral("Pth_") + QString::number(i)), after[i]);
    QCOMPARE(Fixture::get(QStringLiteral("DirZIP")), QStringLiteral("/srv/zip/"));
    QCOMPARE(Fixture::get(QStringLiteral("Sended")), QStringLiteral("1"));
    const QString expectId = dirIdWritten ? Fixture::key(after[select]) : QStringLiteral("12345");
    QCOMPARE(Fixture::get(QStringLiteral("DirID")), expectId);
    // The window size is stored in the PosFinestre section, not in kSec.
    QVERIFY(IniFile::hasKey(kIni, QStringLiteral("PosFinestre"), QStringLiteral("F_ZipXML_Size")));

    // The next start finds the same folder selected.
    if (dirIdWritten) {
        F_ZipXML& again = fx.open();
        QCOMPARE(again.Cmb_FoldXML->currentIndex(), select);
        QCOMPARE(again.Chk_Sended.Value(), 1);
        QCOMPARE(again.Txt_DirZIP.Text(), QStringLiteral("/srv/zip/"));
    }
}

// The settings file turned into a folder while the window was open: every road that closes
// the window asks once whether to close all the same. "No" keeps the program running, so
// the clerk can put things right and close again with the settings saved.
void TestZipXML::closeRefusedSettings_data()
{
    // "frame" closes the window directly; the other road triggers the File menu's close action.
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("answer");
    for (const char* road : {"File > Chiudi", "frame"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, No").arg(QLatin1String(road))))
            << QString::fromLatin1(road) << int(vb::No);
        QTest::newRow(qPrintable(QStringLiteral("%1, Yes").arg(QLatin1String(road))))
            << QString::fromLatin1(road) << int(vb::Yes);
    }
}

// Replacing the settings file with a folder of the same name makes saving fail while the window is
// open.
void TestZipXML::closeRefusedSettings()
{
    QFETCH(QString, road);
    QFETCH(int, answer);
    Fixture fx;
    Fixture::set(QStringLiteral("Pth_0"), QStringLiteral("/srv/fatture/"));
    F_ZipXML& w = fx.open();
    w.Txt_DirZIP.setText(QStringLiteral("/srv/zip/"));
    const QString ini = G_DirWin + kIni;
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkdir(ini));
    // Each road flushes afterwards so that a close which went through is fully processed before
    // the checks.
    auto closeByRoad = [&] {
        if (road == QLatin1String("frame"))
            F_ZipXML::instance().close();
        else
            F_ZipXML::instance().M_Close->trigger();
        Fixture::flush();
    };

    // Queues the single answer the one confirmation box is expected to consume.
    fx.env.dialogs().answer(answer);
    closeByRoad();
    const auto& calls = fx.env.dialogs().calls;
    // One box tells every setting left unsaved, the window's place included.
    QCOMPARE(calls.size(), 1);
    QVERIFY2(
        calls[0].text.contains(QStringLiteral("Chiudo comunque la finestra, perdendo le impostazioni ?")),
        qPrintable(calls[0].text));
    // The box lists the unsaved keys, the window size included.
    QVERIFY2(calls[0].text.contains(QStringLiteral("F_ZipXML_Size")), qPrintable(calls[0].text));
    QCOMPARE(calls[0].buttons(), int(vb::YesNo));
    // On Yes the window goes and the process end is recorded with code 0.
    if (answer == vb::Yes) {
        QVERIFY(!F_ZipXML::isLoaded());
        QVERIFY(!fx.ends.isEmpty());
        QCOMPARE(fx.ends.first(), 0);
        return;
    }
    // On No the window stays shown and no end is recorded.
    QVERIFY(F_ZipXML::isLoaded());
    QVERIFY(F_ZipXML::instance().isVisible());
    QCOMPARE(fx.ends, QList<int>());

    // With the file writable again, a second close shows no box (calls stays at 1) and saves the
    // keys.
    QVERIFY(QDir(ini).removeRecursively());
    closeByRoad();
    QCOMPARE(calls.size(), 1);
    QVERIFY(!F_ZipXML::isLoaded());
    QVERIFY(!fx.ends.isEmpty());
    QCOMPARE(fx.ends.first(), 0);
    QCOMPARE(Fixture::get(QStringLiteral("Pth_0")), QStringLiteral("/srv/fatture/"));
    QCOMPARE(Fixture::get(QStringLiteral("DirZIP")), QStringLiteral("/srv/zip/"));
    QVERIFY(IniFile::hasKey(kIni, QStringLiteral("PosFinestre"), QStringLiteral("F_ZipXML_Size")));
}

// back(n) gives the reference day minus n days as dd/MM/yyyy, and the rows assume the window's
// today is that day. From the rows: 3 days back gives no reminder and 4 does, a trailing time is
// ignored, and an absent or unreadable value reminds.
void TestZipXML::compactionReminder_data()
{
    QTest::addColumn<QString>("lastCompact"); // "" = key absent
    QTest::addColumn<bool>("reminder");
    const QDate today(2026, 12, 10);
    auto back = [&](int days) { return today.addDays(-days).toString(QStringLiteral("dd/MM/yyyy")); };
    QTest::newRow("absent") << QString() << true;
    QTest::newRow("today") << back(0) << false;
    QTest::newRow("3 days") << back(3) << false;
    QTest::newRow("4 days") << back(4) << true;
    QTest::newRow("40 days") << back(40) << true;
    QTest::newRow("with time") << back(3) + QStringLiteral(" 18:30:00") << false;
    QTest::newRow("unreadable") << QStringLiteral("mai") << true;
}

// The fixture's default LastCompact is overwritten or removed before opening. An answer is queued
// only when a reminder box is expected.
void TestZipXML::compactionReminder()
{
    QFETCH(QString, lastCompact);
    QFETCH(bool, reminder);
    Fixture fx;
    if (lastCompact.isEmpty())
        IniFile::removeKey(kIni, kSec, QStringLiteral("LastCompact"));
    else
        Fixture::set(QStringLiteral("LastCompact"), lastCompact);
    if (reminder) fx.env.dialogs().answer(vb::OK);
    F_ZipXML& w = fx.open();
    const QStringList msgs = fx.env.dialogs().messages();
    if (reminder) {
        QCOMPARE(msgs, QStringList{QStringLiteral("Passati oltre 3 giorni.\r\nEffettuare aggiornamento e "
                                                  "compattamento Cartelle di Transito !!")});
        // The reminder uses the exclamation icon, the application title and one beep.
        QCOMPARE(fx.env.dialogs().calls.first().icon(), int(vb::Exclamation));
        QCOMPARE(fx.env.dialogs().calls.first().title, App_Title());
        QCOMPARE(fx.env.dialogs().beeps, 1);
    } else {
        QVERIFY(msgs.isEmpty());
    }
    // Only the first activation reminds.
    w.Activate();
    QCOMPARE(fx.env.dialogs().messages().size(), reminder ? 1 : 0);
}

// notice is expected only when 7z is in neither the program folder nor on PATH.
void TestZipXML::sevenZipNotice_data()
{
    QTest::addColumn<bool>("inProgramFolder");
    QTest::addColumn<bool>("onPath");
    QTest::addColumn<bool>("notice");
    QTest::newRow("nowhere") << false << false << true;
    QTest::newRow("program folder") << true << false << false;
    QTest::newRow("PATH") << false << true << false;
}

// Each planted 7z is a tiny shell script with the owner execute bit set. SevenZip_Path is empty
// exactly when the notice label shows.
void TestZipXML::sevenZipNotice()
{
    QFETCH(bool, inProgramFolder);
    QFETCH(bool, onPath);
    QFETCH(bool, notice);
    Fixture fx;
    const QString bin = fx.env.work() + QStringLiteral("bin/");
    QDir().mkpath(bin);
    auto makeExe = [](const QString& path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    if (inProgramFolder) makeExe(G_DirApp + QStringLiteral("7z"));
    if (onPath) makeExe(bin + QStringLiteral("7z"));
    // PATH is replaced entirely, so only the test's bin folder is searched and a system 7z cannot
    // be found.
    qputenv("PATH", bin.toUtf8());
    F_ZipXML& w = fx.open();
    QCOMPARE(!w.Lbl_RAR->isHidden(), notice);
    QCOMPARE(SevenZip_Path().isEmpty(), notice);
}

void TestZipXML::fattPassMenu_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << false;
    QTest::newRow("present") << true;
}

// The menu item and its separator show only when XMLGESTALO exists in the program folder. Clicking
// starts it through the launcher, and starts nothing when it is missing.
void TestZipXML::fattPassMenu()
{
    QFETCH(bool, present);
    Fixture fx;
    if (present) fx.env.writeFile(G_DirApp + QStringLiteral("XMLGESTALO"), "#!/bin/sh\n");
    F_ZipXML& w = fx.open();
    QCOMPARE(w.MXML_FattPass->isVisible(), present);
    QCOMPARE(w.MXML_Sep0->isVisible(), present);
    w.MXML_FattPass_Click();
    QCOMPARE(fx.env.launcher().starts.size(), present ? 1 : 0);
    if (present) QCOMPARE(fx.env.launcher().starts.first().program, G_DirApp + QStringLiteral("XMLGESTALO"));
}

// Blanks and the listed marks are removed from the reference. When nothing would remain, the field
// keeps what was typed and the stored Rif_ keeps VECCHIO. Example: " DITTA A.B/C; "X" " becomes
// DITTAABCX, which is both shown and stored.
void TestZipXML::rifCleaning_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    const QString old = QStringLiteral("VECCHIO");
    QTest::newRow("plain") << QStringLiteral("DITTA-EMESSE") << QStringLiteral("DITTA-EMESSE")
                           << QStringLiteral("DITTA-EMESSE");
    QTest::newRow("blanks and marks") << QStringLiteral(" DITTA A.B/C; \"X\" ") << QStringLiteral("DITTAABCX")
                                      << QStringLiteral("DITTAABCX");
    QTest::newRow("every listed character")
        << QStringLiteral("A |/\\!.,;:'^") + QChar(0x00B0) + QStringLiteral("\"B") << QStringLiteral("AB")
        << QStringLiteral("AB");
    QTest::newRow("only marks keeps stored") << QStringLiteral(" ./|: ") << QStringLiteral(" ./|: ") << old;
    QTest::newRow("empty keeps stored") << QString() << QString() << old;
}

void TestZipXML::rifCleaning()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    Fixture fx;
    const QString path = QStringLiteral("/srv/emesse/");
    Fixture::set(QStringLiteral("Pth_0"), path);
    Fixture::set(QStringLiteral("Rif_") + Fixture::key(path), QStringLiteral("VECCHIO"));
    F_ZipXML& w = fx.open();
    w.setFoldListIndex(0);
    // The status is primed with the field's prompt so the test can see LostFocus clear it.
    w.setStatus(w.Txt_Rif.Prompt());
    w.Txt_Rif.setText(typed);
    w.Txt_Rif_LostFocus();
    QCOMPARE(w.status(), QString());
    QCOMPARE(w.Txt_Rif.Text(), shown);
    QCOMPARE(Fixture::get(QStringLiteral("Rif_") + Fixture::key(path)), stored);
}

// Clicking an AttPas option writes AttPass_ for the shown folder at once, without waiting for
// close.
void TestZipXML::attPasWritesShownFolder()
{
    Fixture fx;
    const QString path = QStringLiteral("/srv/ricevute/");
    Fixture::set(QStringLiteral("Pth_0"), path);
    F_ZipXML& w = fx.open();
    w.setFoldListIndex(0);
    QTest::mouseClick(w.Opt_AttPas[1], Qt::LeftButton);
    QCOMPARE(Fixture::get(QStringLiteral("AttPass_") + Fixture::key(path)), QStringLiteral("1"));
    QTest::mouseClick(w.Opt_AttPas[0], Qt::LeftButton);
    QCOMPARE(Fixture::get(QStringLiteral("AttPass_") + Fixture::key(path)), QStringLiteral("0"));
}

// beeps is the number of beeps a key on the file list should cause.
void TestZipXML::keysBeep_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("beeps");
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << 1;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << 0;
    QTest::newRow("Shift+F11") << int(Qt::Key_F11) << int(Qt::ShiftModifier) << 1;
    QTest::newRow("Shift+F12") << int(Qt::Key_F12) << int(Qt::ShiftModifier) << 1;
    QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::NoModifier) << 0;
    QTest::newRow("F9") << int(Qt::Key_F9) << int(Qt::NoModifier) << 1;
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << 1;
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
}

void TestZipXML::keysBeep()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, beeps);
    Fixture fx;
    F_ZipXML& w = fx.open();
    // Keys go to Lst_XML, the view, which is where the window's key handling is expected to react.
    QTest::keyClick(w.Lst_XML, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fx.env.dialogs().beeps, beeps);
}

// Lst_XMLRows keeps its rows sorted and Lst_XML shows them. The view button is enabled only with
// exactly one row selected: 0 disables it, 1 enables it, 2 disables it again.
void TestZipXML::viewButtonFollowsSelection()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    for (const char* r : {"20261201 | b", "20261130 | a", "20261202 | c"})
        w.Lst_XMLRows->AddItem(QString::fromLatin1(r));
    QCOMPARE(w.Lst_XMLRows->List(0), QStringLiteral("20261130 | a")); // sorted
    w.Chk_ViewXML();
    QVERIFY(!w.Cmd_ViewXML->isEnabled());
    w.Lst_XMLRows->setSelected(1, true);
    w.Chk_ViewXML();
    QVERIFY(w.Cmd_ViewXML->isEnabled());
    w.Lst_XMLRows->setSelected(2, true);
    w.Chk_ViewXML();
    QVERIFY(!w.Cmd_ViewXML->isEnabled());
    // The view shows the model's selection.
    QCOMPARE(w.Lst_XML->selectionModel()->selectedIndexes().size(), 2);
}

// Value 0 shows HeaderTexts()[0], while both 1 and 2 show HeaderTexts()[1].
void TestZipXML::headerFollowsOrdDoc()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    QCOMPARE(w.Lbl_Hed->text(), F_ZipXML::HeaderTexts().at(0));
    w.Chk_OrdDoc.setValue(1);
    w.Chk_OrdDoc_Click();
    QCOMPARE(w.Lbl_Hed->text(), F_ZipXML::HeaderTexts().at(1));
    w.Chk_OrdDoc.setValue(2);
    w.Chk_OrdDoc_Click();
    QCOMPARE(w.Lbl_Hed->text(), F_ZipXML::HeaderTexts().at(1));
    w.Chk_OrdDoc.setValue(0);
    w.Chk_OrdDoc_Click();
    QCOMPARE(w.Lbl_Hed->text(), F_ZipXML::HeaderTexts().at(0));
}

// The sort combo sets a tooltip only for some indexes: 1 and 5 have one, 2 has none.
void TestZipXML::layoutsAndSearchFields()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    QCOMPARE(w.Cmb_Ord->count(), 6);
    QCOMPARE(w.Cmb_Ord->currentIndex(), 0);
    QCOMPARE(w.Cmb_Ord->itemText(5), QStringLiteral("Data Invio a Commerc."));
    QCOMPARE(w.Cmb_Sel->count(), 6);
    QCOMPARE(w.Cmb_Sel->itemText(4), QStringLiteral("Tipo Documento (TD01, TD04, ...)"));
    QVERIFY(w.Chk_ReSend.Visible());
    QVERIFY(w.Cmd_DoDateSend->isHidden());
    QVERIFY(!w.Pan_F6->isEnabled());
    w.Cmb_Ord->setCurrentIndex(1);
    QCOMPARE(w.Cmb_Ord->toolTip(),
             QStringLiteral("Utile per le Fatture EMESSE per verificare la continuità di numerazione"));
    w.Cmb_Ord->setCurrentIndex(5);
    QCOMPARE(w.Cmb_Ord->toolTip(), QStringLiteral("Per verificare la data di invio al Commercialista"));
    w.Cmb_Ord->setCurrentIndex(2);
    QVERIFY(w.Cmb_Ord->toolTip().isEmpty());
    // The header texts keep every blank.
    QCOMPARE(F_ZipXML::HeaderTexts().at(0).size(), 314);
    QCOMPARE(F_ZipXML::HeaderTexts().at(1).size(), 232);
    QCOMPARE(F_ZipXML::HeaderTexts().at(5).size(), 252);
    QVERIFY(F_ZipXML::HeaderTexts().at(0).endsWith(QStringLiteral("| Data Invio          |")));
}

// The window is made active so that focus changes take effect. QTRY_COMPARE waits for the focus
// events to update panel 1.
void TestZipXML::controlEventsReachTheWindow()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    QApplication::setActiveWindow(&w);
    // The check box's own click switches the header.
    QWidget* box = w.Chk_OrdDoc.widget();
    QWidget* inner = box->focusProxy() ? box->focusProxy() : box;
    // A real click lands on the focus proxy when there is one, 6 pixels from its left edge and at
    // mid height.
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(6, inner->height() / 2));
    QCOMPARE(w.Chk_OrdDoc.Value(), 1);
    QCOMPARE(w.Lbl_Hed->text(), F_ZipXML::HeaderTexts().at(1));
    // A field's prompt shows in panel 1 while it has the focus.
    w.Txt_Find.SetFocus();
    QTRY_COMPARE(w.status(), QStringLiteral("Frase da cercare"));
    w.Txt_DirZIP.SetFocus();
    QTRY_COMPARE(w.status(), QStringLiteral("Cartella dove salvare i files ZIP"));
    w.Lst_XML->setFocus();
    QTRY_COMPARE(w.status(), QString());
}

// Resizes to half the laid-out size, taken as N_MinWidth / 15 by N_MinHeight / 15; after events
// the window must be back to at least that size. With N_MinWidth above 1000, the laid-out width is
// above 66 pixels.
void TestZipXML::smallerWindowGrowsBack()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    QVERIFY(w.N_MinWidth > 1000);
    QVERIFY(w.N_MinHeight > 1000);
    const QSize laidOut(w.N_MinWidth / 15, w.N_MinHeight / 15);
    w.resize(laidOut.width() / 2, laidOut.height() / 2);
    QCoreApplication::processEvents();
    QVERIFY(w.width() >= laidOut.width());
    QVERIFY(w.height() >= laidOut.height());
}

// The icon travels through a file of the program's own: a link found at its name goes, and
// what it pointed at stays as it was.
void TestZipXML::aboutBoxFromMenu_data()
{
    // In the linked row a link is planted at the icon's name before the box opens.
    QTest::addColumn<bool>("linked");
    QTest::newRow("icon file made") << false;
    QTest::newRow("a link at the icon's name") << true;
}

// The modal runner receives the about form in place of a modal loop. It samples the form's state
// while the box is up, then closes it with Form_Click so M_Info_Click returns.
void TestZipXML::aboutBoxFromMenu()
{
    QFETCH(bool, linked);
    Fixture fx;
    F_ZipXML& w = fx.open();
    const QString ico = G_DirApp + QStringLiteral("qq.ico");
    // Optional, so the link exists only in the linked row and is removed when it goes out of
    // scope.
    std::optional<PlantedLink> link;
    if (linked) {
        link.emplace(ico, fx.env.homeDir());
        QVERIFY(link->made());
    }
    QString tip, edition, tag;
    bool iconThere = false;
    bool iconShown = false;
    setModalRunner([&](VbForm& form) {
        auto& about = static_cast<F_CpRt&>(form);
        tip = about.Lbl_Parner->toolTip();
        edition = about.Lbl_Cod->text();
        tag = about.Tag;
        // While the box is up, the icon must be a regular file starting with the expected four
        // leading bytes.
        iconThere = PlantedLink::regular(ico) && PlantedLink::read(ico).startsWith(QByteArray("\0\0\1\0", 4));
        iconShown = !about.Image1->pixmap().isNull();
        about.Form_Click();
    });
    w.M_Info_Click();
    Fixture::flush();
    QVERIFY(iconThere);
    QVERIFY(iconShown);
    if (link) QVERIFY(link->outsideUnchanged());
    // After the box closes, the icon file is gone from the program folder, and in the linked row
    // the link's target is unchanged.
    QVERIFY(!QFile::exists(G_DirApp + QStringLiteral("qq.ico")));
    QVERIFY(!tip.isEmpty());
    QCOMPARE(edition, QStringLiteral("Piccola e Madia Impresa"));
    QCOMPARE(tag, QStringLiteral("QOR_PLCR.INI"));
    QVERIFY(!F_CpRt::isLoaded());
    QVERIFY(F_ZipXML::isLoaded());
}

// Help > "Novità" hands the readme to the viewer only when there is something to show.
void TestZipXML::newsFromMenu_data()
{
    // "-" stands for no readme file, while an empty array writes an empty file.
    QTest::addColumn<QByteArray>("readme"); // "-": no readme
    QTest::addColumn<QString>("message");   // "": the viewer started; <f> is the readme's path
    QTest::newRow("readme there") << QByteArray("Versione 2.0\r\n") << "";
    QTest::newRow("no readme") << QByteArray("-") << "File da visualizzare : <f>\r\nINESISTENTE !!\r\n\r\n";
    QTest::newRow("empty readme") << QByteArray() << "File da visualizzare : <f>\r\nVUOTO !!\r\n\r\n";
}

void TestZipXML::newsFromMenu()
{
    QFETCH(QByteArray, readme);
    QFETCH(QString, message);
    Fixture fx;
    const QString path = G_DirApp + QStringLiteral("U_Readme.txt");
    // The readme is written before the menu click, which reads it.
    if (readme != "-") fx.env.writeFile(path, readme);
    F_ZipXML& w = fx.open();
    // An answer is queued only in the rows that expect an error box.
    if (!message.isEmpty()) fx.env.dialogs().answer(vb::OK);
    w.M_News_Click();
    if (message.isEmpty()) {
        QCOMPARE(fx.env.launcher().starts.size(), 1);
        QCOMPARE(fx.env.launcher().starts.at(0).program, G_PgmVisualizzatore);
        QCOMPARE(fx.env.launcher().starts.at(0).args, QStringList{path});
        QVERIFY(fx.env.dialogs().calls.isEmpty());
        return;
    }
    QVERIFY(fx.env.launcher().starts.isEmpty());
    QCOMPARE(fx.env.dialogs().messages(), QStringList{message.replace(QLatin1String("<f>"), path)});
    QCOMPARE(fx.env.dialogs().calls.at(0).icon(), int(vb::Critical));
    QCOMPARE(fx.env.dialogs().beeps, 1);
}

// Fills the window with one folder, a sample row and a status, then saves a screenshot; the image
// must be at least the laid-out width less one pixel.
void TestZipXML::picture()
{
    Fixture fx;
    const QString path = QStringLiteral("/home/utente/Documenti/Fatture elettroniche/Emesse/");
    Fixture::set(QStringLiteral("Pth_0"), path);
    Fixture::set(QStringLiteral("DirID"), Fixture::key(path));
    Fixture::set(QStringLiteral("LastZIP_") + Fixture::key(path), QStringLiteral("30/11/2026"));
    Fixture::set(QStringLiteral("Rif_") + Fixture::key(path), QStringLiteral("DITTA-EMESSE"));
    Fixture::set(QStringLiteral("DirZIP"), QStringLiteral("/home/utente/ZIP/"));
    F_ZipXML& w = fx.open();
    // The row has a time stamp, a file name padded with 45 blanks, a date, a type and a number,
    // separated by bars.
    const QString row = QStringLiteral("20261201 10:12 | IT01234567890_00001.xml ") +
                        QString(45, QLatin1Char(' ')) +
                        QStringLiteral("| 01/12/2026 10:12:00 | TD01  |  12 ");
    w.Lst_XMLRows->AddItem(row);
    w.setStatus(QStringLiteral("Completata lettura Cartella"));
    QCoreApplication::processEvents();
    const QImage img = w.grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.width() >= w.N_MinWidth / 15 - 1);
    // Into the build tree when it may be written, otherwise into the temporary folder.
    QString out = QStringLiteral(PLICORA_BUILD_DIR) + QStringLiteral("/F_ZipXML.png");
    if (!img.save(out)) {
        out = QDir::tempPath() + QStringLiteral("/F_ZipXML.png");
        QVERIFY2(img.save(out), qPrintable(out));
    }
    // A PNG of over 1000 bytes shows that something was drawn.
    QVERIFY(QFileInfo(out).size() > 1000);
}

void TestZipXML::checkBoxPrompts_data()
{
    // The name is the check box widget's objectName, and the prompt is the text expected in panel
    // 1 while it has the focus.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("Chk_OrdDoc") << QStringLiteral("Chk_OrdDoc") << QStringLiteral("Ordine di Documento");
    QTest::newRow("Chk_UseSel") << QStringLiteral("Chk_UseSel")
                                << QStringLiteral("Usa nel Nome del File ZIP");
    QTest::newRow("Chk_ReSend") << QStringLiteral("Chk_ReSend")
                                << QStringLiteral("Reinvia anche già inviati");
    QTest::newRow("Chk_Sended") << QStringLiteral("Chk_Sended") << QStringLiteral("Escludi gli Inviati");
    QTest::newRow("Chk_DoMail") << QStringLiteral("Chk_DoMail") << QStringLiteral("Invia Mail");
}

// Finds the box by objectName and forces it visible, whatever the layout hides, so it can take the
// focus.
void TestZipXML::checkBoxPrompts()
{
    QFETCH(QString, name);
    QFETCH(QString, prompt);
    Fixture fx;
    F_ZipXML& w = fx.open();
    const ChkCtl* boxes[] = {&w.Chk_OrdDoc, &w.Chk_UseSel, &w.Chk_ReSend, &w.Chk_Sended, &w.Chk_DoMail};
    const ChkCtl* box = nullptr;
    for (const ChkCtl* b : boxes)
        if (b->widget()->objectName() == name) box = b;
    QVERIFY(box);
    box->widget()->setVisible(true);
    QApplication::setActiveWindow(&w);
    box->widget()->setFocus();
    QTRY_COMPARE(w.status(), prompt);
}

// Checks both layout variants, the date button or the ReSend box: the minimum width must stay
// within 1280 and switching must not change the window's width.
void TestZipXML::fitsASmallScreen()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    QCoreApplication::processEvents();
    // The laid-out size fits a 1280 x 720 screen, whatever the list layout shows.
    QVERIFY2(w.N_MinWidth / 15 <= 1280, qPrintable(QString::number(w.N_MinWidth / 15)));
    QVERIFY2(w.N_MinHeight / 15 <= 720, qPrintable(QString::number(w.N_MinHeight / 15)));
    const int width = w.width();
    for (const bool dateButton : {true, false}) {
        w.Cmd_DoDateSend->setVisible(dateButton);
        w.Chk_ReSend.setVisible(!dateButton);
        QCoreApplication::processEvents();
        QVERIFY2(w.minimumSizeHint().width() <= 1280,
                 qPrintable(QString::number(w.minimumSizeHint().width())));
        QCOMPARE(w.width(), width);
    }
}

// Hiding the list must not move the header or the bottom frame, so the layout keeps the list's
// space.
void TestZipXML::listKeepsItsPlaceWhileHidden()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    QCoreApplication::processEvents();
    const QRect header = w.Lbl_Hed->geometry();
    const QRect bottom = w.Frm_Bottom->geometry();
    w.Lst_XML->setVisible(false);
    QCoreApplication::processEvents();
    QCOMPARE(w.Lbl_Hed->geometry(), header);
    QCOMPARE(w.Frm_Bottom->geometry(), bottom);
}

// A 400-character row gives the list a horizontal scroll bar with a range above 200. Scrolling by
// 200 must shift the header's image left by 200 pixels, and scrolling back must restore it
// exactly.
void TestZipXML::headerFollowsTheScroll()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    const QString wide = QStringLiteral("20261201 10:12 | ") + QString(400, QLatin1Char('x'));
    w.Lst_XMLRows->AddItem(wide);
    w.Lbl_Hed->setText(QStringLiteral("Data Ric. | ABCDEFGHIJKLMNOPQRSTUVWXYZ | ") +
                       QString(300, QLatin1Char('M')));
    QCoreApplication::processEvents();
    QScrollBar* bar = w.Lst_XML->horizontalScrollBar();
    QVERIFY(bar->maximum() > 200);
    const QImage before = w.Lbl_Hed->grab().toImage();
    bar->setValue(200);
    QCoreApplication::processEvents();
    const QImage after = w.Lbl_Hed->grab().toImage();
    QVERIFY(before != after);
    // What showed 200 pixels to the right now shows at the left edge.
    const int frame = w.Lbl_Hed->frameWidth();
    int same = 0, inked = 0;
    // Compares after(x) with before(x+200) inside the frame. inked counts pixels that differ from
    // the top-left background, so the match cannot pass on a blank header.
    for (int y = frame; y < before.height() - frame; ++y)
        for (int x = frame; x < before.width() - frame - 200; ++x) {
            const QRgb a = after.pixel(x, y), b = before.pixel(x + 200, y);
            if (b != before.pixel(frame, frame)) ++inked;
            if (a == b) ++same;
        }
    // total is the compared area: the height less both frames times the width less both frames and
    // the 200-pixel shift.
    const int total = (before.height() - 2 * frame) * (before.width() - 2 * frame - 200);
    QVERIFY(inked > 0);
    QVERIFY2(same == total, qPrintable(QStringLiteral("%1 of %2").arg(same).arg(total)));
    bar->setValue(0);
    QCoreApplication::processEvents();
    QCOMPARE(w.Lbl_Hed->grab().toImage(), before);
}

// Creates the application object and runs each private slot in declaration order, each with its
// _data rows.
QTEST_MAIN(TestZipXML)
#include "tst_f_zipxml.moc"
