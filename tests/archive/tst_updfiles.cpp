// The refresh of a base folder's files in FILES: new rows, names filled once, the key and
// folder text the rows go under, errors mid-folder and the progress shown.
#include "archive/F_XMLCompact.h"
#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "archive/M_XML.h"
#include "foundation/F_MSG.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "foundation/StartSettings.h"
#include "platform/Folders.h"
#include "qor/Cl_QOR.h"
#include "support/InvoiceMaker.h"
#include "support/OutOfReach.h"
#include "support/PermissionsBind.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace ado;

namespace
{

// Counts the times the progress window is shown.
class ShowCounter final : public QObject
{
  public:
    // The filter is installed on the application object, so it sees events for every object; the
    // destructor removes it so it cannot outlive the counter.
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int shows = 0;

  protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only Show events of an object named "F_MSG" are counted. Returning false lets the event
        // go on to its target, so the window still appears.
        if (e->type() == QEvent::Show && o->objectName() == QLatin1String("F_MSG")) ++shows;
        return false;
    }
};

// Builds a date-time at the given hour with zero minutes. For example, day(2024, 1, 10) is 10 Jan
// 2024 at 10:00, which newFilesGetOneRowEach expects as dat_ric, shown as "10/01/2024 10:00:00".
QDateTime day(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// Each test builds its own Fixture. It sets the globals the code under test reads, creates
// DIR_TMP.MDB in the application folder, opens the connection on it and runs Upd_Tabs_Compact
// before any test query.
struct Fixture {
    TestEnv env;
    Connection cn;
    QString folder;

    Fixture()
    {
        G_DirApp = Folders::appDir();
        G_DirWin = Folders::windowsDir();
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        Pth_DirTmpMDB = G_DirApp + QStringLiteral("DIR_TMP.MDB");
        B_Develop = false;
        // The folder name has an apostrophe, an accented letter and a closing slash, so every test
        // runs with those in its paths and SQL values.
        folder = env.work() + QStringLiteral("Fatture d'acquisto è/");
        QDir().mkpath(folder);
        MDB_Create(Pth_DirTmpMDB);
        cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
        Upd_Tabs_Compact(cn);
    }
    ~Fixture()
    {
        // The connection is closed only if still open, and F_XMLCompact is unloaded only if a test
        // loaded it. Sending the DeferredDelete events then runs pending deleteLater calls, so no
        // window is left over for the next test.
        if (cn.State() == adStateOpen) cn.Close();
        if (F_XMLCompact::isLoaded()) F_XMLCompact::instance().Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The folder as a base folder, stored as given; answers its DIRBASE key.
    qint32 base(const QString& stored)
    {
        // The key is Str_CheckSum of the exact text stored. A folder stored without its closing
        // slash therefore gets a different key from the one its rows get (see
        // folderWithoutSlashListsItsOwnFiles).
        const qint32 key = Str_CheckSum(stored);
        cn.Execute(QStringLiteral(
                       "INSERT INTO DIRBASE (cod_firma, des_cartella, flg_tipo_cartella) VALUES (?, ?, 'E')"),
                   {key, stored});
        return key;
    }
    QString write(const QString& name, const QByteArray& bytes, const QDateTime& modified = day(2024, 1, 10))
    {
        // The file must be opened before setFileTime can apply. If the open fails, the
        // modification time is left as written.
        const QString path = env.writeFile(folder + name, bytes);
        QFile f(path);
        if (f.open(QIODevice::ReadWrite)) f.setFileTime(modified, QFileDevice::FileModificationTime);
        return path;
    }
    QString write(const QString& name, const Doc& d) { return write(name, invoiceXml(d)); }

    // Rows are ordered by name, then length. Two rows for one name come shorter first, and in
    // oddFiles "ricevuta", "tronco", "vuoto" puts vuoto.xml at index 2. A where clause must begin
    // with a space.
    QList<QVariantList> rows(const QString& columns, const QString& where = QString(),
                             const QVariantList& params = {})
    {
        Recordset rs;
        rs.Open(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM FILES") + where +
                    QStringLiteral(" ORDER BY des_fileonly, val_lunfile"),
                cn, adOpenStatic, adLockReadOnly, params);
        QList<QVariantList> out;
        while (!rs.EOF_()) {
            QVariantList r;
            // Values are copied in select order; with "*" that is the table's own column order.
            for (int i = 0; i < rs.GetFields().Count(); ++i)
                r << rs[i].Value();
            out << r;
            rs.MoveNext();
        }
        rs.Close();
        return out;
    }
    QString log() const { return QString::fromUtf8(TestEnv::readFile(Pth_DebugLog)); }
};

// Null becomes "<Null>" so comparisons tell it apart from an empty string: des_emit set to ""
// reads as an empty QString, while an unset column reads "<Null>".
QString text(const QVariant& v)
{
    return IsNull(v) ? QStringLiteral("<Null>") : ValueText(v);
}

// How a run of MDB_UpdFiles ended: the error's number and text, 0 and none for no error.
struct RunError {
    int number = 0;
    QString why;
};

// Only XML_ReadError is caught; any other exception reaches the test. The count MDB_UpdFiles
// returns is dropped, and a run with no error yields {0, empty}.
RunError updFilesError(Connection& cn, qint32 key)
{
    RunError out;
    try {
        MDB_UpdFiles(cn, key);
    } catch (const XML_ReadError& e) {
        out.number = e.Number;
        out.why = e.Description;
    }
    return out;
}

} // namespace

class TstUpdFiles : public QObject
{
    Q_OBJECT
  private slots:
    void unknownKeyShowsNothing(); // and a base folder gone or unreadable
    void newFilesGetOneRowEach();
    void namesFilledOnce_data();
    void namesFilledOnce();
    void changedLengthGivesSecondRow();
    void oddFiles();
    void nameNotUtf8Logged();
    void folderWithoutSlashListsItsOwnFiles();
    void unreadableFileKeepsEarlierRows();
    void filesOutOfReach_data();
    void filesOutOfReach();
    void folderMovedDuringRun();
    void fileShownInLoadedWindow();
};

// Key 12345 has no DIRBASE row, so the file written in the folder is not seen. The run returns 0,
// shows no window and writes no rows.
void TstUpdFiles::unknownKeyShowsNothing()
{
    Fixture fx;
    fx.write(QStringLiteral("IT01_A.xml"), Doc{QStringLiteral("1")});
    ShowCounter shown;
    QCOMPARE(MDB_UpdFiles(fx.cn, 12345), 0);
    QCOMPARE(shown.shows, 0);
    QVERIFY(fx.rows(QStringLiteral("*")).isEmpty());

    // A base folder that is gone is an error that names it, and says so in the log.
    const qint32 gone = fx.base(fx.env.work() + QStringLiteral("sparita/"));
    try {
        MDB_UpdFiles(fx.cn, gone);
        QFAIL("a missing folder was read as an empty one");
    } catch (const XML_ReadError& e) {
        QVERIFY2(e.Description.contains(QStringLiteral("sparita/")), qPrintable(e.Description));
    }
    QCOMPARE(shown.shows, 0);
    QVERIFY(fx.log().contains(QStringLiteral("sparita/")));
    QCOMPARE(fx.cn.TransLevel(), 0);

    // So is one that may not be read: listed, it would look empty.
    PermissionsBind perms;
    // QSKIP ends the test as skipped; the checks above it have already run.
    if (!perms.active()) QSKIP("permissions cannot be made to count here");
    const qint32 key = fx.base(fx.folder);
    fx.write(QStringLiteral("IT01_B.xml"), Doc{QStringLiteral("2")});
    // Read permission is taken away while write and exec stay. listingRefused then checks whether
    // the listing is really refused, since some accounts can list regardless.
    QFile::setPermissions(fx.folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const bool refused = PermissionsBind::listingRefused(fx.folder);
    QString why;
    try {
        MDB_UpdFiles(fx.cn, key);
    } catch (const XML_ReadError& e) {
        why = e.Description;
    }
    // Permissions are restored before the skip below, because QSKIP returns from the function and
    // the fixture must still be able to clean up the folder.
    QFile::setPermissions(fx.folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!refused) QSKIP("a folder's listing cannot be refused here");
    // The error text begins with "Cartella", while the log line checked below has "cartella" in
    // lower case.
    QVERIFY2(why.startsWith(QStringLiteral("Cartella non leggibile : ") + fx.folder), qPrintable(why));
    QCOMPARE(shown.shows, 0);
    QVERIFY(fx.log().contains(QStringLiteral("cartella non leggibile : ") + fx.folder));
    QVERIFY(fx.rows(QStringLiteral("*")).isEmpty());
    QCOMPARE(fx.cn.TransLevel(), 0);
    // Read again once it may be: its files are recorded.
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 2);
}

// The three invoices have .xml, .XML and .Xml endings and all count. The .txt file and the folder
// named cartella.xml do not.
void TstUpdFiles::newFilesGetOneRowEach()
{
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    Doc a(QStringLiteral("FT/7"));
    a.attach = QStringLiteral("Fattura 7.pdf");
    a.emitt = QStringLiteral("L'ALFA SRL");
    const QString pathA = fx.write(QStringLiteral("IT01_A.xml"), a);
    fx.write(QStringLiteral("IT01_B.XML"), Doc{QStringLiteral("8")});
    fx.write(QStringLiteral("IT01_C.Xml"), Doc{QStringLiteral("9")});
    fx.write(QStringLiteral("note.txt"), "not listed");
    QDir().mkpath(fx.folder + QStringLiteral("cartella.xml")); // a folder is no file

    ShowCounter shown;
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 3);
    // The progress window is shown exactly once for the whole run and is unloaded by its end.
    // TransLevel 0 means no transaction was left open.
    QCOMPARE(shown.shows, 1);
    QVERIFY(!F_MSG::isLoaded());
    QCOMPARE(fx.cn.TransLevel(), 0);

    const auto all = fx.rows(QStringLiteral("des_fileonly, cod_firma"));
    QCOMPARE(all.size(), 3);
    for (const QVariantList& r : all)
        QCOMPARE(r[1].toLongLong(), qint64(key));

    XML_Stru rec;
    XML_ReadHeader(pathA, rec);
    // Column i here matches want[i]; index 15 is dat_ric, which is also compared as a date-time
    // below. Values that depend on the header are taken from XML_ReadHeader rather than written
    // out as literals.
    const auto golden =
        fx.rows(QStringLiteral("des_fileonly, val_lunfile, cod_firma, des_file, cod_tipodoc_min, "
                               "des_numdoc, des_datdoc, des_emit, cod_emit_cf, cod_emit_pi, des_ric, "
                               "cod_ric_cf, cod_ric_pi, des_allegato, des_confronto, dat_ric, "
                               "dat_send, dat_contab, des_emit_cogn, des_emit_nome, des_ric_cogn, "
                               "des_ric_nome"),
                QStringLiteral(" WHERE des_fileonly=?"), {QStringLiteral("IT01_A.xml")});
    QCOMPARE(golden.size(), 1);
    const QVariantList& r = golden.first();
    // dat_send, dat_contab and the four name columns are Null on a new row; names are filled only
    // by a later run.
    const QStringList want{QStringLiteral("IT01_A.xml"),
                           QString::number(QFileInfo(pathA).size()),
                           QString::number(key),
                           pathA,
                           QStringLiteral("TD01"),
                           QStringLiteral("FT/7"),
                           QStringLiteral("2024-01-10"),
                           QStringLiteral("L'ALFA SRL"),
                           rec.EmittCF(),
                           QStringLiteral("IT-01234567890"),
                           QStringLiteral("BETA SPA"),
                           QStringLiteral("09876543210"),
                           rec.DestinPI(),
                           QStringLiteral("Fattura 7.pdf"),
                           rec.Confronto(),
                           QStringLiteral("10/01/2024 10:00:00"),
                           QStringLiteral("<Null>"),
                           QStringLiteral("<Null>"),
                           QStringLiteral("<Null>"),
                           QStringLiteral("<Null>"),
                           QStringLiteral("<Null>"),
                           QStringLiteral("<Null>")};
    QStringList got;
    for (const QVariant& v : r)
        got << text(v);
    QCOMPARE(got, want);
    QCOMPARE(r[15].toDateTime(), day(2024, 1, 10));

    // Nothing new the second time; the list would record none of them again either.
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 0);
    QCOMPARE(fx.rows(QStringLiteral("*")).size(), 3);
    for (const QString& name : QDir(fx.folder).entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        XML_Stru one;
        XML_ReadHeader(fx.folder + name, one);
        bool sent = true;
        QVERIFY2(MDB_FilesSave(fx.cn, one, sent), qPrintable(name));
        QVERIFY(!sent);
    }
}

// The want order is des_ric_cogn, des_ric_nome, des_emit_cogn, des_emit_nome, des_emit, des_ric.
// Traced through the rows: des_emit that is empty or Null is built as surname then trimmed name ("
// MARIO " with "ROSSI" gives "ROSSI MARIO"; a surname alone gives "ROSSI"). A des_emit already
// filled is kept, and a row whose des_ric_cogn already has "X" is left untouched.
void TstUpdFiles::namesFilledOnce_data()
{
    QTest::addColumn<QString>("emittNome");
    QTest::addColumn<QString>("emittCogn");
    QTest::addColumn<QString>("destinCogn");
    QTest::addColumn<bool>("namedBefore"); // the row has a name column filled already
    QTest::addColumn<QVariant>("emitBefore");
    QTest::addColumn<QStringList>("want"); // ric_cogn, ric_nome, emit_cogn, emit_nome, des_emit, des_ric

    const QString n = QStringLiteral("<Null>");
    QTest::newRow("person issuer, company des_emit kept")
        << QStringLiteral("MARIO") << QStringLiteral("ROSSI") << QString() << false
        << QVariant(QStringLiteral("ROSSI MARIO SNC"))
        << QStringList{n,
                       n,
                       QStringLiteral("ROSSI"),
                       QStringLiteral("MARIO"),
                       QStringLiteral("ROSSI MARIO SNC"),
                       QStringLiteral("BETA SPA")};
    QTest::newRow("empty des_emit built from the names")
        << QStringLiteral(" MARIO ") << QStringLiteral("ROSSI") << QString() << false << QVariant(QString())
        << QStringList{n,
                       n,
                       QStringLiteral("ROSSI"),
                       QStringLiteral("MARIO"),
                       QStringLiteral("ROSSI MARIO"),
                       QStringLiteral("BETA SPA")};
    QTest::newRow("Null des_emit, surname only")
        << QString() << QStringLiteral("ROSSI") << QString() << false << QVariant()
        << QStringList{n, n, QStringLiteral("ROSSI"), n, QStringLiteral("ROSSI"), QStringLiteral("BETA SPA")};
    QTest::newRow("person recipient")
        << QString() << QString() << QStringLiteral("VERDI") << false << QVariant(QStringLiteral("ALFA SRL"))
        << QStringList{QStringLiteral("VERDI"),   n, n, n, QStringLiteral("ALFA SRL"),
                       QStringLiteral("BETA SPA")};
    QTest::newRow("companies only: nothing to fill")
        << QString() << QString() << QString() << false << QVariant(QString())
        << QStringList{n, n, n, n, QString(), QStringLiteral("BETA SPA")};
    QTest::newRow("a name there already: row left alone")
        << QStringLiteral("MARIO") << QStringLiteral("ROSSI") << QString() << true << QVariant(QString())
        << QStringList{QStringLiteral("X"), n, n, n, QString(), QStringLiteral("BETA SPA")};
}

void TstUpdFiles::namesFilledOnce()
{
    QFETCH(QString, emittNome);
    QFETCH(QString, emittCogn);
    QFETCH(QString, destinCogn);
    QFETCH(bool, namedBefore);
    QFETCH(QVariant, emitBefore);
    QFETCH(QStringList, want);
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    Doc d(QStringLiteral("5"));
    d.emittNome = emittNome;
    d.emittCogn = emittCogn;
    d.destinCogn = destinCogn;
    fx.write(QStringLiteral("IT01_P.xml"), d);
    // A new row gets no names; the next run fills them.
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 1);
    QCOMPARE(text(fx.rows(QStringLiteral("des_emit_cogn")).first().first()), QStringLiteral("<Null>"));
    // The single row is given des_emit, des_ric "BETA SPA", and des_ric_cogn set to "X" or Null
    // between the two runs.
    fx.cn.Execute(
        QStringLiteral("UPDATE FILES SET des_emit=?, des_ric=?, des_ric_cogn=?"),
        {emitBefore, QStringLiteral("BETA SPA"), namedBefore ? QVariant(QStringLiteral("X")) : QVariant()});

    // The run counts only new rows, so it returns 0 even when it fills names in an existing row.
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 0);
    const auto r = fx.rows(
        QStringLiteral("des_ric_cogn, des_ric_nome, des_emit_cogn, des_emit_nome, des_emit, des_ric"));
    QCOMPARE(r.size(), 1);
    QStringList got;
    for (const QVariant& v : r.first())
        got << text(v);
    QCOMPARE(got, want);

    // Once filled, a later run leaves the names as they are.
    fx.cn.Execute(QStringLiteral("UPDATE FILES SET des_emit=?"), {QStringLiteral("CAMBIATA")});
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 0);
    const auto again = fx.rows(QStringLiteral("des_emit"));
    QCOMPARE(text(again.first().first()), QStringLiteral("CAMBIATA"));
}

// Rewriting a file with two more bytes gives a second row rather than changing the first. Ordering
// by length puts the longer row at index 1, so r[1] is r[0] + 2.
void TstUpdFiles::changedLengthGivesSecondRow()
{
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    const QString path = fx.write(QStringLiteral("IT01_A.xml"), Doc{QStringLiteral("1")});
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 1);
    // The modification time is again the default day, so only the length differs from the first
    // write.
    fx.write(QStringLiteral("IT01_A.xml"), invoiceXml(Doc{QStringLiteral("1")}) + "\n\n");
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 1);
    const auto r = fx.rows(QStringLiteral("des_fileonly, val_lunfile"));
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[1][1].toLongLong(), r[0][1].toLongLong() + 2);
    Q_UNUSED(path);
}

// Zero-length, truncated and non-invoice files are recorded like any other.
void TstUpdFiles::oddFiles()
{
    // An empty file, a truncated invoice and a receipt each get a row. vuoto.xml has length 0, an
    // empty des_numdoc and its full path in des_file.
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    fx.write(QStringLiteral("vuoto.xml"), QByteArray());
    fx.write(QStringLiteral("tronco.xml"), invoiceXml(Doc{QStringLiteral("3")}).left(300));
    fx.write(QStringLiteral("ricevuta.xml"),
             "<ns3:RicevutaConsegna><IdentificativoSdI>1</IdentificativoSdI>");
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 3);
    const auto r = fx.rows(QStringLiteral("des_fileonly, val_lunfile, des_numdoc, des_file"));
    QCOMPARE(r.size(), 3);
    QCOMPARE(r[2][0].toString(), QStringLiteral("vuoto.xml"));
    QCOMPARE(r[2][1].toLongLong(), qint64(0));
    QCOMPARE(r[2][2].toString(), QString());
    QCOMPARE(r[2][3].toString(), fx.folder + QStringLiteral("vuoto.xml"));
    // A second run adds nothing, even for files whose contents gave no invoice data.
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 0);
}

// A name written by a Windows-1252 system ("è" as one byte) cannot be recorded: it is
// skipped, and the log names it, as the invoice list does.
void TstUpdFiles::nameNotUtf8Logged()
{
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    fx.write(QStringLiteral("a.xml"), Doc{QStringLiteral("1")});
    // The run records only a.xml and returns 1. The log check stops at "fattura_", before the byte
    // that is not UTF-8.
    QVERIFY(TestEnv::writeRawName(fx.folder, "fattura_\xE8.xml", invoiceXml(Doc{QStringLiteral("2")})));
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 1);
    QCOMPARE(fx.rows(QStringLiteral("des_fileonly")), (QList<QVariantList>{{QStringLiteral("a.xml")}}));
    QVERIFY(fx.log().contains(QStringLiteral("   *** Nome file non valido (non UTF-8), saltato : ") + fx.folder +
                              QStringLiteral("fattura_")));
}

// A folder kept without its closing "/" records its own files, under the key the list
// gives them, and none of its parent's.
void TstUpdFiles::folderWithoutSlashListsItsOwnFiles()
{
    Fixture fx;
    // The files fatt_vecchia.xml and fattB.XML sit in the parent folder and begin with the
    // folder's name. Only the file inside fatt/ may be recorded.
    const QString folder = fx.env.work() + QStringLiteral("fatt");
    fx.env.writeFile(folder + QStringLiteral("/IT01_A.xml"), invoiceXml(Doc{QStringLiteral("1")}));
    fx.env.writeFile(fx.env.work() + QStringLiteral("fatt_vecchia.xml"),
                     invoiceXml(Doc{QStringLiteral("2")}));
    fx.env.writeFile(fx.env.work() + QStringLiteral("fattB.XML"), invoiceXml(Doc{QStringLiteral("3")}));
    const qint32 key = fx.base(folder);
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 1);
    const auto r = fx.rows(QStringLiteral("des_fileonly, cod_firma, des_file"));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0][0].toString(), QStringLiteral("IT01_A.xml"));
    // The row's key is MDB_FolderKey of the form with a slash, not the Str_CheckSum key that
    // base() stored.
    QCOMPARE(r[0][1].toLongLong(), qint64(MDB_FolderKey(folder + QStringLiteral("/"))));
    QCOMPARE(r[0][2].toString(), folder + QStringLiteral("/IT01_A.xml"));
    XML_Stru rec;
    XML_ReadHeader(folder + QStringLiteral("/IT01_A.xml"), rec);
    bool sent = false;
    QVERIFY(MDB_FilesSave(fx.cn, rec, sent));
}

// IT01_B.xml cannot be read, so the run throws after recording IT01_A.xml. IT01_C.xml gets no row,
// and the window is unloaded with no transaction open.
void TstUpdFiles::unreadableFileKeepsEarlierRows()
{
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    fx.write(QStringLiteral("IT01_A.xml"), Doc{QStringLiteral("1")});
    if (TestEnv::unreadableFile(fx.folder + QStringLiteral("IT01_B.xml"),
                                invoiceXml(Doc{QStringLiteral("2")}))
            .isEmpty())
        QSKIP("no unreadable file can be made here");
    fx.write(QStringLiteral("IT01_C.xml"), Doc{QStringLiteral("3")});

    bool raised = false;
    try {
        MDB_UpdFiles(fx.cn, key);
    } catch (const XML_ReadError&) {
        raised = true;
    }
    QVERIFY(raised);
    QVERIFY(!F_MSG::isLoaded());
    QCOMPARE(fx.cn.TransLevel(), 0);

    // The row is read through a second connection on the same file, so it must be stored in the
    // database itself.
    Connection other;
    other.Open(MDB_OpenConn(Pth_DirTmpMDB));
    Recordset rs;
    rs.Open(QStringLiteral("SELECT des_fileonly FROM FILES"), other, adOpenStatic, adLockReadOnly);
    QCOMPARE(rs.RecordCount(), qint64(1));
    QCOMPARE(rs[0].Value().toString(), QStringLiteral("IT01_A.xml"));
    rs.Close();
    other.Close();
}

void TstUpdFiles::filesOutOfReach_data()
{
    QTest::addColumn<bool>("midRun"); // the folder closed once its first file is read
    QTest::addColumn<qint64>("rows"); // rows recorded before the error
    QTest::newRow("folder at r--: its names listed, no file reached") << false << qint64(0);
    QTest::newRow("folder closed in the middle of the run") << true << qint64(1);
}

// A folder whose names can be read but whose files cannot be reached is not read whole: the
// first file out of reach is an error that names it, as an unreadable file is, and the rows
// recorded before it stay.
void TstUpdFiles::filesOutOfReach()
{
    // With midRun, the folder is closed as soon as the progress label shows IT01_1.xml, so
    // IT01_2.xml fails with one row kept. Otherwise it is closed before the run, and IT01_1.xml
    // fails with none.
    QFETCH(bool, midRun);
    QFETCH(qint64, rows);
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    for (int n = 1; n <= 3; ++n)
        fx.write(QStringLiteral("IT01_%1.xml").arg(n), Doc{QString::number(n)});
    PermissionsBind perms;
    if (!perms.active()) QSKIP("permissions cannot be made to count here");
    OutOfReach out(fx.folder);
    if (midRun) {
        out.closeWhen([] {
            return F_MSG::isLoaded() &&
                   F_MSG::instance().Lbl_Msg->text().contains(QStringLiteral("IT01_1.xml"));
        });
    } else if (!out.closeNow(fx.folder + QStringLiteral("IT01_1.xml"))) {
        QSKIP("a folder's files cannot be put out of reach here");
    }
    const auto [number, why] = updFilesError(fx.cn, key);
    // The folder is reopened before any check, because a failing check returns at once and would
    // leave it closed. closed() then confirms the closing really took place.
    out.reopen();
    QVERIFY(out.closed());
    // The failing file is the one after the recorded rows: rows 0 gives IT01_1.xml and rows 1
    // gives IT01_2.xml. The expected error number is 70.
    const QString failed = fx.folder + QStringLiteral("IT01_%1.xml").arg(rows + 1);
    QCOMPARE(number, 70);
    QVERIFY2(why.startsWith(QStringLiteral("Impossibile leggere il file ") + failed + QStringLiteral(" (")),
             qPrintable(why));
    QVERIFY2(fx.log().contains(QStringLiteral("file non leggibile : ") + failed +
                               QStringLiteral(" (accesso negato)")),
             qPrintable(fx.log()));
    QCOMPARE(fx.rows(QStringLiteral("*")).size(), rows);
    QCOMPARE(fx.cn.TransLevel(), 0);
    QVERIFY(!F_MSG::isLoaded());
    // Read again once it may be: the files left out are recorded.
    QCOMPARE(MDB_UpdFiles(fx.cn, key), qint32(3 - rows));
}

// A folder moved away (a share unmounted) once its first file is read: the files after it are
// not gone one by one, the folder is, and the run says so; the row read before stays.
void TstUpdFiles::folderMovedDuringRun()
{
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    for (int n = 1; n <= 3; ++n)
        fx.write(QStringLiteral("IT01_%1.xml").arg(n), Doc{QString::number(n)});
    // The timer, at interval 0, fires whenever the run lets the event loop work. Once the label
    // shows IT01_1.xml, the folder is renamed away a single time, and done guards against renaming
    // twice.
    const QString moved = fx.env.work() + QStringLiteral("spostata");
    bool done = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (done || !F_MSG::isLoaded() ||
            !F_MSG::instance().Lbl_Msg->text().contains(QStringLiteral("IT01_1.xml")))
            return;
        done = QDir().rename(fx.folder, moved);
    });
    watch.start();
    const auto [number, why] = updFilesError(fx.cn, key);
    // done confirms the rename happened during the run. The error must be 76, name the folder
    // rather than a file, and keep the one row read before it.
    QVERIFY(done);
    QCOMPARE(number, 76);
    QCOMPARE(why, QStringLiteral("Cartella non trovata : ") + fx.folder);
    QVERIFY(fx.log().contains(QStringLiteral("cartella non trovata : ") + fx.folder));
    QCOMPARE(fx.rows(QStringLiteral("*")).size(), 1);
    QCOMPARE(fx.cn.TransLevel(), 0);
}

// When F_XMLCompact is already loaded, its Lbl_XMLFile ends showing the last file handled, without
// its extension: "IT01_B".
void TstUpdFiles::fileShownInLoadedWindow()
{
    Fixture fx;
    const qint32 key = fx.base(fx.folder);
    fx.write(QStringLiteral("IT01_A.xml"), Doc{QStringLiteral("1")});
    fx.write(QStringLiteral("IT01_B.xml"), Doc{QStringLiteral("2")});
    F_XMLCompact& w = F_XMLCompact::instance();
    QVERIFY(w.ArchiveOpen());
    QCOMPARE(MDB_UpdFiles(fx.cn, key), 2);
    QCOMPARE(w.Lbl_XMLFile->text(), QStringLiteral("IT01_B"));
}

// QTEST_MAIN builds the application object that qApp and the windows rely on. The moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TstUpdFiles)
#include "tst_updfiles.moc"
