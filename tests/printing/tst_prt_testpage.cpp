/*
 * Tests the printer test page in three ways: the text lines built for the portrait and landscape
 * pages, the Yes/No questions and final message of a print run, and a run started from the printer
 * form. Each test builds a Rig, which fills the global printer settings and unloads the form
 * instance when it goes out of scope. The page functions get their input from values(). Expected
 * lines are written with '~' and turned into ESC codes by lines() before they are compared. Dialog
 * answers are queued on the scripted environment before the call, and the jobs that reach the fake
 * printer catalog are read back afterwards as PDF files.
 */
#include "platform/IniFile.h"
#include "printing/FormPRT.h"
#include "printing/PRT_Globals.h"
#include "printing/PRT_InitPrinter.h"
#include "printing/PRT_TestPage.h"
#include "qor/Cl_QOR.h"
#include "support/PdfProbe.h"
#include "support/PrinterRig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

// Lines written with "~n" for the in-line code n.
QStringList lines(const QStringList& text)
{
    // Works on a copy, so the shared tables keep their '~' form. Each tilde becomes ESC (27), so
    // "~5Dati" becomes ESC, '5', "Dati".
    QStringList out = text;
    for (QString& l : out)
        l.replace(QLatin1Char('~'), QChar(27));
    return out;
}

// The portrait page of a printer that handles landscape, 132 columns wide.
const QStringList TickedPortrait{
    "~2~0Stampante : ~4Ufficio,LPT1:~0",
    " ",
    "~5Dati Fissi.~0",
    "Righe (1/6\") = 66",
    "Colonne (1/10\") = 132",
    "Landscape possibile = Si",
    "Modo colore = 2",
    " ",
    "~5Dati Utente.~0",
    "Righe vuote TOP = 3",
    "Righe vuote BOTTOM = 4",
    "Font NORMALE = Courier New : 12",
    "Font COMPRESSO = Liberation Mono : 7.5",
    "Font SuperCOMPRESSO = DejaVu Sans Mono : 6",
    " ",
    "Quality =-1",
    " ",
    "~0Normale ~2Prova compresso ~0Normale",
    "~0Normale ~6Prova Supercompresso ~0Normale",
    " ",
    "~0~6SuperCompresso ~4Grassetto ~0~6~3Italico ~0~6~5Sottolineato~0~6 Normale",
    "~6SuperCompresso ~4Grassetto ~3Italico ~5Sottolineato~0~2 Normale~0",
    "~6123456789_123456789_1~0",
    "~6SuperCompresso ~4Grassetto ~3Italico ~5Sottolineato~0~2 Normale~0",
    " ",
    "~2Compresso ~4Grassetto ~0~2~3Italico ~0~2~5Sottolineato~0~2 Normale",
    "~2Compresso ~4Grassetto ~3Italico ~5Sottolineato~0~2 Normale~0",
    "~2123456789_123456789_1234~0",
    " ",
    "Normale ~4Grassetto ~0~3Italico ~0~5Sottolineato~0 Normale",
    "Normale ~4Grassetto ~3Italico ~5Sottolineato~0 Normale",
    "123456789",
};

// The same without landscape, 80 columns wide.
const QStringList UntickedPortrait{
    "~2~0Stampante : ~4Ufficio,LPT1:~0",
    " ",
    "~5Dati Fissi.~0",
    "Righe (1/6\") = 66",
    "Colonne (1/10\") = 80",
    "Landscape possibile = No",
    "Modo colore = 2",
    " ",
    "~5Dati Utente.~0",
    "Righe vuote TOP = 3",
    "Righe vuote BOTTOM = 4",
    "Font NORMALE = Courier New : 12",
    "Font COMPRESSO = Liberation Mono : 7.5",
    " ",
    "Quality =-1",
    " ",
    "~0Normale ~2Prova compresso ~0Normale",
    "~2Compresso ~4Grassetto ~0~2~3Italico ~0~2~5Sottolineato~0~2 Normale",
    "~2Compresso ~4Grassetto ~3Italico ~5Sottolineato~0~2 Normale~0",
    "~2123456789_1234~0",
    " ",
    "Normale ~4Grassetto ~0~3Italico ~0~5Sottolineato~0 Normale",
    "Normale ~4Grassetto ~3Italico ~5Sottolineato~0 Normale",
    "123456789_1234",
};

// Builds the test-page input that every case shares; only the landscape flag and the column text
// vary. The expected lines report these fields, not G_PrtSet: TOP shows 3 and the compressed font
// shows Liberation Mono 7.5, although Rig sets 2 and Courier New 7.
PrtTestValues values(bool landscape, const QString& width)
{
    PrtTestValues v;
    // This title comes back as the title of the PORTRAIT and LANDSCAPE questions in questions().
    v.title = QStringLiteral("Parametri Stampante");
    v.printer = QStringLiteral("Ufficio,LPT1:");
    v.righe = QStringLiteral("66");
    // Kept as text, so a non-numeric width such as "abc" can be a case of its own in
    // portraitLines.
    v.colonne = width;
    v.colore = QStringLiteral("2");
    v.top = QStringLiteral("3");
    v.bottom = QStringLiteral("4");
    v.fontNor = QStringLiteral("Courier New");
    v.sizeNor = QStringLiteral("12");
    v.fontComp = QStringLiteral("Liberation Mono");
    v.sizeComp = QStringLiteral("7.5");
    v.fontSComp = QStringLiteral("DejaVu Sans Mono");
    v.sizeSComp = QStringLiteral("6");
    v.landscape = landscape;
    return v;
}

// One printer, "Ufficio", and the printer settings the test page reports.
struct Rig : PrinterRig {
    // The printer flag decides whether the Ufficio printer exists. The landscape value becomes
    // G_PrtSet.Landscape, which in questions decides the paper of the LANDSCAPE job: 1 gives
    // 842x595, 0 gives 595x842.
    explicit Rig(bool printer = true, qint16 landscape = 0) : PrinterRig(printer, false)
    {
        G_PrtSet.Lunghezza = 66;
        G_PrtSet.Top = 2;
        G_PrtSet.Bottom = 2;
        G_PrtSet.Landscape = landscape;
        G_PrtSet.FontNorm = QStringLiteral("Courier New");
        G_PrtSet.FontNSiz = 12;
        G_PrtSet.FontComp = QStringLiteral("Courier New");
        G_PrtSet.FontCSiz = 7;
        G_PrtSet.FontSComp = QStringLiteral("Courier New");
        G_PrtSet.FontSCSiz = 6;
        // questions checks that a run leaves G_PrtTest at 0, so every test starts from 0.
        G_PrtTest = 0;
    }
    // FormPRT is reached through a single instance; unloading it stops a form shown by one test
    // from reaching the next.
    ~Rig() { FormPRT::unloadInstance(); }
};

// The expected critical message when the fake catalog refuses a job: the printer name, then the
// refuseJobs reason set in questions.
const QString Refused = QStringLiteral("STAMPA RIFIUTATA DALLA STAMPANTE !!\r\nUfficio : coda ferma\r\n"
                                       "Nessuna pagina inviata alla stampante.");
const QString NoPrinter =
    QStringLiteral("NESSUNA STAMPANTE INSTALLATA !!\r\nNessuna pagina inviata alla stampante.");

} // namespace

class TstPrtTestPage : public QObject
{
    Q_OBJECT
  private slots:
    void portraitLines_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QStringList>("expected");
        // With landscape ticked and 132 columns, the page adds the SuperCOMPRESSO font line and
        // its sample blocks, and its rulers are 21, 24 and 9 characters long. Unticked at 80, both
        // rulers are 14 characters.
        QTest::newRow("ticked, 132: rulers of 24 and 9") << true << "132" << -1 << lines(TickedPortrait);
        QTest::newRow("unticked, 80: rulers of 14") << false << "80" << -1 << lines(UntickedPortrait);
        // Index 4 is the Colonne line and 14 the Quality line of the 24-line unticked page. 130
        // still gives the 14-character rulers of the 80 row, and quality 0 is echoed as "Quality
        // =0".
        QStringList w130 = UntickedPortrait;
        w130[4] = QStringLiteral("Colonne (1/10\") = 130");
        w130[14] = QStringLiteral("Quality =0");
        QTest::newRow("unticked, exactly 130, quality 0") << false << "130" << 0 << lines(w130);
        // In the ticked page, 27 and 31 are the compressed and normal rulers. With "abc" read as 0
        // they shrink to 14 characters, as in the 80 row, while the 21-character supercompressed
        // ruler stays.
        QStringList abc = TickedPortrait;
        abc[4] = QStringLiteral("Colonne (1/10\") = abc");
        abc[27] = QStringLiteral("~2123456789_1234~0");
        abc[31] = QStringLiteral("123456789_1234");
        QTest::newRow("ticked, abc counts as 0") << true << "abc" << -1 << lines(abc);
    }
    void portraitLines()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, width);
        QFETCH(int, quality);
        QFETCH(QStringList, expected);
        Rig rig;
        const QStringList got = PRT_TestPortraitLines(values(ticked, width), quality);
        // Ticked pages have 32 lines and unticked pages 24; checking the size first gives a
        // clearer failure than the list comparison alone.
        QCOMPARE(got.size(), ticked ? 32 : 24);
        QCOMPARE(got, expected);
    }

    void landscapeLines()
    {
        Rig rig;
        // The landscape page has no settings header: it repeats only the font samples, and every
        // ruler is 23 characters long.
        const QStringList expected = lines({
            "~2~0Normale ~2Prova compresso ~0Normale",
            " ",
            "~0Normale ~6Prova Supercompresso ~0Normale",
            " ",
            "~0~6SuperCompresso ~4Grassetto ~0~6~3Italico ~0~6~5Sottolineato~0~6 Normale",
            "~6SuperCompresso ~4Grassetto ~3Italico ~5Sottolineato~0~6 Normale~0",
            "~6123456789_123456789_123~0",
            "~6SuperCompresso ~4Grassetto ~3Italico ~5Sottolineato~0~6 Normale~0",
            " ",
            "~2Compresso ~4Grassetto ~0~2~3Italico ~0~2~5Sottolineato~0~2 Normale",
            "~2Compresso ~4Grassetto ~3Italico ~5Sottolineato~0~2 Normale~0",
            "~2123456789_123456789_123~0",
            " ",
            "Normale ~4Grassetto ~0~3Italico ~0~5Sottolineato~0 Normale",
            "Normale ~4Grassetto ~3Italico ~5Sottolineato~0 Normale",
            "123456789_123456789_123",
        });
        // The width plays no part here.
        QCOMPARE(PRT_TestLandscapeLines(values(true, QStringLiteral("80"))), expected);
        QCOMPARE(PRT_TestLandscapeLines(values(true, QStringLiteral("132"))), expected);
    }

    void questions_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("recordLandscape");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("pages"); // page size of each job, in points
        QTest::addColumn<QString>("titles"); // each job's name in the printer's queue
        QTest::addColumn<QString>("failure");
        // Answers are used in order: the confirm question, then PORTRAIT, then LANDSCAPE, which is
        // asked only when landscape is ticked.
        const int Y = vb::Yes, N = vb::No;
        QTest::newRow("No first: nothing, no message") << true << false << true << 1 << QList<int>{N} << "" << ""
                                                       << "";
        QTest::newRow("unticked: portrait, no landscape question")
            << true << false << false << 1 << QList<int>{Y, Y} << "595x842" << "TEST Stampante PORTRAIT"
            << "";
        // Declines the portrait page and takes the landscape one. The recorded Landscape setting,
        // not the question, turns the paper: 1 gives 842x595 points, while the 0 row below keeps
        // 595x842.
        QTest::newRow("No then Yes, record Landscape 1")
            << true << false << true << 1 << QList<int>{Y, N, Y} << "842x595" << "TEST Stampante LANDSCAPE"
            << "";
        QTest::newRow("No then Yes, record Landscape 0")
            << true << false << true << 0 << QList<int>{Y, N, Y} << "595x842" << "TEST Stampante LANDSCAPE"
            << "";
        QTest::newRow("both pages, one job each")
            << true << false << true << 1 << QList<int>{Y, Y, Y} << "595x842 842x595"
            << "TEST Stampante PORTRAIT|TEST Stampante LANDSCAPE" << "";
        // Both pages are declined, so no job is sent, yet the closing OK message still follows the
        // questions.
        QTest::newRow("no page asked") << true << false << true << 1 << QList<int>{Y, N, N} << "" << ""
                                       << "";
        // Without a printer every question is still asked; the failure shows only as the last
        // message.
        QTest::newRow("no printer") << false << false << true << 1 << QList<int>{Y, Y, Y} << "" << "" << NoPrinter;
        QTest::newRow("refused job") << true << true << false << 0 << QList<int>{Y, Y} << "" << "" << Refused;
        // Two refused jobs still give a single critical box and one beep.
        QTest::newRow("both refused, told once") << true << true << true << 1 << QList<int>{Y, Y, Y} << "" << ""
                                                 << Refused;
        QTest::newRow("one page refused, none asked for the other")
            << true << true << true << 1 << QList<int>{Y, N, Y} << "" << "" << Refused;
    }
    void questions()
    {
        QFETCH(bool, printer);
        QFETCH(bool, refuse);
        QFETCH(bool, ticked);
        QFETCH(int, recordLandscape);
        QFETCH(QList<int>, answers);
        QFETCH(QString, pages);
        QFETCH(QString, titles);
        QFETCH(QString, failure);
        Rig rig(printer, qint16(recordLandscape));
        // Any job sent to the catalog is then refused with this reason, which the Refused text
        // quotes after the printer name.
        if (refuse) rig.cat->refuseJobs = QStringLiteral("coda ferma");
        for (int a : answers)
            rig.env.dialogs().answer(a);
        // OK boxes are accepted here, so the queued answers cover only the Yes/No questions.
        rig.env.dialogs().acceptOkBoxes = true;
        PRT_TestPage(values(ticked, QStringLiteral("80")));

        const QList<ScriptedDialogs::Call>& calls = rig.env.dialogs().calls;
        struct Ask {
            QString text;
            int style;
            QString title;
        };
        // The confirm and LANDSCAPE questions default to No (DefaultButton2), while PORTRAIT
        // defaults to Yes. The confirm question is titled FormPRT; the others use the title from
        // values().
        QList<Ask> asked{{"Confermi TEST Stampante ?", vb::YesNo | vb::Question | vb::DefaultButton2, "FormPRT"}};
        if (answers.size() > 1) asked.append({"Vuoi TEST stampa in PORTRAIT ?", vb::YesNo | vb::Question,
                                              "Parametri Stampante"});
        if (answers.size() > 1 && ticked)
            asked.append({"Vuoi TEST stampa in LANDSCAPE ?", vb::YesNo | vb::Question | vb::DefaultButton2,
                          "Parametri Stampante"});
        // A No to the confirm question ends the run after one call with no message. Otherwise
        // there is one call for each question plus one closing message: ticked with {Y,N,Y} gives
        // 3 questions and 4 calls.
        QCOMPARE(calls.size(), answers.size() == 1 ? 1 : int(asked.size()) + 1);
        for (int i = 0; i < asked.size(); ++i) {
            QCOMPARE(calls.at(i).text, asked.at(i).text);
            QCOMPARE(calls.at(i).style, asked.at(i).style);
            QCOMPARE(calls.at(i).title, asked.at(i).title);
        }
        // G_Risp keeps the answer to the last question asked.
        QCOMPARE(G_Risp, answers.last());
        if (answers.size() > 1) {
            const ScriptedDialogs::Call& told = calls.last();
            // A success ends with a plain OK box with an empty title; a failure ends with a
            // critical box titled FormPRT.
            if (failure.isEmpty()) {
                QCOMPARE(told.text, QStringLiteral("TEST Stampante terminato !"));
                QCOMPARE(told.style, int(vb::OKOnly));
                QCOMPARE(told.title, QString());
            } else {
                QCOMPARE(told.text, failure);
                QCOMPARE(told.style, vb::OKOnly | vb::Critical);
                QCOMPARE(told.title, QStringLiteral("FormPRT"));
            }
        }
        // Only failures beep, and only once per run.
        QCOMPARE(rig.env.dialogs().beeps, failure.isEmpty() ? 0 : 1);
        QStringList sizes, names;
        for (const FakePrinterCatalog::Job& j : rig.cat->jobs) {
            names << j.options.title;
            // PDF page sizes are in points and are rounded, so A4 reads 595x842; an empty size
            // list gives 0x0.
            const QSizeF s = PdfProbe::info(j.copy).pageSizes.value(0);
            // Each job must hold exactly one page, since each orientation is sent as its own job.
            QCOMPARE(PdfProbe::info(j.copy).pages, 1);
            sizes << QStringLiteral("%1x%2").arg(qRound(s.width())).arg(qRound(s.height()));
        }
        QCOMPARE(sizes.join(QLatin1Char(' ')), pages);
        // A PDF printer names its file after the job: two pages under one name would
        // leave only the last.
        QCOMPARE(names.join(QLatin1Char('|')), titles);
        // Whichever path the run took, it must leave G_PrtTest at 0 and no print job open.
        QCOMPARE(G_PrtTest, qint16(0));
        QVERIFY(!Printer().jobOpen());
    }

    // From the window: the fields as they stand reach the page, the file stays as it was.
    void fromWindow()
    {
        Rig rig;
        const QByteArray ini =
            "[Default]\r\nPrinter=Ufficio,LPT1:\r\nLunghezza=66\r\nLarghezza=80\r\nLandscape=0\r\nColore=1\r\n"
            "Top=2\r\nBottom=2\r\nFontNorm=Courier New\r\nFontNSiz=12\r\nFontComp=Courier New\r\nFontCSiz=7\r\n"
            "FontSComp=Courier New\r\nFontSCSiz=6\r\n"
            "[Ufficio,LPT1:]\r\nLunghezza=66\r\nLarghezza=80\r\nLandscape=0\r\nColore=1\r\n"
            "Top=2\r\nBottom=2\r\nFontNorm=Courier New\r\nFontNSiz=12\r\nFontComp=Courier New\r\nFontCSiz=7\r\n"
            "FontSComp=Courier New\r\nFontSCSiz=6\r\n";
        // The INI in the Windows directory has a Default and an Ufficio section with TOP 2 and
        // colour 1. The page can therefore show 9 and "nero" only if it reads the form fields.
        const QString path = rig.env.writeFile(rig.env.winDir() + QStringLiteral("QOR_PRT.INI"), ini);
        FormPRT& f = FormPRT::instance();
        f.Show();
        f.Txt_RTop->setText(QStringLiteral("9"));
        f.Txt_Color->setText(QStringLiteral("nero"));
        // The file's bytes are taken before the click; the later comparison shows that testing
        // does not save the edited fields.
        const QByteArray before = TestEnv::readFile(path);
        // Two answers: confirm and PORTRAIT. With Landscape=0 no LANDSCAPE question follows, so
        // the closing message makes three calls in all.
        rig.env.dialogs().answer(vb::Yes).answer(vb::Yes);
        rig.env.dialogs().acceptOkBoxes = true;
        f.Cmd_TestPRT->click();
        QVERIFY(rig.env.dialogs().allAnswered());
        QCOMPARE(rig.env.dialogs().calls.size(), 3);
        QCOMPARE(rig.env.dialogs().messages().last(), QStringLiteral("TEST Stampante terminato !"));
        QCOMPARE(TestEnv::readFile(path), before);
        QCOMPARE(rig.cat->jobs.size(), 1);
        const QString pdf = rig.cat->jobs.at(0).copy;
        const QList<PdfProbe::TextRun> runs = PdfProbe::text(pdf);
        // "nero" is not a number, yet it reaches the page as typed; Quality shows -1.
        for (const char* t : {"Righe vuote TOP = 9", "Modo colore = nero", "Quality =-1", "Landscape possibile = No"})
            QVERIFY2(PdfProbe::find(runs, QLatin1String(t)).page == 1, t);
        const PdfProbe::TextRun name = PdfProbe::find(runs, QStringLiteral("Ufficio,LPT1:"));
        // The printer name follows the ~4 code, the same code the samples use for Grassetto, so it
        // must come out bold.
        QVERIFY(name.bold);
        // The compressed sample must be set in a font smaller than 8, matching the compressed size
        // 7 in the fields.
        QVERIFY(PdfProbe::find(runs, QStringLiteral("Prova compresso")).size < 8);
        // Renders page 1 to a PNG in the build directory for viewing; the test only requires the
        // render to succeed.
        QVERIFY(PdfProbe::renderToFile(pdf, 1, 100, QStringLiteral(PLICORA_BUILD_DIR "/PRT_TestPage.png")));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TstPrtTestPage)
#include "tst_prt_testpage.moc"
