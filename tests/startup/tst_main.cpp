// The start-up sequence with scripted answers and the test's own folders.
#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "foundation/F_Splash.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "foundation/StartSettings.h"
#include "mainwindow/F_ZipXML.h"
#include "platform/IniFile.h"
#include "platform/ado/Ado.h"
#include "startup/M_MV_Main.h"
#include "support/PermissionsBind.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/Proc_MV.h"
#include "platform/registry/Registry.h"

#include <sqlite3.h>

#include <optional>

namespace
{

const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kSec = QStringLiteral("ParamXML");

// Each test builds one of these, so every test gets its own folders and scripted dialog answers
// through env. The list ends collects every exit code passed to the process-end handler: empty
// means the program is still running with its main window, {0} or {1} means it ended with that
// code.
struct Fixture {
    TestEnv env;
    QList<int> ends;

    // The exe name is set before Main reads it; it ends the start line in the debug log and
    // decides integrated mode. The handler releases the single-instance lock as it records the
    // code, so a second Main in the same test (freshInstallYes) is not refused as a second copy.
    explicit Fixture(const QString& exeName = QStringLiteral("Plicora"))
    {
        App_SetExeName(exeName);
        setProcessEndHandler([this](int code) {
            ends << code;
            App_ReleaseInstance();
        });
        // No compaction reminder at the main window's first activation.
        IniFile::write(kIni, kSec, QStringLiteral("LastCompact"), QStringLiteral("10/12/2026"));
    }
    // Teardown runs in a set order. The main window is closed and the splash unloaded, then
    // deferred deletions are flushed so those widgets are really gone. Only then are the instance
    // lock released, the handler cleared and the exe name reset.
    ~Fixture()
    {
        closeMain();
        if (F_Splash::isLoaded()) F_Splash::instance().Unload();
        flush();
        App_ReleaseInstance();
        setProcessEndHandler({});
        App_SetExeName(QString());
    }
    // Delivers only the DeferredDelete events, so objects handed to deleteLater are destroyed now,
    // without running the rest of the event loop.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Closing the main window is what ends the process: in freshInstallYes the list ends becomes
    // {0} right after this call.
    void closeMain()
    {
        if (F_ZipXML::isLoaded()) F_ZipXML::instance().close();
        flush();
    }
    // The archive sits in the program folder, and developFlagAndPaths checks that Pth_DirTmpMDB
    // equals this path.
    QString mdb() const { return env.appDir() + QStringLiteral("DIR_TMP.MDB"); }
    QString log() const { return env.appDir() + QStringLiteral("XMLGESTALO_Debug.LOG"); }
};

// The exact line Main writes to the debug log for each start. Tests look for it as UTF-8 bytes,
// since the marker holds a non-ASCII character.
QString startLine(const QString& exe)
{
    return QStringLiteral("§=>=>=>=>=>  Inizio Programma _Main  <=<=<=<=<=  ") + exe;
}

// Reads every DIRBASE row as (key, folder), ordered by cod_firma. It opens and closes its own
// connection, so it can be called between two runs of Main while the program is not holding the
// archive.
QList<QPair<qint64, QString>> dirBase(const QString& mdbPath)
{
    QList<QPair<qint64, QString>> out;
    ado::Connection cn;
    cn.Open(MDB_OpenConn(mdbPath));
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM DIRBASE ORDER BY cod_firma"), cn, ado::adOpenStatic,
            ado::adLockReadOnly);
    while (!rs.EOF_()) {
        out << qMakePair(rs[QStringLiteral("cod_firma")].Value().toLongLong(),
                         rs[QStringLiteral("des_cartella")].toString());
        rs.MoveNext();
    }
    rs.Close();
    cn.Close();
    return out;
}

// The ERP's databases on the stand-in server (SQLite through ODBC) in erp, its registry keys
// and a saved login: an integrated start that runs to its end.
void standInErp(const QTemporaryDir& erp)
{
    // Each of the four database files gets the same three tables and rows. The code columns
    // compare without letter case.
    const char* const dbs[] = {"kSYS", "kCONNESSIONI", "kSESSIONI", "DB_AZI1"};
    for (const char* name : dbs) {
        sqlite3* db = nullptr;
        // A failing QVERIFY here records the failure but returns only from this helper. The
        // calling test then goes on and fails at a later check.
        QVERIFY(
            sqlite3_open(erp.filePath(QString::fromLatin1(name) + QStringLiteral(".db")).toUtf8().constData(),
                         &db) == SQLITE_OK);
        sqlite3_exec(db,
                     "CREATE TABLE TS_VERSIONE (num_versione INTEGER); INSERT INTO TS_VERSIONE VALUES (5);"
                     "CREATE TABLE TS_AZIENDE (cod_azienda TEXT COLLATE NOCASE, des_database TEXT, "
                     "des_database_com TEXT);"
                     "INSERT INTO TS_AZIENDE VALUES ('AZI1','DB_AZI1','DB_COM');"
                     "CREATE TABLE TS_AZIENDE_INFO (cod_anagra TEXT COLLATE NOCASE, des_ragsoc TEXT);"
                     "INSERT INTO TS_AZIENDE_INFO VALUES ('AZI1','Rossi S.r.l.');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Points the ERP connection at the folder of .db files. The integrated tests unset it right
    // after Main, so later tests do not reach these databases.
    qputenv("PLICORA_ERP_SQLITE_DIR", erp.path().toUtf8());
    // An install path under the machine key and a last-login company under the user key. Without
    // such keys, integratedBuildName gets the message that the ERP is not installed.
    Registry::Value v;
    v.text = erp.path();
    Registry::setValue(Registry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Ostera Software\\k\\Settings"),
                       QStringLiteral("PercorsoInstallazione"), v);
    v.text = QStringLiteral("AZI1");
    Registry::setValue(Registry::HKEY_CURRENT_USER,
                       QStringLiteral("Software\\Ostera Software\\k\\UltimoLoginAppl"),
                       QStringLiteral("Azienda"), v);
    // The saved login. The server is written in single quotes, and integratedWithStandInServer
    // expects DB_Srv without them. The password holds a semicolon, and the backup check expects it
    // back unchanged.
    IniFile::write(QStringLiteral("MARVO_Z.INI"), QStringLiteral("Login"), QStringLiteral("Server"),
                   QStringLiteral("'srv01'"));
    IniFile::write(QStringLiteral("MARVO_Z.INI"), QStringLiteral("Login"), QStringLiteral("UserId"),
                   QStringLiteral("sa"));
    IniFile::write(QStringLiteral("MARVO_Z.INI"), QStringLiteral("Login"), QStringLiteral("UserPwd"),
                   QStringLiteral("segreta;1"));
    // The company code in the program's own settings file. integratedSettingsRefused expects the
    // message to name this very section and key.
    IniFile::write(kIni, QStringLiteral("AMBIENTE"), QStringLiteral("Codice Azienda"),
                   QStringLiteral("AZI1"));
}

} // namespace

// Every private slot is one test. A slot ending in _data supplies the rows for the slot of the
// same name without the suffix.
class TestMain : public QObject
{
    Q_OBJECT
  private slots:
    void freshInstallYes();
    void freshInstallNo();
    void emptyArchiveIsReportedAndMadeNew_data();
    void emptyArchiveIsReportedAndMadeNew();
    void secondCopyRefusedWritesNothing();
    void archiveNotMadeOnFullDisk();
    void lockNotMadeIsNoSecondCopy_data();
    void lockNotMadeIsNoSecondCopy();
    void debugLogRotation_data();
    void debugLogRotation();
    void developFlagAndPaths_data();
    void developFlagAndPaths();
    void integratedBuildName_data();
    void integratedBuildName();
    void integratedWithStandInServer();
    void integratedSettingsRefused();
    void standardButtonsInItalian_data();
    void standardButtonsInItalian();
};

void TestMain::freshInstallYes()
{
    Fixture fx;
    // Five settings with a gap at index 3. Folders are read only up to the first empty key, so
    // index 4 never reaches the archive. Paths 0 and 2 share one folder key, checked on the next
    // line, so they collapse into one row.
    const QStringList paths = {QStringLiteral("/srv/fatture/ACA"), QStringLiteral("/x/"),
                               QStringLiteral("/srv/fatture/BAB"), QString(),
                               QStringLiteral("/dopo/il/vuoto/")};
    for (int i = 0; i < paths.size(); ++i)
        if (!paths[i].isEmpty())
            IniFile::write(kIni, kSec, QStringLiteral("Pth_") + QString::number(i), paths[i]);
    QCOMPARE(MDB_FolderKey(paths[0]), MDB_FolderKey(paths[2]));

    // Answers are used in order: Yes to the "not found, continue?" question, then OK to the hint
    // about defining folders.
    fx.env.dialogs().answer(vb::Yes).answer(vb::OK);
    Main();
    // Nothing ended the process: Main returned with the main window still open.
    QVERIFY(fx.ends.isEmpty());
    const auto& calls = fx.env.dialogs().calls;
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].text, QStringLiteral("ATTENZIONE !!\r\nFile ") + fx.mdb() +
                                QStringLiteral(" NON TROVATO !!\r\n\r\nPROSEGUO ?\r\n\r\n") +
                                MDB_SupportNotice());
    QCOMPARE(calls[0].buttons(), int(vb::YesNo));
    QCOMPARE(calls[0].icon(), int(vb::Question));
    QCOMPARE(calls[0].defaultButton(), 0);
    QCOMPARE(calls[0].title, QStringLiteral("_MAIN_"));
    QCOMPARE(calls[1].text, QStringLiteral("Definire le cartella Base e quelle Collegate.\r\n\r\nUsando il "
                                           "pulsante 'Compatta Cartelle Temporanee'"));
    QCOMPARE(calls[1].style, int(vb::OKOnly));
    QCOMPARE(calls[1].title, QStringLiteral("M_MV.Main"));

    QVERIFY(QFile::exists(fx.mdb()));
    {
        ado::Connection cn;
        cn.Open(MDB_OpenConn(fx.mdb()));
        for (const char* t : {"DIRBASE", "DIRSUB", "FILES"})
            QVERIFY2(MDB_ExistTABLE(cn, QString::fromLatin1(t)), t);
        cn.Close();
    }
    // Up to the first empty key; two paths with one key end as one row with the later path.
    const auto rows = dirBase(fx.mdb());
    QCOMPARE(rows.size(), 2);
    QList<QPair<qint64, QString>> want = {{MDB_FolderKey(paths[0]), paths[2]},
                                          {MDB_FolderKey(paths[1]), paths[1]}};
    // dirBase orders by cod_firma. The two keys differ, so sorting the pairs by key gives the same
    // order.
    std::sort(want.begin(), want.end());
    QCOMPARE(rows, want);

    QVERIFY(F_ZipXML::isLoaded());
    QVERIFY(!F_Splash::isLoaded());
    QVERIFY(TestEnv::readFile(fx.log()).contains(startLine(QStringLiteral("Plicora")).toUtf8()));
    // The name Plicora is not one of the integrated build names, so Main does not enter integrated
    // mode.
    QVERIFY(!B_MVMode);

    // The next start asks nothing and leaves the folders as they are.
    fx.closeMain();
    QCOMPARE(fx.ends, QList<int>{0});
    // Clearing the record of dialog calls lets the next check prove that the second start showed
    // no dialog at all.
    fx.env.dialogs().calls.clear();
    Main();
    QVERIFY(fx.env.dialogs().calls.isEmpty());
    QCOMPARE(dirBase(fx.mdb()).size(), 2);
    QVERIFY(F_ZipXML::isLoaded());
}

void TestMain::freshInstallNo()
{
    Fixture fx;
    IniFile::write(kIni, kSec, QStringLiteral("Pth_0"), QStringLiteral("/srv/a/"));
    fx.env.dialogs().answer(vb::No);
    Main();
    // Answering No ends the process with 0 at once. G_Risp keeps that answer, and neither an
    // archive nor the main window is made.
    QCOMPARE(fx.ends, QList<int>{0});
    QCOMPARE(G_Risp, int(vb::No));
    QVERIFY(!QFile::exists(fx.mdb()));
    QVERIFY(!F_ZipXML::isLoaded());
    QVERIFY(!F_Splash::isLoaded());
}

void TestMain::emptyArchiveIsReportedAndMadeNew_data()
{
    QTest::addColumn<QString>("folder"); // "" = no folder in the settings
    QTest::newRow("a folder in the settings") << QStringLiteral("/srv/fatture/ACA/");
    QTest::newRow("no folders") << QString();
}

void TestMain::emptyArchiveIsReportedAndMadeNew()
{
    QFETCH(QString, folder);
    Fixture fx;
    if (!folder.isEmpty()) IniFile::write(kIni, kSec, QStringLiteral("Pth_0"), folder);
    // An archive file of zero bytes: Main must report it, log it and rebuild it, not treat it as
    // missing.
    fx.env.writeFile(fx.mdb(), QByteArray());
    // Two OK answers: one for the empty-archive warning, one for the hint about defining folders.
    fx.env.dialogs().answer(vb::OK).answer(vb::OK);
    Main();
    QVERIFY(fx.ends.isEmpty());
    const auto& calls = fx.env.dialogs().calls;
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].text, QStringLiteral("ATTENZIONE !!\r\nFile ") + fx.mdb() +
                                QStringLiteral(" VUOTO (0 byte) !!\r\n\r\nL'archivio viene ricreato senza "
                                               "dati.\r\n\r\n") +
                                MDB_SupportNotice());
    QCOMPARE(calls[0].buttons(), int(vb::OKOnly));
    QCOMPARE(calls[0].icon(), int(vb::Exclamation));
    QCOMPARE(calls[0].title, QStringLiteral("_MAIN_"));
    QCOMPARE(calls[1].title, QStringLiteral("M_MV.Main"));
    QVERIFY(TestEnv::readFile(fx.log()).contains(
        (QStringLiteral("*** ARCHIVIO VUOTO ") + fx.mdb() + QStringLiteral(" : 0 byte")).toUtf8()));
    QCOMPARE(ado::IntegrityCheck(fx.mdb()), QStringLiteral("ok"));
    QList<QPair<qint64, QString>> want;
    // The rebuilt archive holds exactly the folder from the settings, or no rows at all when the
    // settings name none.
    if (!folder.isEmpty()) want << qMakePair(qint64(MDB_FolderKey(folder)), folder);
    QCOMPARE(dirBase(fx.mdb()), want);
    QVERIFY(F_ZipXML::isLoaded());
}

void TestMain::secondCopyRefusedWritesNothing()
{
    Fixture fx;
    // The settings file is read before Main so its bytes can be compared afterwards.
    const QByteArray iniBefore = TestEnv::readFile(fx.env.winDir() + kIni);
    QLockFile other(App_LockPath());
    // A stale time of 0 means the lock is never treated as stale by age. Main therefore meets a
    // lock it cannot take over.
    other.setStaleLockTime(0);
    QVERIFY(other.tryLock(0));
    fx.env.dialogs().answer(vb::OK);
    Main();
    QCOMPARE(fx.ends, QList<int>{0});
    QCOMPARE(fx.env.dialogs().messages(),
             QStringList{QStringLiteral("ATTENZIONE !!  Programma già in esecuzione !")});
    QCOMPARE(fx.env.dialogs().calls.first().icon(), int(vb::Critical));
    QCOMPARE(fx.env.dialogs().calls.first().title, App_Title());
    QVERIFY(!F_Splash::isLoaded());
    // The program folder holds only the lock file, and the Windows folder only the settings file
    // with the same bytes. So the refused start wrote no log, no archive and no settings.
    QCOMPARE(QDir(fx.env.appDir()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Plicora.lock")});
    QCOMPARE(QDir(fx.env.winDir()).entryList(QDir::Files | QDir::Hidden), QStringList{kIni});
    QCOMPARE(TestEnv::readFile(fx.env.winDir() + kIni), iniBefore);
}

void TestMain::archiveNotMadeOnFullDisk()
{
    Fixture fx;
    // The program folder has room for its lock and nothing more: the new archive cannot be
    // written, and that is what the clerk must read, not that it is missing.
    SmallDisk disk(fx.env.appDir());
    if (!disk.mounted()) QSKIP("no file system can be mounted here");
    QVERIFY(disk.fill(1));
    // Three answers are scripted, but only two dialogs are expected. The third stays unused once
    // the creation error ends the process with 1.
    fx.env.dialogs().answer(vb::Yes).answer(vb::OK).answer(vb::OK);
    Main();
    QCOMPARE(fx.ends, QList<int>{1});
    const auto& calls = fx.env.dialogs().calls;
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls[0].text.contains(QStringLiteral(" NON TROVATO !!")));
    // The message pairs the disk-full reason with the database's own error text in brackets,
    // followed by the support notice.
    QCOMPARE(calls[1].text,
             QStringLiteral("ERRORE creazione archivio :\r\n") + fx.mdb() +
                 QStringLiteral("\r\n\r\nSpazio su disco esaurito. (database or disk is full)") +
                 QStringLiteral("\r\n\r\n") + MDB_SupportNotice());
    QCOMPARE(calls[1].icon(), int(vb::Critical));
    QCOMPARE(calls[1].title, QStringLiteral("_MAIN_"));
    // A failed creation leaves no partial archive behind.
    QVERIFY(!QFile::exists(fx.mdb()));
    QVERIFY(!F_ZipXML::isLoaded());
    QVERIFY(!F_Splash::isLoaded());
}

void TestMain::lockNotMadeIsNoSecondCopy_data()
{
    QTest::addColumn<QString>("folder"); // "live", "read-only", "missing", "stale read-only"
    QTest::addColumn<QString>("why");    // the reason line; "" for the running copy's text
    QTest::addColumn<int>("code");

    // Only a live holder gives the running-copy text and exit code 0. Every folder fault gives its
    // own reason line and code 1.
    QTest::newRow("held by a live copy") << "live" << QString() << 0;
    QTest::newRow("program folder not writable")
        << "read-only"
        << QStringLiteral("Verificare che la cartella non sia in sola lettura e che il disco non sia pieno.")
        << 1;
    QTest::newRow("program folder missing and not creatable")
        << "missing" << QStringLiteral("La cartella non esiste e non è stato possibile crearla.") << 1;
    QTest::newRow("a crashed copy's lock in a folder turned read-only")
        << "stale read-only"
        << QStringLiteral(
               "Il file di blocco Plicora.lock lasciato da una copia terminata non può essere rimosso.")
        << 1;
}

void TestMain::lockNotMadeIsNoSecondCopy()
{
    QFETCH(QString, folder);
    QFETCH(QString, why);
    QFETCH(int, code);
    Fixture fx;
    const QByteArray iniBefore = TestEnv::readFile(fx.env.winDir() + kIni);
    QString dir = fx.env.appDir();
    // Serves two cases: it holds the lock in the live case, and it produces a genuine lock file in
    // the stale case.
    QLockFile other(App_LockPath());
    // Only the read-only cases create a PermissionsBind. It is reset after Main, because a
    // folder's permissions count for root only while one is alive.
    std::optional<PermissionsBind> perms;
    if (folder == QLatin1String("live")) {
        other.setStaleLockTime(0);
        QVERIFY(other.tryLock(0));
    } else if (folder == QLatin1String("missing")) {
        // Under a file no folder can be made, whoever asks.
        fx.env.writeFile(fx.env.work() + QStringLiteral("file"), "x");
        // This path lies beneath a regular file, so the folder cannot be created. PLICORA_APPDIR
        // points the program folder there.
        dir = fx.env.work() + QStringLiteral("file/app/");
        qputenv("PLICORA_APPDIR", dir.toUtf8());
    } else {
        if (folder.startsWith(QLatin1String("stale"))) {
            // A real lock file naming a process that has ended.
            QProcess dead;
            qint64 deadPid = 0;
            // The pid is taken as the process starts, because processId() returns 0 once it has
            // finished.
            connect(&dead, &QProcess::started, this, [&] { deadPid = dead.processId(); });
            dead.start(QStringLiteral("/bin/true"), {});
            QVERIFY(dead.waitForFinished(10000));
            QVERIFY(deadPid > 0);
            QVERIFY(other.tryLock(0));
            QFile f(App_LockPath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray content = f.readAll();
            f.close();
            other.unlock();
            // Only the first line, the pid, is replaced; the newline and everything after it are
            // kept. Example: "1234\nhost\n…" becomes "<deadPid>\nhost\n…".
            content = QByteArray::number(deadPid) + content.mid(content.indexOf('\n'));
            fx.env.writeFile(App_LockPath(), content);
        }
        perms.emplace();
        if (!perms->active()) QSKIP("permissions cannot be made to count here");
        // Read and enter for the owner, no write. If a write still succeeds, the folder gets its
        // write right back before the test is skipped.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (!PermissionsBind::writeRefused(dir)) {
            QFile::setPermissions(dir,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("a read-only folder cannot be had here");
        }
    }
    fx.env.dialogs().answer(vb::OK);
    Main();
    // Write access to the program folder is restored right after Main, so the test environment can
    // clean its folders up. In the cases that never changed it, this does nothing.
    QFile::setPermissions(fx.env.appDir(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    perms.reset();

    QCOMPARE(fx.ends, QList<int>{code});
    QString text = QStringLiteral("ATTENZIONE !!  Programma già in esecuzione !");
    if (!why.isEmpty()) {
        QString shown = dir;
        // The folder path ends in a separator, and the message shows it without one. Example:
        // "/w/file/app/" is shown as "/w/file/app".
        shown.chop(1);
        text = QStringLiteral("ATTENZIONE !!  Impossibile creare il file di blocco nella cartella :\r\n") +
               shown + QStringLiteral("\r\n\r\n") + why +
               QStringLiteral("\r\n\r\nIl programma viene chiuso.");
    }
    QCOMPARE(fx.env.dialogs().messages(), QStringList{text});
    QCOMPARE(fx.env.dialogs().calls.first().icon(), int(vb::Critical));
    QCOMPARE(fx.env.dialogs().calls.first().title, App_Title());
    // The program went no further: no splash, no archive, no log, settings as they were.
    QVERIFY(!F_Splash::isLoaded());
    QVERIFY(!F_ZipXML::isLoaded());
    QVERIFY(!QFile::exists(fx.mdb()));
    QVERIFY(!QFile::exists(fx.log()));
    QCOMPARE(TestEnv::readFile(fx.env.winDir() + kIni), iniBefore);
}

void TestMain::debugLogRotation_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("rotated");
    // 512 KB is 524288 bytes. A log of exactly that size is kept; one byte more and it moves to
    // the _BAK file, and a new log is begun.
    QTest::newRow("exactly 512 KB stays") << 524288 << false;
    QTest::newRow("one byte more moves") << 524289 << true;
    QTest::newRow("small") << 10 << false;
}

void TestMain::debugLogRotation()
{
    QFETCH(int, size);
    QFETCH(bool, rotated);
    Fixture fx;
    // With the archive made beforehand, Main asks nothing, so no answers are scripted.
    MDB_Create(fx.mdb());
    const QByteArray old(size, 'x');
    fx.env.writeFile(fx.log(), old);
    Main();
    const QString bak = fx.env.appDir() + QStringLiteral("XMLGESTALO_Debug_BAK.LOG");
    QCOMPARE(QFile::exists(bak), rotated);
    const QByteArray now = TestEnv::readFile(fx.log());
    if (rotated) {
        QCOMPARE(TestEnv::readFile(bak), old);
        // After rotation the new log no longer begins with the old bytes. Without rotation, the
        // start line is appended after them.
        QVERIFY(!now.startsWith("xxx"));
    } else {
        QVERIFY(now.startsWith(old));
    }
    QVERIFY(now.contains(startLine(QStringLiteral("Plicora")).toUtf8()));
}

void TestMain::developFlagAndPaths_data()
{
    QTest::addColumn<bool>("marker");
    QTest::newRow("marker file") << true;
    QTest::newRow("no marker") << false;
}

void TestMain::developFlagAndPaths()
{
    QFETCH(bool, marker);
    Fixture fx;
    MDB_Create(fx.mdb());
    // An empty _Develop.txt in the program folder is enough to set B_Develop.
    if (marker) fx.env.writeFile(fx.env.appDir() + QStringLiteral("_Develop.txt"), "");
    Main();
    QCOMPARE(B_Develop, marker);
    QCOMPARE(G_DirApp, fx.env.appDir());
    QCOMPARE(Pth_DebugLog, fx.log());
    QCOMPARE(Pth_DirTmpMDB, fx.mdb());
    QCOMPARE(Pth_Prot, fx.env.appDir() + QStringLiteral("PROT/"));
}

void TestMain::integratedBuildName_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<bool>("integrated");
    // Only these two exact names count as integrated. The same letters in lower case do not.
    QTest::newRow("XMLGESTALO") << QStringLiteral("XMLGESTALO") << true;
    QTest::newRow("P_XML-MV_Att") << QStringLiteral("P_XML-MV_Att") << true;
    QTest::newRow("other letter case") << QStringLiteral("xmlgestalo") << false;
}

void TestMain::integratedBuildName()
{
    QFETCH(QString, exe);
    QFETCH(bool, integrated);
    Fixture fx(exe);
    MDB_Create(fx.mdb());
    // Two OK answers, one for each of the two error messages that end an integrated start with no
    // ERP installed.
    if (integrated) fx.env.dialogs().answer(vb::OK).answer(vb::OK);
    Main();
    QCOMPARE(B_MVMode, integrated);
    QVERIFY(!F_Splash::isLoaded());
    QVERIFY(TestEnv::readFile(fx.log()).contains(startLine(exe).toUtf8()));
    if (integrated) {
        // No ERP installed on this machine: the login procedure says so, then start-up ends.
        QCOMPARE(
            fx.env.dialogs().messages(),
            (QStringList{QStringLiteral("MV NON INSTALLATO  !!!!\r\rIMPOSSIBILE ESEGUIRE IL PROGRAMMA !!"),
                         QStringLiteral("ERRORI Inizializzando l'Ambiente di Gestalo !!")}));
        QCOMPARE(fx.env.dialogs().calls.first().title, QStringLiteral("Proc_MV:MV_InitLib"));
        QCOMPARE(fx.env.dialogs().calls.last().icon(), int(vb::Critical));
        QCOMPARE(fx.env.dialogs().calls.last().title, QStringLiteral("Main"));
        QCOMPARE(fx.ends, QList<int>{0});
        QVERIFY(!F_ZipXML::isLoaded());
    } else {
        QVERIFY(fx.env.dialogs().calls.isEmpty());
        QVERIFY(fx.ends.isEmpty());
        QVERIFY(F_ZipXML::isLoaded());
    }
}

// A complete integrated start on the stand-in server: no message, the company set,
// no main window, the process ends with 0 and the login backup is written.
void TestMain::integratedWithStandInServer()
{
    Fixture fx(QStringLiteral("XMLGESTALO"));
    MDB_Create(fx.mdb());
    // The MV globals live for the whole test process, so they are reset before and after each
    // integrated start.
    MV_ResetGlobals();
    QTemporaryDir erp;
    standInErp(erp);

    Main();
    qunsetenv("PLICORA_ERP_SQLITE_DIR");
    // On failure, the texts of any unexpected messages are printed, joined with '|'.
    QVERIFY2(fx.env.dialogs().calls.isEmpty(),
             qPrintable(fx.env.dialogs().messages().join(QLatin1Char('|'))));
    QCOMPARE(MV_Azi, QStringLiteral("AZI1"));
    QCOMPARE(MV_RagSoc, QStringLiteral("Rossi S.r.l."));
    QCOMPARE(Db_Azi, QStringLiteral("DB_AZI1"));
    QCOMPARE(DB_Srv, QStringLiteral("srv01"));
    QCOMPARE(MV_NomeProdotto, QStringLiteral("k/VERTICALE"));
    // After Main, the session connection is left open.
    QCOMPARE(Cn_kSESS.State(), int(ado::adStateOpen));
    QCOMPARE(fx.ends, QList<int>{0});
    QVERIFY(!F_ZipXML::isLoaded());
    const QString backup = fx.env.appDir() + QStringLiteral("SQLOG_BACK.INI");
    QCOMPARE(IniFile::read(backup, QStringLiteral("Login"), QStringLiteral("UserPwd")),
             QStringLiteral("segreta;1"));
    // 0x0077 covers the group and other permission bits in QFileDevice. None may be set, so only
    // the owner can read the backup.
    QCOMPARE(QFile::permissions(backup) & 0x0077, QFileDevice::Permissions());
    // The password is in no line of the debug log.
    QVERIFY(!TestEnv::readFile(fx.log()).contains("segreta"));
    MV_ResetGlobals();
}

// The settings file is a folder: the integrated start tells the settings it could not keep,
// asks nothing it could not honour (it has no window to stay in), and ends as always.
void TestMain::integratedSettingsRefused()
{
    Fixture fx(QStringLiteral("XMLGESTALO"));
    MDB_Create(fx.mdb());
    MV_ResetGlobals();
    QTemporaryDir erp;
    standInErp(erp);
    const QString ini = fx.env.winDir() + kIni;
    // Removing the settings file also drops the company code standInErp wrote there. A folder of
    // the same name then makes every write to it fail.
    QFile::remove(ini);
    QVERIFY(QDir().mkdir(ini));
    // Lets OK-only boxes pass without a scripted answer, since the number of messages here is not
    // fixed.
    fx.env.dialogs().acceptOkBoxes = true;

    Main();
    qunsetenv("PLICORA_ERP_SQLITE_DIR");
    const auto& calls = fx.env.dialogs().calls;
    QVERIFY(!calls.isEmpty());
    for (const auto& c : calls)
        QCOMPARE(c.buttons(), int(vb::OKOnly));
    const QString told = fx.env.dialogs().messages().join(QLatin1Char('|'));
    QVERIFY2(told.contains(QStringLiteral("[AMBIENTE] Codice Azienda")), qPrintable(told));
    // The company is still AZI1 with the settings file unusable, so it is found without that file.
    QCOMPARE(MV_Azi, QStringLiteral("AZI1"));
    QCOMPARE(fx.ends, QList<int>{0});
    QVERIFY(!F_ZipXML::isLoaded());
    MV_ResetGlobals();
}

void TestMain::standardButtonsInItalian_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("english");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("Cancel");
    QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("&Yes");
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << QStringLiteral("&Close");
}

void TestMain::standardButtonsInItalian()
{
    QFETCH(int, button);
    QFETCH(QString, english);
    // Needs the Italian qtbase translations on the machine, and fails with that hint when they are
    // missing.
    QVERIFY2(LoadQtTranslations(), "qtbase_it is not installed (qt6-translations-l10n)");
    QVERIFY(LoadQtTranslations()); // a second call keeps the one installed
    // A box holding only the one standard button, whose text must differ from Qt's untranslated
    // English.
    QDialogButtonBox box{QDialogButtonBox::StandardButton(button)};
    const QString text = box.button(QDialogButtonBox::StandardButton(button))->text();
    QVERIFY(!text.isEmpty());
    QVERIFY2(text != english, qPrintable(text));
}

int main(int argc, char** argv)
{
    // Runs before the QApplication is built. qExec then runs the private slots in the order they
    // are declared.
    SmallDisk::prepare();
    QApplication app(argc, argv);
    TestMain t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_main.moc"
