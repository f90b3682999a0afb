/*
 * Tests an ADO-style database layer that stores its archives through SQLite: connections,
 * recordsets, commands, field metadata, error numbers, value formatting and the translation of Jet
 * SQL into SQLite SQL. Each test slot gets a new database file from fresh() on the shared
 * connection cn_, changes it through the layer, and checks the result with column() or by reading
 * a Recordset directly. Some tests open a second Connection on the same file to show that changes
 * made elsewhere are seen. File-system cases also check that compaction, the lock file and refused
 * writes leave the surrounding files unchanged; they use read-only permissions, a small filled
 * disk and symbolic links.
 */
#include "platform/ado/Ado.h"
#include "platform/ado/ArchiveLock.h"
#include "support/PermissionsBind.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace ado;

namespace
{
// Builds the connection string the layer is opened with, putting the path inside single quotes
// after Data Source so that a semicolon in a folder name stays part of the value.
QString connText(const QString& path)
{
    QString p = path;
    // Inside the quoted value each apostrophe is written twice, so a folder named dell'azienda
    // becomes dell''azienda and the quote does not end the value early.
    p.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral(
               "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;User ID=;Data Source='") +
           p + QLatin1Char('\'');
}
} // namespace

// Test object run by QTest: each private slot is one test, and slots ending in _data supply the
// rows that the slot of the same name reads with QFETCH.
class TstAdo : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Set once in initTestCase to a file inside dir_, then deleted and made again by fresh() at
    // the start of most tests.
    QString path_;
    // Shared by fresh(), column() and the tests; closed by cleanup() after every test so the next
    // fresh() can remove the file.
    Connection cn_;

    // A fresh database with one table of each kind of column the archive uses.
    void fresh(const QString& create)
    {
        // The file is removed on the next line, so an open connection to it is closed first.
        if (cn_.State() == adStateOpen) cn_.Close();
        QFile::remove(path_);
        // CreateDatabase makes an empty archive at the path, and the open that follows only
        // succeeds once the file exists, as missingFileIsNotCreatedByOpen shows.
        CreateDatabase(path_);
        // Assigning a new Connection gives each test a connection that keeps no state from the one
        // before.
        cn_ = Connection();
        cn_.Open(connText(path_));
        // An empty text makes a database with no tables, for tests that create their own.
        if (!create.isEmpty()) cn_.Execute(create);
    }
    // Runs a query on a static read-only recordset and returns the first column of every row in
    // the order the recordset walks them, or an empty list when there are no rows.
    QVariantList column(const QString& sql)
    {
        Recordset rs;
        rs.Open(sql, cn_, adOpenStatic, adLockReadOnly);
        QVariantList out;
        while (!rs.EOF_()) {
            // Only column 0 is read, so the queries passed here select the column under test
            // first.
            out << rs[0].Value();
            rs.MoveNext();
        }
        return out;
    }

  private slots:
    // Runs once before any test: fails the whole run if the temporary folder could not be made,
    // and fixes the archive's path inside it.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        path_ = dir_.path() + QStringLiteral("/DIR_TMP.MDB");
    }
    // QTest calls this after every test, including one that failed part-way with the connection
    // still open.
    void cleanup()
    {
        if (cn_.State() == adStateOpen) cn_.Close();
    }

    // Dates as the program shows them: the day alone at midnight, else day and time; the
    // milliseconds never shown but counted against midnight.
    void valueTextOfDates_data()
    {
        // Each row pairs a QDateTime with the exact text ValueText must give for it.
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 10), QTime(0, 0)) << "10/01/2025";
        QTest::newRow("day and time") << QDateTime(QDate(2025, 7, 9), QTime(8, 5, 3)) << "09/07/2025 08:05:03";
        // Half a second past midnight is not midnight, so the time is shown even though its digits
        // are all zero.
        QTest::newRow("just after midnight")
            << QDateTime(QDate(2025, 12, 31), QTime(0, 0, 0, 500)) << "31/12/2025 00:00:00";
        QTest::newRow("milliseconds dropped")
            << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)) << "31/12/1999 23:59:59";
        QTest::newRow("first four-digit year") << QDateTime(QDate(1000, 1, 1), QTime(12, 0)) << "01/01/1000 12:00:00";
        // The expected text here is Qt's own dd/MM/yyyy formatting of the same value, so the row
        // only requires ValueText to agree with it for a year below 1000.
        QTest::newRow("three-digit year") << QDateTime(QDate(999, 3, 4), QTime(0, 0), Qt::UTC)
                                          << QDateTime(QDate(999, 3, 4), QTime(0, 0), Qt::UTC)
                                                 .toString(QStringLiteral("dd/MM/yyyy"));
        // A UTC value is shown with the clock time it holds.
        QTest::newRow("UTC") << QDateTime(QDate(2024, 2, 29), QTime(13, 0), Qt::UTC) << "29/02/2024 13:00:00";
        // A default-constructed QDateTime is not valid and gives an empty text.
        QTest::newRow("invalid") << QDateTime() << "";
    }
    void valueTextOfDates()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        // The date is wrapped in a QVariant, the form in which values come out of fields.
        QCOMPARE(ValueText(QVariant(when)), text);
    }
    void translation_data()
    {
        // Pairs a statement written in the Jet dialect with the exact SQLite text TranslateJetSql
        // must return.
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("sqlite");
        // TOP n is taken out of the select list and put back as LIMIT n at the end.
        QTest::newRow("top") << "SELECT TOP 1 * FROM [T]"
                             << "SELECT * FROM [T] LIMIT 1";
        // The limit goes after ORDER BY, and the trailing semicolon is dropped.
        QTest::newRow("top order") << "SELECT TOP 5 a FROM T ORDER BY a DESC;"
                                   << "SELECT a FROM T ORDER BY a DESC LIMIT 5";
        // With DISTINCT before TOP, DISTINCT stays and only TOP moves; lower-case keywords are
        // matched too.
        QTest::newRow("top distinct") << "select distinct top 2 a from T"
                                      << "select distinct a from T LIMIT 2";
        // A #..# literal is read day first: #05/03/2021# is 5 March, written as the quoted ISO
        // text '2021-03-05 00:00:00'.
        QTest::newRow("date day first") << "SELECT * FROM T WHERE d<#05/03/2021#"
                                        << "SELECT * FROM T WHERE d<'2021-03-05 00:00:00'";
        QTest::newRow("date with time") << "SELECT * FROM T WHERE d<=#15/03/2021 23:59:59#"
                                        << "SELECT * FROM T WHERE d<='2021-03-15 23:59:59'";
        // Text inside single quotes, with doubled quotes, is copied as it is even when it looks
        // like TOP, a date literal or a type name.
        QTest::newRow("literals untouched")
            << "SELECT * FROM T WHERE a='TOP 1 #1/1/2000# MEMO' AND b='it''s'"
            << "SELECT * FROM T WHERE a='TOP 1 #1/1/2000# MEMO' AND b='it''s'";
        // Text columns get COLLATE NOCASE and MEMO becomes LONGTEXT COLLATE NOCASE; int, datetime
        // and double stay as written, and so does the spacing.
        QTest::newRow("memo and collation")
            << "CREATE TABLE X (  a int, b varchar( 25) NULL, c MEMO NOT NULL, d datetime NULL, e double)"
            << "CREATE TABLE X (  a int, b varchar( 25) COLLATE NOCASE NULL, c LONGTEXT COLLATE NOCASE NOT "
               "NULL, "
               "d datetime NULL, e double)";
        // An added varchar column in ALTER TABLE gets the same collation, and here the trailing
        // semicolon stays.
        QTest::newRow("alter add") << "ALTER TABLE [FILES] ADD [des_x] varchar( 255) NULL;"
                                   << "ALTER TABLE [FILES] ADD [des_x] varchar( 255) COLLATE NOCASE NULL;";
        // An added datetime column gets no collation.
        QTest::newRow("alter add date") << "ALTER TABLE [FILES] ADD [dat_x] datetime NULL;"
                                        << "ALTER TABLE [FILES] ADD [dat_x] datetime NULL;";
    }
    void translation()
    {
        QFETCH(QString, jet);
        QFETCH(QString, sqlite);
        QCOMPARE(TranslateJetSql(jet), sqlite);
    }

    void badDateLiteralIsAnError()
    {
        // 31 February is no day, so the literal in the statement below cannot be translated.
        fresh(QStringLiteral("CREATE TABLE T (d datetime)"));
        // Translations are kept per text: a refused one is refused again.
        for (int time = 0; time < 2; ++time) {
            try {
                // The statement should fail with DB_E_ERRORSINCOMMAND on both passes, not only on
                // the first.
                cn_.Execute(QStringLiteral("DELETE FROM T WHERE d<#31/02/2021#"));
                QFAIL("no error");
            } catch (const Error& e) {
                QCOMPARE(e.Number(), int(DB_E_ERRORSINCOMMAND));
            }
        }
    }

    // Three names go in as zeta, alfa, mike, with an index on name that would order them alfa,
    // mike, zeta.
    void topLimitsAndFirstRowIsInsertionOrder()
    {
        fresh(QStringLiteral("CREATE TABLE T (k int, name varchar(20))"));
        // The index gives the engine a sorted path for the name>'a' condition below.
        cn_.Execute(QStringLiteral("CREATE INDEX T_name ON T(name)"));
        for (const char* n : {"zeta", "alfa", "mike"})
            cn_.Execute(QStringLiteral("INSERT INTO T (name) VALUES (?)"), {QString::fromLatin1(n)});
        // The index would give alfa first; the rows come in the order they were written.
        QCOMPARE(column(QStringLiteral("SELECT TOP 1 name FROM T WHERE name>'a'")),
                 QVariantList{QStringLiteral("zeta")});
        // With ORDER BY the limit applies after sorting: the first two names in order are alfa and
        // mike.
        QCOMPARE(column(QStringLiteral("SELECT TOP 2 name FROM T ORDER BY name")),
                 (QVariantList{QStringLiteral("alfa"), QStringLiteral("mike")}));
        // Without TOP all three rows come back.
        QCOMPARE(column(QStringLiteral("SELECT name FROM T")).size(), 3);
    }

    // The same two digits stored both ways round, 5 March and 3 May, show which way a literal is
    // read.
    void dateLiteralMeansDayFirst()
    {
        fresh(QStringLiteral("CREATE TABLE T (d datetime NULL)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (?)"), {QDateTime(QDate(2021, 3, 5), QTime(0, 0))});
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (?)"), {QDateTime(QDate(2021, 5, 3), QTime(0, 0))});
        // #05/03/2021# must match only 5 March.
        const QVariantList got = column(QStringLiteral("SELECT d FROM T WHERE d=#05/03/2021#"));
        QCOMPARE(got, QVariantList{QDateTime(QDate(2021, 3, 5), QTime(0, 0))});
        // 5 March at midnight is at or before 5 March 23:59:59, and 3 May is not, so one row comes
        // back.
        QCOMPARE(column(QStringLiteral("SELECT d FROM T WHERE d<=#05/03/2021 23:59:59#")).size(), 1);
    }

    // The test runs once for a varchar column and once for a MEMO column.
    void nullAndEmptyStayDistinct_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("varchar") << "varchar(10)";
        QTest::newRow("memo") << "MEMO";
    }
    void nullAndEmptyStayDistinct()
    {
        QFETCH(QString, type);
        // k gives each row a number, so the rows can be told apart when checked.
        fresh(QStringLiteral("CREATE TABLE T (k int, v ") + type + QStringLiteral(" NULL)"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        rs.AddNew();
        rs["k"] = 1;
        // Rows 1 and 2 are written through a keyset recordset, one with an empty string and one
        // with Null().
        rs["v"] = QString(QLatin1String(""));
        rs.Update();
        rs.AddNew();
        rs["k"] = 2;
        rs["v"] = Null();
        rs.Update();
        rs.Close();
        // Rows 3 and 4 give the same two values as bound parameters, so both ways of writing are
        // checked.
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (3, ?)"), {QString(QLatin1String(""))});
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (4, ?)"), {Null()});
        // Keys come back as qint64 in insertion order: 2 and 4 are NULL, 1 and 3 are the empty
        // string.
        QCOMPARE(column(QStringLiteral("SELECT k FROM T WHERE v IS NULL")),
                 (QVariantList{qint64(2), qint64(4)}));
        QCOMPARE(column(QStringLiteral("SELECT k FROM T WHERE v=''")), (QVariantList{qint64(1), qint64(3)}));
        const QVariantList v = column(QStringLiteral("SELECT v FROM T"));
        // Read back, the empty string is not null and has no characters, while the next row's
        // value is null.
        QVERIFY(!IsNull(v.at(0)) && v.at(0).toString().isEmpty());
        QVERIFY(IsNull(v.at(1)));
    }

    void textComparesWithoutCase_data()
    {
        // Each row is a WHERE clause whose case differs from the stored Fattura_1.xml or from the
        // column name des.
        QTest::addColumn<QString>("where");
        QTest::newRow("equal") << "des='fattura_1.XML'";
        // The column is declared des, so [DES] must also resolve to it.
        QTest::newRow("bracketed column") << "[DES]='FATTURA_1.xml'";
        // LIKE with an upper-case pattern must also match the mixed-case value.
        QTest::newRow("like") << "des LIKE 'FATT%'";
    }
    void textComparesWithoutCase()
    {
        QFETCH(QString, where);
        fresh(QStringLiteral("CREATE TABLE T (des varchar( 255) NOT NULL, m MEMO NULL)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES ('Fattura_1.xml', 'x')"));
        // Each clause must find the one row.
        QCOMPARE(column(QStringLiteral("SELECT des FROM T WHERE ") + where).size(), 1);
        // Field names too.
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenStatic, adLockReadOnly);
        // Looking up a field by name ignores case, while Name() gives the name as it was declared.
        QCOMPARE(rs["DES"].Value().toString(), QStringLiteral("Fattura_1.xml"));
        QCOMPARE(rs["Des"].Name(), QStringLiteral("des"));
    }

    // Text made only of digits must come back as text in both MEMO and varchar columns, leading
    // zeros included.
    void memoKeepsNumericText()
    {
        fresh(QStringLiteral("CREATE TABLE T (m MEMO NULL, v varchar(10) NULL)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES ('0012', '0012')"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        // The comparison is against a QVariant holding a QString, so a number 12 would fail it.
        QCOMPARE(rs["m"].Value(), QVariant(QStringLiteral("0012")));
        rs["m"] = 7; // a number given to a text column is kept as text
        rs.Update();
        rs.Close();
        // The 7 written above comes back as the string "7".
        QCOMPARE(column(QStringLiteral("SELECT m FROM T")), QVariantList{QStringLiteral("7")});
        QCOMPARE(column(QStringLiteral("SELECT v FROM T")), QVariantList{QStringLiteral("0012")});
    }

    // The two rows hold the same values, so which row is changed cannot depend on their content.
    void keysetUpdatesOnlyItsRow()
    {
        fresh(QStringLiteral("CREATE TABLE T (a int, b varchar(10) NULL)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'x')"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'x')"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T WHERE a=1"), cn_, adOpenKeyset, adLockOptimistic);
        // Both rows match a=1; after MoveNext only the second one is edited.
        QCOMPARE(rs.RecordCount(), 2);
        rs.MoveNext();
        rs["b"] = QStringLiteral("y");
        rs.Update();
        rs.Close();
        // In insertion order only the second row shows y.
        QCOMPARE(column(QStringLiteral("SELECT b FROM T")),
                 (QVariantList{QStringLiteral("x"), QStringLiteral("y")}));
        // Deleting one of them too.
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        // The new recordset stands on the first row, so Delete removes the x row and leaves y.
        rs.Delete();
        rs.Close();
        QCOMPARE(column(QStringLiteral("SELECT b FROM T")), QVariantList{QStringLiteral("y")});
    }

    // Five rows, k 1 to 5, all with no date, so every one matches the selection below.
    void updatingWhileIterating()
    {
        fresh(QStringLiteral("CREATE TABLE T (k int, d datetime NULL)"));
        for (int k = 1; k <= 5; ++k)
            cn_.Execute(QStringLiteral("INSERT INTO T (k) VALUES (?)"), {k});
        // The selection is the rows without a date; giving each a date must not
        // shorten or shift the walk.
        Recordset rs;
        // The rows of a keyset are fixed when it opens, so a row that no longer matches d IS NULL
        // after its update is still walked.
        rs.Open(QStringLiteral("SELECT * FROM T WHERE d IS NULL"), cn_, adOpenKeyset, adLockOptimistic);
        int seen = 0;
        while (!rs.EOF_()) {
            // The date is given as day-first text and is stored as 10 March 2021 at midnight.
            rs["d"] = QStringLiteral("10/03/2021");
            rs.Update();
            // A second recordset on the same row while the first one walks.
            Recordset one;
            // The second recordset finds the row by the k value of the row the first one stands
            // on.
            one.Open(QStringLiteral("SELECT * FROM T WHERE k=") + rs["k"].Value().toString(), cn_,
                     adOpenKeyset, adLockOptimistic);
            // The Update just made is already visible to another recordset on the same connection.
            QCOMPARE(one["d"].Value(), QVariant(QDateTime(QDate(2021, 3, 10), QTime(0, 0))));
            one.Close();
            ++seen;
            rs.MoveNext();
        }
        // All five rows were walked, none skipped although each stopped matching the filter.
        QCOMPARE(seen, 5);
        rs.Close();
        QCOMPARE(column(QStringLiteral("SELECT k FROM T WHERE d IS NULL")).size(), 0);
        // Delete while walking: every row goes.
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        while (!rs.EOF_()) {
            // Delete then MoveNext: each deleted row is left behind, and the walk still reaches
            // all of them.
            rs.Delete();
            rs.MoveNext();
        }
        rs.Close();
        QCOMPARE(column(QStringLiteral("SELECT k FROM T")).size(), 0);
    }

    // An edit is kept or lost depending on what follows it: moving to another row stores it, while
    // closing does not.
    void moveOffAnEditStoresIt()
    {
        fresh(QStringLiteral("CREATE TABLE T (k int)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        // Row 1 becomes 10 without Update; the MoveNext on the next line is what stores it.
        rs["k"] = 10;
        rs.MoveNext();
        rs["k"] = 20;
        rs.Close(); // not stored: no Update and no move
        // Row 1 holds 10 from the stored edit, and row 2 keeps 2 because its edit of 20 was
        // dropped by Close.
        QCOMPARE(column(QStringLiteral("SELECT k FROM T")), (QVariantList{qint64(10), qint64(2)}));
    }

    void cloneSurvivesClosingTheOriginal()
    {
        fresh(QStringLiteral("CREATE TABLE T (k int, v varchar(5))"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'a')"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (2, 'b')"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        rs.MoveNext();
        // Taken while the original stands on row 2, yet the copy reads a, so the clone starts at
        // the first row.
        Recordset copy = rs.Clone();
        rs.Close();
        // Closing the original leaves the clone open with its own two rows.
        QCOMPARE(copy.State(), int(adStateOpen));
        QCOMPARE(copy.RecordCount(), 2);
        QCOMPARE(copy["v"].Value().toString(), QStringLiteral("a"));
        copy["v"] = QStringLiteral("z");
        // An update through the clone writes to the table even though the recordset it came from
        // is closed.
        copy.Update();
        copy.Close();
        QCOMPARE(column(QStringLiteral("SELECT v FROM T")),
                 (QVariantList{QStringLiteral("z"), QStringLiteral("b")}));
    }

    // Each row names one column of the table below with the Type, DefinedSize, Precision and Value
    // its Field must report.
    void fieldMetadata_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << "a" << int(adInteger) << 4 << 10 << QVariant(qint64(42));
        // Declared varchar(25): the size follows the declaration and the precision is 255.
        QTest::newRow("varchar") << "b" << int(adVarWChar) << 25 << 255 << QVariant(QStringLiteral("abc"));
        // A MEMO column reports this fixed size and precision 255, and keeps the text 0012 as
        // text.
        QTest::newRow("memo") << "c" << int(adLongVarWChar) << 536870910 << 255
                              << QVariant(QStringLiteral("0012"));
        QTest::newRow("double") << "d" << int(adDouble) << 8 << 15 << QVariant(2.5);
        // A date field reports size 8 and precision 0.
        QTest::newRow("datetime") << "e" << int(adDate) << 8 << 0
                                  << QVariant(QDateTime(QDate(2021, 3, 5), QTime(10, 20, 30)));
        // n is the count(*) column: it has no declared type and is reported as an integer of value
        // 1.
        QTest::newRow("expression") << "n" << int(adInteger) << 4 << 10 << QVariant(qint64(1));
    }
    void fieldMetadata()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, precision);
        QFETCH(QVariant, value);
        // Extra spaces inside varchar(  25) must not change the parsed size.
        fresh(QStringLiteral(
            "CREATE TABLE T (  a int, b varchar(  25) NULL, c MEMO NULL, d double, e datetime NULL)"));
        // The date literal in the INSERT is day first, so it stores 5 March 2021 10:20:30.
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (42, 'abc', '0012', 2.5, #05/03/2021 10:20:30#)"));
        Recordset rs;
        // The query mixes the table's own columns with an aggregate, so one recordset has both
        // kinds of field.
        rs.Open(QStringLiteral("SELECT T.*, count(*) AS n FROM T"), cn_, adOpenStatic, adLockReadOnly);
        const Field f = rs[name];
        QCOMPARE(f.Type(), type);
        QCOMPARE(int(f.DefinedSize()), size);
        QCOMPARE(f.Precision(), precision);
        QCOMPARE(f.Value(), value);
    }

    // Checks what an open recordset on an empty table reports, and the errors raised when it has
    // no current row or is read-only.
    void recordsetProperties()
    {
        fresh(QStringLiteral("CREATE TABLE T (k int)"));
        const QString sql = QStringLiteral("SELECT * FROM T");
        Recordset rs;
        // A recordset that was never opened reports adStateClosed.
        QCOMPARE(rs.State(), int(adStateClosed));
        rs.Open(sql, cn_, adOpenStatic, adLockReadOnly);
        QCOMPARE(rs.Source(), sql);
        // The recordset reports the same connection it was opened on, and that connection's
        // provider.
        QVERIFY(rs.ActiveConnection() == cn_);
        QCOMPARE(rs.ActiveConnection().Provider(), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
        // With no rows the position is before the first row and after the last at once.
        QVERIFY(rs.BOF() && rs.EOF_());
        QCOMPARE(rs.RecordCount(), 0);
        QCOMPARE(rs.Filter(), QString());
        // The field list comes from the table's columns, so it has one entry even with no rows.
        QCOMPARE(rs.GetFields().Count(), 1);
        try {
            // Reading a value with no current row must raise adErrNoCurrentRecord.
            rs["k"].Value();
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.Number(), int(adErrNoCurrentRecord));
        }
        try {
            // AddNew on an adLockReadOnly recordset must raise adErrFeatureNotAvailable.
            rs.AddNew();
            QFAIL("a read-only recordset took a new row");
        } catch (const Error& e) {
            QCOMPARE(e.Number(), int(adErrFeatureNotAvailable));
        }
        rs.Close();
        QCOMPARE(rs.State(), int(adStateClosed));
    }

    void errors_data()
    {
        // Each row is a failing statement and the ADO error number the layer must raise for it.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::newRow("no table") << "SELECT TOP 1 * FROM [NOPE]" << int(DB_E_NOTABLE);
        // A column the table lacks is reported with DB_E_PARAMNOTOPTIONAL.
        QTest::newRow("no column") << "SELECT TOP 1 [nope] FROM [T]" << int(DB_E_PARAMNOTOPTIONAL);
        QTest::newRow("syntax") << "SELEC * FROM T" << int(DB_E_ERRORSINCOMMAND);
        // v is NOT NULL and this INSERT gives it no value.
        QTest::newRow("not null") << "INSERT INTO T (k) VALUES (1)" << int(DB_E_INTEGRITYVIOLATION);
    }
    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        fresh(QStringLiteral("CREATE TABLE T (k int, v varchar(5) NOT NULL)"));
        try {
            // An INSERT returns no rows, so it is run on the connection; the other statements are
            // opened as recordsets.
            if (sql.startsWith(QLatin1String("INSERT")))
                cn_.Execute(sql);
            else {
                Recordset rs;
                rs.Open(sql, cn_, adOpenStatic, adLockReadOnly);
            }
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.Number(), number);
            // Each error must also carry a description, not only a number.
            QVERIFY(!e.Description().isEmpty());
        }
    }

    // Values with an apostrophe are bound as parameters, not written into the statement text, so
    // the quote needs no doubling.
    void boundParametersTakeQuotes()
    {
        fresh(QStringLiteral("CREATE TABLE T (name varchar(50), d datetime NULL)"));
        const QString name = QStringLiteral("dell'azienda.xml");
        // A QDate parameter is stored as that day at midnight, as the check on d below shows.
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {name, QDate(2021, 3, 5)});
        Recordset rs;
        // Parameters are passed to Open after the lock type, one for each ? in order.
        rs.Open(QStringLiteral("SELECT * FROM T WHERE name=? AND d<?"), cn_, adOpenKeyset, adLockOptimistic,
                {name, QDateTime(QDate(2021, 3, 6), QTime(0, 0))});
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs["d"].Value(), QVariant(QDateTime(QDate(2021, 3, 5), QTime(0, 0))));
        Command cmd;
        // A Command is filled in field by field: connection, text and one parameter for the ?.
        cmd.ActiveConnection = cn_;
        cmd.CommandText = QStringLiteral("DELETE FROM T WHERE name=?");
        cmd.Parameters << name;
        rs.Close();
        // Execute returns the number of rows changed, here the one row just inserted.
        QCOMPARE(cmd.Execute(), 1);
    }

    void datesFromText_data()
    {
        // Each row is a text assigned to a date field and the value that must then be read from
        // the table.
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("short date") << QVariant(QStringLiteral("05/03/2021"))
                                    << QVariant(QDateTime(QDate(2021, 3, 5), QTime(0, 0)));
        // Single-digit day and month are accepted, and so is a time after the date.
        QTest::newRow("general date") << QVariant(QStringLiteral("5/3/2021 20:00:00"))
                                      << QVariant(QDateTime(QDate(2021, 3, 5), QTime(20, 0)));
        QTest::newRow("iso") << QVariant(QStringLiteral("2021-03-05 08:01:02"))
                             << QVariant(QDateTime(QDate(2021, 3, 5), QTime(8, 1, 2)));
        // An empty text stores no date: the column reads back as a null QVariant.
        QTest::newRow("empty is no date") << QVariant(QString(QLatin1String(""))) << QVariant();
    }
    void datesFromText()
    {
        QFETCH(QVariant, given);
        QFETCH(QVariant, stored);
        fresh(QStringLiteral("CREATE TABLE T (d datetime NULL)"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        rs.AddNew();
        // The text is turned into a date when it is assigned to the field.
        rs["d"] = given;
        rs.Update();
        rs.Close();
        QCOMPARE(column(QStringLiteral("SELECT d FROM T")), QVariantList{stored});
    }

    void badDateTextIsRefused()
    {
        fresh(QStringLiteral("CREATE TABLE T (d datetime NULL)"));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        rs.AddNew();
        try {
            // The error is raised by the assignment itself, before any Update.
            rs["d"] = QStringLiteral("31/02/2021");
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.Number(), int(DB_E_CANTCONVERTVALUE));
        }
    }

    void transactions()
    {
        // Transactions can nest, and BeginTrans returns the new nesting level: 1, then 2.
        fresh(QStringLiteral("CREATE TABLE T (k int)"));
        QCOMPARE(cn_.BeginTrans(), 1);
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        QCOMPARE(cn_.BeginTrans(), 2);
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (2)"));
        // The rollback undoes only the inner level, so row 2 goes; the commit then keeps row 1.
        cn_.RollbackTrans();
        cn_.CommitTrans();
        QCOMPARE(column(QStringLiteral("SELECT k FROM T")), QVariantList{qint64(1)});
        cn_.BeginTrans();
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (3)"));
        // Row 3 was written in a transaction that was never committed.
        cn_.Close(); // an unfinished transaction is dropped
        cn_.Open(connText(path_));
        // After reopening only row 1 is there.
        QCOMPARE(column(QStringLiteral("SELECT k FROM T")), QVariantList{qint64(1)});
    }

    void dataSourceWithQuote_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("apostrophe") << "dell'azienda";
        QTest::newRow("two") << "l'ufficio d'amministrazione";
        QTest::newRow("semicolon") << "a;b";
    }
    void dataSourceWithQuote()
    {
        QFETCH(QString, folder);
        const QString d = dir_.path() + QLatin1Char('/') + folder;
        QVERIFY(QDir().mkpath(d));
        const QString path = d + QStringLiteral("/DIR_TMP.MDB");
        CreateDatabase(path);
        Connection cn;
        cn.Open(connText(path));
        // DataSource returns the plain path, without the quotes and doubled apostrophes connText
        // added.
        QCOMPARE(cn.DataSource(), path);
        // OpenConnectionCount counts the open connections to a path: 1 while cn is open, 0 after
        // Close.
        QCOMPARE(OpenConnectionCount(path), 1);
        cn.Close();
        QCOMPARE(OpenConnectionCount(path), 0);
    }

    // A file whose header looks like an archive of the older kind must be refused by open and by
    // compaction, and left byte for byte as it was.
    void foreignFileIsRefusedAndKept()
    {
        const QString path = dir_.path() + QStringLiteral("/OLD.MDB");
        // 4096 zero bytes with the readable text Standard Jet DB written from offset 4 are enough
        // for IsForeignFile to treat the file as one.
        QByteArray jet(4096, '\0');
        jet.replace(4, 15, "Standard Jet DB");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jet);
        }
        QVERIFY(IsForeignFile(path));
        Connection cn;
        try {
            cn.Open(connText(path));
            QFAIL("opened a file that is no database");
        } catch (const Error& e) {
            // Open fails with E_FAIL, and its description contains the Italian words non
            // riconosciuto.
            QCOMPARE(e.Number(), int(E_FAIL));
            QVERIFY(e.Description().contains(QStringLiteral("non riconosciuto")));
        }
        // Compaction must throw as well, and the two checks below show it neither changed the file
        // nor left a .tmp copy.
        QVERIFY_THROWS_EXCEPTION(Error, CompactDatabase(path, path + QStringLiteral(".tmp")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), jet);
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    }

    // A write the archive refuses tells what refused it: the archive itself, its folder (no
    // journal can be made beside it) or the disk.
    void refusedWriteTellsItsCause_data()
    {
        // how picks the cause to set up, and start is the exact opening the error description must
        // have.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("start");
        QTest::newRow("read-only file") << "file" << QStringLiteral("Archivio di sola lettura.");
        QTest::newRow("folder not writable")
            << "folder" << QStringLiteral("Cartella dell'archivio non scrivibile: ");
        QTest::newRow("disk full") << "full" << QStringLiteral("Spazio su disco esaurito.");
    }
    void refusedWriteTellsItsCause()
    {
        QFETCH(QString, how);
        QFETCH(QString, start);
        // Each cause gets its own folder, so a permission change on one folder does not affect the
        // others.
        const QString folder = dir_.path() + QStringLiteral("/refused-") + how + QLatin1Char('/');
        QVERIFY(QDir().mkpath(folder));
        std::optional<SmallDisk> disk;
        if (how == QLatin1String("full")) {
            // The small disk is set up at this folder; when nothing can be mounted the test is
            // skipped.
            disk.emplace(folder, 256);
            if (!disk->mounted()) QSKIP("no file system can be mounted here");
        }
        const QString path = folder + QStringLiteral("DIR_TMP.MDB");
        // The archive and its table are made before the failure is set up, so only the INSERT
        // below meets it.
        CreateDatabase(path);
        {
            Connection cn;
            cn.Open(connText(path));
            cn.Execute(QStringLiteral("CREATE TABLE T (k int, v MEMO)"));
            cn.Close();
        }
        // The file's bytes before the failing write, compared at the end to show the refused write
        // left it unchanged.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Full owner access including execute, which a folder needs to be entered; used to restore
        // the folder below.
        const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        std::optional<PermissionsBind> perms;
        if (how != QLatin1String("full")) {
            // Only the permission cases need the guard; when it is not active, permissions would
            // not stop the write and the test is skipped.
            perms.emplace();
            if (!perms->active()) QSKIP("permissions cannot be made to count here");
        }
        // The archive alone is made read-only, while its folder stays writable.
        if (how == QLatin1String("file")) QFile::setPermissions(path, QFileDevice::ReadOwner);
        // The folder keeps read and execute but loses write, so nothing new can be created beside
        // the archive.
        if (how == QLatin1String("folder"))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (how == QLatin1String("full")) QVERIFY(disk->fill(0));
        QString said;
        try {
            Connection cn;
            cn.Open(connText(path));
            // A 20000-character MEMO value makes a write large enough to need disk space.
            cn.Execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {1, QString(20000, QLatin1Char('x'))});
            cn.Close();
        } catch (const Error& e) {
            // Only the description is kept; every check runs after the permissions are put back.
            said = e.Description();
        }
        // Permissions are restored before any QVERIFY, since a failing check leaves the function
        // and the temporary folder would be left unwritable.
        QFile::setPermissions(folder, rw);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        perms.reset();
        QVERIFY2(said.startsWith(start), qPrintable(said));
        // For a folder cause the description also names the folder, without its trailing slash.
        if (how == QLatin1String("folder")) QVERIFY2(said.contains(folder.chopped(1)), qPrintable(said));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // Opening a path that does not exist must fail without leaving a file there.
    void missingFileIsNotCreatedByOpen()
    {
        const QString path = dir_.path() + QStringLiteral("/missing.mdb");
        Connection cn;
        QVERIFY_THROWS_EXCEPTION(Error, cn.Open(connText(path)));
        QVERIFY(!QFile::exists(path));
    }

    // Fifty rows with 500-character MEMO values, of which the forty with k of 10 or more are then
    // deleted.
    void compactKeepsRows()
    {
        fresh(QStringLiteral("CREATE TABLE T (k int, v MEMO)"));
        for (int k = 0; k < 50; ++k)
            cn_.Execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {k, QString(500, QLatin1Char('x'))});
        cn_.Execute(QStringLiteral("DELETE FROM T WHERE k>=10"));
        // The connection is closed before the archive is compacted.
        cn_.Close();
        const QString target = dir_.path() + QStringLiteral("/compact.tmp");
        QFile::remove(target);
        CompactDatabase(path_, target);
        // IntegrityCheck returns ok for the compacted copy.
        QCOMPARE(IntegrityCheck(target), QStringLiteral("ok"));
        // The copy must be smaller than the archive, which still holds the space of the forty
        // deleted rows.
        QVERIFY(QFileInfo(target).size() < QFileInfo(path_).size());
        Connection cn;
        cn.Open(connText(target));
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn, adOpenStatic, adLockReadOnly);
        // The ten rows left before compaction, k 0 to 9, are all in the copy.
        QCOMPARE(rs.RecordCount(), 10);
    }
    // The compacted copy is a file of its own: a link at its name is refused and what it points
    // at is never made. Folders reached through links are no links at the name: an archive
    // kept in one is compacted.
    void compactCopyAndLinks_data()
    {
        // One case puts a symbolic link at the name of the compacted copy; the other reaches the
        // archive and its copy through a linked folder.
        QTest::addColumn<QString>("how");
        QTest::newRow("a link at the copy's name") << "link at the name";
        QTest::newRow("the archive and its copy in a folder reached through a link") << "linked folder";
    }
    void compactCopyAndLinks()
    {
        QFETCH(QString, how);
        fresh(QStringLiteral("CREATE TABLE T (k int)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        cn_.Close();
        const QString outside = dir_.path() + QStringLiteral("/outside/");
        QVERIFY(QDir().mkpath(outside));
        if (how == QLatin1String("link at the name")) {
            const QString target = dir_.path() + QStringLiteral("/Compactz.mdb");
            // QFile::link makes target a link to copy.mdb in outside, a file that does not exist
            // yet.
            QVERIFY(QFile::link(outside + QStringLiteral("copy.mdb"), target));
            // Compaction must refuse to write through the link, so copy.mdb is never made.
            QVERIFY_THROWS_EXCEPTION(Error, CompactDatabase(path_, target));
            QVERIFY(!QFileInfo::exists(outside + QStringLiteral("copy.mdb")));
            QVERIFY(QFile::remove(target));
        } else {
            // The archive is copied into outside, which is then reached only through the link
            // named linked.
            QVERIFY(QFile::copy(path_, outside + QStringLiteral("A.MDB")));
            const QString linked = dir_.path() + QStringLiteral("/linked");
            QVERIFY(QFile::link(outside, linked));
            // Both paths pass through the linked folder, yet compaction succeeds and the copy
            // lands in outside.
            CompactDatabase(linked + QStringLiteral("/A.MDB"), linked + QStringLiteral("/Compactz.mdb"));
            QCOMPARE(IntegrityCheck(outside + QStringLiteral("Compactz.mdb")), QStringLiteral("ok"));
            QVERIFY(QFile::remove(linked));
        }
        // Clears outside so it does not carry over between the two data rows.
        QVERIFY(QDir(outside).removeRecursively());
    }

    // The archive's lock file is a file of its own: a link planted at its name, even one
    // pointing nowhere, makes no file where it points, and the archive opens and compacts.
    void lockFileNeverThroughALink_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("a link to a file outside") << true;
        QTest::newRow("a link pointing nowhere") << false;
    }
    void lockFileNeverThroughALink()
    {
        QFETCH(bool, targetExists);
        fresh(QStringLiteral("CREATE TABLE T (k int)"));
        cn_.Close();
        // The lock file's name comes from ArchiveLockPath; any lock file left there is removed so
        // the link below can take its place.
        const QString lock = ArchiveLockPath(path_);
        QFile::remove(lock);
        QTemporaryDir outside;
        // The link's target is in a separate temporary folder, and in one case is created with
        // content so a change to it would show.
        const QString target = outside.path() + QStringLiteral("/.profile");
        if (targetExists) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PATH=/usr/bin\n");
        }
        QVERIFY(QFile::link(target, lock));
        // The target's modification time before the archive is used; for the missing target this
        // is an invalid QDateTime.
        const QDateTime before = QFileInfo(target).lastModified();
        cn_.Open(connText(path_));
        // An open, a write and a compaction all go through the lock file.
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        cn_.Close();
        QFile::remove(dir_.path() + QStringLiteral("/Compactz.mdb"));
        CompactDatabase(path_, dir_.path() + QStringLiteral("/Compactz.mdb"));
        // A target that existed still exists and is unchanged, and a missing one was not created.
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists) QCOMPARE(QFileInfo(target).lastModified(), before);
        // The link has been replaced by a regular lock file.
        QVERIFY(!QFileInfo(lock).isSymLink());
        QVERIFY(QFileInfo(lock).isFile());
        QFile::remove(dir_.path() + QStringLiteral("/Compactz.mdb"));
    }

    // A kept statement whose table changed between two executions, by another
    // connection or by this one, tells the new columns, types and values, and writes
    // back through them.
    void keptStatementFollowsSchemaChanges_data()
    {
        // Each row gives the statements that change T, whether another connection runs them, and
        // the names, types and values SELECT * must then report.
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<bool>("byOther");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QVariantList>("values");
        // For a date column the test writes the day-first text 06/03/2021 in its place and expects
        // d6 back.
        QTest::addColumn<QVariant>("newLast"); // written back to the last column
        const QDateTime d(QDate(2021, 3, 5), QTime(10, 20, 30));
        const QVariant d6 = QDateTime(QDate(2021, 3, 6), QTime(0, 0));
        QTest::newRow("date column added by another connection")
            << QStringList{QStringLiteral("ALTER TABLE T ADD COLUMN d datetime NULL"),
                           QStringLiteral("UPDATE T SET d='2021-03-05 10:20:30'")}
            << true << QStringList{QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("d")}
            << QList<int>{adInteger, adVarWChar, adDate} << QVariantList{qint64(1), QStringLiteral("a"), d}
            << d6;
        // Here both columns change type: k becomes text holding 0001 and v becomes a date.
        QTest::newRow("table made again with other types by another connection")
            << QStringList{QStringLiteral("DROP TABLE T"),
                           QStringLiteral("CREATE TABLE T (k varchar(5), v datetime)"),
                           QStringLiteral("INSERT INTO T VALUES ('0001', '2021-03-05 10:20:30')")}
            << true << QStringList{QStringLiteral("k"), QStringLiteral("v")} << QList<int>{adVarWChar, adDate}
            << QVariantList{QStringLiteral("0001"), d} << d6;
        // Run on cn_ itself: the columns are swapped and now are a double and an int.
        QTest::newRow("columns in another order by this connection")
            << QStringList{QStringLiteral("DROP TABLE T"), QStringLiteral("CREATE TABLE T (v double, k int)"),
                           QStringLiteral("INSERT INTO T VALUES (2.5, 1)")}
            << false << QStringList{QStringLiteral("v"), QStringLiteral("k")}
            << QList<int>{adDouble, adInteger} << QVariantList{2.5, qint64(1)} << QVariant(qint64(9));
    }
    void keptStatementFollowsSchemaChanges()
    {
        QFETCH(QStringList, change);
        QFETCH(bool, byOther);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, types);
        QFETCH(QVariantList, values);
        QFETCH(QVariant, newLast);
        fresh(QStringLiteral("CREATE TABLE T (k int, v varchar(10))"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'a')"));
        const QString sql = QStringLiteral("SELECT * FROM T");
        // Opening the statement once with each lock kind leaves it kept before the schema changes.
        for (int lock : {adLockReadOnly, adLockOptimistic}) {
            Recordset rs;
            rs.Open(sql, cn_, adOpenKeyset, lock);
            QCOMPARE(rs.GetFields().Count(), 2);
            QCOMPARE(rs["v"].Value(), QVariant(QStringLiteral("a")));
        }
        Connection other;
        // other is only opened when the change must come from another connection.
        if (byOther) other.Open(connText(path_));
        for (const QString& c : change)
            (byOther ? other : cn_).Execute(c);
        other.Close();
        for (int lock : {adLockReadOnly, adLockOptimistic}) {
            Recordset rs;
            rs.Open(sql, cn_, adOpenKeyset, lock);
            QStringList gotNames;
            QList<int> gotTypes;
            QVariantList gotValues;
            // Every field's name, type and value is collected, so a missing or extra column shows
            // as a mismatch.
            for (int i = 0; i < rs.GetFields().Count(); ++i) {
                gotNames << rs[i].Name();
                gotTypes << rs[i].Type();
                gotValues << rs[i].Value();
            }
            QCOMPARE(gotNames, names);
            QCOMPARE(gotTypes, types);
            QCOMPARE(gotValues, values);
            // QVariant equality can match values of different numeric types, so each value's exact
            // type is checked too.
            for (int i = 0; i < values.size(); ++i)
                QCOMPARE(gotValues.at(i).metaType(), values.at(i).metaType());
            // A read-only recordset stops here; the write-back below needs adLockOptimistic.
            if (lock == adLockReadOnly) continue;
            // Written back to the column of that name now.
            rs[names.last()] = newLast.metaType().id() == QMetaType::QDateTime
                                   ? QVariant(QStringLiteral("06/03/2021"))
                                   : newLast;
            // After Update the field must read back the stored value under the column's current
            // name and type.
            rs.Update();
            QCOMPARE(rs[names.last()].Value(), newLast);
        }
        // The table holds the written value in the last column as it is now named.
        QCOMPARE(column(QStringLiteral("SELECT ") + names.last() + QStringLiteral(" FROM T")),
                 QVariantList{newLast});
    }

    // One statement text with other values each time: each execution sees only its
    // own values, also after a failed one and beside an open recordset of the same text.
    void sameTextOtherParameters()
    {
        // Three rows: 1 Alfa on 5 March, 2 beta with no date, 3 alfa on 6 March.
        fresh(QStringLiteral("CREATE TABLE T (k int, v varchar(10) NULL, d datetime NULL)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'Alfa', '2021-03-05 00:00:00')"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (2, 'beta', NULL)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (3, 'alfa', '2021-03-06 00:00:00')"));
        // Each ? matches if its value equals the column, so a Null() parameter matches no row.
        const QString sql = QStringLiteral("SELECT k FROM T WHERE v=? OR d=? OR k=?");
        struct Case {
            QVariantList params;
            QVariantList keys; // empty with error
            bool error;
        };
        const QDateTime d5(QDate(2021, 3, 5), QTime(0, 0));
        // ALFA matches Alfa and alfa without case, giving 1 and 3; d5 gives 1; 2 gives 2; beta or
        // k=3 gives 2 and 3; two parameters for three ? must fail; three nulls match no row.
        const QList<Case> cases{
            {{QStringLiteral("ALFA"), Null(), Null()}, {qint64(1), qint64(3)}, false},
            {{Null(), d5, Null()}, {qint64(1)}, false},
            {{Null(), Null(), 2}, {qint64(2)}, false},
            {{Null(), Null()}, {}, true},
            {{QStringLiteral("beta"), Null(), 3}, {qint64(2), qint64(3)}, false},
            {{Null(), Null(), Null()}, {}, false},
        };
        auto keys = [&](const QVariantList& params) {
            Recordset rs;
            rs.Open(sql, cn_, adOpenStatic, adLockReadOnly, params);
            QVariantList out;
            for (; !rs.EOF_(); rs.MoveNext())
                out << rs["k"].Value();
            return out;
        };
        // The second pass runs the cases in reverse, so each case follows a different one,
        // including the failing one.
        for (int pass = 0; pass < 2; ++pass) {
            for (int n = 0; n < cases.size(); ++n) {
                // pass 1 counts down from the last case, so n=0 picks index 5.
                const Case& c = cases.at(pass == 0 ? n : cases.size() - 1 - n);
                if (c.error) {
                    QVERIFY_THROWS_EXCEPTION(Error, keys(c.params));
                    continue;
                }
                QCOMPARE(keys(c.params), c.keys);
            }
        }
        // A recordset is left open on the first case's parameters, ALFA, which match keys 1 and 3.
        Recordset open;
        open.Open(sql, cn_, adOpenStatic, adLockReadOnly, cases.first().params);
        // Another execution of the same text with k=2 must not change the open recordset.
        QCOMPARE(keys(cases.at(2).params), cases.at(2).keys);
        // The open recordset still holds its two rows, 1 and 3, and stands on 1.
        QCOMPARE(open.RecordCount(), 2);
        QCOMPARE(open["k"].Value(), QVariant(qint64(1)));
    }

    // Cells are turned into values when first read; a column past the first 64 is
    // turned at once. Both give the same value, whatever the order of the reads.
    void valuesReadLateEqualValuesReadAtOnce_data()
    {
        // Each row is a column type, a SQL literal stored into both a and b, and the QVariant both
        // must read as.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << "int"
                             << "5" << QVariant(qint64(5));
        QTest::newRow("double") << "double"
                                << "2.5" << QVariant(2.5);
        QTest::newRow("whole double") << "double"
                                      << "3" << QVariant(3.0);
        // A bit column reads as a qint64 of 1 or 0.
        QTest::newRow("boolean true") << "bit"
                                      << "1" << QVariant(qint64(1));
        QTest::newRow("boolean false") << "bit"
                                       << "0" << QVariant(qint64(0));
        QTest::newRow("numeric text") << "varchar(10)"
                                      << "'0012'" << QVariant(QStringLiteral("0012"));
        // Empty text must read as an empty but non-null string, not as null.
        QTest::newRow("empty text") << "varchar(10)"
                                    << "''" << QVariant(QString(QLatin1String("")));
        QTest::newRow("null text") << "varchar(10)"
                                   << "NULL" << QVariant();
        QTest::newRow("memo utf-8") << "MEMO"
                                    << "'città €'" << QVariant(QStringLiteral("città €"));
        QTest::newRow("date") << "datetime"
                              << "'2021-03-05 10:20:30'"
                              << QVariant(QDateTime(QDate(2021, 3, 5), QTime(10, 20, 30)));
        QTest::newRow("day-first date text")
            << "datetime"
            << "'05/03/2021'" << QVariant(QDateTime(QDate(2021, 3, 5), QTime(0, 0)));
        // Text that is not a valid date stays text, even in a datetime column.
        QTest::newRow("not a date") << "datetime"
                                    << "'31/02/2021'" << QVariant(QStringLiteral("31/02/2021"));
        QTest::newRow("null date") << "datetime"
                                   << "NULL" << QVariant();
        // A number in a datetime column reads back as that double, not as a date.
        QTest::newRow("date as number") << "datetime"
                                        << "44260.5" << QVariant(44260.5);
        QTest::newRow("blob") << "blob"
                              << "x'00ff41'" << QVariant(QByteArray("\x00\xff\x41", 3));
        // An empty blob reads as an empty QByteArray.
        QTest::newRow("empty blob") << "blob"
                                    << "x''" << QVariant(QByteArray());
        // Text stored in an int column reads back as text.
        QTest::newRow("text in an int column") << "int"
                                               << "'abc'" << QVariant(QStringLiteral("abc"));
    }
    void valuesReadLateEqualValuesReadAtOnce()
    {
        QFETCH(QString, type);
        QFETCH(QString, literal);
        QFETCH(QVariant, value);
        // a (column 0) and b (column 65) of the same type, with 64 columns between.
        QString create = QStringLiteral("CREATE TABLE T (a ") + type;
        // Adds f1 to f64 after a, so b is column 65.
        for (int i = 1; i <= 64; ++i)
            create += QStringLiteral(", f%1 int").arg(i);
        create += QStringLiteral(", b ") + type + QLatin1Char(')');
        fresh(create);
        // The same literal goes into a and b, so the two must read the same.
        cn_.Execute(QStringLiteral("INSERT INTO T (a, b) VALUES (%1, %1)").arg(literal));
        // A value passes only if it equals the expected one, has the same type and the same null
        // state; the message shows what was read.
        auto same = [&](const QVariant& got, const char* where) {
            QVERIFY2(
                got == value && got.metaType() == value.metaType() && IsNull(got) == IsNull(value),
                qPrintable(QStringLiteral("%1: %2 (%3)")
                               .arg(QLatin1String(where), ValueText(got), QLatin1String(got.typeName()))));
            // A QString can be null or only empty, so for strings that difference is checked as
            // well.
            if (value.metaType().id() == QMetaType::QString)
                QCOMPARE(got.toString().isNull(), value.toString().isNull());
        };
        for (int lock : {adLockReadOnly, adLockOptimistic}) {
            Recordset rs;
            rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, lock);
            // b is read first, then a through OriginalValue, so a's first read comes after a later
            // column has been read.
            same(rs["b"].Value(), "b at once");
            same(rs["a"].OriginalValue(), "a first read");
            same(rs["a"].Value(), "a read again");
            // A clone must give the same value for a as the recordset it was taken from.
            Recordset copy = rs.Clone();
            same(copy["a"].Value(), "a through a clone");
            if (lock == adLockReadOnly) continue;
            // A change to another column keeps this one as it was read.
            rs["f1"] = 7;
            same(rs["a"].Value(), "a while editing");
            rs.Update();
            // After the update a and b must still read as before.
            same(rs["a"].Value(), "a after the update");
            same(rs["b"].Value(), "b after the update");
        }
        Recordset rs;
        // A query with a alone checks the value when it is the only column.
        rs.Open(QStringLiteral("SELECT a FROM T"), cn_, adOpenStatic, adLockReadOnly);
        same(rs["a"].Value(), "a alone");
    }

    // A row written through a recordset shows the values as stored (the column's
    // default, numbers in the column's own kind), read back whatever runs after the
    // Update: a change by a statement, a rollback, a commit, a closed connection.
    void storedRowIsShownAsStored_data()
    {
        // Whether the write happens inside a transaction, and what runs after it: nothing, a
        // statement, a close, a rollback, a commit or another connection's change.
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<QString>("after");
        // The first three cases each run once alone and once in a transaction.
        for (bool t : {false, true}) {
            const char* where = t ? "in a transaction" : "alone";
            QTest::addRow("%s, nothing after", where) << t << "";
            QTest::addRow("%s, then a statement changes the row", where) << t << "update";
            QTest::addRow("%s, then the connection closes", where) << t << "close";
        }
        QTest::newRow("in a transaction, then rolled back") << true << "rollback";
        QTest::newRow("in a transaction, then committed") << true << "commit";
        QTest::newRow("alone, then another connection changes the row") << false << "other";
    }
    void storedRowIsShownAsStored()
    {
        QFETCH(bool, inTransaction);
        QFETCH(QString, after);
        fresh(QStringLiteral(
            "CREATE TABLE T (k int, v varchar(10) DEFAULT 'dflt', n double, d datetime NULL)"));
        cn_.Execute(QStringLiteral("INSERT INTO T (k, v, n) VALUES (1, 'one', 1)"));
        if (inTransaction) cn_.BeginTrans();
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T"), cn_, adOpenKeyset, adLockOptimistic);
        // n is a double column, so 8 reads back as 8.0.
        rs["n"] = 8; // an edit of the row there, read back as stored
        rs.Update();
        rs.AddNew();
        rs["k"] = 2;
        rs["n"] = 3;
        // The date is given as day-first text and reads back as 5 March 2021.
        rs["d"] = QStringLiteral("05/03/2021");
        rs.Update();
        // Each branch runs one kind of event after both updates; with an empty after, none runs.
        if (after == QLatin1String("update")) {
            cn_.Execute(QStringLiteral("UPDATE T SET v='changed', n=0"));
        } else if (after == QLatin1String("rollback")) {
            cn_.RollbackTrans();
        } else if (after == QLatin1String("commit")) {
            cn_.CommitTrans();
        } else if (after == QLatin1String("close")) {
            // Closing the connection does not stop the open recordset from being read below.
            cn_.Close();
        } else if (after == QLatin1String("other")) {
            Connection other;
            other.Open(connText(path_));
            other.Execute(QStringLiteral("UPDATE T SET v='changed', n=0"));
            other.Close();
        }
        // The new row reads back its stored values: the default for v and 3.0 as a double for n,
        // whatever ran after the Update.
        QCOMPARE(rs["k"].Value(), QVariant(qint64(2)));
        QCOMPARE(rs["v"].Value(), QVariant(QStringLiteral("dflt")));
        QCOMPARE(rs["n"].Value(), QVariant(3.0));
        // A double is required even though the int 3 was given.
        QCOMPARE(rs["n"].Value().metaType().id(), int(QMetaType::Double));
        QCOMPARE(rs["d"].Value(), QVariant(QDateTime(QDate(2021, 3, 5), QTime(0, 0))));
        // The first row reads back the 8.0 and one from its own edit, not the values the later
        // UPDATE wrote.
        rs.MoveFirst();
        QCOMPARE(rs["n"].Value(), QVariant(8.0));
        QCOMPARE(rs["v"].Value(), QVariant(QStringLiteral("one")));
        rs.Close();
        // After a close there is no connection to query, so the test ends here.
        if (cn_.State() != adStateOpen) return;
        // Transactions still open are committed so the row count below sees the new row.
        if (cn_.TransLevel() > 0) cn_.CommitTrans();
        // A rollback undoes the AddNew and the edit, leaving one row; every other case keeps two.
        const qint64 rows = after == QLatin1String("rollback") ? 1 : 2;
        QCOMPARE(column(QStringLiteral("SELECT k FROM T")).size(), rows);
    }

    // Statements are kept prepared between opens: a column added since, by this
    // connection or by another one, must still show in the next "SELECT *".
    void repeatedSelectSeesSchemaChanges()
    {
        // Starts with k only, then adds a column through this connection and one through another.
        fresh(QStringLiteral("CREATE TABLE T (k int)"));
        cn_.Execute(QStringLiteral("INSERT INTO T VALUES (1)"));
        const QString sql = QStringLiteral("SELECT * FROM T");
        auto columns = [&] {
            Recordset rs;
            // A fresh recordset each time, always with the same text, to see the columns of the
            // kept statement.
            rs.Open(sql, cn_, adOpenKeyset, adLockOptimistic);
            QStringList names;
            for (int i = 0; i < rs.GetFields().Count(); ++i)
                names << rs.GetFields().Item(i).Name();
            return names;
        };
        QCOMPARE(columns(), QStringList({QStringLiteral("k")}));
        cn_.Execute(QStringLiteral("ALTER TABLE T ADD COLUMN des_a varchar(10)"));
        // A column added by this connection shows on the next open.
        QCOMPARE(columns(), QStringList({QStringLiteral("k"), QStringLiteral("des_a")}));
        Connection other;
        other.Open(connText(path_));
        other.Execute(QStringLiteral("ALTER TABLE T ADD COLUMN des_b varchar(10)"));
        other.Close();
        // A column added by another connection shows too, after the ones already there.
        QCOMPARE(columns(),
                 QStringList({QStringLiteral("k"), QStringLiteral("des_a"), QStringLiteral("des_b")}));
        // An empty table tells its columns as well.
        cn_.Execute(QStringLiteral("DELETE FROM T"));
        // With no rows left, the three columns must still be listed.
        QCOMPARE(columns().size(), 3);
    }
};

// Runs the whole test object and returns QTest's result, nonzero when any test failed.
int main(int argc, char** argv)
{
    // Called before the application object is made and before any test runs.
    SmallDisk::prepare();
    QCoreApplication app(argc, argv);
    TstAdo t;
    // qExec runs initTestCase first, then every other slot in order, calling cleanup after each
    // one.
    return QTest::qExec(&t, argc, argv);
}
#include "tst_ado.moc"
