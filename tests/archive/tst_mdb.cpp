// The archive file: connection text, creation, column tests, the periodic
// compaction and the tables' creation and upgrade, on real files.
#include "archive/M_MDB.h"
#include "foundation/F_MSG.h"
#include "foundation/M_MV.h"
#include "platform/IniFile.h"
#include "platform/ado/ArchiveLock.h"
#include "support/PlantedLink.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <filesystem>

#include <sqlite3.h>

using namespace ado;

namespace
{

// Settings file that keeps each archive's last compaction date in section DataShrink, written by
// storeCompactDate and read back by storedCompactDate and the tests that build their own key.
const QString kCmdb = QStringLiteral("QOR_CMDB.INI");

// Gives the column names in table order, so QCOMPARE against kDirbase, kDirsub or kFiles checks
// order as well as presence. The table name is joined into the SQL unquoted, so it must be a plain
// name.
QStringList columns(Connection& cn, const QString& table)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM ") + table, cn, adOpenStatic, adLockReadOnly);
    QStringList out;
    for (int i = 0; i < rs.GetFields().Count(); ++i)
        out << rs[i].Name();
    return out;
}

// The stored definition of every table and index: equal texts, same schema.
QStringList schema(Connection& cn)
{
    Recordset rs;
    // Sorting by name makes two snapshots comparable whatever order the tables and indexes were
    // created in.
    rs.Open(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name"), cn, adOpenStatic, adLockReadOnly);
    QStringList out;
    while (!rs.EOF_()) {
        out << rs[0].toString();
        rs.MoveNext();
    }
    return out;
}

// Returns the first column of every row as a QVariant, in result order. A Null value stays an
// invalid QVariant, which ignoredRowIsLeftAndTheRestFilled compares with QVariant().
QVariantList values(Connection& cn, const QString& sql)
{
    Recordset rs;
    rs.Open(sql, cn, adOpenStatic, adLockReadOnly);
    QVariantList out;
    while (!rs.EOF_()) {
        out << rs[0].Value();
        rs.MoveNext();
    }
    return out;
}

// Expected column lists in their defined order; freshDatabaseHasTheSchema compares whole lists, so
// a column moved or added breaks it, while oldSchemaIsUpgradedOnce only checks that each kFiles
// name is present.
const QStringList kDirbase = {QStringLiteral("cod_firma"), QStringLiteral("des_cartella"),
                              QStringLiteral("flg_tipo_cartella")};
const QStringList kDirsub = {QStringLiteral("cod_firma_base"), QStringLiteral("num_cartella"),
                             QStringLiteral("cod_firma"), QStringLiteral("des_cartella")};
// Split on single spaces, so the text must keep exactly one space between names or empty entries
// appear in the list.
const QStringList kFiles =
    QStringLiteral("cod_firma des_file des_fileonly val_lunfile dat_ric dat_send cod_emit_pi "
                   "cod_emit_cf des_emit des_emit_nome des_emit_cogn des_numdoc des_datdoc "
                   "cod_tipodoc_min cod_ric_pi cod_ric_cf des_ric des_ric_nome des_ric_cogn "
                   "des_allegato des_confronto dat_contab")
        .split(QLatin1Char(' '));

// Another program holding the archive's lock file, as its connections do: the
// util-linux flock command, in a process of its own.
class LockHolder
{
  public:
    // Runs flock with the given mode ("-s" shared or "-x" exclusive) on the lock file and a shell
    // that prints "held" and sleeps. The line is printed only after flock has the lock, so waiting
    // for output means ok_ is true only once the lock is really held.
    LockHolder(const QString& lockFile, const char* mode, double seconds = 30)
    {
        p_.start(QStringLiteral("flock"), {QStringLiteral("-o"), QString::fromLatin1(mode), lockFile, QStringLiteral("-c"),
                                          QStringLiteral("echo held; sleep %1").arg(seconds)});
        ok_ = p_.waitForStarted(5000) && p_.waitForReadyRead(5000);
    }
    // Killing the process drops its lock; waiting for it to finish makes sure the lock is gone
    // before the test's next step runs.
    ~LockHolder()
    {
        p_.kill();
        p_.waitForFinished(5000);
    }
    bool ok() const { return ok_; }

  private:
    QProcess p_;
    bool ok_ = false;
};

// Whether another program could take the lock file exclusively right now.
bool othersMayCompact(const QString& lockFile)
{
    // "-n" makes flock fail at once instead of waiting, so exit code 0 means an exclusive lock
    // could be taken now; it is released again as soon as "true" exits.
    return QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), QStringLiteral("-x"), lockFile,
                                                      QStringLiteral("true")}) == 0;
}

} // namespace

// Each test function, and each data row, gets a fresh TestEnv from init, and db_ points at
// DIR_TMP.MDB in its program folder unless the test reassigns it.
class TstMdb : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    QString db_;

    // Log the table upgrade writes in the program folder, one CRLF-ended line per step.
    QString updLog() const { return env_->appDir() + QStringLiteral("UpdDB.LOG"); }
    // Key under DataShrink for the default archive: "Plicora_" followed by the archive's base
    // name, the same form compactWaitsForOtherPrograms builds from QFileInfo.
    QString cmdbKey() const { return QStringLiteral("Plicora_DIR_TMP"); }

    // The Connection is returned by value; connectionsHoldTheLockFile shows a connection keeps the
    // archive's lock until it leaves scope, so callers bound its lifetime with blocks.
    Connection open(const QString& path)
    {
        Connection cn;
        cn.Open(MDB_OpenConn(path));
        return cn;
    }
    // A database of the current schema with a few FILES rows.
    void current(int rows = 3)
    {
        // QCOMPARE and QVERIFY return only from this helper on failure, not from the calling test,
        // which then goes on with a failure already recorded.
        QCOMPARE(MDB_Create(db_), 0);
        Connection cn = open(db_);
        // Builds DIRBASE, DIRSUB and FILES on the empty file.
        Upd_Tabs_Compact(cn);
        // Each row binds its two ? placeholders in order, giving des_file "/x/fN.xml" and
        // des_fileonly "fN.xml" for N from 0.
        for (int i = 0; i < rows; ++i)
            cn.Execute(QStringLiteral("INSERT INTO FILES (cod_firma, des_file, des_fileonly, val_lunfile) "
                                      "VALUES (1, ?, ?, 100)"),
                       {QStringLiteral("/x/f%1.xml").arg(i), QStringLiteral("f%1.xml").arg(i)});
        // Closed before returning so a later compaction sees no open connection from this test;
        // compactWaitsForOpenConnections shows an open one makes the compaction wait.
        cn.Close();
    }
    void storeCompactDate(const QString& text)
    {
        // Stores the date text exactly as given, so tests can plant unreadable or non-date values.
        QVERIFY(IniFile::write(kCmdb, QStringLiteral("DataShrink"), cmdbKey(), text));
    }
    QString storedCompactDate() const
    {
        return IniFile::read(kCmdb, QStringLiteral("DataShrink"), cmdbKey(), QStringLiteral("<none>"));
    }
    // Today's date from the test clock in dd/MM/yyyy, the form in which a compaction's date is
    // stored and compared.
    QString today() const { return env_->clock().now().date().toString(QStringLiteral("dd/MM/yyyy")); }

  private slots:
    void init()
    {
        env_ = std::make_unique<TestEnv>();
        // Reset here because some tests point db_ at a link or another file.
        db_ = env_->appDir() + QStringLiteral("DIR_TMP.MDB");
    }
    void cleanup()
    {
        // Clears the rename hook, whose lambdas capture locals of the test that has just ended and
        // would otherwise be called by a later compaction.
        MDB_SetRenameForTests({});
        // Fails the test if a scripted dialog answer was never used, which means an expected
        // message did not appear.
        if (env_) QVERIFY2(env_->dialogs().allAnswered(), "scripted answers left over");
        env_.reset();
    }

    void openConn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        // An empty path gives an empty connection text, not a Data Source with empty quotes.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("windows path") << "C:\\P\\DIR_TMP.MDB"
                                      << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;User "
                                         "ID=;Data Source='C:\\P\\DIR_TMP.MDB'";
        // The apostrophe inside the single-quoted Data Source is doubled, so "dell'azienda"
        // appears as "dell''azienda".
        QTest::newRow("apostrophe")
            << "/srv/dell'azienda/DIR_TMP.MDB"
            << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;User ID=;Data "
               "Source='/srv/dell''azienda/DIR_TMP.MDB'";
    }
    void openConn()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(MDB_OpenConn(path), text);
        // Round trip: reading Data Source back undoes the doubling and must give the original
        // path; the empty row is skipped because its text holds no Data Source.
        if (!path.isEmpty()) QCOMPARE(ConnectionStringValue(text, QStringLiteral("Data Source")), path);
    }

    void pathWithApostropheWorks()
    {
        // A folder name with an apostrophe checks that the quoted connection text opens the real
        // file and the upgrade can build FILES there.
        const QString dir = env_->appDir() + QStringLiteral("dell'azienda/");
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("DIR_TMP.MDB");
        QCOMPARE(MDB_Create(path), 0);
        Connection cn = open(path);
        Upd_Tabs_Compact(cn);
        QVERIFY(MDB_ExistTABLE(cn, QStringLiteral("FILES")));
    }

    // Result codes as shown by the rows: 0 a new file, 2 a missing folder with a message, 3 an
    // accdb name or an empty path with no message; create() also shows 1 for a file that already
    // exists.
    void create_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("fileAfter");
        QTest::newRow("upper") << "DIR_TMP.MDB" << 0 << true;
        QTest::newRow("lower case extension") << "dir_tmp.mdb" << 0 << true;
        QTest::newRow("accdb") << "DIR_TMP.accdb" << 3 << false;
        QTest::newRow("empty") << "" << 3 << false;
        QTest::newRow("missing folder") << "nope/DIR_TMP.MDB" << 2 << false;
    }
    void create()
    {
        QFETCH(QString, name);
        QFETCH(int, result);
        QFETCH(bool, fileAfter);
        // An empty name gives a null path rather than the program folder alone, so MDB_Create sees
        // no name at all.
        const QString path = name.isEmpty() ? QString() : env_->appDir() + name;
        // OK boxes are answered without a scripted answer, so the missing-folder message does not
        // consume one.
        env_->dialogs().acceptOkBoxes = true;
        QCOMPARE(MDB_Create(path), result);
        QCOMPARE(QFileInfo::exists(path), fileAfter);
        // Only the missing-folder case shows a message, and it carries the information icon.
        if (result == 2) {
            QCOMPARE(env_->dialogs().calls.size(), 1);
            QCOMPARE(env_->dialogs().calls.at(0).icon(), int(vb::Information));
        } else {
            QCOMPARE(env_->dialogs().calls.size(), 0);
        }
        if (fileAfter) {
            QVERIFY(IsDatabaseFile(path));
            // Creating again over a file that now exists returns 1 and must not replace it.
            QCOMPARE(MDB_Create(path), 1);
        }
    }

    void oldAccessFileIsReportedOnceAndKept()
    {
        // Zero-filled block with the text "Standard Jet DB" at offset 4, so the file reads as an
        // older database format rather than one this code creates.
        QByteArray jet(8192, '\0');
        jet.replace(4, 15, "Standard Jet DB");
        env_->writeFile(db_, jet);
        // Exactly one scripted OK, for the single report; a second dialog would find no answer
        // left.
        env_->dialogs().answer(vb::OK);
        QVERIFY(MDB_ForeignFile(db_));
        // The file is still reported as foreign, but the message is not repeated for the same
        // file.
        QVERIFY(MDB_ForeignFile(db_)); // no second message
        QCOMPARE(env_->dialogs().calls.size(), 1);
        QVERIFY(env_->dialogs().calls.at(0).text.contains(db_));
        QCOMPARE(MDB_Create(db_), 1);
        // A very old stored date makes compaction due, so the checks below show it is skipped for
        // the foreign file, not merely not yet due.
        storeCompactDate(QStringLiteral("01/01/1900"));
        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);
        // The foreign file keeps every byte, no backup is made, the date stays and no further
        // message is shown.
        QCOMPARE(TestEnv::readFile(db_), jet);
        QVERIFY(!QFile::exists(db_ + QStringLiteral(".bak")));
        QCOMPARE(storedCompactDate(), QStringLiteral("01/01/1900"));
        QCOMPARE(env_->dialogs().calls.size(), 1);
    }

    // Type 0, size 0 and precision -1 check presence only; a non-zero type, size or precision must
    // also match, as "type and size" passes at 50 while "other size" fails at 25.
    void existTableAndField_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("precision");
        QTest::addColumn<bool>("exists");
        QTest::newRow("column") << "FILES"
                                << "des_numdoc" << 0 << 0 << -1 << true;
        // Table and column names are matched without regard to case.
        QTest::newRow("other case") << "files"
                                    << "DES_NUMDOC" << 0 << 0 << -1 << true;
        QTest::newRow("no column") << "FILES"
                                   << "des_nope" << 0 << 0 << -1 << false;
        QTest::newRow("no table") << "NOPE"
                                  << "des_numdoc" << 0 << 0 << -1 << false;
        QTest::newRow("type and size") << "FILES"
                                       << "des_numdoc" << int(adVarWChar) << 50 << -1 << true;
        QTest::newRow("other size") << "FILES"
                                    << "des_numdoc" << int(adVarWChar) << 25 << -1 << false;
        QTest::newRow("other type") << "FILES"
                                    << "val_lunfile" << int(adInteger) << 0 << -1 << false;
        // val_lunfile is a double with precision 15, so asking for adInteger fails while adDouble
        // with 15 matches.
        QTest::newRow("precision") << "FILES"
                                   << "val_lunfile" << int(adDouble) << 0 << 15 << true;
    }
    void existTableAndField()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, precision);
        QFETCH(bool, exists);
        // Tables built with no rows, only the schema is needed.
        current(0);
        Connection cn = open(db_);
        // Only "NOPE" names a table that does not exist.
        QCOMPARE(MDB_ExistTABLE(cn, table), table != QLatin1String("NOPE"));
        QCOMPARE(MDB_ExistField(cn, table, field, type, size, precision), exists);
        QCOMPARE(env_->dialogs().calls.size(), 0); // a missing table or column is no message
    }

    // Fields and types are bar-separated lists paired by position; the rows show a trailing bar
    // adds no empty field, differing counts add nothing, the first bad type stops the rest while
    // earlier fields stay, and an existing column is skipped.
    void pipeAddFields_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("two") << "a|b|"
                             << "varchar(5) NULL|double|" << QStringList{"a", "b"};
        QTest::newRow("trailing bar counts once") << "a|"
                                                  << "int" << QStringList{"a"};
        QTest::newRow("two fields one type") << "a|b|"
                                             << "int|" << QStringList{};
        QTest::newRow("first error stops") << "a|b|c|"
                                           << "int|varchar(|int|" << QStringList{"a"};
        QTest::newRow("existing one skipped") << "k|c|"
                                              << "int|BOOLEAN|" << QStringList{"c"};
    }
    void pipeAddFields()
    {
        QFETCH(QString, fields);
        QFETCH(QString, types);
        QFETCH(QStringList, added);
        QCOMPARE(MDB_Create(db_), 0);
        Connection cn = open(db_);
        // T starts with the single column k, which the "existing one skipped" row names again.
        cn.Execute(QStringLiteral("CREATE TABLE T (k int)"));
        MDB_PipeADDFld(QStringLiteral("T"), fields, types, cn);
        // The added columns follow k in the order they were listed.
        QCOMPARE(columns(cn, QStringLiteral("T")), QStringList{QStringLiteral("k")} + added);
        // A BOOLEAN column is stored as adSmallInt.
        if (added.contains(QStringLiteral("c")) && types.contains(QStringLiteral("BOOLEAN")))
            QVERIFY(MDB_ExistField(cn, QStringLiteral("T"), QStringLiteral("c"), adSmallInt, 0, -1));
        // Setting zero-length text on the same bar list must run without any message, even for
        // columns just added or skipped.
        MDB_SetZeroLen(QStringLiteral("T"), fields, cn, QStringLiteral("|")); // nothing to do, nothing fails
        QCOMPARE(env_->dialogs().calls.size(), 0);
    }

    void freshDatabaseHasTheSchema()
    {
        QCOMPARE(MDB_Create(db_), 0);
        Connection cn = open(db_);
        Upd_Tabs_Compact(cn);
        QCOMPARE(columns(cn, QStringLiteral("DIRBASE")), kDirbase);
        QCOMPARE(columns(cn, QStringLiteral("DIRSUB")), kDirsub);
        QCOMPARE(columns(cn, QStringLiteral("FILES")), kFiles);
        // CRLF ends each log line; SkipEmptyParts drops the empty piece after the last one.
        const QStringList log =
            QString::fromUtf8(TestEnv::readFile(updLog())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(log.size(), 3);
        // The first line is compared in full because the test clock gives a fixed time; the other
        // two are checked by their tail only.
        QCOMPARE(log.at(0), QStringLiteral("+++ 10/12/2026 09:00:00 - Creo Tabella DIRBASE ()"));
        QVERIFY(log.at(1).endsWith(QStringLiteral(" - Creo Tabella DIRSUB ()")));
        QVERIFY(log.at(2).endsWith(QStringLiteral(" - Creo Tabella FILES ()")));
        // Exactly three indexes on the fresh schema, listed by name.
        QCOMPARE(
            values(cn, QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name")),
            (QVariantList{QStringLiteral("IX_FILES_fileonly_exact"), QStringLiteral("IX_FILES_firma_fileonly"),
                          QStringLiteral("IX_FILES_numdoc_datdoc")}));
        // Text columns take '' (kept apart from Null); MEMO keeps text as it is.
        cn.Execute(QStringLiteral("INSERT INTO FILES (des_file, des_fileonly, des_emit, des_confronto) "
                                  "VALUES ('0012', '', '', NULL)"));
        // '' and Null stay apart: only the inserted row matches des_emit='', and des_file keeps
        // "0012" as text with its leading zeros.
        QCOMPARE(values(cn, QStringLiteral("SELECT des_file FROM FILES WHERE des_emit=''")),
                 QVariantList{QStringLiteral("0012")});
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM FILES"), cn, adOpenStatic, adLockReadOnly);
        // des_file is long text, dat_ric a date, and cod_tipodoc_min a text of size 4.
        QCOMPARE(rs["des_file"].Type(), int(adLongVarWChar));
        QCOMPARE(rs["dat_ric"].Type(), int(adDate));
        QCOMPARE(rs["cod_tipodoc_min"].DefinedSize(), 4);
        QVERIFY(IsNull(rs["des_confronto"].Value()));
        QCOMPARE(env_->dialogs().calls.size(), 0);
    }

    void oldSchemaIsUpgradedOnce()
    {
        QCOMPARE(MDB_Create(db_), 0);
        Connection cn = open(db_);
        // The first release's tables.
        cn.Execute(
            QStringLiteral("CREATE TABLE DIRBASE (  cod_firma int, des_cartella varchar(255) NOT NULL)"));
        // The spacing inside varchar(  25) and similar is kept as in the older definitions, so the
        // upgrade must read such text.
        cn.Execute(QStringLiteral(
            "CREATE TABLE FILES (  cod_firma double, des_file MEMO NOT NULL, des_fileonly varchar( 255) NOT "
            "NULL, "
            "val_lunfile double, cod_emit_pi varchar(  25) NULL, cod_emit_cf varchar(  25) NULL, des_emit "
            "varchar( "
            "255) NULL, des_numdoc varchar(  50) NULL, des_datdoc varchar(  10) NULL, cod_tipodoc_min "
            "varchar(   4) "
            "NULL, cod_ric_pi varchar(  25) NULL, cod_ric_cf varchar(  25) NULL, des_ric varchar( 255) NULL, "
            "des_allegato varchar( 255) NULL, des_confronto MEMO NULL)"));
        // Three folders with keys 101, 202 and 303, the keys the AttPass settings below name.
        for (int key : {101, 202, 303})
            cn.Execute(QStringLiteral("INSERT INTO DIRBASE VALUES (?, ?)"),
                       {key, QStringLiteral("/f/%1/").arg(key)});
        cn.Execute(
            QStringLiteral("INSERT INTO FILES (cod_firma, des_file, des_fileonly, val_lunfile, des_numdoc) "
                           "VALUES (101, '/f/101/a.xml', 'a.xml', 10, '7')"));
        // AttPass_202 set to "1" and AttPass_303 to "0"; after the upgrade only 202 gets "R",
        // while 303 and 101, which has no key, get "E".
        IniFile::write(QStringLiteral("QOR_PLCR.INI"), QStringLiteral("ParamXML"),
                       QStringLiteral("AttPass_202"), QStringLiteral("1"));
        IniFile::write(QStringLiteral("QOR_PLCR.INI"), QStringLiteral("ParamXML"),
                       QStringLiteral("AttPass_303"), QStringLiteral("0"));

        // One OK for the critical warning the dat_contab step shows.
        env_->dialogs().answer(vb::OK);
        Upd_Tabs_Compact(cn);
        QCOMPARE(env_->dialogs().calls.size(), 1);
        const ScriptedDialogs::Call& c = env_->dialogs().calls.at(0);
        QCOMPARE(c.title, QStringLiteral("Upd_Tabs_Compact"));
        // The warning names the column being rebuilt, dat_contab.
        QVERIFY(
            c.text.startsWith(QStringLiteral("ATTENZIONE !!\r\nRigenerazione Campo : dat_contab\r\n\r\n")));
        QCOMPARE(c.icon(), int(vb::Critical));

        // Ordered by cod_firma, so the values line up with keys 101, 202 and 303.
        QCOMPARE(values(cn, QStringLiteral("SELECT flg_tipo_cartella FROM DIRBASE ORDER BY cod_firma")),
                 (QVariantList{QStringLiteral("E"), QStringLiteral("R"), QStringLiteral("E")}));
        // Column order after an upgrade is not checked, only that every current column is present.
        const QStringList filesCols = columns(cn, QStringLiteral("FILES"));
        for (const QString& col : kFiles)
            QVERIFY2(filesCols.contains(col), qPrintable(col));
        QVERIFY(MDB_ExistTABLE(cn, QStringLiteral("DIRSUB")));
        // The row written under the old schema keeps its des_numdoc value.
        QCOMPARE(values(cn, QStringLiteral("SELECT des_numdoc FROM FILES")),
                 QVariantList{QStringLiteral("7")});
        const QString log = QString::fromUtf8(TestEnv::readFile(updLog()));
        // Each upgrade step logs the table and the columns it added, each column followed by a
        // bar.
        QVERIFY(
            log.contains(QStringLiteral(" - Aggiorno Tabella DIRBASE () - P_Fld:flg_tipo_cartella|\r\n")));
        QVERIFY(log.contains(
            QStringLiteral(" - Aggiorno Tabella FILES () - P_Fld:dat_contab|dat_ric|dat_send|\r\n")));
        QVERIFY(
            log.contains(QStringLiteral(" - Aggiorno Tabella FILES () - "
                                        "P_Fld:des_emit_nome|des_emit_cogn|des_ric_nome|des_ric_cogn|\r\n")));
        QVERIFY(log.contains(QStringLiteral(" - Creo Tabella DIRSUB ()")));

        // A second start finds nothing to do.
        const QStringList before = schema(cn);
        // Moving the clock an hour on means any line written now would carry a different time, so
        // an unchanged log proves nothing was logged.
        env_->clock().advance(3600 * 1000);
        Upd_Tabs_Compact(cn);
        // Still the single dialog from the first run.
        QCOMPARE(env_->dialogs().calls.size(), 1);
        QCOMPARE(schema(cn), before);
        QCOMPARE(QString::fromUtf8(TestEnv::readFile(updLog())), log);
    }

    void backFillCutShortIsDoneAgain()
    {
        QCOMPARE(MDB_Create(db_), 0);
        Connection cn = open(db_);
        // DIRBASE without flg_tipo_cartella, so the upgrade must add and fill it.
        cn.Execute(
            QStringLiteral("CREATE TABLE DIRBASE (cod_firma int, des_cartella varchar(255) NOT NULL)"));
        cn.Execute(QStringLiteral("INSERT INTO DIRBASE VALUES (1, '/a/')"));
        cn.Execute(QStringLiteral("INSERT INTO DIRBASE VALUES (2, '/b/')"));
        // The second row cannot be written this time.
        cn.Execute(QStringLiteral("CREATE TRIGGER stop2 BEFORE UPDATE ON DIRBASE WHEN OLD.cod_firma=2 "
                                  "BEGIN SELECT RAISE(ABORT, 'riga bloccata'); END"));
        // Abort at the failing row stops the step.
        env_->dialogs().answer(vb::Abort);
        Upd_Tabs_Compact(cn);
        QCOMPARE(env_->dialogs().calls.size(), 1);
        // The message carries the trigger's error text.
        QVERIFY(env_->dialogs().calls.at(0).text.contains(QStringLiteral("riga bloccata")));
        // Nothing half done: the column is not there, so the next start fills every row.
        QVERIFY(
            !MDB_ExistField(cn, QStringLiteral("DIRBASE"), QStringLiteral("flg_tipo_cartella"), 0, 0, -1));
        // With the trigger gone the next run adds the column again and fills both rows.
        cn.Execute(QStringLiteral("DROP TRIGGER stop2"));
        Upd_Tabs_Compact(cn);
        QCOMPARE(values(cn, QStringLiteral("SELECT flg_tipo_cartella FROM DIRBASE")),
                 (QVariantList{QStringLiteral("E"), QStringLiteral("E")}));
    }

    void ignoredRowIsLeftAndTheRestFilled()
    {
        QCOMPARE(MDB_Create(db_), 0);
        Connection cn = open(db_);
        cn.Execute(
            QStringLiteral("CREATE TABLE DIRBASE (cod_firma int, des_cartella varchar(255) NOT NULL)"));
        // Three rows; the trigger below blocks updates to the second.
        for (int k : {1, 2, 3})
            cn.Execute(QStringLiteral("INSERT INTO DIRBASE VALUES (?, '/x/')"), {k});
        cn.Execute(QStringLiteral("CREATE TRIGGER stop2 BEFORE UPDATE ON DIRBASE WHEN OLD.cod_firma=2 "
                                  "BEGIN SELECT RAISE(ABORT, 'riga bloccata'); END"));
        // Ignore skips the failing row and carries on: rows 1 and 3 get "E", row 2 keeps Null, and
        // the column stays.
        env_->dialogs().answer(vb::Ignore);
        Upd_Tabs_Compact(cn);
        QCOMPARE(values(cn, QStringLiteral("SELECT flg_tipo_cartella FROM DIRBASE")),
                 (QVariantList{QStringLiteral("E"), QVariant(), QStringLiteral("E")}));
    }

    void filesWithDatContabIsNotChangedForOneMissingName()
    {
        QCOMPARE(MDB_Create(db_), 0);
        Connection cn = open(db_);
        Upd_Tabs_Compact(cn);
        // FILES has everything but des_ric_cogn: the step looks at des_emit_nome only.
        cn.Execute(QStringLiteral("DROP TABLE FILES"));
        cn.Execute(
            QStringLiteral("CREATE TABLE FILES (cod_firma double, des_file MEMO NOT NULL, des_fileonly "
                           "varchar(255) NOT NULL, des_numdoc varchar(50), des_datdoc varchar(10), "
                           "dat_contab datetime, des_emit_nome varchar(255))"));
        // Snapshot of the log, to show the next run adds no line.
        const QByteArray logBefore = TestEnv::readFile(updLog());
        Upd_Tabs_Compact(cn);
        // des_ric_cogn is still missing, no line is logged and no message is shown.
        QVERIFY(!MDB_ExistField(cn, QStringLiteral("FILES"), QStringLiteral("des_ric_cogn"), 0, 0, -1));
        QCOMPARE(TestEnv::readFile(updLog()), logBefore);
        QCOMPARE(env_->dialogs().calls.size(), 0);
    }

    void upgradeErrorAsksAndAbortStops()
    {
        QCOMPARE(MDB_Create(db_), 0);
        Connection cn = open(db_);
        // An index that holds the name FILES: creating the table fails.
        cn.Execute(QStringLiteral("CREATE TABLE X (a int)"));
        // The index takes the name FILES, so creating the table FILES fails.
        cn.Execute(QStringLiteral("CREATE INDEX FILES ON X(a)"));
        // Retry fails again and shows a second dialog, which Abort answers.
        env_->dialogs().answer(vb::Retry).answer(vb::Abort);
        Upd_Tabs_Compact(cn);
        QCOMPARE(env_->dialogs().calls.size(), 2);
        // The upgrade's error dialog offers Abort, Retry and Ignore.
        QCOMPARE(env_->dialogs().calls.at(0).title, QStringLiteral("UPG_TABS"));
        QVERIFY(env_->dialogs().calls.at(0).text.startsWith(QStringLiteral("Errore:")));
        QCOMPARE(env_->dialogs().calls.at(0).buttons(), int(vb::AbortRetryIgnore));
        // DIRBASE, created before FILES, stays after the abort.
        QVERIFY(MDB_ExistTABLE(cn, QStringLiteral("DIRBASE")));
        QVERIFY(!MDB_ExistTABLE(cn, QStringLiteral("FILES")));
    }

    void compactInterval_data()
    {
        // "ago" is replaced by the date daysAgo days before today; an empty value stores no key at
        // all.
        QTest::addColumn<QString>("stored"); // "" = no key yet
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("compacts");
        // With no stored date the first start compacts.
        QTest::newRow("first start") << "" << 0 << 30 << true;
        QTest::newRow("30 days of 30") << "ago" << 30 << 30 << false;
        // Compaction happens once the days since the stored date exceed the interval: 30 days of
        // 30 waits, 31 compacts.
        QTest::newRow("31 days of 30") << "ago" << 31 << 30 << true;
        // The rows show 5 acts as 10 and 90 as 60: 10 days of 5 waits while 11 compacts, 60 of 90
        // waits while 61 compacts.
        QTest::newRow("5 is 10: 10 days") << "ago" << 10 << 5 << false;
        QTest::newRow("5 is 10: 11 days") << "ago" << 11 << 5 << true;
        QTest::newRow("90 is 60: 60 days") << "ago" << 60 << 90 << false;
        QTest::newRow("90 is 60: 61 days") << "ago" << 61 << 90 << true;
        QTest::newRow("today") << "ago" << 0 << 30 << false;
        // A stored text that is not a readable date leaves compaction undone and the text as it
        // was.
        QTest::newRow("unreadable date") << "31/13/2020" << 0 << 30 << false;
        QTest::newRow("not a date") << "mai" << 0 << 30 << false;
    }
    void compactInterval()
    {
        QFETCH(QString, stored);
        QFETCH(int, daysAgo);
        QFETCH(int, days);
        QFETCH(bool, compacts);
        // Twenty rows, then the delete below leaves two, so the compacted file has free pages to
        // drop.
        current(20);
        {
            Connection cn = open(db_);
            // Text comparison: "f10.xml" through "f19.xml" and "f2.xml" through "f9.xml" sort
            // after "f1.xml" ('0' follows '.'), so only f0.xml and f1.xml remain. The block closes
            // the connection before the compaction.
            cn.Execute(QStringLiteral("DELETE FROM FILES WHERE des_fileonly>'f1.xml'"));
        }
        if (stored == QLatin1String("ago"))
            stored = env_->clock().now().date().addDays(-daysAgo).toString(QStringLiteral("dd/MM/yyyy"));
        if (!stored.isEmpty()) storeCompactDate(stored);
        // Bytes before the run, to compare with the backup or with the untouched file.
        const QByteArray old = TestEnv::readFile(db_);

        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), days);

        QCOMPARE(env_->dialogs().calls.size(), 0);
        // The compacted copy Compactz.mdb never stays behind, whether the run happened or not.
        QVERIFY(!QFile::exists(env_->appDir() + QStringLiteral("Compactz.mdb")));
        QCOMPARE(IntegrityCheck(db_), QStringLiteral("ok"));
        if (compacts) {
            // The backup holds exactly the archive as it was before the run.
            QCOMPARE(TestEnv::readFile(db_ + QStringLiteral(".bak")), old);
            QCOMPARE(storedCompactDate(), today());
            QVERIFY(TestEnv::readFile(db_).size() <= old.size());
        } else {
            QVERIFY(!QFile::exists(db_ + QStringLiteral(".bak")));
            QCOMPARE(TestEnv::readFile(db_), old);
            // When nothing ran the stored value stays, or stays absent.
            QCOMPARE(storedCompactDate(), stored.isEmpty() ? QStringLiteral("<none>") : stored);
        }
        Connection cn = open(db_);
        // The same two rows survive either way.
        QCOMPARE(values(cn, QStringLiteral("SELECT des_fileonly FROM FILES")),
                 (QVariantList{QStringLiteral("f0.xml"), QStringLiteral("f1.xml")}));
    }

    void compactShowsItsWindowAndKeepsTheBackupOfEachRun()
    {
        current(2);
        storeCompactDate(QStringLiteral("01/01/2000"));
        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);
        // The progress window is closed again once the run ends.
        QVERIFY(!F_MSG::isLoaded());
        // Next run, 31 days later, with one more row: the backup is the newer database.
        env_->clock().advance(qint64(31) * 86400 * 1000);
        {
            Connection cn = open(db_);
            cn.Execute(
                QStringLiteral("INSERT INTO FILES (des_file, des_fileonly) VALUES ('/x/n.xml', 'n.xml')"));
        }
        const QByteArray second = TestEnv::readFile(db_);
        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);
        // The second run's backup replaces the first's and holds the database as it was just
        // before this run.
        QCOMPARE(TestEnv::readFile(db_ + QStringLiteral(".bak")), second);
        QCOMPARE(storedCompactDate(), today());
    }

    // The program folder without room for the compacted copy, or for the backup beside it: the
    // archive stays as it was, byte for byte, nothing is left behind, the run is not recorded
    // as done, and the clerk reads why.
    void compactOnFullDisk_data()
    {
        // fill leaves this many blocks free beyond the archive's rounded size; -1 fills the disk
        // so none are left.
        QTest::addColumn<int>("spare"); // blocks left beside the archive's size; -1 none at all
        QTest::addColumn<QString>("cause");
        QTest::newRow("no room for the compacted copy") << -1 << QStringLiteral("Spazio su disco esaurito.");
        QTest::newRow("room for the compacted copy, not for the backup")
            << 8 << QStringLiteral("Impossibile creare la copia di sicurezza '<db>.bak': disco pieno");
    }
    void compactOnFullDisk()
    {
        QFETCH(int, spare);
        QFETCH(QString, cause);
        SmallDisk disk(env_->appDir(), 1024);
        // Skipped where the small file system cannot be mounted.
        if (!disk.mounted()) QSKIP("no file system can be mounted here");
        // 400 rows make the archive span several blocks, so the free space can be set between one
        // copy and two.
        current(400);
        storeCompactDate(QStringLiteral("01/01/2000"));
        const QByteArray old = TestEnv::readFile(db_);
        // Size rounded up to 4096-byte blocks: 12289 bytes gives (12289 + 4095) / 4096 = 4.
        const int pages = int((old.size() + 4095) / 4096);
        // With 8 spare blocks the compacted copy fits but the backup beside it does not.
        QVERIFY(disk.fill(spare < 0 ? 0 : pages + spare));
        // Abort answers the single error dialog.
        env_->dialogs().answer(vb::Abort);

        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);

        QCOMPARE(env_->dialogs().calls.size(), 1);
        QCOMPARE(env_->dialogs().calls[0].buttons(), int(vb::AbortRetryIgnore));
        // The expected text names the real archive path in place of <db>.
        cause.replace(QStringLiteral("<db>"), db_);
        QVERIFY2(env_->dialogs().calls[0].text.contains(cause), qPrintable(env_->dialogs().calls[0].text));
        QCOMPARE(TestEnv::readFile(db_), old);
        QCOMPARE(IntegrityCheck(db_), QStringLiteral("ok"));
        QCOMPARE(storedCompactDate(), QStringLiteral("01/01/2000"));
        // Hidden files are listed too, so nothing left behind is missed; only the lock file and
        // the disk's filler are expected besides the archive and the two logs.
        QStringList left = QDir(env_->appDir()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("DIR_TMP.MDB.lock"));
        left.removeAll(QStringLiteral(".filler"));
        for (const QString& name : left)
            QVERIFY2(name == QStringLiteral("DIR_TMP.MDB") || name == QStringLiteral("UpdDB.LOG") ||
                         name == QStringLiteral("XMLGESTALO_Debug.LOG"),
                     qPrintable(name));
    }

    void compactWaitsForOpenConnections()
    {
        current(1);
        // cn stays open through the compaction, so the file is left unchanged and no date is
        // stored.
        Connection cn = open(db_);
        const QByteArray old = TestEnv::readFile(db_);
        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);
        QCOMPARE(TestEnv::readFile(db_), old);
        QCOMPARE(storedCompactDate(), QStringLiteral("<none>"));
    }

    void compactWaitsForOtherPrograms_data()
    {
        QTest::addColumn<bool>("throughLink"); // this program reaches the archive through a link
        QTest::newRow("same path") << false;
        QTest::newRow("through a link") << true;
    }
    void compactWaitsForOtherPrograms()
    {
        QFETCH(bool, throughLink);
        // The deferral is written to this debug log, which the checks below read.
        Pth_DebugLog = env_->appDir() + QStringLiteral("XMLGESTALO_Debug.LOG");
        current(2);
        if (throughLink) {
            const QString link = env_->appDir() + QStringLiteral("LINK.MDB");
            QVERIFY(QFile::link(db_, link));
            // From here on the archive is reached only by the link's name.
            db_ = link;
        }
        // The date key follows the name the program uses: through the link it is "Plicora_LINK",
        // not the real file's name.
        const QString key = QStringLiteral("Plicora_") + QFileInfo(db_).completeBaseName();
        QVERIFY(IniFile::write(kCmdb, QStringLiteral("DataShrink"), key, QStringLiteral("01/01/2000")));
        // The lock file sits beside the real file, found by resolving the link.
        const QString real = QFileInfo(db_).canonicalFilePath();
        const QByteArray old = TestEnv::readFile(real);
        {
            // A shared lock from another process, as that program's connections take it.
            LockHolder other(real + QStringLiteral(".lock"), "-s");
            QVERIFY(other.ok());
            MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);
            // Deferred without a dialog: file, backup and date are untouched, and only the debug
            // log records why.
            QCOMPARE(env_->dialogs().calls.size(), 0);
            QCOMPARE(TestEnv::readFile(real), old);
            QVERIFY(!QFile::exists(real + QStringLiteral(".bak")));
            QCOMPARE(IniFile::read(kCmdb, QStringLiteral("DataShrink"), key, QString()),
                     QStringLiteral("01/01/2000"));
            QVERIFY(TestEnv::readFile(Pth_DebugLog).contains("archivio in uso da un altro programma"));
            QVERIFY(TestEnv::readFile(Pth_DebugLog).contains("compattamento rinviato"));
        }
        // Once the other program has let go, the next start compacts.
        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);
        QCOMPARE(IniFile::read(kCmdb, QStringLiteral("DataShrink"), key, QString()), today());
        QVERIFY(QFile::exists(real + QStringLiteral(".bak")));
        // The compaction does not keep the lock once it ends.
        QVERIFY(othersMayCompact(ArchiveLockPath(db_)));
    }

    void connectionsHoldTheLockFile()
    {
        current(1);
        // Lock path derived from the archive path, shared by connections and compaction.
        const QString lock = ArchiveLockPath(db_);
        {
            Connection a = open(db_);
            QVERIFY(QFile::exists(lock));
            // An open connection keeps other programs from taking the lock exclusively.
            QVERIFY(!othersMayCompact(lock));
            {
                Connection b = open(db_);
                QVERIFY(!othersMayCompact(lock));
            }
            // Closing b does not release the lock while a is still open.
            QVERIFY(!othersMayCompact(lock)); // a still holds it
        }
        QVERIFY(othersMayCompact(lock));

        // Another program compacting: a connection waits, then gives up with a message.
        SetArchiveLockWaitForTests(200);
        {
            LockHolder compacting(lock, "-x");
            QVERIFY(compacting.ok());
            QString why;
            // Opening throws an Error whose description mentions compaction.
            try {
                open(db_);
            } catch (const Error& e) {
                why = e.Description();
            }
            QVERIFY2(why.contains(QStringLiteral("compattamento")), qPrintable(why));
        }
        // A compaction that ends while it waits: the connection opens.
        SetArchiveLockWaitForTests(5000);
        {
            // The holder lets go after 0.3 seconds, inside the longer wait, so the connection
            // opens and then holds the lock itself.
            LockHolder shortRun(lock, "-x", 0.3);
            QVERIFY(shortRun.ok());
            Connection c = open(db_);
            QVERIFY(!othersMayCompact(lock));
        }
    }

    void compactKeepsPermissionsAndLinks_data()
    {
        QTest::addColumn<int>("mode");
        // mode is written in octal; links is the length of the chain of links leading to the real
        // file.
        QTest::addColumn<int>("links"); // 0 the file itself, 1 a link to it, 2 a link to a link
        QTest::newRow("0600 file") << 0600 << 0;
        QTest::newRow("0640 file") << 0640 << 0;
        QTest::newRow("0600 through a link") << 0600 << 1;
        QTest::newRow("0660 through two links") << 0660 << 2;
    }
    void compactKeepsPermissionsAndLinks()
    {
        QFETCH(int, mode);
        QFETCH(int, links);
        namespace fs = std::filesystem;
        const QString real = env_->appDir() + QStringLiteral("shared/ARCHIVIO.MDB");
        QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()));
        // The archive is made at the real file, then reached through the links.
        const QString linkPath = db_;
        // The archive is created at the real path first.
        db_ = real;
        current(3);
        // The chain is built from the far end: with 2 links, ".link2" points at the real file,
        // then linkPath points at ".link2", and db_ ends as linkPath.
        for (int i = links; i > 0; --i) {
            db_ = i == 1 ? linkPath : linkPath + QStringLiteral(".link%1").arg(i);
            QVERIFY(QFile::link(i == links ? real : linkPath + QStringLiteral(".link%1").arg(i + 1), db_));
        }
        // Replaces every permission bit so the mode is exactly the one under test.
        fs::permissions(QFile::encodeName(real).toStdString(), fs::perms(mode), fs::perm_options::replace);
        const QByteArray old = TestEnv::readFile(real);
        // Key from the name in use: ARCHIVIO with no link, DIR_TMP through links.
        const QString key = QStringLiteral("Plicora_") + QFileInfo(db_).completeBaseName();
        QVERIFY(IniFile::write(kCmdb, QStringLiteral("DataShrink"), key, QStringLiteral("01/01/2000")));

        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);

        QCOMPARE(env_->dialogs().calls.size(), 0);
        QCOMPARE(IniFile::read(kCmdb, QStringLiteral("DataShrink"), key, QString()), today());
        // fs::status follows links, so this reads the mode of the file a path leads to.
        const auto modeOf = [](const QString& p) {
            return int(fs::status(QFile::encodeName(p).toStdString()).permissions() & fs::perms::mask);
        };
        // Both the compacted archive and its backup keep the original mode.
        QCOMPARE(modeOf(real), mode);
        QCOMPARE(modeOf(real + QStringLiteral(".bak")), mode);
        QCOMPARE(TestEnv::readFile(real + QStringLiteral(".bak")), old);
        // The compacted copy is made and removed beside the real file, not beside the link.
        QVERIFY(!QFile::exists(QFileInfo(real).absolutePath() + QStringLiteral("/Compactz.mdb")));
        if (links > 0) {
            // The link is still a link and still leads to the same real file.
            QVERIFY(QFileInfo(db_).isSymLink());
            QCOMPARE(QFileInfo(db_).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
        }
        QCOMPARE(IntegrityCheck(real), QStringLiteral("ok"));
        Connection cn = open(db_);
        QCOMPARE(values(cn, QStringLiteral("SELECT count(*) FROM FILES")), QVariantList{qint64(3)});
    }

    // The files the archive's upkeep makes beside it are its own: a link found at the backup's,
    // the compacted copy's or the upgrade log's name goes, what it pointed at is left as it was
    // (or still missing), and the archive stays a file of its own.
    void filesBesideTheArchiveReplaceALink_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dangling");
        QTest::newRow("backup, a link to a file outside") << "DIR_TMP.MDB.bak" << false;
        QTest::newRow("backup, a link pointing nowhere") << "DIR_TMP.MDB.bak" << true;
        QTest::newRow("compacted copy, a link pointing nowhere") << "Compactz.mdb" << true;
        QTest::newRow("compacted copy, a link to an empty file outside") << "Compactz.mdb" << false;
        QTest::newRow("upgrade log, a link to a file outside") << "UpdDB.LOG" << false;
    }
    void filesBesideTheArchiveReplaceALink()
    {
        QFETCH(QString, name);
        QFETCH(bool, dangling);
        // The log case only creates the tables; nothing is compacted.
        const bool log = name == QLatin1String("UpdDB.LOG");
        // Link at the given name pointing at a file in the home folder, holding "mine\n" except
        // for the compacted copy's, which points at an empty file; dangling makes it point at
        // nothing.
        const PlantedLink link(env_->appDir() + name, env_->homeDir(),
                               name == QLatin1String("Compactz.mdb") ? QByteArray() : QByteArray("mine\n"),
                               dangling);
        QVERIFY(link.made());
        current(3);
        const QByteArray old = TestEnv::readFile(db_);
        storeCompactDate(QStringLiteral("01/01/2000"));
        // Compaction runs for the backup and compacted-copy names, whose files it writes.
        if (!log) MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);

        // The file the link pointed at, or its absence, is as it was.
        QVERIFY(link.outsideUnchanged());
        // The archive itself is still a plain file, not turned into a link.
        QVERIFY(PlantedLink::regular(db_));
        QCOMPARE(IntegrityCheck(db_), QStringLiteral("ok"));
        if (log) {
            // The log text goes to a file of the archive's own, not to the link's target.
            QVERIFY(link.ownFileContains("Creo Tabella FILES"));
        } else {
            QCOMPARE(storedCompactDate(), today());
            QVERIFY(PlantedLink::regular(db_ + QStringLiteral(".bak")));
            QCOMPARE(TestEnv::readFile(db_ + QStringLiteral(".bak")), old);
            const QFileInfo temp(env_->appDir() + QStringLiteral("Compactz.mdb"));
            // The compacted copy's name is left with neither a link nor a file.
            QVERIFY(!temp.isSymLink() && !temp.exists());
        }
        Connection cn = open(db_);
        QCOMPARE(values(cn, QStringLiteral("SELECT count(*) FROM FILES")), QVariantList{qint64(3)});
    }

    void compactHoldsOffOtherWriters_data()
    {
        QTest::addColumn<QString>("sql");
        // SQLITE_BUSY for the write, SQLITE_OK for the read, during the swap.
        QTest::addColumn<int>("during"); // the other connection's answer at the swap
        QTest::newRow("a write waits")
            << QStringLiteral("INSERT INTO FILES (des_file, des_fileonly) VALUES ('/x/late.xml', 'late.xml')")
            << SQLITE_BUSY;
        QTest::newRow("a read is served") << QStringLiteral("SELECT count(*) FROM FILES") << SQLITE_OK;
    }
    void compactHoldsOffOtherWriters()
    {
        QFETCH(QString, sql);
        QFETCH(int, during);
        current(2);
        // Another program on the same file, which no connection count of ours sees.
        const auto run = [&](const QString& path) {
            sqlite3* db = nullptr;
            int rc =
                sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
            return rc;
        };
        int atSwap = -1;
        // The hook runs at the swap: the other program's statement goes against the archive while
        // the compaction holds it, then the archive is replaced by the compacted copy.
        MDB_SetRenameForTests([&](const QString& from, const QString& to, QString*) {
            atSwap = run(to);
            QFile::remove(to);
            return QFile::rename(from, to);
        });

        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);

        QCOMPARE(env_->dialogs().calls.size(), 0);
        QCOMPARE(atSwap, during);
        QCOMPARE(storedCompactDate(), today());
        // The lock ends with the compaction.
        QCOMPARE(run(db_), SQLITE_OK);
    }

    void failedSwapLeavesTheDatabase_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("compacted");
        QTest::newRow("abort") << QList<int>{vb::Abort} << false;
        QTest::newRow("ignore") << QList<int>{vb::Ignore} << false;
        QTest::newRow("retry, then ignore") << QList<int>{vb::Retry, vb::Ignore} << false;
        QTest::newRow("retry succeeds") << QList<int>{vb::Retry} << true;
    }
    void failedSwapLeavesTheDatabase()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, compacted);
        current(5);
        const QByteArray old = TestEnv::readFile(db_);
        // The rename fails once per scripted answer, except when Retry succeeds: "retry, then
        // ignore" fails twice, so Retry meets a second failure and Ignore ends it.
        int failures = compacted ? 1 : int(answers.size());
        MDB_SetRenameForTests([&](const QString& from, const QString& to, QString* error) {
            // Post-decrement: the count is tested first, so it gives exactly that many failures.
            if (failures-- > 0) {
                *error = QStringLiteral("disco non disponibile");
                return false;
            }
            QFile::remove(to);
            return QFile::rename(from, to);
        });
        for (int a : answers)
            env_->dialogs().answer(a);

        MDBCompact(db_, QStringLiteral("Plicora"), env_->appDir(), 30);

        // One dialog per failed swap.
        QCOMPARE(env_->dialogs().calls.size(), answers.size());
        const ScriptedDialogs::Call& c = env_->dialogs().calls.at(0);
        // The title names the compaction and the archive path.
        QVERIFY(c.title.startsWith(QStringLiteral("TrapErr : Errore ! - MDBCompact: ") + db_));
        QVERIFY(c.text.contains(QStringLiteral("disco non disponibile")));
        QCOMPARE(c.buttons(), int(vb::AbortRetryIgnore));
        // The first button is the default.
        QCOMPARE(c.defaultButton(), 1);
        // The compacted copy never stays behind, whether the swap succeeds or not.
        QVERIFY(!QFile::exists(env_->appDir() + QStringLiteral("Compactz.mdb")));
        Connection cn = open(db_);
        // Five rows either way; the date is stored only when the swap went through.
        QCOMPARE(values(cn, QStringLiteral("SELECT count(*) FROM FILES")), QVariantList{qint64(5)});
        if (compacted) {
            QCOMPARE(storedCompactDate(), today());
        } else {
            QCOMPARE(TestEnv::readFile(db_), old);
            QCOMPARE(storedCompactDate(), QStringLiteral("<none>"));
        }
    }
};

int main(int argc, char** argv)
{
    // Runs once before the application object exists and before any test.
    SmallDisk::prepare();
    QApplication app(argc, argv);
    TstMdb t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_mdb.moc"
