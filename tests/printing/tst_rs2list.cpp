// The recordset loader: refusals, names and files, column limits, the many-records
// question, the information block, header and cells, Null cells, vertical layout, batch.
#include "archive/M_MDB.h"
#include "foundation/M_MV.h"
#include "foundation/StartSettings.h"
#include "platform/Folders.h"
#include "printing/F_List.h"
#include "printing/Rs2List.h"
#include "support/PlantedLink.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QTest>

namespace
{

// Each test builds one: a work folder as the current directory, a fresh MDB with table T, and a
// modal runner that records what the list window would show and then cancels it, so Rs2List
// returns without a user.
struct Fixture {
    TestEnv env;
    // Taken before the constructor body changes the current directory, so the destructor can put
    // the old one back.
    QString oldCwd = QDir::currentPath();
    ado::Connection cn;
    QStringList shown; // the list as the window was shown
    QString shownTitle;
    int shows = 0;
    // Both are set only when the shown list has lines; widestRow compares them to see whether the
    // view gives its longest line the room its text needs.
    int widestRoom = 0; // the width the view gave the widest row as the window was shown
    int widestNeed = 0; // and the width that row's text takes
    Fixture()
    {
        // The loader's logs go in G_DirApp, so namesAndLog and refusals look for
        // RS2LIST_<name>.LOG there.
        G_DirApp = Folders::appDir();
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        QDir().mkpath(env.work());
        // Batch lists are written in the current directory, so batch reads them back from
        // env.work().
        QDir::setCurrent(env.work());
        const QString db = env.work() + QStringLiteral("t.MDB");
        MDB_Create(db);
        cn.Open(MDB_OpenConn(db));
        // The column widths in the expected lines follow from these types: id 10, nome 30, importo
        // 20 and dat_send 10 characters.
        cn.Execute(QStringLiteral(
            "CREATE TABLE T (id INTEGER, nome VARCHAR(30), importo DOUBLE, dat_send DATETIME)"));
        // OK boxes return at once instead of blocking the test.
        env.dialogs().acceptOkBoxes = true;
        // Stands in for showing F_List modally: it counts the shows, copies the title and every
        // line, measures the longest line, then presses Cancel so the call returns.
        setModalRunner([this](VbForm& f) {
            auto& l = static_cast<F_List&>(f);
            ++shows;
            shownTitle = l.windowTitle();
            shown.clear();
            int widest = 0;
            for (int i = 0; i < l.Lst_Lista->ListCount(); ++i) {
                shown << l.Lst_Lista->List(i);
                // Picks the first of the longest lines by character count; with sizes 10, 40, 40
                // the index stays at 1.
                if (shown.last().size() > shown.at(widest).size()) widest = i;
            }
            if (!shown.isEmpty()) {
                // Lays the items out now, so visualRect gives the width the view will actually
                // use.
                l.Lst_ListaView->doItemsLayout();
                widestRoom = l.Lst_ListaView->visualRect(l.Lst_Lista->index(widest, 0)).width();
                widestNeed = l.Lst_ListaView->fontMetrics().horizontalAdvance(shown.at(widest));
            }
            l.Cmd_Cancel_Click();
        });
    }
    ~Fixture()
    {
        // The runner captures this, so it must be cleared before the fixture goes.
        setModalRunner({});
        if (F_List::isLoaded()) F_List::instance().Unload();
        // Deletes the unloaded window now, so the next test starts without the list still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (cn.State() == ado::adStateOpen) cn.Close();
        QDir::setCurrent(oldCwd);
    }
    // Inserts ids 1 to n: nome "riga i", importo i * 1.5, dat_send Null for odd i and a fixed date
    // for even i; i = 1 gives (1, "riga 1", 1.5, Null).
    void rows(int n)
    {
        for (int i = 1; i <= n; ++i)
            cn.Execute(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?)"),
                       {i, QStringLiteral("riga %1").arg(i), i * 1.5,
                        i % 2 ? QVariant() : QVariant(QStringLiteral("2024-01-10 00:00:00"))});
    }
    // Static cursor and read-only lock by default, over the whole of T.
    ado::Recordset open(int cursor = ado::adOpenStatic,
                        const QString& sql = QStringLiteral("SELECT * FROM T"))
    {
        ado::Recordset rs;
        rs.Open(sql, cn, cursor, ado::adLockReadOnly);
        return rs;
    }
    qsizetype records() const
    {
        // Counts lines shaped like rows of T: ending in '|', without the header's '!', and with
        // exactly four '|', one after each column.
        qsizetype n = 0;
        for (const QString& l : shown)
            if (l.endsWith(QLatin1Char('|')) && !l.contains(QLatin1Char('!')) &&
                l.count(QLatin1Char('|')) == 4)
                ++n;
        return n;
    }
};

} // namespace

class TestRs2List : public QObject
{
    Q_OBJECT
  private slots:
    void refusals();
    void namesAndLog_data();
    void namesAndLog();
    void maxCol_data();
    void maxCol();
    void manyRecords_data();
    void manyRecords();
    void headerCellsAndNulls();
    void sqlClauses();
    void forwardOnly();
    void vertical();
    void batch_data();
    void batch();
    void batchOnFullDisk();
    void filesReplaceALinkAtTheirName_data();
    void filesReplaceALinkAtTheirName();
    void widestRow_data();
    void widestRow();
};

void TestRs2List::refusals()
{
    Fixture fx;
    qint16 mc = 0, nd = 0;
    // A null recordset, then a closed one in both modes; the third call (batch) only beeps, so
    // three beeps bring two messages. mc is passed by reference and maxCol reads it back after the
    // call.
    Rs2List(nullptr, QStringLiteral("X"), 0, mc, false, false, nd, false);
    ado::Recordset closed;
    Rs2List(&closed, QStringLiteral("X"), 0, mc, false, false, nd, false);
    Rs2List(&closed, QStringLiteral("X"), 0, mc, true, false, nd, false);
    QCOMPARE(fx.env.dialogs().messages(),
             (QStringList{QStringLiteral("Recorset Nullo !"), QStringLiteral("Recordset Chiuso !")}));
    QCOMPARE(fx.env.dialogs().calls[0].title, QStringLiteral("Rs2List :X"));
    QCOMPARE(fx.env.dialogs().beeps, 3);
    // A refused call writes no log.
    QVERIFY(!QFile::exists(G_DirApp + QStringLiteral("RS2LIST_X.LOG")));
}

void TestRs2List::namesAndLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("title");
    // An empty name falls back to RS2LIST in the log's name, the title and G_NomeLista; the title
    // then carries trailing blanks.
    QTest::newRow("empty") << QString() << QStringLiteral("RS2LIST_RS2LIST.LOG")
                           << QStringLiteral("Lista RS2LIST   ");
    // The slash becomes '_' in the log's file name but stays in the title.
    QTest::newRow("slash") << QStringLiteral("Dir/Da") << QStringLiteral("RS2LIST_Dir_Da.LOG")
                           << QStringLiteral("Lista Dir/Da");
}

void TestRs2List::namesAndLog()
{
    QFETCH(QString, name);
    QFETCH(QString, log);
    QFETCH(QString, title);
    Fixture fx;
    fx.rows(2);
    qint16 mc = 0, nd = 0;
    // Each call must leave the recordset open, on its first record and unfiltered, so it can be
    // listed again.
    for (int call = 0; call < 2; ++call) {
        ado::Recordset rs = fx.open();
        Rs2List(&rs, name, 0, mc, false, false, nd, false);
        QCOMPARE(rs.State(), int(ado::adStateOpen));
        QCOMPARE(rs.AbsolutePosition(), 1);
        QCOMPARE(rs.Filter(), QString());
    }
    QCOMPARE(fx.shownTitle, title);
    QCOMPARE(G_NomeLista, name.isEmpty() ? QStringLiteral("RS2LIST") : name);
    QVERIFY(!B_Rs2List);
    const QString text = QString::fromUtf8(TestEnv::readFile(G_DirApp + log));
    // Both calls' headings are in the log, so the second call appended to it instead of rewriting
    // it.
    QCOMPARE(text.count(QStringLiteral("----- Rs2List -----  ") + name), 2); // the log grows
}

void TestRs2List::maxCol_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // 5 is raised to 10 and cuts nome to 10; 300 is lowered to 255; 0 means no limit, so nome
    // keeps its 30.
    QTest::addColumn<int>("width"); // of the 30-character text column
    QTest::newRow("5 to 10") << 5 << 10 << 10;
    QTest::newRow("300 to 255") << 300 << 255 << 30;
    QTest::newRow("0 no limit") << 0 << 0 << 30;
}

void TestRs2List::maxCol()
{
    QFETCH(int, in);
    QFETCH(int, out);
    QFETCH(int, width);
    Fixture fx;
    fx.rows(1);
    qint16 mc = static_cast<qint16>(in), nd = 0;
    ado::Recordset rs = fx.open();
    Rs2List(&rs, QStringLiteral("C"), 0, mc, false, true, nd, false);
    QCOMPARE(int(mc), out);
    const QString header = fx.shown.value(0);
    // Section 0 is id, so section 1, between the first and second '!', is the nome column.
    QCOMPARE(header.section(QLatin1Char('!'), 1, 1).size(), width);
}

void TestRs2List::manyRecords_data()
{
    QTest::addColumn<int>("maxRec");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("answer"); // "-" no question
    QTest::addColumn<int>("listed");     // -1: given up
    // With MaxRec 0, 1500 records bring a question whose default is the count; "500" lists 500, an
    // empty answer gives up, a non-number lists all, and MaxRec 100 cuts to 100 without asking
    // ("-").
    QTest::newRow("500") << 0 << false << QStringLiteral("500") << 500;
    QTest::newRow("empty gives up") << 0 << false << QString() << -1;
    QTest::newRow("abc lists all") << 0 << false << QStringLiteral("abc") << 1500;
    QTest::newRow("MaxRec 100") << 100 << false << QStringLiteral("-") << 100;
}

void TestRs2List::manyRecords()
{
    QFETCH(int, maxRec);
    QFETCH(bool, batch);
    QFETCH(QString, answer);
    QFETCH(int, listed);
    Fixture fx;
    // One transaction around the 1500 inserts.
    fx.cn.BeginTrans();
    fx.rows(1500);
    fx.cn.CommitTrans();
    if (answer != QStringLiteral("-")) fx.env.dialogs().answerInput(answer);
    qint16 mc = 0, nd = 0;
    ado::Recordset rs = fx.open();
    Rs2List(&rs, QStringLiteral("M"), maxRec, mc, batch, true, nd, false);
    if (answer != QStringLiteral("-")) {
        QCOMPARE(fx.env.dialogs().inputDefaults, QStringList{QStringLiteral("1500")});
    }
    if (listed < 0) {
        QCOMPARE(fx.shows, 0);
        // Giving up shows no window, names the list in the message and leaves G_RigaLista empty.
        QCOMPARE(fx.env.dialogs().messages().last(),
                 QStringLiteral("Lista da RecordSet Abbandonata !!\r\n\r\nM"));
        QCOMPARE(G_RigaLista, QString());
    } else {
        // The header plus one line per record: the answer "500" gives 501 lines.
        QCOMPARE(fx.shown.size(), listed + 1); // header line and the records
    }
}

void TestRs2List::headerCellsAndNulls()
{
    Fixture fx;
    fx.rows(2);
    qint16 mc = 0, nd = 0;
    ado::Recordset rs = fx.open();
    Rs2List(&rs, QStringLiteral("H"), 0, mc, false, false, nd, false);
    // Header cells are left-justified to the column width and closed by '!'.
    const QString header = QStringLiteral("id        !") + QStringLiteral("nome").leftJustified(30) +
                           QStringLiteral("!") + QStringLiteral("importo").leftJustified(20) +
                           QStringLiteral("!") + QStringLiteral("dat_send").leftJustified(10) +
                           QStringLiteral("!");
    QVERIFY2(fx.shown.contains(header), qPrintable(fx.shown.join(QLatin1Char('\n'))));
    QVERIFY(fx.shown.contains(QStringLiteral("2 Record(s) nel Recordset.")));
    // Row 1 has a Null date: a blank cell of its width, the listing goes on.
    const int at = fx.shown.lastIndexOf(header);
    // Data cells close with '|': numbers right-justified ("1,500000" in 20), text left-justified,
    // and the Null date of row 1 as 10 blanks.
    QCOMPARE(fx.shown.value(at + 1), QStringLiteral("         1|") +
                                         QStringLiteral("riga 1").leftJustified(30) + QStringLiteral("|") +
                                         QStringLiteral("1,500000").rightJustified(20) + QStringLiteral("|") +
                                         QString(10, QLatin1Char(' ')) + QStringLiteral("|"));
    // Exactly two record lines follow the header, and they end the list.
    QCOMPARE(fx.shown.size(), at + 3);
    // Description lines: a Null shows as ">_".
    bool nullShown = false;
    for (const QString& l : fx.shown)
        if (l.contains(QStringLiteral("dat_send")) && l.endsWith(QStringLiteral(">_"))) nullShown = true;
    QVERIFY(nullShown);
}

void TestRs2List::sqlClauses()
{
    Fixture fx;
    fx.cn.Execute(QStringLiteral("CREATE TABLE U (id INTEGER, x VARCHAR(5))"));
    fx.rows(1);
    qint16 mc = 0, nd = 0;
    ado::Recordset rs =
        fx.open(ado::adOpenStatic,
                QStringLiteral("select t.id from T left join U on U.id = T.id where t.id > 0 order by t.id"));
    Rs2List(&rs, QStringLiteral("S"), 0, mc, false, false, nd, false);
    const int at = fx.shown.indexOf(QStringLiteral("- SELECT T.ID"));
    QVERIFY2(at >= 0, qPrintable(fx.shown.join(QLatin1Char('\n'))));
    // The statement is shown upper-cased, one clause per line after "- ", the JOIN indented under
    // FROM, and a "- " line between FROM and WHERE.
    QCOMPARE(fx.shown.mid(at, 6),
             (QStringList{QStringLiteral("- SELECT T.ID"), QStringLiteral("- FROM T"),
                          QStringLiteral("  LEFT JOIN U ON U.ID = T.ID"), QStringLiteral("- "),
                          QStringLiteral("- WHERE T.ID > 0"), QStringLiteral("- ORDER BY T.ID")}));
}

void TestRs2List::forwardOnly()
{
    Fixture fx;
    fx.rows(3);
    qint16 mc = 0, nd = 0;
    ado::Recordset rs = fx.open(ado::adOpenForwardOnly);
    Rs2List(&rs, QStringLiteral("F"), 0, mc, false, true, nd, false);
    // A forward-only cursor gives just the header and three records: no record count line, which a
    // static cursor shows.
    QCOMPARE(fx.shown.size(), 4);
    QVERIFY(!fx.shown.join(QString()).contains(QStringLiteral("Record(s)")));
}

void TestRs2List::vertical()
{
    Fixture fx;
    fx.cn.Execute(QStringLiteral("CREATE TABLE M (nota MEMO)"));
    fx.cn.Execute(QStringLiteral("INSERT INTO M VALUES (?)"), {QStringLiteral("uno\r\ndue\r\ntre")});
    fx.cn.Execute(QStringLiteral("INSERT INTO M VALUES (?)"), {QStringLiteral("uno\r\n\r\ntre")});
    fx.cn.Execute(QStringLiteral("INSERT INTO M VALUES (?)"), {QVariant()});
    qint16 mc = 0, nd = 0;
    ado::Recordset rs = fx.open(ado::adOpenStatic, QStringLiteral("SELECT * FROM M"));
    Rs2List(&rs, QStringLiteral("V"), 0, mc, false, true, nd, true);
    const QString name = QStringLiteral("nota").leftJustified(25) + QStringLiteral("|");
    const QString end = QString(60, QLatin1Char('='));
    // Each value line is the name padded to 25 and '|'; the memo splits at CR LF, "uno\r\n\r\ntre"
    // shows only "uno", and a Null shows no line, only its record's closing line of 60 '='.
    QCOMPARE(fx.shown, (QStringList{name + QStringLiteral("uno"), name + QStringLiteral("due"),
                                    name + QStringLiteral("tre"), end + QStringLiteral("  Fine Record : 1"),
                                    name + QStringLiteral("uno"), end + QStringLiteral("  Fine Record : 2"),
                                    end + QStringLiteral("  Fine Record : 3")}));
}

void TestRs2List::batch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("file");
    // An empty name gives RS2LIST_.DBP; in "a b/c\\d:e+f" a space becomes '_', '/', '\\' and '+'
    // become '-', ':' becomes '.'.
    QTest::newRow("empty name") << QString() << 2 << QStringLiteral("RS2LIST_.DBP");
    QTest::newRow("odd characters") << QStringLiteral("a b/c\\d:e+f") << 2
                                    << QStringLiteral("a_b-c-d.e-f.DBP");
    // With no records no file is written.
    QTest::newRow("empty, no info") << QStringLiteral("E") << 0 << QString();
}

void TestRs2List::batch()
{
    QFETCH(QString, name);
    QFETCH(int, records);
    QFETCH(QString, file);
    Fixture fx;
    fx.rows(records);
    qint16 mc = 0, nd = 0;
    ado::Recordset rs = fx.open();
    Rs2List(&rs, name, 0, mc, true, true, nd, false);
    // A batch list opens no window, asks nothing and leaves the window's list empty.
    QCOMPARE(fx.shows, 0);
    QVERIFY(fx.env.dialogs().calls.isEmpty());
    if (file.isEmpty()) {
        QCOMPARE(QDir(fx.env.work()).entryList({QStringLiteral("*.DBP")}), QStringList{});
    } else {
        const QStringList lines =
            QString::fromUtf8(TestEnv::readFile(fx.env.work() + file)).split(QStringLiteral("\r\n"));
        // Splitting at CR LF after the final line end leaves an empty last item: 2 records give 4
        // items.
        QCOMPARE(lines.size(), records + 2); // header, records, the final line end
    }
    QCOMPARE(F_List::instance().Lst_Lista->ListCount(), 0);
}

// A batch list on a full disk: the earlier file of the name stays and the message says why.
void TestRs2List::batchOnFullDisk()
{
    Fixture fx;
    const QString folder = fx.env.work() + QStringLiteral("disk/");
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder);
    // A full disk needs a small file system of its own; without one the test is skipped.
    if (!disk.mounted()) QSKIP("no file system can be mounted here");
    const QString cwd = QDir::currentPath();
    // The batch list goes to the current directory, which must be on the small disk.
    QVERIFY(QDir::setCurrent(folder));
    const QString path = folder + QStringLiteral("LISTA.DBP");
    const QByteArray earlier = "the list written before\r\n";
    fx.env.writeFile(path, earlier);
    // Fills the small disk until no byte is left, so writing the list fails.
    QVERIFY(disk.fill(0));
    fx.rows(200);
    qint16 mc = 0, nd = 0;
    ado::Recordset rs = fx.open();
    fx.env.dialogs().answer(vb::OK);
    Rs2List(&rs, QStringLiteral("LISTA"), 0, mc, true, true, nd, false);
    // Restored before the checks, since a failing QCOMPARE returns at once and would leave the
    // current directory on the small disk.
    QDir::setCurrent(cwd);
    QCOMPARE(fx.env.dialogs().messages(), QStringList{QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE !!\r\n") +
                                                      path + QStringLiteral("\r\n( disco pieno )")});
    QCOMPARE(TestEnv::readFile(path), earlier);
}

// The loader's log and its batch list are files of the program's own: a link found at the
// name goes and what it pointed at is left byte for byte; the log starts anew in its place.
void TestRs2List::filesReplaceALinkAtTheirName_data()
{
    QTest::addColumn<QString>("file"); // the log in the program folder, the list in the current one
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("the loader's log") << "RS2LIST_Prova.LOG" << QByteArray("----- Rs2List -----  Prova\r\n");
    QTest::newRow("the batch list") << "Prova.DBP" << QByteArray("riga 2");
}

void TestRs2List::filesReplaceALinkAtTheirName()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    Fixture fx;
    fx.rows(2);
    // The log sits in G_DirApp, the batch list in the current directory, which is env.work().
    const QString path = (file.endsWith(QLatin1String(".LOG")) ? G_DirApp : fx.env.work()) + file;
    const PlantedLink link(path, fx.env.homeDir());
    QVERIFY(link.made());
    qint16 mc = 0, nd = 0;
    ado::Recordset rs = fx.open();
    Rs2List(&rs, QStringLiteral("Prova"), 0, mc, true, true, nd, false);
    // The link is replaced without any message.
    QVERIFY(fx.env.dialogs().calls.isEmpty());
    QVERIFY(link.outsideUnchanged());
    // The log starts anew with this call's heading; the batch list holds the rows, among them
    // "riga 2".
    QVERIFY2(link.ownFileContains(content), PlantedLink::read(path).constData());
}

void TestRs2List::widestRow_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("vertical");
    // 300 characters make a line far wider than the window.
    const QString longText = QString(300, QLatin1Char('x'));
    // The statement's line comes before the records; a long value of the last record ends the
    // vertical list.
    QTest::newRow("long row first") << QStringLiteral("SELECT * FROM T WHERE nome <> '%1'").arg(longText)
                                    << false;
    // The concatenated column makes each record's value long; in the vertical layout the last
    // record's value comes last.
    QTest::newRow("long row last") << QStringLiteral("SELECT id, nome || '%1' AS lungo FROM T").arg(longText)
                                   << true;
}

void TestRs2List::widestRow()
{
    QFETCH(QString, sql);
    QFETCH(bool, vertical);
    Fixture fx;
    fx.rows(3);
    ado::Recordset rs = fx.open(ado::adOpenStatic, sql);
    qint16 mc = 0, nd = 0;
    Rs2List(&rs, QStringLiteral("Larga"), 0, mc, false, false, nd, vertical);
    QCOMPARE(fx.shows, 1);
    // At 300 characters the line needs over 1000 px, so the check measures a real long line.
    QVERIFY(fx.widestNeed > 1000);
    // The view must give its widest line at least the width its text takes, or the line would be
    // cut.
    QVERIFY2(fx.widestRoom >= fx.widestNeed,
             qPrintable(QString::number(fx.widestRoom) + " < " + QString::number(fx.widestNeed)));
}

int main(int argc, char** argv)
{
    // Runs before the QApplication is built, which QTEST_MAIN gives no place for.
    SmallDisk::prepare();
    QApplication app(argc, argv);
    TestRs2List t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_rs2list.moc"
