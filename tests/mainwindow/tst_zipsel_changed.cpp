// The folder changes between "Vedi nuovi Files" and what is done with the listed rows: the
// ZIP packs and marks only the files as they were listed, the send dates go to the FILES
// row of the listed file (name and length, not the first row of the name), no road that
// opens a listed file waits on a named pipe or hands on a folder, the attachment shown is
// the listed invoice's own, and the mail carries only the ZIP just made.
#include "support/ListFixture.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedDialogs.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace listfx;

namespace
{

// Frees whoever is stuck on a named pipe, after a while (15 s), so that a run that waits on
// the pipe fails the test instead of hanging it. A reader stuck on it gets a writer that opens
// and closes it over and over (the reader reaches its end); a writer gets a reader that keeps
// it open and drains it (the writer goes on).
class PipeWatchdog
{
  public:
    enum Frees { Reader, Writer };
    explicit PipeWatchdog(const QString& path, Frees frees = Reader) : path_(QFile::encodeName(path))
    {
        thread_ = std::thread([this, frees] {
            using namespace std::chrono_literals;
            for (int i = 0; i < 150 && !stop_; ++i)
                std::this_thread::sleep_for(100ms);
            if (frees == Reader)
                freeReader();
            else
                freeWriter();
        });
    }
    ~PipeWatchdog()
    {
        stop_ = true;
        thread_.join();
    }
    bool fired() const { return fired_; }

  private:
    void freeReader()
    {
        using namespace std::chrono_literals;
        while (!stop_) {
            struct stat st;
            if (::stat(path_.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    fired_ = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(100ms);
        }
    }
    void freeWriter()
    {
        using namespace std::chrono_literals;
        int fd = -1;
        while (!stop_) {
            if (fd < 0) {
                fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
                if (fd >= 0) fired_ = true;
            }
            char buf[4096];
            if (fd >= 0)
                while (::read(fd, buf, sizeof buf) > 0) {
                }
            std::this_thread::sleep_for(100ms);
        }
        if (fd >= 0) ::close(fd);
    }

    QByteArray path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

bool makePipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// The send date of the FILES row of that name and length; invalid for none, "null" text
// for a row without one.
QString datSendOf(ado::Connection& cn, const QString& name, qint64 length)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT dat_send FROM FILES WHERE ") + kExactName +
                QStringLiteral(" AND val_lunfile=? ORDER BY rowid"),
            cn, ado::adOpenStatic, ado::adLockReadOnly, QVariantList{name, double(length)});
    QString out;
    if (!rs.EOF_()) {
        const QVariant v = rs[0].Value();
        out = v.isNull() ? QStringLiteral("null") : v.toDate().toString(Qt::ISODate);
    }
    rs.Close();
    return out;
}

int sevenZipRuns(Fixture& fx)
{
    int runs = 0;
    for (const RecordingLauncher::Start& s : fx.env.launcher().starts)
        if (s.kind == QStringLiteral("wait")) ++runs;
    return runs;
}

const QString kChanged = QStringLiteral(" è cambiato dopo l'elenco: rileggere la cartella.");

// Every byte in the folder and below it: a file holding needle.
QStringList holding(const QString& folder, const QByteArray& needle)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!QFileInfo(f).isSymLink() && TestEnv::readFile(f).contains(needle)) found << f;
    }
    return found;
}

// A ZIP of one private file, made by the real 7z.
QString privateZip(Fixture& fx, const QByteArray& secret)
{
    const QString dir = fx.env.work() + QStringLiteral("privati/");
    QDir().mkpath(dir);
    fx.env.writeFile(dir + QStringLiteral("conto.txt"), secret);
    const QString zip = dir + QStringLiteral("conto.zip");
    const Launcher::Result r = runProcessAndWait(
        QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bd"),
                               QStringLiteral("--"), zip, dir + QStringLiteral("conto.txt")});
    return r.started && r.exitCode == 0 ? zip : QString();
}

// An invoice of that number with a text attachment.
QByteArray withText(const QString& number, const QByteArray& text)
{
    Doc d{number};
    d.attach = QStringLiteral("nota.txt");
    QByteArray xml = invoiceXml(d);
    xml.replace("</NomeAttachment>", "</NomeAttachment><Attachment>" + text.toBase64() + "</Attachment>");
    return xml;
}

const QByteArray kSecret = "IBAN IT60X0542811101000000123456 password=segreta";

// Three invoices written in the fixture's folder, received on 10, 12 and 11 January: in the
// list, by date, 00003 comes second.
struct Three {
    QStringList names{QStringLiteral("IT01234567890_00001.xml"), QStringLiteral("IT01234567890_00002.xml"),
                      QStringLiteral("IT01234567890_00003.xml")};
    QList<QDateTime> received{day(2024, 1, 10), day(2024, 1, 12), day(2024, 1, 11)};
};

Three writeThree(Fixture& fx)
{
    Three t;
    for (int i = 0; i < 3; ++i)
        fx.write(t.names[i], Doc{QString::number(i + 1)}, t.received[i]);
    return t;
}

// The ZIP folder of a run, made in the test's work folder.
QString zipFolder(Fixture& fx)
{
    const QString dir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(dir);
    return dir;
}

// The ZIP mailed through the desktop mail client: 7z runs for real, xdg-email stands in as
// a program that ends with 0 and reads nothing.
void mailByDesktopClient(Fixture& fx)
{
    IniFile::write(kIni, QStringLiteral("MailXML"), QStringLiteral("Mode"), QStringLiteral("MAPI"));
    IniFile::write(kIni, QStringLiteral("MailXML"), QStringLiteral("Indir"), QStringLiteral("studio@x.it"));
    fx.env.launcher().onRun = &sevenZipForReal;
}

} // namespace

class TestZipSelChanged : public QObject
{
    Q_OBJECT
  private slots:
    void zipChecksEachFile_data();
    void zipChecksEachFile();
    void stampsTheFilesOwnRow_data();
    void stampsTheFilesOwnRow();
    void marksTheListedFilesRow_data();
    void marksTheListedFilesRow();
    void openersRefusePipesAndFolders_data();
    void openersRefusePipesAndFolders();
    void packsWhatWasChecked_data();
    void packsWhatWasChecked();
    void zipNamesTakenByLinks_data();
    void zipNamesTakenByLinks();
    void zipChangedBeforeMail_data();
    void zipChangedBeforeMail();
    void attachmentOfTheListedFile_data();
    void attachmentOfTheListedFile();
    void attachmentNeverOfAnother();
    void listFileIsAPipe();
};

// Three listed invoices, all selected, a definitive ZIP asked for; the second in list order
// (00003) is no longer what the list showed when the ZIP runs. "link to no invoice" is so
// at list time already: a link named like an invoice to a file that is none. "while
// packing" changes it into a pipe while 7z packs the file before it.
void TestZipSelChanged::zipChecksEachFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("runs"); // 7z runs before the stop
    QTest::newRow("replaced by a folder") << QStringLiteral("folder") << 0;
    QTest::newRow("replaced by a named pipe") << QStringLiteral("pipe") << 0;
    QTest::newRow("a link to a file that is no invoice") << QStringLiteral("link to no invoice") << 0;
    QTest::newRow("another invoice of another length, same time") << QStringLiteral("other invoice") << 0;
    QTest::newRow("deleted") << QStringLiteral("deleted") << 0;
    QTest::newRow("replaced by a pipe while 7z packs the file before it")
        << QStringLiteral("while packing") << 1;
}

void TestZipSelChanged::zipChecksEachFile()
{
    QFETCH(QString, change);
    QFETCH(int, runs);
    Fixture fx;
    fx.archive(true);
    const Three three = writeThree(fx);
    const QStringList& names = three.names;
    const QString changed = fx.folder + names[2];
    if (change == QStringLiteral("link to no invoice")) {
        const QString other =
            fx.env.writeFile(fx.env.work() + QStringLiteral("segreto.txt"), "non una fattura");
        Fixture::setModified(other, three.received[2]);
        QVERIFY(QFile::remove(changed));
        QVERIFY(QFile::link(other, changed));
    }
    const QString zipDir = zipFolder(fx);
    const QString stem = zipDir + QStringLiteral("20240112_RIF_") + fx.key();
    PipeWatchdog watchdog(changed);
    fx.env.launcher().onRun = [&](const QString& program, const QStringList& args, const QString& dir) {
        if (change == QStringLiteral("while packing") && QFileInfo(args.last()).fileName() == names[0]) {
            QFile::remove(changed);
            makePipe(changed);
        }
        return RecordingLauncher::runForReal(program, args, dir);
    };

    F_ZipXML& w = listedAndSelected(fx, zipDir);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 3);
    QCOMPARE(w.Lst_XMLRows->FileName(1), names[2]);
    const QStringList iniBefore = IniFile::readSection(kIni, kSec);

    if (change == QStringLiteral("folder")) {
        QVERIFY(QFile::remove(changed));
        QVERIFY(QDir().mkpath(changed));
        fx.env.writeFile(changed + QStringLiteral("/inside.xml"), invoiceXml(Doc{QStringLiteral("9")}));
    } else if (change == QStringLiteral("pipe")) {
        QVERIFY(QFile::remove(changed));
        QVERIFY(makePipe(changed));
    } else if (change == QStringLiteral("other invoice")) {
        Doc d{QStringLiteral("3000")};
        d.destin = QStringLiteral("GAMMA SPA ALTRA");
        fx.write(names[2], d, three.received[2]);
    } else if (change == QStringLiteral("deleted")) {
        QVERIFY(QFile::remove(changed));
    } else if (change == QStringLiteral("while packing")) {
        QVERIFY(!QFileInfo(changed).isSymLink());
    }
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes); // confirm; "Definitiva ?" would be next
    w.Cmd_ZipSel_Click();

    QVERIFY2(!watchdog.fired(), "the run waited on the pipe");
    const QStringList messages = fx.env.dialogs().messages();
    QVERIFY2(messages.contains(QStringLiteral("Il file ") + changed + kChanged +
                               QStringLiteral("\r\nFile ZIP NON creato.")),
             qPrintable(messages.join(QLatin1Char('|'))));
    QVERIFY(!messages.contains(QStringLiteral("Definitiva ?")));
    QCOMPARE(sevenZipRuns(fx), runs);
    QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail NON Inviata."));
    QVERIFY(w.Cmd_ZipSel->isEnabled());
    QVERIFY(w.Cmb_FoldXML->isEnabled());
    // Nothing packed is left, nothing is marked or listed as sent.
    QVERIFY(!QFileInfo::exists(stem + QStringLiteral("_XML.ZIP")));
    QVERIFY(!QFileInfo::exists(stem + QStringLiteral("_XML.ZIP.tmp.zip")));
    QVERIFY(!QFileInfo::exists(stem + QStringLiteral("_ZIPLIST.TXT")));
    QCOMPARE(IniFile::readSection(kIni, kSec), iniBefore);
    for (const QString& n : names)
        QVERIFY(!datSend(fx.cn, n).isValid());
    QVERIFY(Fixture::log().contains(QStringLiteral("---XML-ZIP CAMBIATO : ") + changed));
    // A run stopped before any 7z does not log one as about to start.
    if (runs == 0) QVERIFY(!Fixture::log().contains(QStringLiteral("XML-ZIP Shell-00")));
}

// An archived invoice, sent or not, overwritten under its name by another of another
// length before the list: the list records a second row and shows the new file's own send
// date (none); the definitive ZIP packs the new file and dates its row, and the old row
// keeps what it had. With rowGone the new file's row is deleted after the list: nothing is
// marked and the clerk is told.
void TestZipSelChanged::stampsTheFilesOwnRow_data()
{
    QTest::addColumn<bool>("oldSent");
    QTest::addColumn<bool>("rowGone");
    QTest::newRow("the old invoice was never sent") << false << false;
    QTest::newRow("the old invoice was sent") << true << false;
    QTest::newRow("the new file's row deleted after the list") << false << true;
}

void TestZipSelChanged::stampsTheFilesOwnRow()
{
    QFETCH(bool, oldSent);
    QFETCH(bool, rowGone);
    Fixture fx;
    fx.archive(true);
    const QString name = QStringLiteral("IT01234567890_00001.xml");
    const QString path = fx.write(name, Doc{QStringLiteral("1")}, day(2024, 1, 10));
    const qint64 oldLength = QFileInfo(path).size();
    const QDateTime oldDate(QDate(2024, 1, 20), QTime(0, 0));
    fx.record(path, oldSent ? QVariant(oldDate) : QVariant());
    Doc other{QStringLiteral("1")};
    other.destin = QStringLiteral("GAMMA DISTRIBUZIONE SPA");
    const QByteArray bytes = TestEnv::readFile(fx.write(name, other, day(2024, 1, 10)));
    const qint64 newLength = bytes.size();
    QVERIFY(newLength != oldLength);
    const QString zipDir = zipFolder(fx);
    fx.env.launcher().onRun = &RecordingLauncher::runForReal;

    F_ZipXML& w = listedAndSelected(fx, zipDir);
    QCOMPARE(fx.filesRows(name), qint64(2));
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    QVERIFY2(w.Lst_XMLRows->Field(0, 10).isEmpty(), qPrintable(w.Lst_XMLRows->List(0)));
    if (rowGone) fx.cn.Execute(QStringLiteral("DELETE FROM FILES WHERE val_lunfile=?"), {double(newLength)});
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    QVERIFY(fx.env.dialogs().allAnswered());
    const QString zip = zipDir + QStringLiteral("20240110_RIF_") + fx.key() + QStringLiteral("_XML.ZIP");
    QCOMPARE(extracted(zip, fx.env.work() + QStringLiteral("out")),
             (QMap<QString, QByteArray>{{name, bytes}}));
    const QString told = QStringLiteral("Data di invio NON assegnata: file non presenti in Archivio\r\n"
                                        "(rileggere la cartella) :\r\n\r\n") +
                         name;
    QCOMPARE(fx.env.dialogs().messages().contains(told), rowGone);
    if (rowGone) {
        QCOMPARE(datSendOf(fx.cn, name, oldLength), QStringLiteral("null"));
        const QString now = datSendOf(fx.cn, name, newLength); // recorded afresh by the new list
        QVERIFY2(now.isEmpty() || now == QStringLiteral("null"), qPrintable(now));
        return;
    }
    QCOMPARE(datSendOf(fx.cn, name, newLength), fx.env.clock().now().date().toString(Qt::ISODate));
    QCOMPARE(datSendOf(fx.cn, name, oldLength),
             oldSent ? oldDate.date().toString(Qt::ISODate) : QStringLiteral("null"));
    // The list built again from the start shows the file as sent.
    w.Lbl_LastDo->setText(QStringLiteral("__/__/____"));
    w.Cmd_ListNew_Click();
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    QVERIFY(!w.Lst_XMLRows->Field(0, 10).isEmpty());
}

// The other roads that mark or clear send dates, on a file overwritten by another of another
// length before the list (two FILES rows of the name): the listed file's own row changes,
// the old one keeps its date. With rowGone the listed file's row is deleted after the list:
// nothing is marked and the clerk is told.
void TestZipSelChanged::marksTheListedFilesRow_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("rowGone");
    for (const char* road : {"ZIP right click", "header, set", "header, clear", "rule 1"}) {
        QTest::addRow("%s", road) << QString::fromLatin1(road) << false;
        QTest::addRow("%s, row gone", road) << QString::fromLatin1(road) << true;
    }
}

void TestZipSelChanged::marksTheListedFilesRow()
{
    QFETCH(QString, road);
    QFETCH(bool, rowGone);
    Fixture fx;
    fx.archive(true);
    const QString name = QStringLiteral("IT01234567890_00001.xml");
    const QString path = fx.write(name, Doc{QStringLiteral("1")}, day(2024, 1, 20));
    const qint64 oldLength = QFileInfo(path).size();
    const bool clear = road == QStringLiteral("header, clear");
    const QDate oldDate(2024, 1, 25), newDate(2024, 2, 2);
    fx.record(path, clear ? QVariant(QDateTime(oldDate, QTime(0, 0))) : QVariant());
    Doc other{QStringLiteral("1")};
    other.destin = QStringLiteral("GAMMA DISTRIBUZIONE SPA");
    fx.write(name, other, day(2024, 1, 20));
    const qint64 newLength = QFileInfo(path).size();
    if (clear) {
        XML_Stru r;
        XML_ReadHeader(path, r);
        bool was = false;
        MDB_FilesSave(fx.cn, r, was);
        fx.cn.Execute(QStringLiteral("UPDATE FILES SET dat_send=? WHERE val_lunfile=?"),
                      {QDateTime(newDate, QTime(0, 0)), double(newLength)});
    }
    const int layout = road == QStringLiteral("rule 1") ? 5 : 0;
    F_ZipXML& w = fx.open(layout);
    w.Cmd_ListNew_Click();
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    QCOMPARE(fx.filesRows(name), qint64(2));
    w.Lst_XMLRows->selectAll(true);
    if (rowGone) fx.cn.Execute(QStringLiteral("DELETE FROM FILES WHERE val_lunfile=?"), {double(newLength)});
    const QString before = datSendOf(fx.cn, name, oldLength);

    if (road == QStringLiteral("ZIP right click")) {
        w.Lbl_LastDo->setText(QStringLiteral("2024/03/15"));
        w.Cmd_ZipSel_MouseUp(2, 0, 0, 0);
    } else if (road == QStringLiteral("rule 1")) {
        fx.env.dialogs().answer(vb::Yes).answerInput(QStringLiteral("1"));
        w.Cmd_DoDateSend_Click();
    } else {
        fx.env.dialogs().answer(vb::Yes);
        if (!clear) fx.env.dialogs().answer(vb::No); // the reception month
        w.Lbl_Hed_MouseUp(2, clear ? 0 : 2, 0, 0);
    }

    QVERIFY(fx.env.dialogs().allAnswered());
    QCOMPARE(datSendOf(fx.cn, name, oldLength), before);
    const QStringList messages = fx.env.dialogs().messages();
    const QString told = QStringLiteral("Data di invio NON assegnata: file non presenti in Archivio\r\n"
                                        "(rileggere la cartella) :\r\n\r\n") +
                         name;
    QCOMPARE(messages.contains(told), rowGone);
    if (rowGone) {
        // The list built again may record the file afresh, without a date.
        const QString now = datSendOf(fx.cn, name, newLength);
        QVERIFY2(now.isEmpty() || now == QStringLiteral("null"), qPrintable(now));
        return;
    }
    const QString expected = road == QStringLiteral("ZIP right click") ? QStringLiteral("2024-03-15")
                             : road == QStringLiteral("rule 1")        ? QStringLiteral("2024-01-20")
                             : clear                                   ? QStringLiteral("null")
                                                                       : QStringLiteral("2024-01-31");
    QCOMPARE(datSendOf(fx.cn, name, newLength), expected);
}

// A listed invoice with an attachment replaced by a pipe or a folder before the double
// click (attachment) or "Vedi File XML": refused at once, nothing written or started.
void TestZipSelChanged::openersRefusePipesAndFolders_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("pipe");
    for (const char* road : {"attachment", "Vedi File XML"}) {
        QTest::addRow("%s, pipe", road) << QString::fromLatin1(road) << true;
        QTest::addRow("%s, folder", road) << QString::fromLatin1(road) << false;
    }
}

void TestZipSelChanged::openersRefusePipesAndFolders()
{
    QFETCH(QString, road);
    QFETCH(bool, pipe);
    Fixture fx;
    fx.archive(true);
    const QString name = QStringLiteral("IT01234567890_00001.xml");
    Doc d{QStringLiteral("1")};
    d.attach = QStringLiteral("fattura.pdf");
    const QString path = fx.write(name, d);
    IniFile::write(kIni, kSec, QStringLiteral("XMLViewer"), QStringLiteral("/usr/bin/true"));
    F_ZipXML& w = fx.open();
    w.Cmd_ListNew_Click();
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    QVERIFY(QFile::remove(path));
    QVERIFY(pipe ? makePipe(path) : QDir().mkpath(path));
    PipeWatchdog watchdog(path);
    const int beeps = fx.env.dialogs().beeps;
    if (road == QStringLiteral("attachment")) {
        w.Lst_XMLRows->setListIndex(0);
        fx.env.dialogs().answer(vb::Yes);
        w.Lst_XML_DblClick();
        QVERIFY(QDir(G_DirApp).entryList({QStringLiteral("_ALLEGATO.*")}).isEmpty());
    } else {
        w.Lst_XMLRows->setSelectedRows({true});
        w.Cmd_ViewXML_Click();
        QVERIFY(fx.env.dialogs().messages().last().startsWith(QStringLiteral("File Inesistente o vuoto !!")));
    }
    QVERIFY2(!watchdog.fired(), "the road waited on the pipe");
    QVERIFY(fx.env.dialogs().allAnswered());
    QVERIFY(fx.env.dialogs().beeps > beeps);
    QVERIFY(fx.env.launcher().starts.isEmpty());
}

// Three listed invoices, all selected, a definitive ZIP asked for; the second in list order
// (00003) passes every check, and then, right before 7z starts on it, is cut short, written
// over by another invoice, or swapped for a link to a private file. What 7z reads is not
// what was checked: the run stops as for a change after the list, nothing is packed or
// marked, and no byte of the private file is left in the ZIP folder or the temporary one.
void TestZipSelChanged::packsWhatWasChecked_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("cut short") << QStringLiteral("truncate");
    QTest::newRow("written over by another invoice") << QStringLiteral("cp");
    QTest::newRow("swapped for a link to a private file") << QStringLiteral("link");
}

void TestZipSelChanged::packsWhatWasChecked()
{
    QFETCH(QString, change);
    Fixture fx;
    fx.archive(true);
    const QString temp = fx.env.work() + QStringLiteral("tmp/");
    QDir().mkpath(temp);
    TmpDirGuard tmpDir;
    tmpDir.set(temp);
    const Three three = writeThree(fx);
    const QStringList& names = three.names;
    const QString changed = fx.folder + names[2];
    const QString secret = fx.env.writeFile(fx.env.work() + QStringLiteral("privato.txt"), kSecret);
    const QString zipDir = zipFolder(fx);
    const QString stem = zipDir + QStringLiteral("20240112_RIF_") + fx.key();
    bool done = false;
    fx.env.launcher().onRun = [&](const QString& program, const QStringList& args, const QString& dir) {
        if (!done && QFileInfo(args.last()).fileName() == names[2]) {
            const QByteArray path = QFile::encodeName(changed);
            if (change == QStringLiteral("truncate")) {
                done = ::truncate(path.constData(), QFileInfo(changed).size() / 2) == 0;
            } else if (change == QStringLiteral("cp")) {
                QFile f(changed); // cp writes over the file in place
                done = f.open(QIODevice::WriteOnly) && f.write(invoiceXml(Doc{QStringLiteral("3000")})) > 0;
            } else {
                const QString link = fx.folder + QStringLiteral(".link");
                done = QFile::link(secret, link) &&
                       ::rename(QFile::encodeName(link).constData(), path.constData()) == 0;
            }
        }
        return RecordingLauncher::runForReal(program, args, dir);
    };

    F_ZipXML& w = listedAndSelected(fx, zipDir);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 3);
    QCOMPARE(w.Lst_XMLRows->FileName(1), names[2]);
    const QStringList iniBefore = IniFile::readSection(kIni, kSec);
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes); // confirm; "Definitiva ?" would be next
    w.Cmd_ZipSel_Click();

    QVERIFY(done);
    const QStringList messages = fx.env.dialogs().messages();
    QVERIFY2(messages.contains(QStringLiteral("Il file ") + changed + kChanged +
                               QStringLiteral("\r\nFile ZIP NON creato.")),
             qPrintable(messages.join(QLatin1Char('|'))));
    QVERIFY(!messages.contains(QStringLiteral("Definitiva ?")));
    QCOMPARE(sevenZipRuns(fx), 2); // the last file is never packed
    QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail NON Inviata."));
    QVERIFY(w.Cmd_ZipSel->isEnabled());
    QVERIFY(!QFileInfo::exists(stem + QStringLiteral("_XML.ZIP")));
    QVERIFY(!QFileInfo::exists(stem + QStringLiteral("_XML.ZIP.tmp.zip")));
    QVERIFY(!QFileInfo::exists(stem + QStringLiteral("_ZIPLIST.TXT")));
    QCOMPARE(QDir(zipDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The private copies made for 7z are gone with the run.
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY2(holding(fx.env.work() + QStringLiteral("zip"), kSecret.left(20)).isEmpty(),
             "foreign bytes packed");
    QCOMPARE(IniFile::readSection(kIni, kSec), iniBefore);
    for (const QString& n : names)
        QVERIFY(!datSend(fx.cn, n).isValid());
    QVERIFY(Fixture::log().contains(QStringLiteral("---XML-ZIP CAMBIATO : ") + changed));
    QCOMPARE(TestEnv::readFile(secret), kSecret);
}

// A symbolic link at the ZIP's name or at its temporary name, to a file outside (a text, or
// a ZIP of private files), before the run or, for the temporary name, between two 7z runs:
// the definitive ZIP takes the name as a file of its own holding the listed invoices only,
// and the file outside is left byte for byte.
void TestZipSelChanged::zipNamesTakenByLinks_data()
{
    QTest::addColumn<QString>("at");     // "zip" or "tmp"
    QTest::addColumn<bool>("toZip");     // the link points at a ZIP of private files
    QTest::addColumn<bool>("duringRun"); // planted right before the second 7z
    QTest::newRow("the ZIP's name, to a text") << QStringLiteral("zip") << false << false;
    QTest::newRow("the ZIP's name, to a ZIP") << QStringLiteral("zip") << true << false;
    QTest::newRow("the temporary name, to a text") << QStringLiteral("tmp") << false << false;
    QTest::newRow("the temporary name, to a ZIP, between two 7z runs")
        << QStringLiteral("tmp") << true << true;
}

void TestZipSelChanged::zipNamesTakenByLinks()
{
    QFETCH(QString, at);
    QFETCH(bool, toZip);
    QFETCH(bool, duringRun);
    Fixture fx;
    fx.archive(true);
    const QStringList names{QStringLiteral("IT01234567890_00001.xml"),
                            QStringLiteral("IT01234567890_00002.xml")};
    QMap<QString, QByteArray> bytes;
    for (int i = 0; i < 2; ++i)
        bytes.insert(names[i], TestEnv::readFile(
                                   fx.write(names[i], Doc{QString::number(i + 1)}, day(2024, 1, 10 + i))));
    const QString zipDir = zipFolder(fx);
    const QString zip = zipDir + QStringLiteral("20240111_RIF_") + fx.key() + QStringLiteral("_XML.ZIP");
    const QString name = at == QStringLiteral("zip") ? zip : zip + QStringLiteral(".tmp.zip");
    const QString outside = toZip ? privateZip(fx, kSecret)
                                  : fx.env.writeFile(fx.env.work() + QStringLiteral("avvio.sh"), kSecret);
    QVERIFY(!outside.isEmpty());
    const QByteArray outsideBytes = TestEnv::readFile(outside);
    if (!duringRun) QVERIFY(QFile::link(outside, name));
    int runs = 0;
    bool planted = !duringRun;
    fx.env.launcher().onRun = [&](const QString& program, const QStringList& args, const QString& dir) {
        if (duringRun && ++runs == 2) {
            QFile::remove(name);
            planted = QFile::link(outside, name);
        }
        return RecordingLauncher::runForReal(program, args, dir);
    };

    F_ZipXML& w = listedAndSelected(fx, zipDir);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 2);
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    QVERIFY(planted);
    QVERIFY(fx.env.dialogs().allAnswered());
    QVERIFY2(fx.env.dialogs().messages().contains(QStringLiteral("Definitiva ?")),
             qPrintable(fx.env.dialogs().messages().join(u'|')));
    QCOMPARE(TestEnv::readFile(outside), outsideBytes);
    QVERIFY(!QFileInfo(zip).isSymLink());
    QCOMPARE(extracted(zip, fx.env.work() + QStringLiteral("out")), bytes);
    for (const QString& n : names)
        QVERIFY(datSend(fx.cn, n).isValid());
}

// A definitive ZIP to be mailed through the desktop mail client; while "Definitiva ?" is
// up the ZIP just made is removed, replaced by a pipe, a folder or another ZIP under its
// name. Only the archive that was made goes with the mail: any other is never handed to
// the client and the clerk is told. "pipe before" puts a pipe under the ZIP's name before
// the run: the check for an earlier archive there must not wait on it.
void TestZipSelChanged::zipChangedBeforeMail_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("told"); // after "Definitiva ?", before "Mail NON Inviata !!"
    const QString changed = QStringLiteral("IL FILE ZIP E' CAMBIATO DOPO LA CREAZIONE !!\r\n<zip>");
    QTest::newRow("unchanged") << QString() << QString();
    QTest::newRow("removed") << QStringLiteral("removed") << QStringLiteral(" File INESISTENTE !!\r\n<zip>");
    QTest::newRow("replaced by a named pipe") << QStringLiteral("pipe") << changed;
    QTest::newRow("replaced by a folder") << QStringLiteral("folder") << changed;
    QTest::newRow("replaced by another ZIP") << QStringLiteral("other zip") << changed;
    QTest::newRow("rewritten in place, same length") << QStringLiteral("rewritten") << changed;
    QTest::newRow("rewritten in place, same length, its time put back")
        << QStringLiteral("rewritten, touched") << changed;
    QTest::newRow("a named pipe under the ZIP's name before the run")
        << QStringLiteral("pipe before") << QStringLiteral("IL FILE ESISTE E NON E' UNO ZIP !!\r\n<zip>");
}

void TestZipSelChanged::zipChangedBeforeMail()
{
    QFETCH(QString, change);
    QFETCH(QString, told);
    Fixture fx;
    fx.archive(true);
    const QString name = QStringLiteral("IT01234567890_00001.xml");
    fx.write(name, Doc{QStringLiteral("1")}, day(2024, 1, 10));
    mailByDesktopClient(fx);
    const QString zipDir = zipFolder(fx);
    const QString zip = zipDir + QStringLiteral("20240110_RIF_") + fx.key() + QStringLiteral("_XML.ZIP");
    told.replace(QStringLiteral("<zip>"), zip);
    if (change == QStringLiteral("pipe before")) QVERIFY(makePipe(zip));
    PipeWatchdog watchdog(zip);
    ScriptedDialogs& d = fx.env.dialogs();
    d.acceptOkBoxes = true;
    d.onMsgBox = [&] {
        if (d.calls.last().text != QStringLiteral("Definitiva ?") || change.isEmpty()) return;
        if (change.startsWith(QStringLiteral("rewritten"))) {
            struct stat before;
            QVERIFY(::stat(QFile::encodeName(zip).constData(), &before) == 0);
            {
                QFile f(zip);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.seek(f.size() - 1));
                QVERIFY(f.write("\x01") == 1);
            }
            if (change.endsWith(QStringLiteral("touched"))) { // as touch -r puts it back
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(zip).constData(), times, 0) == 0);
                QCOMPARE(QFileInfo(zip).size(), qint64(before.st_size));
            }
            return;
        }
        QVERIFY(QFile::remove(zip));
        if (change == QStringLiteral("pipe"))
            QVERIFY(makePipe(zip));
        else if (change == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(zip));
        else if (change == QStringLiteral("other zip"))
            fx.env.writeFile(zip, "PK\x03\x04 un altro archivio");
    };

    F_ZipXML& w = listedAndSelected(fx, zipDir, true);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    d.answer(vb::Yes);
    if (change != QStringLiteral("pipe before")) d.answer(vb::Yes); // "Definitiva ?"
    w.Cmd_ZipSel_Click();
    d.onMsgBox = nullptr;

    QVERIFY2(!watchdog.fired(), "the run waited on the pipe");
    QVERIFY(d.allAnswered());
    int clients = 0;
    for (const RecordingLauncher::Start& s : fx.env.launcher().starts)
        if (QFileInfo(s.program).fileName() == QLatin1String("xdg-email")) ++clients;
    const QStringList messages = d.messages();
    if (told.isEmpty()) {
        QCOMPARE(clients, 1);
        QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail Inviata."));
        return;
    }
    QCOMPARE(clients, 0);
    QVERIFY2(messages.contains(told), qPrintable(messages.join(u'|')));
    if (change == QStringLiteral("pipe before")) { // stopped before anything was packed
        QCOMPARE(messages.last(), told);
        QVERIFY(!datSend(fx.cn, name).isValid());
        QVERIFY(QFileInfo(zip).isFile() == false);
        return;
    }
    QCOMPARE(messages.last(), QStringLiteral("Mail NON Inviata !!"));
    QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail NON Inviata."));
    // The send date stays: the archive made was the one marked.
    QVERIFY(datSend(fx.cn, name).isValid());
}

// A listed invoice with a text attachment; while "Confermi visualizzazione Allegato ?" is up
// the file is deleted or replaced under its name by another invoice whose attachment says
// something else (of the same length or not). Only the listed file's attachment is shown:
// another one is never written or opened, and the clerk is told (a file gone only beeps).
void TestZipSelChanged::attachmentOfTheListedFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("sent"); // the file has a send date, shown in the row
    // Every layout's row is compared as it was built: an unchanged file is never refused.
    for (int layout = 0; layout <= 5; ++layout) {
        QTest::addRow("unchanged, layout %d", layout) << QString() << layout << false;
        QTest::addRow("unchanged, sent, layout %d", layout) << QString() << layout << true;
    }
    for (int layout : {0, 5}) {
        QTest::addRow("deleted, layout %d", layout) << QStringLiteral("deleted") << layout << false;
        QTest::addRow("another invoice, same length, layout %d", layout)
            << QStringLiteral("same length") << layout << false;
        QTest::addRow("another invoice, other length, layout %d", layout)
            << QStringLiteral("other length") << layout << false;
    }
}

void TestZipSelChanged::attachmentOfTheListedFile()
{
    QFETCH(QString, change);
    QFETCH(int, layout);
    QFETCH(bool, sent);
    Fixture fx;
    fx.archive(true);
    const QString name = QStringLiteral("IT01234567890_00001.xml");
    const QString path = fx.env.writeFile(fx.folder + name, withText(QStringLiteral("1"), "PRIMA NOTA 1"));
    Fixture::setModified(path, day(2024, 1, 10));
    if (sent) fx.record(path, QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0))));
    F_ZipXML& w = fx.open(layout);
    w.Cmd_ListNew_Click();
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    if (layout == 0) QCOMPARE(w.Lst_XMLRows->Field(0, 10).isEmpty(), !sent);
    ScriptedDialogs& d = fx.env.dialogs();
    d.acceptOkBoxes = true;
    d.onMsgBox = [&] {
        if (!d.calls.last().text.startsWith(QStringLiteral("Confermi visualizzazione Allegato ?"))) return;
        if (change == QStringLiteral("deleted")) {
            QVERIFY(QFile::remove(path));
        } else if (change == QStringLiteral("same length")) {
            fx.env.writeFile(path, withText(QStringLiteral("2"), "ALTRA NOTA 2"));
            Fixture::setModified(path, day(2024, 1, 10));
        } else if (change == QStringLiteral("other length")) {
            fx.env.writeFile(path, withText(QStringLiteral("20"), "UNA NOTA DI UN'ALTRA FATTURA"));
            Fixture::setModified(path, day(2024, 1, 10));
        }
    };
    QDir(G_DirApp).remove(QStringLiteral("_ALLEGATO.TXT"));
    w.Lst_XMLRows->setListIndex(0);
    d.answer(vb::Yes);
    w.Lst_XML_DblClick();
    d.onMsgBox = nullptr;

    QVERIFY(d.allAnswered());
    const QString out = G_DirApp + QStringLiteral("_ALLEGATO.TXT");
    if (change.isEmpty()) {
        QCOMPARE(TestEnv::readFile(out), QByteArray("PRIMA NOTA 1"));
        return;
    }
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(fx.env.launcher().starts.isEmpty());
    QVERIFY(d.beeps > 0);
    // A file gone is refused quietly, after the question alone.
    const QStringList messages = d.messages();
    if (change == QStringLiteral("deleted"))
        QCOMPARE(messages.size(), 1);
    else
        QVERIFY2(messages.contains(QStringLiteral("Il file ") + path + kChanged),
                 qPrintable(messages.join(u'|')));
}

// A listed invoice with a text attachment whose name is swapped, as fast as the system
// allows, between itself and another invoice of the same length and time with another
// attachment, while the attachment is asked for over and over: it is the listed invoice's
// own or none (told as changed), never the other's.
void TestZipSelChanged::attachmentNeverOfAnother()
{
    Fixture fx;
    fx.archive(true);
    const QString name = QStringLiteral("IT01234567890_00001.xml");
    const QString path = fx.env.writeFile(fx.folder + name, withText(QStringLiteral("1"), "PRIMA NOTA 1"));
    Fixture::setModified(path, day(2024, 1, 10));
    const QString mine = fx.env.work() + QStringLiteral("mia.xml");
    const QString other = fx.env.writeFile(fx.env.work() + QStringLiteral("altra.xml"),
                                           withText(QStringLiteral("2"), "ALTRA NOTA 2"));
    Fixture::setModified(other, day(2024, 1, 10));
    QCOMPARE(QFileInfo(other).size(), QFileInfo(path).size());
    QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(mine).constData()) == 0);
    F_ZipXML& w = fx.open();
    w.Cmd_ListNew_Click();
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    ScriptedDialogs& d = fx.env.dialogs();
    d.acceptOkBoxes = true;

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const QByteArray to = QFile::encodeName(path);
        const QByteArray a = QFile::encodeName(mine), b = QFile::encodeName(other);
        const QByteArray tmp = QFile::encodeName(fx.folder + QStringLiteral(".swap"));
        while (!stop) {
            for (const QByteArray& from : {b, a}) {
                if (::link(from.constData(), tmp.constData()) == 0) ::rename(tmp.constData(), to.constData());
            }
        }
    });
    const QString out = G_DirApp + QStringLiteral("_ALLEGATO.TXT");
    int own = 0;
    QStringList foreign;
    for (int i = 0; i < 2000 && foreign.isEmpty(); ++i) {
        QFile::remove(out);
        w.Lst_XMLRows->setListIndex(0);
        d.answer(vb::Yes);
        w.Lst_XML_DblClick();
        if (!QFileInfo::exists(out)) continue;
        const QByteArray shown = TestEnv::readFile(out);
        if (shown == "PRIMA NOTA 1")
            ++own;
        else
            foreign << QString::fromLatin1(shown);
    }
    stop = true;
    swapper.join();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(u'|')));
    QVERIFY(d.allAnswered());
    qInfo("the listed attachment shown %d times of 2000", own);
}

// The list file of the ZIP's name (from an earlier run of the day) replaced by a named pipe:
// the definitive ZIP tells that the list could not be written, never waits on the pipe, and
// goes on to the mail.
void TestZipSelChanged::listFileIsAPipe()
{
    Fixture fx;
    fx.archive(true);
    const QString name = QStringLiteral("IT01234567890_00001.xml");
    fx.write(name, Doc{QStringLiteral("1")}, day(2024, 1, 10));
    mailByDesktopClient(fx);
    const QString zipDir = zipFolder(fx);
    const QString list = zipDir + QStringLiteral("20240110_RIF_") + fx.key() + QStringLiteral("_ZIPLIST.TXT");
    QVERIFY(makePipe(list));
    PipeWatchdog watchdog(list, PipeWatchdog::Writer);
    F_ZipXML& w = listedAndSelected(fx, zipDir, true);
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    QVERIFY2(!watchdog.fired(), "the run waited on the pipe");
    QVERIFY(fx.env.dialogs().allAnswered());
    const QStringList messages = fx.env.dialogs().messages();
    QVERIFY2(messages.contains(QStringLiteral("ERRORE nella scrittura del File :\r\n") + list),
             qPrintable(messages.join(u'|')));
    QVERIFY(datSend(fx.cn, name).isValid());
    QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail Inviata."));
}

QTEST_MAIN(TestZipSelChanged)
#include "tst_zipsel_changed.moc"
