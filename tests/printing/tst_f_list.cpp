// The list window: search, refine, deletions, font, view, save, row view, the answer
// it leaves, activation, keys; and its layout memory.
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "printing/F_List.h"
#include "printing/List_Pos.h"
#include "support/PlantedLink.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <optional>

namespace
{

// Name of the settings file that holds the list layouts; the answer test builds its full path as
// Folders::windowsDir() plus this name, and the fixture's destructor sets the window back to the
// same name.
const QString kIni = QStringLiteral("QOR_PLCR.INI");
// Settings section used for every key these tests read or write: "<list>_Size" for the layout,
// "<list>C" for the search text and "<list>H".
const QString kPos = QStringLiteral("PosHelp");

// Per-test setup and teardown around the one F_List instance: the globals the window reads are
// set, and the current folder becomes the test's work folder, which is where the view and row-view
// files are expected.
struct Fixture {
    TestEnv env;
    QString oldCwd = QDir::currentPath();
    Fixture()
    {
        // Rows saved from the count label go to files named under this folder (RS_*.TXT), so the
        // save tests build their expected paths from it.
        G_DirApp = Folders::appDir();
        // The viewer program the view tests expect to be launched; viewFile clears it to reach the
        // branch that uses the desktop's program instead.
        G_PgmVisualizzatore = QStringLiteral("/opt/vedi/viewer");
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        // With the list named "Prova", the layout key is "Prova_Size" and the search text key is
        // "ProvaC".
        G_NomeLista = QStringLiteral("Prova");
        B_Rs2List = false;
        QDir().mkpath(env.work());
        // View files (caption plus ".DBP") and PIPE.TMP are expected in env.work(), so the current
        // folder has to be set before any window writes.
        QDir::setCurrent(env.work());
        // Message boxes with only an OK button need no queued answer.
        env.dialogs().acceptOkBoxes = true;
    }
    ~Fixture()
    {
        // Clears any runner a test installed, such as the one in preselect that unloads modal
        // windows at once, so later tests run modal windows normally.
        setModalRunner({});
        // Tests that close the window through OK, Cancel, the frame or a key have already unloaded
        // it, so Unload is called only when the instance still exists.
        if (F_List::isLoaded()) F_List::instance().Unload();
        // Deferred deletions run now, while the work folder is still current, so the next test's
        // F_List::instance() builds a new window instead of reusing this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(oldCwd);
        // Resets the static values preselect changes, so later tests start without a row prefix.
        F_List::setAHelp_INI(QStringLiteral("QOR_PLCR.INI"));
        F_List::setAHelp_ROW(QString());
    }
    // The window shown with these rows, as a caller fills it.
    F_List& open(const QStringList& rows, const QString& caption = QStringLiteral("Lista Prova"))
    {
        F_List& f = F_List::instance();
        // The instance may still hold rows from an earlier call in the same test
        // (roundsKeepStoredValue opens it twice), so the list is emptied first.
        f.Lst_Lista->Clear();
        for (const QString& r : rows)
            f.Lst_Lista->AddItem(r);
        // The caption becomes the title of the window's questions and the base of the view file
        // name ("Lista di prova" gives "Lista_di_prova.DBP").
        f.setWindowTitle(caption);
        f.show();
        // Activate is where the stored layout, the stored search text and the row prefix are
        // applied, so the checks made right after open already see them.
        f.Activate();
        return f;
    }
    // Reads the rows back one at a time through List(i), in list order, for comparison with the
    // expected QStringList.
    static QStringList rows(F_List& f)
    {
        QStringList out;
        for (int i = 0; i < f.Lst_Lista->ListCount(); ++i)
            out << f.Lst_Lista->List(i);
        return out;
    }
};

} // namespace

// Each "_data" slot feeds the slot of the same name, which QTest runs once per data row with a
// fresh Fixture.
class TestFList : public QObject
{
    Q_OBJECT
  private slots:
    void search_data();
    void search();
    void refine_data();
    void refine();
    void refineLongList();
    void deletions_data();
    void deletions();
    void fontButtons_data();
    void fontButtons();
    void viewFile();
    void viewFileUnwritable();
    void saveRows_data();
    void saveRows();
    void saveRowsFullDisk();
    void filesReplaceALinkAtTheirName_data();
    void filesReplaceALinkAtTheirName();
    void rowView_data();
    void rowView();
    void answer_data();
    void answer();
    void preselect_data();
    void preselect();
    void storedSearchText_data();
    void storedSearchText();
    void f6f7Flag();
    void loadPos_data();
    void loadPos();
    void savePos_data();
    void savePos();
    void roundsKeepStoredValue();
    void listNamedAfterLoad();
};

// The search starts at the row below the selection, wraps to row 0 and stops before the selected
// row; text is compared without case and without surrounding blanks.
void TestFList::search_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found"); // -1: beep, selection unchanged
    const QString t = QStringLiteral("  alfa ");
    // Rows are ALFA 1, beta, Alfa 2, gamma, delta: from row 0, the search checks row 1 (beta),
    // then finds row 2 (Alfa 2).
    QTest::newRow("next below") << 0 << t << 2;
    // Row 4 is last, so the search wraps and row 0 (ALFA 1) matches, since case is ignored.
    QTest::newRow("last selected wraps to 0") << 4 << t << 0;
    // From row 3, rows 4, 0, 1 and 2 are checked; row 3 itself, the only gamma, is not reached.
    QTest::newRow("wrap stops before selected") << 3 << QStringLiteral("gamma") << -1;
    QTest::newRow("row 0, none below") << 0 << QStringLiteral("zeta") << -1;
    // Only the selected row holds beta, and it is never checked, so the search misses.
    QTest::newRow("selected row not tested") << 1 << QStringLiteral("beta") << -1;
    // Blank-only text trims to nothing and beeps without moving the selection.
    QTest::newRow("empty text") << 0 << QStringLiteral("  ") << -1;
}

void TestFList::search()
{
    QFETCH(int, selected);
    QFETCH(QString, text);
    QFETCH(int, found);
    Fixture fx;
    F_List& f = fx.open({QStringLiteral("ALFA 1"), QStringLiteral("beta"), QStringLiteral("Alfa 2"),
                         QStringLiteral("gamma"), QStringLiteral("delta")});
    f.Lst_Lista->setListIndex(selected);
    f.Txt_Cerca->setText(text);
    // The beep count is reset just before the click, so only the search's own beep is counted.
    fx.env.dialogs().beeps = 0;
    f.Cmd_Cerca_Click();
    // On a miss the selection stays where it was, so the expected index is the selected row
    // itself.
    QCOMPARE(f.Lst_Lista->ListIndex(), found < 0 ? selected : found);
    QCOMPARE(fx.env.dialogs().beeps, found < 0 ? 1 : 0);
}

// Refine keeps only the rows holding the trimmed text, ignoring case; the count label says "N
// righe.", "1 riga." for one row, and shows a bare "0" when no row is left.
void TestFList::refine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("count");
    // " a| " trims to "a|", which xA|1 and a|3 contain (case ignored) but b|2 does not, and the
    // kept rows keep their order.
    QTest::newRow("keeps order") << QStringLiteral(" a| ")
                                 << QStringList{QStringLiteral("xA|1"), QStringLiteral("a|3")}
                                 << QStringLiteral("2 righe.");
    QTest::newRow("one row") << QStringLiteral("b|") << QStringList{QStringLiteral("b|2")}
                             << QStringLiteral("1 riga.");
    QTest::newRow("all go") << QStringLiteral("zzz") << QStringList{} << QStringLiteral("0");
}

void TestFList::refine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, kept);
    QFETCH(QString, count);
    Fixture fx;
    // 250 rows that go first, so that "all go" shows the bare count at 0.
    QStringList rows{QStringLiteral("xA|1"), QStringLiteral("b|2"), QStringLiteral("a|3")};
    F_List& f = fx.open(rows);
    // Row 2 is selected before refining, so the check that the selection moves to row 0 is not met
    // by chance.
    f.Lst_Lista->setListIndex(2);
    f.Txt_Cerca->setText(text);
    f.Cmd_Lascia_Click();
    QCOMPARE(Fixture::rows(f), kept);
    QCOMPARE(f.Lbl_Qta->text(), count.isEmpty() ? QString() : count);
    if (!kept.isEmpty()) {
        QCOMPARE(f.Lst_Lista->ListIndex(), 0);
    }
    // The list view is still shown after the refine replaces its rows.
    QVERIFY(f.Lst_ListaView->isVisible());
}

// 20,000 rows pass at once, in their order.
void TestFList::refineLongList()
{
    // Every fourth row (i = 0, 4, 8, …) holds "tieni", so 20,000 rows leave 5,000, with row 1
    // being "tieni 4"; the upper-case search text shows that case is ignored.
    Fixture fx;
    QStringList rows;
    for (int i = 0; i < 20000; ++i)
        rows << (i % 4 == 0 ? QStringLiteral("tieni %1").arg(i) : QStringLiteral("via %1").arg(i));
    F_List& f = fx.open(rows);
    f.Txt_Cerca->setText(QStringLiteral("TIENI"));
    f.Cmd_Lascia_Click();
    QCOMPARE(f.Lst_Lista->ListCount(), 5000);
    QCOMPARE(f.Lst_Lista->List(1), QStringLiteral("tieni 4"));
    QCOMPARE(f.Lbl_Qta->text(), QStringLiteral("5000 righe."));
}

// Deleting after the selection keeps rows 0 through the selected one; deleting before keeps the
// selected row and those below it. Either needs a Yes to the question.
void TestFList::deletions_data()
{
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("answer"); // 0: no question
    QTest::addColumn<QStringList>("left");
    const QStringList all{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // With row 1 selected, Yes removes rows 2 and 3.
    QTest::newRow("after, Yes") << true << 1 << int(vb::Yes)
                                << QStringList{QStringLiteral("0"), QStringLiteral("1")};
    QTest::newRow("after, No") << true << 1 << int(vb::No) << all;
    // Row 3 is last, so there is nothing to delete after it: no question is asked, a beep sounds,
    // and all rows stay.
    QTest::newRow("after, last row") << true << 3 << 0 << all;
    // With row 2 selected, Yes removes rows 0 and 1.
    QTest::newRow("before, Yes") << false << 2 << int(vb::Yes)
                                 << QStringList{QStringLiteral("2"), QStringLiteral("3")};
    QTest::newRow("before, No") << false << 2 << int(vb::No) << all;
    // Row 0 has nothing before it, so no question is asked and only a beep follows.
    QTest::newRow("before, row 0") << false << 0 << 0 << all;
}

void TestFList::deletions()
{
    QFETCH(bool, after);
    QFETCH(int, selected);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    Fixture fx;
    F_List& f = fx.open({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    f.Lst_Lista->setListIndex(selected);
    int activations = 0;
    // The questions close without activating the window again (activation would select row 0).
    // The count's connection ends with this scope, before the fixture unloads the window.
    QObject scope;
    // Counts each hidden signal of the window during the deletion; the scope object as context
    // ends the connection before the fixture unloads the window.
    connect(&f, &VbForm::hidden, &scope, [&] { ++activations; });
    // The queued answer is given to the confirmation question; a zero answer queues nothing,
    // because no question is expected.
    if (answer != 0) fx.env.dialogs().answer(answer);
    fx.env.dialogs().beeps = 0;
    const QString before = f.Lbl_Qta->text();
    after ? f.Cmd_After_Click() : f.Cmd_Before_Click();
    QCOMPARE(Fixture::rows(f), left);
    // Both a No and a case with nothing to delete beep once; only a Yes is silent.
    QCOMPARE(fx.env.dialogs().beeps, answer == vb::Yes ? 0 : 1);
    // The count label keeps the text it had before the deletion.
    QCOMPARE(f.Lbl_Qta->text(), before);
    if (answer != 0) {
        QCOMPARE(fx.env.dialogs().calls.last().text,
                 after ? QStringLiteral("Confermi eliminazione righe SUCCESSIVE ?")
                       : QStringLiteral("Confermi eliminazione righe PRECEDENTI ?"));
        // The question's title is the window caption set by open.
        QCOMPARE(fx.env.dialogs().calls.last().title, QStringLiteral("Lista Prova"));
    }
    QCOMPARE(activations, 0);
}

// Each click changes the font by one point; a result of 15 or more, or of 5 or less, is refused
// with a beep. The tooltip shows the current and next size with a comma as the decimal mark and no
// trailing zeros.
void TestFList::fontButtons_data()
{
    QTest::addColumn<bool>("big");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("after");
    QTest::addColumn<QString>("tip");
    QTest::newRow("bigger") << true << 8.25 << 9.25 << QStringLiteral("Aumenta il Carattere :8,25->9,25");
    // 14 plus one is 15, which is refused, yet the tooltip still announces "14->15".
    QTest::newRow("15 is too big") << true << 14.0 << 14.0 << QStringLiteral("Aumenta il Carattere :14->15");
    QTest::newRow("smaller") << false << 8.25 << 7.25 << QStringLiteral("Riduce il Carattere :8,25->7,25");
    // 6 minus one is 5, which is refused, and the size stays at 6.
    QTest::newRow("5 is too small") << false << 6.0 << 6.0 << QStringLiteral("Riduce il Carattere :6->5");
}

void TestFList::fontButtons()
{
    QFETCH(bool, big);
    QFETCH(double, size);
    QFETCH(double, after);
    QFETCH(QString, tip);
    Fixture fx;
    F_List& f = fx.open({QStringLiteral("a")});
    QFont font = f.Lst_ListaView->font();
    font.setPointSizeF(size);
    f.Lst_ListaView->setFont(font);
    // The tooltip is worked out on mouse move, from the font size at that moment, so it is read
    // before the click changes the size.
    big ? f.Cmd_Big_MouseMove() : f.Cmd_Litt_MouseMove();
    QCOMPARE((big ? f.Cmd_Big : f.Cmd_Litt)->toolTip(), tip);
    fx.env.dialogs().beeps = 0;
    big ? f.Cmd_Big_Click() : f.Cmd_Litt_Click();
    QCOMPARE(f.Lst_ListaView->font().pointSizeF(), after);
    // When the size changes, the header label takes the same size as the list.
    if (after != size) QCOMPARE(f.Lbl_Head->font().pointSizeF(), after);
    // A refused change beeps once and leaves the size as it was.
    QCOMPARE(fx.env.dialogs().beeps, after == size ? 1 : 0);
}

// The view writes the header, a dash line and the rows to "<caption with underscores>.DBP" in the
// current folder, with CRLF line ends, then launches the viewer with that path.
void TestFList::viewFile()
{
    Fixture fx;
    const QString head = QStringLiteral("Nome!Valore");
    const QString longRow = QStringLiteral("x").repeated(200);
    // Row 0 is the same text as the header, while the 200-character row is row 1.
    F_List& f = fx.open({head, longRow, QStringLiteral("b|2")}, QStringLiteral("Lista di prova"));
    f.Lbl_Head->setText(head);
    f.Cmd_View_Click();
    const QString path = fx.env.work() + QStringLiteral("Lista_di_prova.DBP");
    // Row 0 equals the header, so it is not repeated; the dash line is 11 characters, the length
    // of "Nome!Valore", because the long row at row 1 does not count toward its length.
    QCOMPARE(QString::fromUtf8(TestEnv::readFile(path)),
             head + QStringLiteral("\r\n") + QStringLiteral("-").repeated(11) + QStringLiteral("\r\n") +
                 longRow + QStringLiteral("\r\nb|2\r\n"));
    // Row 0 equal to the header is left out, and the dash line follows the longer of the two.
    f.Lst_Lista->Clear();
    f.Lst_Lista->AddItem(longRow);
    f.Cmd_View_Click();
    // Now row 0 is the 200-character row: the dash line is 129 dashes, so row 0's length counts
    // only up to that many, and the header is still written first.
    QCOMPARE(QString::fromUtf8(TestEnv::readFile(path)),
             head + QStringLiteral("\r\n") + QStringLiteral("-").repeated(129) + QStringLiteral("\r\n") +
                 longRow + QStringLiteral("\r\n"));
    const auto& starts = fx.env.launcher().starts;
    // Both views launched the viewer, each time with the file path as its only argument.
    QCOMPARE(starts.size(), 2);
    QCOMPARE(starts[0].program, G_PgmVisualizzatore);
    QCOMPARE(starts[0].args, QStringList{path});
    // No viewer: the desktop's program, with a beep.
    G_PgmVisualizzatore.clear();
    fx.env.dialogs().beeps = 0;
    f.Cmd_View_Click();
    // With no viewer set, the file is opened through a "url" start, and one beep is given.
    QCOMPARE(starts.last().kind, QStringLiteral("url"));
    QCOMPARE(fx.env.dialogs().beeps, 1);
}

void TestFList::viewFileUnwritable()
{
    Fixture fx;
    F_List& f = fx.open({QStringLiteral("a")}, QStringLiteral("Lista"));
    // A folder with the view file's name makes the write fail.
    QDir().mkpath(fx.env.work() + QStringLiteral("Lista.DBP")); // a folder in the way
    f.Cmd_View_Click();
    // The failure is reported in a message that begins with the fixed "cannot write" text and a
    // CRLF.
    QVERIFY(
        fx.env.dialogs().messages().last().startsWith(QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE !!\r\n")));
    // No viewer is launched for a file that was not written, and the window stays loaded.
    QVERIFY(fx.env.launcher().starts.isEmpty());
    QVERIFY(F_List::isLoaded());
}

// Saved rows go to G_DirApp + "RS_<list name>.TXT", or "RS_F_LIST.TXT" with no list name; the
// question's title is the list name, or "F_LIST".
void TestFList::saveRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::newRow("no list name") << QString() << QStringLiteral("RS_F_LIST.TXT") << QStringLiteral("F_LIST");
    QTest::newRow("list name") << QStringLiteral("Prova") << QStringLiteral("RS_Prova.TXT")
                               << QStringLiteral("Prova");
}

void TestFList::saveRows()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, title);
    Fixture fx;
    F_List& f = fx.open({QStringLiteral("a|1"), QStringLiteral("b|2")});
    // The list name is read at save time, so it is changed after open.
    G_NomeLista = name;
    const QString path = G_DirApp + file;
    // Two Yes answers: the first confirms the save, the second accepts viewing the saved file.
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    // Button 2 released over the count label starts the save of all rows.
    f.Lbl_Qta_MouseUp(2, 0, 0, 0);
    // Each row is written followed by CRLF, with nothing else in the file.
    QCOMPARE(TestEnv::readFile(path), QByteArray("a|1\r\nb|2\r\n"));
    const auto& calls = fx.env.dialogs().calls;
    // The save question puts the path after two bare carriage returns and ends with " ?".
    QCOMPARE(calls[0].text, QStringLiteral("Salvo le righe sul file :\r\r") + path + QStringLiteral(" ?"));
    QCOMPARE(calls[0].title, title);
    QCOMPARE(calls[1].text, QStringLiteral("SALVATAGGIO RIGHE SU FILE: \r") + path +
                                QStringLiteral("\r COMPLETATO !!\r\rVisualizzo il file ?"));
    QCOMPARE(calls[1].title, QStringLiteral("LIST SAVE"));
    // The second Yes launches the viewer once, with the saved file as its only argument.
    QCOMPARE(fx.env.launcher().starts.size(), 1);
    QCOMPARE(fx.env.launcher().starts[0].args, QStringList{path});
    // No: nothing written.
    QFile::remove(path);
    // A No to the first question ends the save, so the removed file is not written again.
    fx.env.dialogs().answer(vb::No);
    f.Lbl_Qta_MouseUp(2, 0, 0, 0);
    QVERIFY(!QFile::exists(path));
}

// The program folder full: the rows saved before stay, the clerk reads why, and no
// "COMPLETATO" follows.
void TestFList::saveRowsFullDisk()
{
    Fixture fx;
    // A small file system mounted at the program folder lets the test fill it; where none can be
    // mounted, the test is skipped.
    SmallDisk disk(G_DirApp);
    if (!disk.mounted()) QSKIP("no file system can be mounted here");
    // The 9,000-character row makes the new contents larger than the room left once the disk is
    // filled.
    F_List& f = fx.open({QStringLiteral("a|1"), QString(9000, QLatin1Char('b'))});
    G_NomeLista.clear();
    const QString path = G_DirApp + QStringLiteral("RS_F_LIST.TXT");
    const QByteArray before = "rows saved before\r\n";
    fx.env.writeFile(path, before);
    QVERIFY(disk.fill(1));
    // Yes confirms the save; OK closes the error message that follows.
    fx.env.dialogs().answer(vb::Yes).answer(vb::OK);
    f.Lbl_Qta_MouseUp(2, 0, 0, 0);
    // The failed save leaves the earlier file exactly as it was.
    QCOMPARE(TestEnv::readFile(path), before);
    // The message names the path and ends with "( disco pieno )" on its own line.
    QCOMPARE(fx.env.dialogs().messages().last(), QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE !!\r\n") +
                                                     path + QStringLiteral("\r\n( disco pieno )"));
    // No "completed" question follows, so the viewer is not launched.
    QVERIFY(fx.env.launcher().starts.isEmpty());
}

// Every file the window writes is its own: a link found at the name (the folder may be
// shared) goes, what it pointed at is left byte for byte, and the file the viewer gets holds
// the rows.
void TestFList::filesReplaceALinkAtTheirName_data()
{
    // The road picks which action writes the file: a save with or without a list name, the list
    // view, or the view of one row with its fields.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("file"); // in the program folder, or the current one for "view"/"pipe"
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("rows saved, no list name") << "save"
                                              << "RS_F_LIST.TXT" << QByteArray("a|1\r\nb|2\r\n");
    QTest::newRow("rows saved under the list's name") << "save named"
                                                      << "RS_Prova.TXT" << QByteArray("a|1\r\nb|2\r\n");
    QTest::newRow("list shown in the viewer") << "view"
                                              << "Lista_Prova.DBP" << QByteArray("a|1\r\nb|2\r\n");
    QTest::newRow("row shown with its fields") << "pipe"
                                               << "PIPE.TMP" << QByteArray("   1|");
}

void TestFList::filesReplaceALinkAtTheirName()
{
    QFETCH(QString, road);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    Fixture fx;
    F_List& f = fx.open({QStringLiteral("a|1"), QStringLiteral("b|2")});
    // Only the "save named" road names the list, which changes the saved file to RS_Prova.TXT.
    G_NomeLista = road == QLatin1String("save named") ? QStringLiteral("Prova") : QString();
    // View and row-view files are written in the current folder, which is the work folder; saves
    // go to the program folder.
    const bool here = road == QLatin1String("view") || road == QLatin1String("pipe");
    const QString path = (here ? fx.env.work() : G_DirApp) + file;
    // A link is planted at the file's name, pointing into the home folder, before the window
    // writes.
    const PlantedLink link(path, fx.env.homeDir());
    QVERIFY(link.made());
    if (road.startsWith(QLatin1String("save"))) {
        fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
        f.Lbl_Qta_MouseUp(2, 0, 0, 0);
    } else if (road == QLatin1String("view")) {
        f.Cmd_View_Click();
    } else {
        // The row view shows the selected row, asks a question, and on Yes writes PIPE.TMP; button
        // 2 released over the list starts it.
        f.Lst_Lista->setListIndex(0);
        fx.env.dialogs().answer(vb::Yes);
        f.Lst_Lista_MouseUp(2, 0, 0, 0);
    }
    // What the link pointed at keeps every byte, and the file now at the name holds the written
    // content; on failure the file's text is printed.
    QVERIFY(link.outsideUnchanged());
    QVERIFY2(link.ownFileContains(content), PlantedLink::read(path).constData());
    QCOMPARE(fx.env.launcher().starts.size(), 1);
    // The viewer gets the path at the name itself, once.
    QCOMPARE(fx.env.launcher().starts[0].args, QStringList{path});
}

// Field titles come from the header label split at "!" and trimmed ("Nome  " gives "Nome"), unless
// the View button's Tag, split at "|", has the same number of fields; then the Tag's fields are
// used.
void TestFList::rowView_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("title1");
    QTest::newRow("header titles") << QStringLiteral("Nome  !Val!") << QString() << QStringLiteral("Nome");
    QTest::newRow("tag titles") << QStringLiteral("Nome!Val!") << QStringLiteral("Codice|Importo|")
                                << QStringLiteral("Codice");
    // "A|B|C|" has three fields against the header's two, so the header titles are used.
    QTest::newRow("tag of other count")
        << QStringLiteral("Nome!Val!") << QStringLiteral("A|B|C|") << QStringLiteral("Nome");
}

void TestFList::rowView()
{
    QFETCH(QString, head);
    QFETCH(QString, tag);
    QFETCH(QString, title1);
    Fixture fx;
    // Row 1, " abc |12|", splits at "|" into " abc " and "12", and each field keeps its blanks.
    F_List& f = fx.open({QStringLiteral("x|y|"), QStringLiteral(" abc |12|")}, QStringLiteral("Righe"));
    f.Lbl_Head->setText(head);
    f.Cmd_View->setProperty("Tag", tag);
    f.Lst_Lista->setListIndex(1);
    // Yes answers the question asked before the row is written and shown.
    fx.env.dialogs().answer(vb::Yes);
    f.Lst_Lista_MouseUp(2, 0, 0, 0);
    QCOMPARE(fx.env.dialogs().calls[0].defaultButton(), 1);
    // The file starts with the caption and a line of "=" as long as it ("Righe" gives five). Each
    // field line then has its number right-aligned in four places, the title padded to 25, the
    // value, and "<". A blank line closes the file.
    const QString expected =
        QStringLiteral("Righe\r\n=====\r\n   1|") + title1.leftJustified(25) +
        QStringLiteral("| abc <\r\n   2|") +
        (tag == QStringLiteral("Codice|Importo|") ? QStringLiteral("Importo") : QStringLiteral("Val"))
            .leftJustified(25) +
        QStringLiteral("|12<\r\n\r\n");
    QCOMPARE(QString::fromUtf8(TestEnv::readFile(fx.env.work() + QStringLiteral("PIPE.TMP"))), expected);
    QCOMPARE(fx.env.launcher().starts.size(), 1);
}

// Six ways to close the window, each run with the settings file usable and again with it replaced
// by a folder.
void TestFList::answer_data()
{
    QTest::addColumn<int>("how"); // 0 OK, 1 double click, 2 Cancel, 3 frame, 4 Enter, 5 Esc
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("item");
    // The settings file turned into a folder while the list is up: the layout that cannot be
    // kept is told, and the window still gives its answer and closes; no question is asked
    // whose "No" the caller waiting for the answer could not honour.
    QTest::addColumn<bool>("refused");
    for (const bool refused : {false, true}) {
        const QString tail = refused ? QStringLiteral(", settings refused") : QString();
        QTest::newRow(qPrintable(QStringLiteral("OK") + tail))
            << 0 << QStringLiteral("b") << QString() << refused;
        QTest::newRow(qPrintable(QStringLiteral("double click") + tail))
            << 1 << QStringLiteral("b") << QStringLiteral("7") << refused;
        // Cancel, the frame's close and Esc all leave both answers empty.
        QTest::newRow(qPrintable(QStringLiteral("Cancel") + tail)) << 2 << QString() << QString() << refused;
        QTest::newRow(qPrintable(QStringLiteral("frame") + tail)) << 3 << QString() << QString() << refused;
        QTest::newRow(qPrintable(QStringLiteral("Enter") + tail))
            << 4 << QStringLiteral("b") << QString() << refused;
        QTest::newRow(qPrintable(QStringLiteral("Esc") + tail)) << 5 << QString() << QString() << refused;
    }
}

void TestFList::answer()
{
    QFETCH(int, how);
    QFETCH(QString, row);
    QFETCH(QString, item);
    QFETCH(bool, refused);
    Fixture fx;
    // G_ItemLista is cleared first, so a value found later can only come from this close.
    G_ItemLista.clear();
    F_List& f = fx.open({});
    // The full settings path is built here; when refused, a folder takes the file's place before
    // the close tries to save the layout.
    const QString ini = Folders::windowsDir() + kIni;
    if (refused) {
        QFile::remove(ini);
        QVERIFY(QDir().mkdir(ini));
    }
    // Rows are added after open, each with an item value; NewIndex then reports the index of the
    // last row added, 1.
    f.Lst_Lista->AddItem(QStringLiteral("a"), -3);
    f.Lst_Lista->AddItem(QStringLiteral("b"), 7);
    QCOMPARE(f.Lst_Lista->NewIndex(), 1);
    f.Lst_Lista->setListIndex(1);
    QPointer<F_List> w(&f);
    switch (how) {
    case 0:
        f.Cmd_OK_Click();
        break;
    case 1:
        f.Lst_Lista_DblClick();
        break;
    case 2:
        f.Cmd_Cancel_Click();
        break;
    case 3:
        f.close();
        break;
    case 4:
        QTest::keyClick(f.Lst_ListaView, Qt::Key_Return);
        break;
    case 5:
        QTest::keyClick(f.Lst_ListaView, Qt::Key_Escape);
        break;
    }
    // Every way of closing unloads the window.
    QVERIFY(!F_List::isLoaded());
    QCOMPARE(G_RigaLista, row);
    QCOMPARE(G_ItemLista, item);
    const auto& calls = fx.env.dialogs().calls;
    // Without a usable settings file, the only box is a notice with an OK button alone, which
    // starts "Impostazioni NON salvate !!"; no question is asked.
    QCOMPARE(calls.size(), refused ? 1 : 0);
    if (refused) {
        QVERIFY2(calls[0].text.startsWith(QStringLiteral("Impostazioni NON salvate !!")),
                 qPrintable(calls[0].text));
        QCOMPARE(calls[0].buttons(), int(vb::OKOnly));
    }
}

// Activation selects the first row that begins with the prefix, with case counted; with no match
// or no prefix, row 0 is selected.
void TestFList::preselect_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("selected");
    // "Row 1" does not begin with "ROW" when case counts, so row 2 ("ROW 2") is the first match.
    QTest::newRow("ROW") << QStringLiteral("ROW") << 2;
    QTest::newRow("case matters") << QStringLiteral("row") << 0;
    QTest::newRow("none") << QString() << 0;
}

void TestFList::preselect()
{
    QFETCH(QString, prefix);
    QFETCH(int, selected);
    Fixture fx;
    // The prefix is set before open, so the first Activate already uses it.
    F_List::instance().setAHelp_ROW(prefix);
    F_List& f = fx.open(
        {QStringLiteral("a"), QStringLiteral("Row 1"), QStringLiteral("ROW 2"), QStringLiteral("ROW 3")});
    QCOMPARE(f.Lst_Lista->ListIndex(), selected);
    QCOMPARE(f.Lbl_Qta->text(), QStringLiteral("4 righe."));
    // A modal window opened from the list closes: the selection comes back, and the window
    // keeps the place, size and font it had (the stored layout, another one meanwhile, is not
    // taken again over what the user may have changed).
    IniFile::write(kIni, kPos, QStringLiteral("Prova_Size"), QStringLiteral("0|150|300|6000|10500|10|"));
    const QRect place = f.geometry();
    const double font = f.Lst_ListaView->font().pointSizeF();
    // Makes sure the stored layout differs from the current one, so that taking it again would
    // show in the checks below.
    QVERIFY(place.width() != 700 && font != 10.0);
    f.Lst_Lista->setListIndex(3);
    // The runner unloads each modal window at once, so ShowModal returns straight away and the
    // list window is activated again.
    setModalRunner([](VbForm& other) { other.Unload(); });
    struct Other final : VbFormOf<Other> {
    };
    Other::instance().ShowModal(&f);
    // Activating again applies the prefix selection once more, replacing the row 3 chosen before
    // the modal window.
    QCOMPARE(f.Lst_Lista->ListIndex(), selected);
    QCOMPARE(f.Lst_ListaView->font().pointSizeF(), font);
    QCOMPARE(f.geometry(), place);
}

// The "<list>C" value fills the search box at activation only when the box is empty; the value
// "Txt_Cerca" shows as empty; longer text is cut to 254 characters.
void TestFList::storedSearchText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("shown");
    QTest::newRow("stored") << QStringLiteral("fattura") << QString() << QStringLiteral("fattura");
    QTest::newRow("placeholder") << QStringLiteral("Txt_Cerca") << QString() << QString();
    QTest::newRow("box kept") << QStringLiteral("fattura") << QStringLiteral("mio") << QStringLiteral("mio");
    QTest::newRow("cut to 254") << QStringLiteral("x").repeated(300) << QString()
                                << QStringLiteral("x").repeated(254);
}

void TestFList::storedSearchText()
{
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QFETCH(QString, shown);
    Fixture fx;
    IniFile::write(kIni, kPos, QStringLiteral("ProvaC"), stored);
    // The window is taken without open, so Activate is called directly after the box text is set.
    F_List& f = F_List::instance();
    f.Txt_Cerca->setText(box);
    f.Activate();
    QCOMPARE(f.Txt_Cerca->text(), shown);
    f.Txt_Cerca->setText(QStringLiteral("ultimo"));
    // Unloading stores the box's current text under "ProvaC".
    f.Unload();
    QCOMPARE(IniFile::read(kIni, kPos, QStringLiteral("ProvaC"), QString()), QStringLiteral("ultimo"));
}

// Focus entering the search box sets a flag. F6 there first clears only the flag and searches
// after that, F7 is ignored while the flag is set, and Shift+F6 in the list moves focus to the
// search box.
void TestFList::f6f7Flag()
{
    Fixture fx;
    F_List& f = fx.open({QStringLiteral("a 1"), QStringLiteral("b"), QStringLiteral("a 2")});
    f.activateWindow();
    f.Txt_Cerca->setText(QStringLiteral("a"));
    f.Txt_Cerca->setFocus();
    // The window is activated and events are processed so focus events reach the search box before
    // the flag is read.
    QApplication::processEvents();
    QVERIFY(f.searchBoxFlag());
    QTest::keyClick(f.Txt_Cerca, Qt::Key_F6); // only clears the flag
    QCOMPARE(f.Lst_Lista->ListIndex(), 0);
    QVERIFY(!f.searchBoxFlag());
    QTest::keyClick(f.Txt_Cerca, Qt::Key_F6);
    // The search starts below row 0, so "a 2" at row 2 is found.
    QCOMPARE(f.Lst_Lista->ListIndex(), 2);
    f.Lst_ListaView->setFocus();
    // Leaving the search box and coming back sets the flag again.
    f.Txt_Cerca->setFocus();
    QVERIFY(f.searchBoxFlag());
    QTest::keyClick(f.Txt_Cerca, Qt::Key_F7); // nothing while the flag is set
    QCOMPARE(f.Lst_Lista->ListCount(), 3);
    f.Lst_ListaView->setFocus();
    // Focus in the list clears the flag, so F7 there acts and leaves two rows.
    QVERIFY(!f.searchBoxFlag());
    QTest::keyClick(f.Lst_ListaView, Qt::Key_F7);
    QCOMPARE(f.Lst_Lista->ListCount(), 2);
    QTest::keyClick(f.Lst_ListaView, Qt::Key_F6, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), f.Txt_Cerca);
}

// Stored layout: state|top|left|height|width|font| in twips, 15 per pixel; state 0 is normal, 1
// minimized and 2 maximized.
void TestFList::loadPos_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<QPoint>("pos"); // pixels
    QTest::addColumn<QSize>("size"); // pixels
    QTest::addColumn<double>("font");
    // Design size 595 x 296 pixels (8925 x 4440 twips), made as wide as the layout needs.
    QTest::newRow("missing") << QString() << false << QPoint(0, 0) << QSize(595, 296) << 8.25;
    // Left 3000 and top 1500 twips give (200, 100) pixels; 10500 by 6000 twips give 700 by 400.
    QTest::newRow("stored") << QStringLiteral("0|1500|3000|6000|10500|10|") << false << QPoint(200, 100)
                            << QSize(700, 400) << 10.0;
    QTest::newRow("maximized") << QStringLiteral("2|1500|3000|6000|10500|9|") << true << QPoint() << QSize()
                               << 9.0;
    QTest::newRow("minimized opens normal")
        << QStringLiteral("1|1500|3000|6000|10500|9|") << false << QPoint(200, 100) << QSize(700, 400) << 9.0;
    // 150 by 150 twips is below the design size, so the design size is kept; 15 twips give (1, 1).
    QTest::newRow("smaller than design")
        << QStringLiteral("0|15|15|150|150|8|") << false << QPoint(1, 1) << QSize(595, 296) << 8.0;
    // A negative top becomes 0; the left of 150 twips gives x = 10.
    QTest::newRow("negative top") << QStringLiteral("0|-300|150|6000|10500|8|") << false << QPoint(10, 0)
                                  << QSize(700, 400) << 8.0;
    // A top within 100 twips of the screen's bottom edge is moved to 0.
    QTest::newRow("top at bottom edge")
        << QStringLiteral("0|%1|150|6000|10500|8|") << false << QPoint(10, 0) << QSize(700, 400) << 8.0;
    // Unreadable fields count as 0: position (0, 0), a width of 0 gives the design width, the
    // height of 6000 gives 400, and font 0 falls back to 8.25.
    QTest::newRow("bad fields") << QStringLiteral("0|abc||6000|x|0|") << false << QPoint(0, 0)
                                << QSize(595, 400) << 8.25;
    // Only the state and top are present: y = 100, and every missing field takes its default.
    QTest::newRow("few fields") << QStringLiteral("0|1500|") << false << QPoint(0, 100) << QSize(595, 296)
                                << 8.25;
}

void TestFList::loadPos()
{
    QFETCH(QString, stored);
    QFETCH(bool, maximized);
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(double, font);
    Fixture fx;
    // Within 100 twips of the screen's bottom edge.
    const int edge = QGuiApplication::primaryScreen()->geometry().height() * 15 - 50;
    if (stored.contains(QStringLiteral("%1"))) stored = stored.arg(edge);
    if (!stored.isNull()) IniFile::write(kIni, kPos, QStringLiteral("Prova_Size"), stored);
    F_List& f = F_List::instance();
    // The design width is narrower than the buttons need in this font: the laid-out width
    // is the smallest the window takes.
    const int laidOut = qMax(595, f.minimumSizeHint().width());
    // Every expected width of 595 is replaced with the laid-out width, the smallest the window
    // takes in this font.
    if (size.width() == 595) size.setWidth(laidOut);
    // The screen of the offscreen platform is 800 x 768 pixels: 12000 x 11520 twips.
    if (!maximized) {
        QCOMPARE(f.isMaximized(), false);
        QCOMPARE(f.pos(), pos);
        QCOMPARE(f.size(), size);
    } else {
        QVERIFY(f.windowState() & Qt::WindowMaximized);
    }
    QCOMPARE(f.Lst_ListaView->font().pointSizeF(), font);
    QCOMPARE(f.Lbl_Head->font().pointSizeF(), font);
    // The minimum width is the laid-out width in twips, and the minimum height 4440 is the design
    // height of 296 pixels times 15.
    QCOMPARE(f.N_MinWidth(), laidOut * 15);
    QCOMPARE(f.N_MinHeight(), 4440);
}

// The saved line uses the load format, with the font written using a comma as the decimal mark.
void TestFList::savePos_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("saved");
    // A normal window writes its own place: (200, 100) and 700 by 400 become 1500, 3000, 6000 and
    // 10500 twips, ignoring what was stored.
    QTest::newRow("normal") << QStringLiteral("0|1|1|1|1|8|") << 0
                            << QStringLiteral("0|1500|3000|6000|10500|9,5|");
    // A maximized window with nothing stored writes state 2 with 1, 1, 1500, 1500 and the current
    // font, 8,25.
    QTest::newRow("maximized, nothing stored") << QString() << 2 << QStringLiteral("2|1|1|1500|1500|8,25|");
    // A maximized window keeps the stored place, size and font and changes only the state.
    QTest::newRow("maximized keeps the rest")
        << QStringLiteral("0|15|30|4500|9000|7|") << 2 << QStringLiteral("2|15|30|4500|9000|7|");
}

void TestFList::savePos()
{
    QFETCH(QString, stored);
    QFETCH(int, state);
    QFETCH(QString, saved);
    Fixture fx;
    F_List& f = F_List::instance();
    if (!stored.isNull()) IniFile::write(kIni, kPos, QStringLiteral("Prova_Size"), stored);
    // "ProvaH" holds a value beforehand, so the check can tell whether the save removes it.
    IniFile::write(kIni, kPos, QStringLiteral("ProvaH"), QStringLiteral("4000"));
    if (state == 2) {
        f.setWindowState(Qt::WindowMaximized);
    } else {
        f.move(200, 100);
        f.resize(700, 400);
        QFont font = f.Lst_ListaView->font();
        font.setPointSizeF(9.5);
        f.Lst_ListaView->setFont(font);
    }
    List_SavePos(&f, QStringLiteral("Prova"));
    QCOMPARE(IniFile::read(kIni, kPos, QStringLiteral("Prova_Size"), QString()), saved);
    // A normal save leaves "ProvaH" empty; a maximized one keeps the 4000.
    QCOMPARE(IniFile::read(kIni, kPos, QStringLiteral("ProvaH"), QStringLiteral("missing")),
             state == 0 ? QString() : QStringLiteral("4000"));
}

// Opening with the stored layout and cancelling twice writes back the same line each time, with
// 8,25 keeping its comma.
void TestFList::roundsKeepStoredValue()
{
    Fixture fx;
    IniFile::write(kIni, kPos, QStringLiteral("Prova_Size"), QStringLiteral("0|1500|3000|6000|10500|8,25|"));
    for (int round = 0; round < 2; ++round) {
        F_List& f = fx.open({QStringLiteral("a")});
        f.Cmd_Cancel_Click();
        // The cancelled window is deleted before the next round, so each round loads the layout
        // into a new instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(IniFile::read(kIni, kPos, QStringLiteral("Prova_Size"), QString()),
                 QStringLiteral("0|1500|3000|6000|10500|8,25|"));
    }
}

// Callers load the window first and name the list after: the first activation takes that
// list's layout, not the one of the list named at the load.
void TestFList::listNamedAfterLoad()
{
    Fixture fx;
    IniFile::write(kIni, kPos, QStringLiteral("Prova_Size"), QStringLiteral("0|1500|3000|6000|10500|10|"));
    IniFile::write(kIni, kPos, QStringLiteral("Altra_Size"), QStringLiteral("0|300|600|5000|9500|9|"));
    G_NomeLista = QStringLiteral("Altra");
    F_List::instance();
    G_NomeLista = QStringLiteral("Prova");
    F_List& f = fx.open({QStringLiteral("a")});
    QCOMPARE(f.pos(), QPoint(200, 100));
    QCOMPARE(f.size(), QSize(700, 400));
    QCOMPARE(f.Lst_ListaView->font().pointSizeF(), 10.0);
}

int main(int argc, char** argv)
{
    // SmallDisk is prepared before the QApplication object exists; qExec then runs the slots with
    // the command-line arguments, which can name single test functions.
    SmallDisk::prepare();
    QApplication app(argc, argv);
    TestFList t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_f_list.moc"
