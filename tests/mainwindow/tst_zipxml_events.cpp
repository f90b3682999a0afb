// The smaller handlers of the main window: clicks and keys on the invoice list, the
// attachment pulled out of an invoice by a double click, the list shown in the viewer,
// the list font, the folder-list and ZIP-folder buttons and the labels.
#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "foundation/F_Fold.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "foundation/StartSettings.h"
#include "mainwindow/F_ZipXML.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "support/PermissionsBind.h"
#include "support/PlantedLink.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QMimeDatabase>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kSec = QStringLiteral("ParamXML");

// Reads a FatturaPA fixture by file name from the fixtures folder given at build time by
// PLICORA_FIXTURES; rowsWithoutAttachmentBeep also uses it for its receipt and billion-laughs
// files.
QByteArray fixture(const QString& name)
{
    return TestEnv::readFile(QStringLiteral(PLICORA_FIXTURES "/fatturapa/") + name);
}

// Both invoices are read once, during static initialisation before main runs; the attachment rows
// expect the first to carry a JPEG named LogoA.jpg, wrapped and indented, and the second a PNG
// named test.png on one line.
const QByteArray kJpegInvoice = fixture(QStringLiteral("IT01234567890_FPR04.xml"));
const QByteArray kPngInvoice = fixture(QStringLiteral("IT02780790107_11004.xml"));

// A name whose line breaks push its real extension out of sight.
const QString kHiddenDesktop =
    QStringLiteral("fattura_77.pdf") + QString(12, QLatin1Char('\n')) + QStringLiteral(".desktop");

// What the first attachment element holds, decoded on its own: the text between the
// first tags, without any white space.
QByteArray independentDecode(const QByteArray& xml)
{
    // 12 is the length of "<Attachment>", so from is the first byte of the element's text; the
    // helper expects the tag to be present, as it is in the invoices it is given here.
    const qsizetype from = xml.indexOf("<Attachment>") + 12;
    // Searching for the closing tag from `from` keeps to the first element; in the "two
    // attachments" row that is the JPEG, not the PNG appended after it.
    QByteArray text = xml.mid(from, xml.indexOf("</Attachment>", from) - from);
    // Strips the space, tab, CR and LF that the invoices wrap and indent the text with, so the
    // reference bytes do not depend on how the window's decoder treats white space.
    for (const char c : {' ', '\t', '\r', '\n'})
        text.replace(c, QByteArray());
    return QByteArray::fromBase64(text);
}

// The invoice with its attachment element's text put in place of the one it holds.
QByteArray withAttachmentText(const QByteArray& xml, const QByteArray& text)
{
    // left(from) keeps everything up to and including "<Attachment>", and mid(to) keeps everything
    // from "</Attachment>" on, so only the text between them changes; empty or non-base64 text
    // produces the "not found" rows.
    const qsizetype from = xml.indexOf("<Attachment>") + 12;
    const qsizetype to = xml.indexOf("</Attachment>", from);
    return xml.left(from) + text + xml.mid(to);
}

// A small invoice of the issued kind, for the layouts that sort by number; its
// attachment element holds the given text.
QByteArray invoiceText(const QString& number, const QString& attach, const QByteArray& elementText)
{
    // The invoice has document type TD01, one seller, one buyer and a Numero that the list layouts
    // sort by; the number and the attachment are the only parts that vary.
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica versione=\"FPR12\">"
                   "<FatturaElettronicaHeader><CedentePrestatore><DatiAnagrafici><IdFiscaleIVA>"
                   "<IdPaese>IT</IdPaese><IdCodice>01234567890</IdCodice></IdFiscaleIVA><Anagrafica>"
                   "<Denominazione>ALFA SRL</Denominazione></Anagrafica></DatiAnagrafici></CedentePrestatore>"
                   "<CessionarioCommittente><DatiAnagrafici><CodiceFiscale>09876543210</CodiceFiscale>"
                   "<Anagrafica><Denominazione>BETA SPA</Denominazione></Anagrafica></DatiAnagrafici>"
                   "</CessionarioCommittente></FatturaElettronicaHeader><FatturaElettronicaBody>"
                   "<DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento><Divisa>EUR"
                   "</Divisa><Data>2024-01-10</Data><Numero>" +
                   number.toUtf8() + "</Numero></DatiGeneraliDocumento></DatiGenerali>";
    // With no attachment name the whole Allegati block is left out, so the invoice carries no
    // attachment at all.
    if (!attach.isEmpty())
        x += "<Allegati><NomeAttachment>" + attach.toUtf8() + "</NomeAttachment>\n  <Attachment>" +
             elementText + "</Attachment></Allegati>";
    return x + "</FatturaElettronicaBody></p:FatturaElettronica>\n";
}

// The base64 text goes on its own line and is followed by a newline and two spaces, like the
// fixture invoices, so decoding has to skip white space on both sides.
QByteArray invoice(const QString& number, const QString& attach, const QByteArray& content)
{
    return invoiceText(number, attach, "\n" + content.toBase64() + "\n  ");
}

// One test's program: the main window on one invoice folder, a viewer program that the
// desktop registers for JPEG and PNG files, and an end of process that is only noted.
struct Fixture {
    // The recorded dialogs, beeps and program starts that the tests check are all read through
    // env.
    TestEnv env;
    // The invoice folder under env.work() always ends in "/"; only the copy written to the INI may
    // lack it.
    QString folder;
    // Path of the executable shell script registered as the desktop's program; successful
    // attachment starts are expected to name it.
    QString viewer;

    // closingSlash false writes the folder to the INI without its final "/", which
    // folderWithoutClosingSlash relies on.
    explicit Fixture(bool closingSlash = true)
    {
        // The globals are set before any window exists; the debug log and temporary archive paths
        // go in the folder returned by Folders::appDir(), which is also where the _ALLEGATO files
        // and LISTA.TXT are expected.
        G_DirApp = Folders::appDir();
        G_DirWin = Folders::windowsDir();
        // rightButtonKeepsSelectionAndShowsList expects this program to be the one started with
        // LISTA.TXT.
        G_PgmVisualizzatore = QStringLiteral("/usr/bin/lista-viewer");
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        Pth_DirTmpMDB = G_DirApp + QStringLiteral("DIR_TMP.MDB");
        B_Develop = false;
        // The end handler takes the exit code and does nothing; the destructor puts back an empty
        // one.
        setProcessEndHandler([](int) {});
        IniFile::write(kIni, kSec, QStringLiteral("LastCompact"), QStringLiteral("10/12/2026"));
        folder = env.work() + QStringLiteral("fatture/");
        QDir().mkpath(folder);
        // chopped(1) drops the final "/" that folder is built with, so ".../fatture/" is stored as
        // ".../fatture".
        const QString shown = closingSlash ? folder : folder.chopped(1);
        IniFile::write(kIni, kSec, QStringLiteral("Pth_0"), shown);
        // The key stored as DirID is computed from the same string as Pth_0, with or without the
        // slash, so the stored folder and its key agree.
        IniFile::write(kIni, kSec, QStringLiteral("DirID"), QString::number(MDB_FolderKey(shown)));
        // OK boxes are accepted without a click, so informational messages do not stall the test;
        // their texts are still recorded for messages().
        env.dialogs().acceptOkBoxes = true;

        // The desktop's MIME database, without the desktop's programs.
        QDir().mkpath(env.root() + QStringLiteral("data"));
        // The link points the root's data/mime at the system MIME database, so file types resolve
        // while data/applications holds only imgview.desktop.
        QFile::link(QStringLiteral("/usr/share/mime"), env.root() + QStringLiteral("data/mime"));
        // The script does nothing; it only needs to exist and be executable by its owner so that
        // the desktop entry's Exec line names a real program.
        viewer = env.writeFile(env.root() + QStringLiteral("bin/imgview"), "#!/bin/sh\n");
        QFile::setPermissions(viewer, QFile::permissions(viewer) | QFile::ExeOwner);
        registerViewer(true);
    }
    ~Fixture()
    {
        // The window is closed and the posted deferred deletions carried out before the next
        // Fixture is made; the end and modal handlers are then cleared.
        if (F_ZipXML::isLoaded()) F_ZipXML::instance().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setProcessEndHandler({});
        setModalRunner({});
    }

    // The viewer program is also the desktop's choice for these "type=imgview.desktop;" lines.
    QByteArray extraTypes;
    // on writes the default-application list naming imgview.desktop for JPEG, PNG, GIF and PDF,
    // plus whatever extraTypes holds; off writes only the header, so no type has a program. The
    // desktop entry is written in both cases, so only the association changes.
    void registerViewer(bool on)
    {
        env.writeFile(env.root() + QStringLiteral("config/mimeapps.list"),
                      on ? "[Default Applications]\nimage/jpeg=imgview.desktop;\nimage/png=imgview.desktop;\n"
                           "image/gif=imgview.desktop;\napplication/pdf=imgview.desktop;\n" +
                               extraTypes
                         : "[Default Applications]\n");
        env.writeFile(env.root() + QStringLiteral("data/applications/imgview.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Img\nExec=" + viewer.toUtf8() + " %f\n");
    }

    QString write(const QString& name, const QByteArray& content)
    {
        // Returns the full path from writeFile, which tests use in expected messages and to remove
        // or lock the invoice.
        return env.writeFile(folder + name, content);
    }

    F_ZipXML& open()
    {
        // open() only shows the shared instance; tests that need just the widgets fill the list
        // themselves without building it.
        F_ZipXML& w = F_ZipXML::instance();
        w.Show();
        return w;
    }
    // The list of the folder built in that layout, as the list button builds it.
    F_ZipXML& listed(int layout)
    {
        F_ZipXML& w = open();
        // Setting Cmb_Ord before the click picks the layout the list is built in;
        // fieldsOfEachLayout changes it afterwards to check that the rows keep theirs.
        w.Cmb_Ord->setCurrentIndex(layout);
        w.Cmd_ListNew_Click();
        return w;
    }
    static int rowOf(const QString& fileName)
    {
        // Walks the rows in order and returns the first whose file name matches, or -1, so tests
        // do not have to assume where a layout puts a file.
        const XmlList& l = *F_ZipXML::instance().Lst_XMLRows;
        for (int i = 0; i < l.ListCount(); ++i)
            if (l.FileName(i) == fileName) return i;
        return -1;
    }

    // The "_ALLEGATO." files of the program folder with their contents.
    QMap<QString, QByteArray> attachments() const
    {
        QMap<QString, QByteArray> out;
        // Only the files in G_DirApp that match _ALLEGATO.* are counted; an empty map means
        // nothing was extracted.
        for (const QString& n : QDir(G_DirApp).entryList({QStringLiteral("_ALLEGATO.*")}, QDir::Files))
            out.insert(n, TestEnv::readFile(G_DirApp + n));
        return out;
    }
    // Double click on a row with the question answered.
    void doubleClick(int row, int answer = vb::Yes)
    {
        F_ZipXML& w = F_ZipXML::instance();
        // The row is made current and the answer queued before the handler runs, so the question
        // the handler asks gets this answer.
        w.Lst_XMLRows->setListIndex(row);
        env.dialogs().answer(answer);
        w.Lst_XML_DblClick();
    }
    QStringList messages() { return env.dialogs().messages(); }
};

// The question of the double click: the name as shown, then the file it becomes when
// the extension is one the program writes.
QString question(const QString& shownName, const QString& file)
{
    // The question's lines are joined with CR LF; an empty file argument, as for refused
    // extensions, leaves only the name line.
    QString q = QStringLiteral("Confermi visualizzazione Allegato ?\r\n") + shownName;
    if (!file.isEmpty()) q += QStringLiteral("\r\nFile : ") + file;
    return q;
}

QPoint rowCenter(QListView* v, int row)
{
    // The centre of the row's rectangle in column 0, in viewport coordinates, which is where the
    // QTest mouse events are aimed.
    return v->visualRect(v->model()->index(row, 0)).center();
}

} // namespace

// Each slot builds its own Fixture; each _data slot feeds the slot of the same name row by row
// through QFETCH.
class TestZipXMLEvents : public QObject
{
    Q_OBJECT
  private slots:
    void attachment_data();
    void attachment();
    void secondExtractionReplacesFirst();
    void extractionOutcomes_data();
    void extractionOutcomes();
    void largeAttachment();
    void whatStandsAtTheOutputName_data();
    void whatStandsAtTheOutputName();
    void namesShownOnOneLine_data();
    void namesShownOnOneLine();
    void attachmentTypes_data();
    void attachmentTypes();
    void fieldsOfEachLayout_data();
    void fieldsOfEachLayout();
    void rowsWithoutAttachmentBeep_data();
    void rowsWithoutAttachmentBeep();
    void folderWithoutClosingSlash();

    void clickCountsSelection_data();
    void clickCountsSelection();
    void clickIgnoredWhileBuilding();
    void rightButtonKeepsSelectionAndShowsList();
    void listViewerThatCannotStart();

    void bigFont_data();
    void bigFont();
    void delDir_data();
    void delDir();
    void dirZip_data();
    void dirZip();
    void dirZipRightButtonOpensFolder();
    void labelsRunLayout();
    void virtualStoreFromLabel_data();
    void virtualStoreFromLabel();
};

// Each invoice is listed alone and its row double-clicked with Yes. outName "" is a
// refusal: the earlier files stay, nothing is started.
void TestZipXMLEvents::attachment_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("attachName");
    // For the rows that succeed, the extracted file is read back from G_DirApp under this name.
    QTest::addColumn<QString>("outName");
    // The leading bytes the extracted file must start with, a check that the decoded content kept
    // its type.
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<QString>("message"); // "" for none; <path> is the invoice
    QTest::addColumn<QString>("asked");   // the file the question names

    // The sizes are passed explicitly, so the constructor does not have to measure the strings.
    const QByteArray jpeg("\xFF\xD8\xFF", 3), png("\x89PNG", 4);
    // The Critical message expected when no attachment text can be extracted; attachment()
    // replaces <path> with the invoice's path.
    const QString notFound = QStringLiteral("Allegato non trovato nel file :\r\n<path>");
    // Indented with tabs, as some programs write it.
    const QByteArray tabs = QString::fromLatin1(kJpegInvoice)
                                .replace(QRegularExpression(QStringLiteral("\n +")), QStringLiteral("\n\t\t"))
                                .toLatin1();
    // A second Allegati block is appended after the first closing tag and holds the PNG's bytes,
    // so extracting it instead of the first would put PNG content in _ALLEGATO.JPG and fail the
    // magic check.
    QByteArray two = kJpegInvoice;
    two.replace("</Allegati>",
                "</Allegati><Allegati><NomeAttachment>Secondo.jpg</NomeAttachment><Attachment>" +
                    independentDecode(kPngInvoice).toBase64() + "</Attachment></Allegati>");
    // With one of the two tags removed the element cannot be delimited; both rows expect the
    // notFound message after the question.
    QByteArray noOpen = kJpegInvoice;
    noOpen.replace("<Attachment>", "");
    QByteArray noClose = kJpegInvoice;
    noClose.replace("</Attachment>", "");
    // named swaps only the attachment's name and keeps the JPEG bytes, so the extension alone
    // decides whether extraction is attempted.
    const auto named = [](const QByteArray& ext) {
        return QByteArray(kJpegInvoice).replace("LogoA.jpg", "LogoA" + ext);
    };

    QTest::newRow("JPEG wrapped and indented") << kJpegInvoice << "LogoA.jpg"
                                               << "_ALLEGATO.JPG" << jpeg << ""
                                               << "_ALLEGATO.JPG";
    QTest::newRow("PNG on one line") << kPngInvoice << "test.png"
                                     << "_ALLEGATO.PNG" << png << ""
                                     << "_ALLEGATO.PNG";
    QTest::newRow("tab indentation") << tabs << "LogoA.jpg"
                                     << "_ALLEGATO.JPG" << jpeg << ""
                                     << "_ALLEGATO.JPG";
    QTest::newRow("two attachments: the first") << two << "LogoA.jpg"
                                                << "_ALLEGATO.JPG" << jpeg << ""
                                                << "_ALLEGATO.JPG";
    QTest::newRow("no opening tag") << noOpen << "LogoA.jpg"
                                    << "" << QByteArray() << notFound << "_ALLEGATO.JPG";
    QTest::newRow("no closing tag") << noClose << "LogoA.jpg"
                                    << "" << QByteArray() << notFound << "_ALLEGATO.JPG";
    QTest::newRow("not base64") << withAttachmentText(kJpegInvoice, "\n  *** non base64 ***  \n")
                                << "LogoA.jpg"
                                << "" << QByteArray() << notFound << "_ALLEGATO.JPG";
    QTest::newRow("empty element") << withAttachmentText(kJpegInvoice, "\n   \n") << "LogoA.jpg"
                                   << "" << QByteArray() << notFound << "_ALLEGATO.JPG";
    // In these three rows the question names the attachment alone and is answered Yes; the rows
    // then expect one beep, no further dialog and no file.
    QTest::newRow("extension p?f") << named(".p?f") << "LogoA.p?f"
                                   << "" << QByteArray() << ""
                                   << "";
    QTest::newRow("extension too long") << named(".toolongexten") << "LogoA.toolongexten"
                                        << "" << QByteArray() << ""
                                        << "";
    QTest::newRow("no extension") << named("") << "LogoA"
                                  << "" << QByteArray() << ""
                                  << "";
}

void TestZipXMLEvents::attachment()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, attachName);
    QFETCH(QString, outName);
    QFETCH(QByteArray, magic);
    QFETCH(QString, message);
    QFETCH(QString, asked);
    Fixture fx;
    // The list is expected to show exactly one row for this single invoice, as checked below.
    const QString path = fx.write(QStringLiteral("IT01234567890_00001.xml"), xml);
    // Old contents are placed at both output names beforehand, so a refusal can be shown to leave
    // both untouched and a success to replace only its own type.
    fx.env.writeFile(G_DirApp + QStringLiteral("_ALLEGATO.JPG"), "OLD JPG");
    fx.env.writeFile(G_DirApp + QStringLiteral("_ALLEGATO.PNG"), "OLD PNG");
    const QMap<QString, QByteArray> before = fx.attachments();
    F_ZipXML& w = fx.listed(0);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    // Dialogs raised while listing are cleared and the beep count is taken now, so the checks
    // below see only what the double click produced.
    fx.env.dialogs().calls.clear();
    const int beeps = fx.env.dialogs().beeps;

    fx.doubleClick(0);

    const auto& calls = fx.env.dialogs().calls;
    QVERIFY(!calls.isEmpty());
    // Whatever follows, the first dialog is the Yes/No question with a Question icon and the
    // window's caption.
    QCOMPARE(calls.first().text, question(attachName, asked));
    QCOMPARE(calls.first().buttons(), int(vb::YesNo));
    QCOMPARE(calls.first().icon(), int(vb::Question));
    QCOMPARE(calls.first().title, F_ZipXML::Caption());
    const auto& starts = fx.env.launcher().starts;
    // On a refusal the files keep their old contents, nothing is started and exactly one beep
    // sounds; where the row names a message, it is the only dialog after the question.
    if (outName.isEmpty()) {
        QCOMPARE(fx.attachments(), before);
        QVERIFY(starts.isEmpty());
        QCOMPARE(fx.env.dialogs().beeps, beeps + 1);
        if (message.isEmpty()) {
            QCOMPARE(calls.size(), 1);
        } else {
            QCOMPARE(calls.size(), 2);
            QCOMPARE(calls[1].text, QString(message).replace(QStringLiteral("<path>"), path));
            QCOMPARE(calls[1].icon(), int(vb::Critical));
            QCOMPARE(calls[1].title, F_ZipXML::Caption());
        }
        return;
    }
    // A success raises no dialog beyond the question and no beep.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(fx.env.dialogs().beeps, beeps);
    const QByteArray out = TestEnv::readFile(G_DirApp + outName);
    QCOMPARE(out, independentDecode(xml));
    QVERIFY(out.startsWith(magic));
    // Two files remain: the one just written and the other type's old file.
    QCOMPARE(fx.attachments().size(), 2); // the other type's file is left alone
    QCOMPARE(starts.size(), 1);
    // The viewer is started detached, with the output path as its only argument.
    QCOMPARE(starts.first().kind, QStringLiteral("detached"));
    QCOMPARE(starts.first().program, fx.viewer);
    QCOMPARE(starts.first().args, QStringList{G_DirApp + outName});
}

void TestZipXMLEvents::secondExtractionReplacesFirst()
{
    Fixture fx;
    fx.write(QStringLiteral("A.xml"), kJpegInvoice);
    // Another invoice whose attachment of the same type holds other bytes.
    const QByteArray other = withAttachmentText(kJpegInvoice, independentDecode(kPngInvoice).toBase64());
    fx.write(QStringLiteral("B.xml"), other);
    fx.listed(0);
    // rowOf finds each file's row in whatever order layout 0 lists them.
    fx.doubleClick(Fixture::rowOf(QStringLiteral("A.xml")));
    QCOMPARE(TestEnv::readFile(G_DirApp + QStringLiteral("_ALLEGATO.JPG")), independentDecode(kJpegInvoice));
    fx.doubleClick(Fixture::rowOf(QStringLiteral("B.xml")));
    QCOMPARE(TestEnv::readFile(G_DirApp + QStringLiteral("_ALLEGATO.JPG")), independentDecode(other));
    // There is still one _ALLEGATO file, so the second extraction overwrote the first rather than
    // adding another; each extraction started the viewer once.
    QCOMPARE(fx.attachments().size(), 1);
    QCOMPARE(fx.env.launcher().starts.size(), 2);
}

// What follows a good decode: the answer No, no program for the type, a program that
// does not start, a file that cannot be written, an invoice gone since the list was made, one
// out of reach since (its folder at r--: told, as an unreadable invoice is).
void TestZipXMLEvents::extractionOutcomes_data()
{
    // fault names the one thing made to go wrong; written says whether _ALLEGATO.JPG ends up
    // holding the decoded bytes; starts is the number of launcher starts expected.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("starts");
    QTest::addColumn<QString>("message"); // after the question; <out> is the output path
    QTest::newRow("answer No") << "no" << false << 0 << "";
    QTest::newRow("no program for the type")
        << "noprogram" << true << 0
        << "Nessun programma per aprire i file JPG.\r\nFile salvato in :\r\n<out>";
    QTest::newRow("program does not start")
        << "nostart" << true << 1 << "Impossibile avviare il programma :\r\n<viewer>";
    QTest::newRow("file cannot be written")
        << "nowrite" << false << 0 << "IMPOSSIBILE SCRIVERE IL FILE !!\r\n<out>\r\n( errore di scrittura )";
    QTest::newRow("program folder full: the earlier file stays")
        << "full" << false << 0 << "IMPOSSIBILE SCRIVERE IL FILE !!\r\n<out>\r\n( disco pieno )";
    QTest::newRow("invoice gone") << "gone" << false << 0 << "";
    QTest::newRow("invoice's folder at r-- since the list")
        << "unreachable" << false << 0 << "Impossibile leggere il file <invoice> (Permission denied)";
}

void TestZipXMLEvents::extractionOutcomes()
{
    QFETCH(QString, fault);
    QFETCH(bool, written);
    QFETCH(int, starts);
    QFETCH(QString, message);
    Fixture fx;
    const QString invoicePath = fx.write(QStringLiteral("A.xml"), kJpegInvoice);
    const QString out = G_DirApp + QStringLiteral("_ALLEGATO.JPG");
    fx.listed(0);
    // Each fault is set up after listed(0), so the row already exists when its file or its
    // association changes.
    if (fault == QLatin1String("noprogram")) fx.registerViewer(false);
    if (fault == QLatin1String("nostart")) fx.env.launcher().startsSucceed = false;
    // With a folder standing at the output path, the write must fail.
    if (fault == QLatin1String("nowrite")) QDir().mkpath(out); // a folder stands where the file goes
    // disk stays empty unless the "full" row mounts a small file system on G_DirApp; where none
    // can be mounted, QSKIP leaves the test.
    std::optional<SmallDisk> disk;
    const QByteArray earlier = "the attachment shown before";
    if (fault == QLatin1String("full")) {
        disk.emplace(G_DirApp);
        if (!disk->mounted()) QSKIP("no file system can be mounted here");
        // The earlier content is written before the disk is filled, so the row can check that a
        // failed write leaves it whole.
        fx.env.writeFile(out, earlier);
        QVERIFY(disk->fill(0));
    }
    // Removing the invoice after listing leaves a row whose file is gone; that row expects only
    // the question and a beep.
    if (fault == QLatin1String("gone")) QFile::remove(invoicePath);
    std::optional<PermissionsBind> perms;
    const QString folder = QFileInfo(invoicePath).path();
    // Reopen's destructor gives the folder back owner read, write and search rights on every exit,
    // QSKIP and failed checks included, so the Fixture can remove it; an empty folder field means
    // there is nothing to restore.
    struct Reopen {
        QString folder;
        ~Reopen()
        {
            if (!folder.isEmpty())
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        }
    } reopen;
    if (fault == QLatin1String("unreachable")) {
        perms.emplace();
        reopen.folder = folder;
        // Read rights only, with no search right for anyone, so the invoice cannot be opened
        // through the folder.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        // The row is skipped when PermissionsBind is not active or the invoice can still be
        // reached despite the folder's mode.
        if (!perms->active() || !PermissionsBind::reachRefused(invoicePath))
            QSKIP("a folder's files cannot be put out of reach here");
    }
    fx.env.dialogs().calls.clear();
    const int beeps = fx.env.dialogs().beeps;

    // Only the "no" fault answers No; every other row answers Yes.
    fx.doubleClick(0, fault == QLatin1String("no") ? vb::No : vb::Yes);

    // Every outcome in this table ends with exactly one beep, the No answer included.
    QCOMPARE(fx.env.dialogs().beeps, beeps + 1);
    // written is compared with equality to the decoded bytes, so it holds only for noprogram and
    // nostart, where the file is saved and the opening is what fails.
    QCOMPARE(TestEnv::readFile(out) == independentDecode(kJpegInvoice), written);
    // On the full disk the failed write must leave the earlier content in place.
    if (disk) QCOMPARE(TestEnv::readFile(out), earlier);
    QCOMPARE(fx.env.launcher().starts.size(), starts);
    // The question always comes first; the fault's message, with <out>, <viewer> and <invoice>
    // filled in, is the second and last dialog.
    QStringList want{question(QStringLiteral("LogoA.jpg"), QStringLiteral("_ALLEGATO.JPG"))};
    if (!message.isEmpty())
        want << QString(message)
                    .replace(QStringLiteral("<out>"), out)
                    .replace(QStringLiteral("<viewer>"), fx.viewer)
                    .replace(QStringLiteral("<invoice>"), invoicePath);
    QCOMPARE(fx.messages(), want);
    if (!message.isEmpty())
        QCOMPARE(fx.env.dialogs().calls.last().icon(),
                 int(fault == QLatin1String("noprogram") ? vb::Exclamation : vb::Critical));
}

// The program folder may be shared: whatever someone put at the attachment's name, the
// attachment's bytes go to a file of the program's own, and what a link pointed at (a
// start-up script of the clerk's) is left byte for byte; a pipe is neither written nor waited on.
void TestZipXMLEvents::whatStandsAtTheOutputName_data()
{
    // at names what stands at _ALLEGATO.JPG before the double click.
    QTest::addColumn<QString>("at");
    QTest::newRow("a link to a file outside") << "link";
    QTest::newRow("a link pointing nowhere") << "dangling link";
    QTest::newRow("a named pipe") << "pipe";
}

void TestZipXMLEvents::whatStandsAtTheOutputName()
{
    QFETCH(QString, at);
    Fixture fx;
    fx.write(QStringLiteral("A.xml"), kJpegInvoice);
    const QString out = G_DirApp + QStringLiteral("_ALLEGATO.JPG");
    std::optional<PlantedLink> link;
    int pipeReader = -1;
    if (at == QLatin1String("pipe")) {
        QDir().mkpath(G_DirApp);
        // The named pipe is made at the output name itself.
        QVERIFY(::mkfifo(QFile::encodeName(out).constData(), 0666) == 0);
        // The reader is opened non-blocking so that opening the pipe does not wait for a writer;
        // it is read later to see whether anything went into the pipe.
        pipeReader = ::open(QFile::encodeName(out).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(pipeReader >= 0);
    } else {
        // PlantedLink puts a link at the output name pointing into the home folder; with the last
        // argument true, the link's target does not exist.
        link.emplace(out, fx.env.homeDir(), "#!/bin/sh\necho mine\n", at == QLatin1String("dangling link"));
        QVERIFY(link->made());
    }
    fx.listed(0);
    fx.doubleClick(0);
    // The link's target must keep its script byte for byte.
    if (link) QVERIFY(link->outsideUnchanged());
    if (pipeReader >= 0) {
        char got[16];
        // A read that returns zero or an error shows that no attachment bytes went into the pipe.
        QVERIFY(::read(pipeReader, got, sizeof got) <= 0);
        ::close(pipeReader);
    }
    // Whatever stood there, the output name must end as a regular file holding the decoded bytes,
    // and the viewer must be started on that path.
    QVERIFY(PlantedLink::regular(out));
    QCOMPARE(TestEnv::readFile(out), independentDecode(kJpegInvoice));
    QCOMPARE(fx.env.launcher().starts.size(), 1);
    QCOMPARE(fx.env.launcher().starts[0].args, QStringList{out});
}

// An attachment of tens of megabytes is read once and written whole.
void TestZipXMLEvents::largeAttachment()
{
    Fixture fx;
    // 24 MiB of bytes from a pattern that varies with position; for i = 1000 the value is 131000 +
    // 1 = 131001, and 131001 & 0xFF = 185.
    QByteArray bytes(24 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    // The first four bytes become "%PDF", so the content agrees with the .pdf name.
    bytes.replace(0, 4, QByteArray("%PDF"));
    QByteArray wrapped;
    // 25165824 bytes give 33554432 base64 characters, cut into 441506 lines of up to 76
    // characters, each after CR LF and two tabs, so the decoder has to skip mixed white space
    // throughout.
    const QByteArray b64 = bytes.toBase64();
    for (qsizetype i = 0; i < b64.size(); i += 76)
        wrapped += "\r\n\t\t" + b64.mid(i, 76);
    fx.write(QStringLiteral("GRANDE.xml"),
             invoiceText(QStringLiteral("1"), QStringLiteral("Grande.pdf"), wrapped));
    fx.listed(0);
    fx.doubleClick(0);
    // All 24 MiB must come back byte for byte; a truncated or partly decoded write would not
    // compare equal.
    QCOMPARE(TestEnv::readFile(G_DirApp + QStringLiteral("_ALLEGATO.PDF")), bytes);
}

// Line breaks, tabs and direction marks in the name become blanks in the question, and
// the file named below it carries the extension really taken.
void TestZipXMLEvents::namesShownOnOneLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // name is the attachment name in the invoice, shown is how the question must print it, and
    // file is the output name built from the last extension.
    QTest::addColumn<QString>("file");
    QTest::newRow("line breaks hide .desktop")
        << kHiddenDesktop
        << QStringLiteral("fattura_77.pdf") + QString(12, QLatin1Char(' ')) + QStringLiteral(".desktop")
        << "_ALLEGATO.DESKTOP";
    // "\t\r" becomes two blanks, one for each character.
    QTest::newRow("tab and CR") << "fattura.pdf\t\r.sh"
                                << "fattura.pdf  .sh"
                                << "_ALLEGATO.SH";
    // U+202E becomes one blank, and the file takes the name's actual last extension, ".exe".
    QTest::newRow("right-to-left override") << QStringLiteral("fattura\u202Efdp.exe") << "fattura fdp.exe"
                                            << "_ALLEGATO.EXE";
    // U+2028 becomes one blank; the extension taken is ".jpg", after it.
    QTest::newRow("line separator") << QStringLiteral("nota.pdf\u2028.jpg") << "nota.pdf .jpg"
                                    << "_ALLEGATO.JPG";
    QTest::newRow("plain name") << "Preventivo 2024.pdf"
                                << "Preventivo 2024.pdf"
                                << "_ALLEGATO.PDF";
}

void TestZipXMLEvents::namesShownOnOneLine()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, file);
    Fixture fx;
    // Every name carries the same PDF-header content, so only the name differs between rows.
    fx.write(QStringLiteral("A.xml"), invoice(QStringLiteral("1"), name, "%PDF-1.4"));
    fx.listed(0);
    // Answering No means only the question is recorded and no _ALLEGATO file is written.
    fx.doubleClick(0, vb::No);
    QCOMPARE(fx.messages(), QStringList{question(shown, file)});
    QVERIFY(fx.attachments().isEmpty());
}

// Only documents, images and plain text are handed to the program the desktop names for
// their type; any other type is written and the clerk is told where, even when the desktop
// names a program for it.
void TestZipXMLEvents::attachmentTypes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("outName");
    // shown is true when the viewer must be started, false when the file is only saved and a
    // warning names its path.
    QTest::addColumn<bool>("shown");
    // kHiddenDesktop is reused here: its last extension is .desktop, so it is refused like the
    // other launchers even though its visible part ends in .pdf.
    QTest::newRow("desktop entry behind line breaks")
        << kHiddenDesktop << QByteArray("[Desktop Entry]\nType=Application\nName=Fattura\nExec=true\n")
        << "_ALLEGATO.DESKTOP" << false;
    QTest::newRow("shell script") << "avvio.sh" << QByteArray("#!/bin/sh\necho ciao\n") << "_ALLEGATO.SH"
                                  << false;
    QTest::newRow("python script") << "conti.py" << QByteArray("print(1)\n") << "_ALLEGATO.PY" << false;
    // The content is a program while the extension is .xyz; the row still expects _ALLEGATO.XYZ to
    // be written and nothing to be started.
    QTest::newRow("ELF program, unknown extension")
        << "dati.xyz"
        << QByteArray("\x7F"
                      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3E\0",
                      20)
        << "_ALLEGATO.XYZ" << false;
    QTest::newRow("Windows program") << "setup.exe" << QByteArray("MZ\x90\0") << "_ALLEGATO.EXE" << false;
    QTest::newRow("Debian package") << "aggiorna.deb" << QByteArray("!<arch>\ndebian-binary   ")
                                    << "_ALLEGATO.DEB" << false;
    QTest::newRow("Java archive") << "firma.jar" << QByteArray("PK\x03\x04") << "_ALLEGATO.JAR" << false;
    QTest::newRow("Java Web Start launcher")
        << "firma.jnlp" << QByteArray("<?xml version=\"1.0\"?><jnlp codebase=\"http://x.it\"/>")
        << "_ALLEGATO.JNLP" << false;
    QTest::newRow("Internet shortcut") << "sito.url" << QByteArray("[InternetShortcut]\nURL=file:///bin/sh\n")
                                       << "_ALLEGATO.URL" << false;
    QTest::newRow("HTML page, scripts") << "fattura.html"
                                        << QByteArray("<html><script>alert(1)</script></html>")
                                        << "_ALLEGATO.HTML" << false;
    QTest::newRow("SVG image, scripts") << "logo.svg"
                                        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><script/></svg>")
                                        << "_ALLEGATO.SVG" << false;
    // The .docm, .odt and .xlsx rows share the same four-byte start, so their outcomes differ by
    // the type the extension names.
    QTest::newRow("Word document with macros") << "ordine.docm" << QByteArray("PK\x03\x04") << "_ALLEGATO.DOCM"
                                               << false;
    QTest::newRow("PDF") << "fattura.pdf" << QByteArray("%PDF-1.4\n") << "_ALLEGATO.PDF" << true;
    QTest::newRow("PNG image") << "logo.png" << QByteArray("\x89PNG\r\n\x1A\n") << "_ALLEGATO.PNG" << true;
    QTest::newRow("plain text") << "note.txt" << QByteArray("Consegna entro il 10\n") << "_ALLEGATO.TXT" << true;
    QTest::newRow("word processor document") << "ordine.odt" << QByteArray("PK\x03\x04") << "_ALLEGATO.ODT"
                                             << true;
    QTest::newRow("spreadsheet") << "righe.xlsx" << QByteArray("PK\x03\x04") << "_ALLEGATO.XLSX" << true;
}

void TestZipXMLEvents::attachmentTypes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, outName);
    QFETCH(bool, shown);
    // The test needs shared-mime-info's cache; without it the MIME lookups below would not give
    // the types the rows depend on.
    if (!QFileInfo::exists(QStringLiteral("/usr/share/mime/mime.cache")))
        QSKIP("the desktop's MIME database (shared-mime-info) is not installed");
    Fixture fx;
    // The desktop names the viewer for every type of the table.
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(outName, QMimeDatabase::MatchExtension);
    // isDefault() is true when the extension matches no known type; then only the two generic
    // types are added.
    if (!type.isDefault()) fx.extraTypes = type.name().toUtf8() + "=imgview.desktop;\n";
    fx.extraTypes += "application/x-executable=imgview.desktop;\napplication/octet-stream=imgview.desktop;\n";
    // registerViewer(true) rewrites mimeapps.list with extraTypes appended.
    fx.registerViewer(true);
    fx.write(QStringLiteral("A.xml"), invoice(QStringLiteral("1"), name, content));
    fx.listed(0);
    const int beeps = fx.env.dialogs().beeps;
    fx.doubleClick(0);
    const QString out = G_DirApp + outName;
    // The content is written in every row, whether it is shown or not.
    QCOMPARE(TestEnv::readFile(out), content);
    const auto& calls = fx.env.dialogs().calls;
    if (shown) {
        QCOMPARE(calls.size(), 1);
        QCOMPARE(fx.env.launcher().starts.size(), 1);
        QCOMPARE(fx.env.launcher().starts[0].program, fx.viewer);
        QCOMPARE(fx.env.launcher().starts[0].args, QStringList{out});
        QCOMPARE(fx.env.dialogs().beeps, beeps);
        return;
    }
    QVERIFY(fx.env.launcher().starts.isEmpty());
    QCOMPARE(calls.size(), 2);
    // A refused type gets one Exclamation message naming the saved path, one beep and no start.
    QCOMPARE(calls.last().text, QStringLiteral("L'allegato non è un documento, un'immagine o un testo: non viene "
                                               "aperto.\r\nFile salvato in :\r\n") +
                                    out);
    QCOMPARE(calls.last().icon(), int(vb::Exclamation));
    QCOMPARE(fx.env.dialogs().beeps, beeps + 1);
}

// Rows keep their fields where the layout they were built with put them, whatever
// Cmb_Ord shows by the time of the double click.
void TestZipXMLEvents::fieldsOfEachLayout_data()
{
    QTest::addColumn<int>("layout");
    // Six layouts, 0 to 5, with one row each.
    for (int layout = 0; layout < 6; ++layout)
        QTest::addRow("layout %d", layout) << layout;
}

void TestZipXMLEvents::fieldsOfEachLayout()
{
    QFETCH(int, layout);
    Fixture fx;
    const QByteArray gif("GIF89a-uno"), pdf("%PDF-1.4 due");
    // Two issued invoices, numbered 1 and 2, with GIF and PDF attachments, so a row read with the
    // wrong field positions would name the wrong attachment or none.
    fx.write(QStringLiteral("IT01234567890_00001.xml"),
             invoice(QStringLiteral("1"), QStringLiteral("Uno.gif"), gif));
    fx.write(QStringLiteral("IT01234567890_00002.xml"),
             invoice(QStringLiteral("2"), QStringLiteral("Due.pdf"), pdf));
    F_ZipXML& w = fx.listed(layout);
    QCOMPARE(w.Lst_XMLRows->Layout(), layout);
    // After the list is built, Cmb_Ord is moved to another layout (5 for layout 0, otherwise 0);
    // the double clicks must still read each row by the layout it was built with.
    w.Cmb_Ord->setCurrentIndex(layout == 0 ? 5 : 0);

    fx.doubleClick(Fixture::rowOf(QStringLiteral("IT01234567890_00001.xml")));
    fx.doubleClick(Fixture::rowOf(QStringLiteral("IT01234567890_00002.xml")));
    QCOMPARE(fx.messages(),
             (QStringList{question(QStringLiteral("Uno.gif"), QStringLiteral("_ALLEGATO.GIF")),
                          question(QStringLiteral("Due.pdf"), QStringLiteral("_ALLEGATO.PDF"))}));
    QCOMPARE(TestEnv::readFile(G_DirApp + QStringLiteral("_ALLEGATO.GIF")), gif);
    QCOMPARE(TestEnv::readFile(G_DirApp + QStringLiteral("_ALLEGATO.PDF")), pdf);
}

// Rows that name no attachment or no file beep before any question.
void TestZipXMLEvents::rowsWithoutAttachmentBeep_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("layout");
    // receipt and billion laughs are fixture files listed in layout 0; the gap row is the
    // file-less row layout 1 puts for a missing number; -1 leaves no row current.
    QTest::newRow("receipt") << "IT01234567890_11111_RC_001.xml" << 0;
    QTest::newRow("billion laughs") << "billion_laughs.xml" << 0;
    QTest::newRow("gap row") << "" << 1;
    QTest::newRow("no current row") << "IT01234567890_FPR04.xml" << -1;
}

void TestZipXMLEvents::rowsWithoutAttachmentBeep()
{
    QFETCH(QString, file);
    QFETCH(int, layout);
    Fixture fx;
    int row = 0;
    if (file.isEmpty()) {
        // Issued invoices 1 and 3: the list puts a row for the missing 2 between them.
        fx.write(QStringLiteral("N1.xml"), invoice(QStringLiteral("1"), QStringLiteral("Uno.gif"), "GIF89a"));
        fx.write(QStringLiteral("N3.xml"), invoice(QStringLiteral("3"), QStringLiteral("Tre.gif"), "GIF89a"));
        // Layout 1 is the one expected to fill the gap: three rows, the middle one without a file
        // name.
        fx.listed(1);
        QCOMPARE(F_ZipXML::instance().Lst_XMLRows->ListCount(), 3);
        row = 1;
        QVERIFY(F_ZipXML::instance().Lst_XMLRows->FileName(row).isEmpty());
    } else {
        // The fixture is written under its own name; for layout -1 the list is built in layout 0
        // and no row is made current.
        fx.write(file, fixture(file));
        fx.listed(qMax(layout, 0));
        if (layout < 0) row = -1;
    }
    F_ZipXML& w = F_ZipXML::instance();
    fx.env.dialogs().calls.clear();
    const int beeps = fx.env.dialogs().beeps;
    // setListIndex(-1) leaves no row current.
    w.Lst_XMLRows->setListIndex(row);
    w.Lst_XML_DblClick();
    // One beep and no dialog: the handler gives up before asking anything, and nothing is written.
    QCOMPARE(fx.env.dialogs().beeps, beeps + 1);
    QVERIFY(fx.env.dialogs().calls.isEmpty());
    QVERIFY(fx.attachments().isEmpty());
}

// The folder kept without its closing "/" still leads to the invoice's file.
void TestZipXMLEvents::folderWithoutClosingSlash()
{
    // The INI folder lacks its "/", yet the window must still join it with A.xml to reach the
    // file.
    Fixture fx(false);
    fx.write(QStringLiteral("A.xml"), kPngInvoice);
    F_ZipXML& w = fx.listed(0);
    // The combo shows the folder as stored, without the slash.
    QVERIFY(!w.Cmb_FoldXML->currentText().endsWith(QLatin1Char('/')));
    fx.doubleClick(0);
    QCOMPARE(TestEnv::readFile(G_DirApp + QStringLiteral("_ALLEGATO.PNG")), independentDecode(kPngInvoice));
}

// Selection changes the user makes with the mouse or the keys count the selection;
// changes made by code do not.
void TestZipXMLEvents::clickCountsSelection_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("status");
    // status is the expected status line; viewXml is whether Cmd_ViewXML ends up enabled, which
    // holds only in the rows with one selected row.
    QTest::addColumn<bool>("viewXml");
    QTest::newRow("mouse click") << "click"
                                 << "1 righe selezionate" << true;
    QTest::newRow("mouse click and ctrl click") << "ctrlclick"
                                                << "2 righe selezionate" << false;
    QTest::newRow("arrow key") << "down"
                               << "1 righe selezionate" << true;
    QTest::newRow("shift and arrow keys") << "shiftdown"
                                          << "2 righe selezionate" << false;
    QTest::newRow("select all keys") << "ctrla"
                                     << "4 righe selezionate" << false;
    QTest::newRow("by code") << "code"
                             << "" << false;
}

void TestZipXMLEvents::clickCountsSelection()
{
    QFETCH(QString, how);
    QFETCH(QString, status);
    QFETCH(bool, viewXml);
    Fixture fx;
    F_ZipXML& w = fx.open();
    // The rows are added directly, with no folder and no list build.
    for (const char* r : {"a|uno", "b|due", "c|tre", "d|quattro"})
        w.Lst_XMLRows->AddItem(QString::fromLatin1(r));
    // The status is cleared and the view button disabled first, so any change seen afterwards came
    // from the action.
    w.setStatus(QString());
    w.Cmd_ViewXML->setEnabled(false);
    QListView* v = w.Lst_XML;
    QWidget* vp = v->viewport();
    if (how == QLatin1String("click")) {
        QTest::mouseClick(vp, Qt::LeftButton, {}, rowCenter(v, 1));
    } else if (how == QLatin1String("ctrlclick")) {
        QTest::mouseClick(vp, Qt::LeftButton, {}, rowCenter(v, 1));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, rowCenter(v, 3));
    } else if (how == QLatin1String("down") || how == QLatin1String("shiftdown")) {
        // setListIndex(0) is a change made by code and must not count; only the key presses after
        // it do.
        w.Lst_XMLRows->setListIndex(0);
        QTest::keyClick(v, Qt::Key_Down);
        if (how == QLatin1String("shiftdown")) QTest::keyClick(v, Qt::Key_Down, Qt::ShiftModifier);
    } else if (how == QLatin1String("ctrla")) {
        QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
    } else {
        // Row 2 is selected and made current by code; the status must stay empty and the button
        // disabled.
        w.Lst_XMLRows->setSelected(2, true);
        w.Lst_XMLRows->setListIndex(2);
    }
    QCOMPARE(w.status(), status);
    QCOMPARE(w.Cmd_ViewXML->isEnabled(), viewXml);
}

void TestZipXMLEvents::clickIgnoredWhileBuilding()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    w.Lst_XMLRows->AddItem(QStringLiteral("a|uno"));
    w.setStatus(QStringLiteral("Letto Doc. : 1"));
    // While B_Building is set, the click still selects in the view but the status keeps the
    // building text; the flag is cleared at the end.
    w.B_Building = true;
    QTest::mouseClick(w.Lst_XML->viewport(), Qt::LeftButton, {}, rowCenter(w.Lst_XML, 0));
    QVERIFY(w.Lst_XMLRows->Selected(0));
    QCOMPARE(w.status(), QStringLiteral("Letto Doc. : 1"));
    w.B_Building = false;
}

// A right click on a row of a selection of three leaves the selection and the current
// row as they were, and shows the list in the viewer under a title.
void TestZipXMLEvents::rightButtonKeepsSelectionAndShowsList()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    // setLayout(0) gives the rows a layout without a list build, so the rows added below stand as
    // given.
    w.Lst_XMLRows->setLayout(0);
    const QStringList rows{QStringLiteral("a | uno"), QStringLiteral("b | due"), QStringLiteral("c | tre"),
                           QStringLiteral("d | quattro"), QStringLiteral("e | cinque")};
    for (const QString& r : rows)
        w.Lst_XMLRows->AddItem(r);
    for (int i : {0, 1, 2})
        w.Lst_XMLRows->setSelected(i, true);
    w.Lst_XMLRows->setListIndex(2);
    // LISTA.TXT's first line is built from this header text.
    w.Lbl_Hed->setText(QStringLiteral(" Data |  Nome  | Allegato"));
    w.setStatus(QString());
    QWidget* vp = w.Lst_XML->viewport();

    // A right press on row 4 must not move the selection or the current row, and starts nothing
    // yet.
    QTest::mousePress(vp, Qt::RightButton, {}, rowCenter(w.Lst_XML, 4));
    QCOMPARE(w.Lst_XMLRows->selectedRows(), (QList<int>{0, 1, 2}));
    QCOMPARE(w.Lst_XMLRows->ListIndex(), 2);
    QVERIFY(fx.env.launcher().starts.isEmpty());
    QTest::mouseRelease(vp, Qt::RightButton, {}, rowCenter(w.Lst_XML, 4));
    // Across the press, release and double click, exactly one start happens: the list viewer with
    // LISTA.TXT.
    QTest::mouseDClick(vp, Qt::RightButton, {}, rowCenter(w.Lst_XML, 4));

    QCOMPARE(w.Lst_XMLRows->selectedRows(), (QList<int>{0, 1, 2}));
    QCOMPARE(w.Lst_XMLRows->ListIndex(), 2);
    QCOMPARE(w.status(), QString());           // no selection change, no count
    QVERIFY(fx.env.dialogs().calls.isEmpty()); // the right button double-clicks nothing
    const auto& starts = fx.env.launcher().starts;
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts.first().program, G_PgmVisualizzatore);
    const QString file = G_DirApp + QStringLiteral("LISTA.TXT");
    QCOMPARE(starts.first().args, QStringList{file});
    // The folder key must be known, because it ends the file's first line.
    const QString key = w.FolderKey();
    QVERIFY(!key.isEmpty());
    // The header " Data |  Nome  | Allegato" is expected as "_Data !  Nome  ! Allegato": the
    // leading blank turns into "_" and each "|" into "!", followed by "  :  " and the key; then
    // each row as given, with every line ending in CR LF.
    QCOMPARE(QString::fromUtf8(TestEnv::readFile(file)),
             QStringLiteral("_Data !  Nome  ! Allegato  :  ") + key + QStringLiteral("\r\n") +
                 rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // A left press still selects as before.
    QTest::mouseClick(vp, Qt::LeftButton, {}, rowCenter(w.Lst_XML, 4));
    // A left click on row 4 replaces the selection with that row alone and counts it.
    QCOMPARE(w.Lst_XMLRows->selectedRows(), QList<int>{4});
    QCOMPARE(w.status(), QStringLiteral("1 righe selezionate"));
}

void TestZipXMLEvents::listViewerThatCannotStart()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    w.Lst_XMLRows->AddItem(QStringLiteral("a | uno"));
    // With starts failing, a right click shows one Critical message naming G_PgmVisualizzatore and
    // beeps once.
    fx.env.launcher().startsSucceed = false;
    QTest::mouseClick(w.Lst_XML->viewport(), Qt::RightButton, {}, rowCenter(w.Lst_XML, 0));
    QCOMPARE(fx.messages(),
             QStringList{QStringLiteral("Impossibile avviare il programma :\r\n") + G_PgmVisualizzatore});
    QCOMPARE(fx.env.dialogs().calls.first().icon(), int(vb::Critical));
    QCOMPARE(fx.env.dialogs().beeps, 1);
}

void TestZipXMLEvents::bigFont_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("beeps");
    // Size 7 grows by one point; at 8 the button only beeps.
    QTest::newRow("7 grows to 8") << 7 << 8 << 0;
    QTest::newRow("8 only beeps") << 8 << 8 << 1;
}

void TestZipXMLEvents::bigFont()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, beeps);
    Fixture fx;
    F_ZipXML& w = fx.open();
    // The list and its header label start at the same size and must end at the same one.
    for (QWidget* wd : {static_cast<QWidget*>(w.Lst_XML), static_cast<QWidget*>(w.Lbl_Hed)}) {
        QFont f = wd->font();
        f.setPointSize(from);
        wd->setFont(f);
    }
    const QString family = w.Lst_XML->font().family();
    // Only the point size may change; the family is checked below.
    QTest::mouseClick(w.Cmd_Big, Qt::LeftButton);
    QCOMPARE(w.Lst_XML->font().pointSize(), to);
    QCOMPARE(w.Lbl_Hed->font().pointSize(), to);
    QCOMPARE(w.Lst_XML->font().family(), family);
    QCOMPARE(fx.env.dialogs().beeps, beeps);
}

// entries: how many folders the box holds; current: its index; answer: to the question.
void TestZipXMLEvents::delDir_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left"); // what the box holds after, by folder name
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QStringList>("messages"); // <shown> is the folder shown
    QTest::addColumn<int>("beeps");
    const QString ask = QStringLiteral("Confermi eliminazione dall'elenco della cartella :\r\n<shown>");
    // No entries gives a beep and no message; nothing shown gives a Critical message and a beep;
    // No gives the question and a beep; Yes gives the question and no beep.
    QTest::newRow("no entries") << 0 << -1 << 0 << QStringList() << -1 << QStringList() << 1;
    QTest::newRow("nothing shown") << 3 << -1 << 0 << QStringList{"A", "B", "C"} << -1
                                   << QStringList{"Nessuna Cartella Selezionata !!"} << 1;
    QTest::newRow("No") << 3 << 1 << int(vb::No) << QStringList{"A", "B", "C"} << 1 << QStringList{ask} << 1;
    QTest::newRow("Yes, three entries")
        << 3 << 1 << int(vb::Yes) << QStringList{"A", "C"} << 0 << QStringList{ask} << 0;
    QTest::newRow("Yes, the first entry")
        << 3 << 0 << int(vb::Yes) << QStringList{"B", "C"} << 0 << QStringList{ask} << 0;
    QTest::newRow("Yes, the last entry left")
        << 1 << 0 << int(vb::Yes) << QStringList() << -1 << QStringList{ask} << 0;
}

void TestZipXMLEvents::delDir()
{
    QFETCH(int, entries);
    QFETCH(int, current);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    QFETCH(int, currentAfter);
    QFETCH(QStringList, messages);
    QFETCH(int, beeps);
    Fixture fx;
    // Pth_0 and DirID are cleared so the box holds only the entries written below.
    IniFile::write(kIni, kSec, QStringLiteral("Pth_0"), QString());
    IniFile::write(kIni, kSec, QStringLiteral("DirID"), QString());
    const QString base = fx.env.work();
    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // The archive knows the folders and their files.
    QCOMPARE(MDB_Create(Pth_DirTmpMDB), 0);
    ado::Connection cn;
    cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
    Upd_Tabs_Compact(cn);
    // Each entry gets an INI path Pth_i, a DIRBASE row of type 'E' and one FILES row under the
    // same folder key.
    for (int i = 0; i < entries; ++i) {
        const QString path = base + names[i] + QLatin1Char('/');
        IniFile::write(kIni, kSec, QStringLiteral("Pth_") + QString::number(i), path);
        cn.Execute(QStringLiteral(
                       "INSERT INTO DIRBASE (cod_firma, des_cartella, flg_tipo_cartella) VALUES (?, ?, 'E')"),
                   {MDB_FolderKey(path), path});
        cn.Execute(QStringLiteral("INSERT INTO FILES (cod_firma, des_file, des_fileonly) VALUES (?, ?, ?)"),
                   {MDB_FolderKey(path), path + names[i] + QStringLiteral(".xml"),
                    names[i] + QStringLiteral(".xml")});
    }
    // count reads a whole table and returns its row count; at the end both tables must still hold
    // one row per entry, so removing a folder from the box leaves the archive as it was.
    auto count = [&](const QString& table) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM ") + table, cn, ado::adOpenStatic, ado::adLockReadOnly);
        const qint64 n = rs.RecordCount();
        rs.Close();
        return n;
    };
    F_ZipXML& w = fx.open();
    // The box is filled from the INI when the window opens, one item per Pth entry.
    QCOMPARE(w.Cmb_FoldXML->count(), entries);
    w.Cmb_FoldXML->setCurrentIndex(current);
    const QString shown = current >= 0 ? base + names[current] + QLatin1Char('/') : QString();
    w.Lbl_LastDo->setToolTip(QStringLiteral("0 | Click-Dx per Cambio Data"));
    // The shown folder's rows and last ZIP date.
    w.Lbl_LastDo->setText(QStringLiteral("2024/01/12"));
    // One row for the first folder's file, selected and counted, so the test can check that a
    // removal clears the selection.
    if (entries > 0)
        w.Lst_XMLRows->AddItem(QStringLiteral("20240110 | ") + names[0] + QStringLiteral(".xml"),
                               base + names[0] + QStringLiteral("/") + names[0] + QStringLiteral(".xml"),
                               names[0] + QStringLiteral(".xml"));
    if (entries > 0) { // the row is selected
        w.Lst_XMLRows->setSelectedRows({true});
        w.Lst_XML_Click();
        QCOMPARE(w.status(), QStringLiteral("1 righe selezionate"));
        QVERIFY(w.Cmd_ViewXML->isEnabled());
    }
    // An answer of 0 queues nothing, for the rows that never ask.
    if (answer) fx.env.dialogs().answer(answer);

    QTest::mouseClick(w.Cmd_DelDir, Qt::LeftButton);

    QStringList have;
    // The remaining folders are compared by their last path component, so ".../B/" gives "B".
    for (int i = 0; i < w.Cmb_FoldXML->count(); ++i)
        have << QDir(w.Cmb_FoldXML->itemText(i)).dirName();
    QCOMPARE(have, left);
    QCOMPARE(w.Cmb_FoldXML->currentIndex(), currentAfter);
    // The text is blank exactly when no entry is current.
    QCOMPARE(w.Cmb_FoldXML->currentText().trimmed().isEmpty(), currentAfter < 0);
    for (QString& m : messages)
        m.replace(QStringLiteral("<shown>"), shown);
    QCOMPARE(fx.messages(), messages);
    if (!messages.isEmpty() && answer) {
        const auto& q = fx.env.dialogs().calls.first();
        // The question defaults to No through DefaultButton2.
        QCOMPARE(q.style, int(vb::YesNo | vb::Question | vb::DefaultButton2));
        QCOMPARE(q.title, F_ZipXML::Caption());
    }
    if (!messages.isEmpty() && !answer) QCOMPARE(fx.env.dialogs().calls.first().icon(), int(vb::Critical));
    QCOMPARE(fx.env.dialogs().beeps, beeps);
    // The folder choice ran for the entry made current.
    // With the last one gone, no folder's rows, date or key is left.
    const bool noneLeft = entries > 0 && left.isEmpty();
    // After Yes, the key is the one of the folder now current; with none left it is empty;
    // otherwise it reads "0".
    const QString wantKey = currentAfter >= 0 && answer == vb::Yes
                                ? QString::number(MDB_FolderKey(w.Cmb_FoldXML->itemText(currentAfter)))
                            : noneLeft ? QString()
                                       : QStringLiteral("0");
    QCOMPARE(w.FolderKey(), wantKey);
    // The one row stays unless a folder was removed.
    QCOMPARE(w.Lst_XMLRows->ListCount(), entries > 0 && answer != vb::Yes ? 1 : 0);
    if (noneLeft)
        QCOMPARE(w.Lbl_LastDo->text(), QStringLiteral("__/__/____"));
    // The list of another folder or of none: nothing is selected any more.
    if (entries > 0 && answer == vb::Yes) {
        QCOMPARE(w.status(), QStringLiteral("0 righe selezionate"));
        QVERIFY(!w.Cmd_ViewXML->isEnabled());
    }
    else if (answer != vb::Yes)
        QCOMPARE(w.Lbl_LastDo->text(), QStringLiteral("2024/01/12"));
    // DIRBASE and FILES keep all their rows in every case.
    QCOMPARE(count(QStringLiteral("DIRBASE")), entries);
    QCOMPARE(count(QStringLiteral("FILES")), entries);
    cn.Close();
}

// The ZIP folder chosen in the folder chooser under the key "PCLR".
void TestZipXMLEvents::dirZip_data()
{
    QTest::addColumn<QString>("script");  // "ok": choose the folder; "cancel": leave
    QTest::addColumn<QString>("inviati"); // at folder/Inviati before: "", "dir", "file"; or "read-only"
    // changed says whether Txt_DirZIP takes the chosen folder.
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted, Inviati made") << "ok"
                                            << "" << true << "";
    QTest::newRow("accepted, Inviati kept") << "ok"
                                            << "dir" << true << "";
    QTest::newRow("accepted, a file in the way of Inviati")
        << "ok"
        << "file" << true
        << "Impossibile creare la cartella :\r\n<folder>/Inviati\r\n( un file ha lo stesso nome )";
    QTest::newRow("accepted, the ZIP folder read-only")
        << "ok"
        << "read-only" << true
        << "Impossibile creare la cartella :\r\n<folder>/Inviati\r\n( cartella non scrivibile )";
    QTest::newRow("cancelled with an older choice stored") << "cancel"
                                                           << "" << false << "";
}

void TestZipXMLEvents::dirZip()
{
    QFETCH(QString, script);
    QFETCH(QString, inviati);
    QFETCH(bool, changed);
    QFETCH(QString, message);
    Fixture fx;
    // The chosen folder's name holds a blank, which the expected text keeps as it is.
    const QString chosen = fx.env.work() + QStringLiteral("Zip Commercialista");
    QDir().mkpath(chosen);
    if (inviati == QLatin1String("dir"))
        fx.env.writeFile(chosen + QStringLiteral("/Inviati/vecchio.zip"), "PK");
    if (inviati == QLatin1String("file")) fx.env.writeFile(chosen + QStringLiteral("/Inviati"), "x");
    std::optional<SmallDisk> disk;
    if (inviati == QLatin1String("read-only")) {
        // The read-only row mounts a read-only file system on the chosen folder, so Inviati cannot
        // be created in it.
        disk.emplace(chosen);
        if (!disk->mounted()) QSKIP("no file system can be mounted here");
        QVERIFY(disk->readOnly());
    }
    const QString older = fx.env.work() + QStringLiteral("vecchia");
    QDir().mkpath(older);
    // The chooser's last folder under the key PCLR is stored beforehand; the chooser must start
    // there.
    IniFile::write(kIni, QStringLiteral("Fold_Folders"), QStringLiteral("PCLR"), older);
    F_ZipXML& w = fx.open();
    // An earlier ZIP folder text that a cancel must leave as it is.
    w.Txt_DirZIP.setText(QStringLiteral("/prima/"));

    QString startedAt;
    // The modal runner stands in for running the chooser modally: it shows and activates the form,
    // records its caller key and start folder, then either sets the folder and presses OK or
    // presses Quit.
    setModalRunner([&](VbForm& form) {
        auto& f = static_cast<F_Fold&>(form);
        form.show();
        form.Activate();
        QCOMPARE(f.callerKey(), QStringLiteral("PCLR"));
        startedAt = f.dirPath();
        if (script == QLatin1String("ok")) {
            f.setDirPath(chosen);
            f.Cmd_OK_Click();
        } else {
            f.Cmd_Quit_Click();
        }
        fx.env.dialogs().beeps = 0; // the chooser beeps at each folder change
    });
    QTest::mouseClick(w.Cmd_DirZIP, Qt::LeftButton);
    // The runner is cleared right afterwards, so later modal forms are not driven by this script.
    setModalRunner({});

    QCOMPARE(startedAt, older); // the chooser starts where it was left
    // On OK the text becomes the chosen folder with "/" added, even in the rows where Inviati
    // could not be made.
    QCOMPARE(w.Txt_DirZIP.Text(), changed ? chosen + QLatin1Char('/') : QStringLiteral("/prima/"));
    QCOMPARE(QFileInfo(chosen + QStringLiteral("/Inviati")).isDir(),
             inviati != QLatin1String("file") && inviati != QLatin1String("read-only") && changed);
    if (inviati == QLatin1String("dir"))
        QVERIFY(QFile::exists(chosen + QStringLiteral("/Inviati/vecchio.zip")));
    // Inviati is never created in the older, stored folder.
    QVERIFY(!QFileInfo::exists(older + QStringLiteral("/Inviati")));
    QCOMPARE(fx.messages(), message.isEmpty()
                                ? QStringList()
                                : QStringList{QString(message).replace(QStringLiteral("<folder>"), chosen)});
    // A beep comes only with a message.
    QCOMPARE(fx.env.dialogs().beeps > 0, !message.isEmpty());
}

// The right button opens the ZIP folder; the left one alone does not.
void TestZipXMLEvents::dirZipRightButtonOpensFolder()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    const QString zip = fx.env.work() + QStringLiteral("zip/");
    QVERIFY(QDir().mkpath(zip));
    // Blanks are written before the path; the folder that gets started is expected without them.
    w.Txt_DirZIP.setText(QStringLiteral("  ") + zip);
    // A right click alone opens the folder and raises no dialog.
    QTest::mouseClick(w.Cmd_DirZIP, Qt::RightButton);
    const auto& starts = fx.env.launcher().starts;
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts.first().kind, QStringLiteral("folder"));
    QCOMPARE(starts.first().program, zip);
    QVERIFY(fx.env.dialogs().calls.isEmpty());
}

// The mouse passing over the three labels lays the window out again: a window made
// smaller than its least size grows back.
void TestZipXMLEvents::labelsRunLayout()
{
    Fixture fx;
    F_ZipXML& w = fx.open();
    for (QLabel* l : {w.Label1, w.Label5, w.Lbl_FodZIP}) {
        // wanted is 40 pixels more than the current width and N_MinWidth is 15 times it: for a
        // width of 600, wanted is 640 and N_MinWidth 9600, and after the move the window must be
        // 640 wide.
        const int wanted = w.width() + 40;
        w.N_MinWidth = wanted * 15;
        // A move event with no buttons is sent straight to the label at its point (2, 2), with the
        // matching global position; each label gets its own round with a new least size.
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), l->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(l, &move);
        QCOMPARE(w.width(), wanted);
    }
}

// A double click on the ZIP folder's label offers the user's VirtualStore folder.
void TestZipXMLEvents::virtualStoreFromLabel_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("Yes opens it") << true << int(vb::Yes) << true;
    QTest::newRow("No beeps") << true << int(vb::No) << false;
    QTest::newRow("no VirtualStore: only a beep") << false << 0 << false;
}

void TestZipXMLEvents::virtualStoreFromLabel()
{
    QFETCH(bool, store);
    QFETCH(int, answer);
    QFETCH(bool, opened);
    Fixture fx;
    // LOCALAPPDATA is saved, pointed under the test root and restored right after the double
    // click, before any check can end the test early.
    const QByteArray oldLocal = qgetenv("LOCALAPPDATA");
    const QString local = fx.env.root() + QStringLiteral("local");
    qputenv("LOCALAPPDATA", local.toUtf8());
    // The VirtualStore folder exists only in the rows with store.
    if (store) QDir().mkpath(local + QStringLiteral("/VirtualStore"));
    F_ZipXML& w = fx.open();
    if (answer) fx.env.dialogs().answer(answer);
    QTest::mouseDClick(w.Lbl_FodZIP, Qt::LeftButton);
    if (oldLocal.isNull())
        qunsetenv("LOCALAPPDATA");
    else
        qputenv("LOCALAPPDATA", oldLocal);
    const QString path = local + QStringLiteral("/VirtualStore/");
    // With a store, the question names it with a final "/" under the title OpenVirtualStore;
    // without one there is no question, only a beep.
    QCOMPARE(fx.messages(),
             store ? QStringList{QStringLiteral("Confermi apertura cartella :\r\n") + path} : QStringList());
    if (store) QCOMPARE(fx.env.dialogs().calls.first().title, QStringLiteral("OpenVirtualStore"));
    QCOMPARE(fx.env.launcher().starts.size(), opened ? 1 : 0);
    if (opened) QCOMPARE(fx.env.launcher().starts.first().program, path);
    // A beep sounds unless the folder is opened.
    QCOMPARE(fx.env.dialogs().beeps, opened ? 0 : 1);
}

int main(int argc, char** argv)
{
    // SmallDisk::prepare() is called before the QApplication is made and before any test runs.
    SmallDisk::prepare();
    QApplication app(argc, argv);
    TestZipXMLEvents t;
    // qExec runs the private slots in declaration order, and argc and argv are passed on so that
    // tests can be picked from the command line.
    return QTest::qExec(&t, argc, argv);
}
#include "tst_zipxml_events.moc"
