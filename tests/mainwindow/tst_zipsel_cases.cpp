// The ZIP button's other roads: file names and folders as they come, re-sending, the name
// parts, an old archive, the folder checks, the mail questions, the develop block, 7z
// missing or refusing the folder, and one run mailed to a local SMTP server.
#include "support/ListFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallDisk.h"
#include "support/SmtpTestServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using namespace listfx;

namespace
{

const QString kMail = QStringLiteral("MailXML");

// Keeps the recorded launcher starts of one kind, in the order they were recorded. When
// programName is given, only starts whose program's last path part equals it are kept, so a full
// path and a bare name both match. With programName empty, every start of that kind is kept.
QList<RecordingLauncher::Start> startsOf(Fixture& fx, const QString& kind, const QString& programName = {})
{
    QList<RecordingLauncher::Start> out;
    for (const RecordingLauncher::Start& s : fx.env.launcher().starts)
        if (s.kind == kind && (programName.isEmpty() || QFileInfo(s.program).fileName() == programName))
            out << s;
    return out;
}

// Three files: A new (received 10/01), B sent on 05/02 (received 14/01), C new (received 12/01).
struct ThreeFiles {
    // The three names differ only in the letter before ".xml". only() depends on that: the letter
    // 'A' + i stands for names[i].
    QStringList names{QStringLiteral("IT01234567890_0000A.xml"), QStringLiteral("IT01234567890_0000B.xml"),
                      QStringLiteral("IT01234567890_0000C.xml")};
    // Holds each file's bytes as read back from disk after writing, so the extracted archives are
    // compared with exactly what the fixture wrote.
    QMap<QString, QByteArray> bytes;
    // This is the send date stamped on B alone. nameParts checks that B still carries it after a
    // run, whether B was re-sent or not.
    const QDateTime sent{QDate(2024, 2, 5), QTime(0, 0)};

    explicit ThreeFiles(Fixture& fx)
    {
        // These are the reception times of A, B and C, in index order. The greatest among the rows
        // that are counted gives the date part of the archive name.
        const QDateTime received[] = {day(2024, 1, 10), day(2024, 1, 14), day(2024, 1, 12)};
        for (int i = 0; i < 3; ++i) {
            // Numbering the documents 1 to 3 makes the three files' contents differ, so a wrong
            // file in the archive shows up in the comparison.
            Doc d{QString::number(i + 1)};
            // The document date is built from the index, so the three files also carry distinct
            // document dates.
            d.date = QStringLiteral("2024-01-0") + QString::number(i + 3);
            const QString path = fx.write(names[i], d, received[i]);
            bytes.insert(names[i], TestEnv::readFile(path));
            // Only index 1 (B) gets a send record. That is what keeps B out of the list unless
            // re-send is ticked.
            if (i == 1) fx.record(path, sent);
        }
    }
    // Picks files by the letters in which. For example "AC" gives the entries of names[0] and
    // names[2]. Letters other than A, B and C are ignored, and an empty string gives an empty map.
    QMap<QString, QByteArray> only(const QString& which) const
    {
        QMap<QString, QByteArray> out;
        for (int i = 0; i < 3; ++i)
            if (which.contains(QLatin1Char('A' + i))) out.insert(names[i], bytes[names[i]]);
        return out;
    }
};

} // namespace

// Each slot builds its own Fixture, so the cases share no files or database rows. A slot with a
// _data partner runs once per row.
class TestZipSelCases : public QObject
{
    Q_OBJECT
  private slots:
    void hostileNames_data();
    void hostileNames();
    void nameParts_data();
    void nameParts();
    void folderNotInBase_data();
    void folderNotInBase();
    void folderWithoutClosingSlash();
    void mailQuestions_data();
    void mailQuestions();
    void endStatusWindowBackLate_data();
    void endStatusWindowBackLate();
    void developBlock();
    void listFileRefused();
    void sevenZipFailures_data();
    void sevenZipFailures();
    void zipFolderOnAnotherDisk();
    void mailedToSmtpServer();
};

void TestZipSelCases::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    // The rows cover a blank, a leading '-', single and double quotes, non-ASCII letters, '|',
    // '*', a leading '@' (which 7z reads as a list file) and a leading blank.
    for (const char* n : {"a b.xml", "-lead.xml", "q'uo\"te.xml", "società€.xml", "p|ipe.xml", "st*ar.xml",
                          "@list.xml", " blank.xml"})
        QTest::newRow(n) << QString::fromUtf8(n);
}

// Each name reaches 7z as one argument and is packed under exactly that name, into a
// ZIP folder with blanks and quotes; its FILES row is stamped.
void TestZipSelCases::hostileNames()
{
    QFETCH(QString, name);
    Fixture fx;
    fx.archive(true);
    const QByteArray bytes = TestEnv::readFile(fx.write(name, Doc{QStringLiteral("7")}));
    // 7z is run for real so that the archive can be extracted and its contents compared byte for
    // byte.
    fx.env.launcher().onRun = &sevenZipForReal;
    // The ZIP folder name itself holds a blank and both kinds of quote, so the archive path must
    // also survive as a single argument.
    const QString zipDir = fx.env.work() + QStringLiteral("zip d'a \"q\"/");
    QDir().mkpath(zipDir);
    F_ZipXML& w = listedAndSelected(fx, zipDir);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    // Two answers are queued: Yes to the confirmation and Yes to "Definitiva ?". No mail question
    // follows, because mail was not asked for.
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    // The archive name is the greatest reception date in yyyyMMdd form, "_RIF_", the folder key
    // and "_XML.ZIP". With one file, that file's date is used.
    const QString zip = zipDir + QStringLiteral("20240110_RIF_") + fx.key() + QStringLiteral("_XML.ZIP");
    QCOMPARE(extracted(zip, fx.env.work() + QStringLiteral("out")), (QMap<QString, QByteArray>{{name, bytes}}));
    // A definitive run stamps the row with the test clock's day at midnight.
    QCOMPARE(datSend(fx.cn, name).toDateTime(), QDateTime(fx.env.clock().now().date(), QTime(0, 0)));
    const auto runs = startsOf(fx, QStringLiteral("wait"));
    QCOMPARE(runs.size(), 1);
    // There are exactly eight arguments. Index 5 is "--", which ends the switches, so a name
    // starting with '-' or '@' stays a file name. Index 6 is the archive being built, and index 7
    // is the file.
    QCOMPARE(runs[0].args.size(), 8);
    QCOMPARE(runs[0].args[5], QStringLiteral("--"));
    // 7z writes to the final name plus ".tmp.zip". The final name exists afterwards, as the
    // extraction at 112 shows.
    QCOMPARE(QFileInfo(runs[0].args[6]).fileName(), QFileInfo(zip).fileName() + QStringLiteral(".tmp.zip"));
    QCOMPARE(QFileInfo(runs[0].args[7]).fileName(), name);
    QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail NON Inviata."));
}

void TestZipSelCases::nameParts_data()
{
    QTest::addColumn<bool>("resend");
    QTest::addColumn<bool>("useSel");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("zipDir");   // under the scratch folder; "" the program folder
    QTest::addColumn<bool>("oldZip");      // an older archive of that name lies there
    QTest::addColumn<QString>("caption");  // Lbl_LastDo and "LastZIP_" before
    QTest::addColumn<QString>("name");     // the archive's name, "<key>" for the folder key
    QTest::addColumn<QString>("packed");   // the files in it
    QTest::addColumn<QString>("lastZip");  // "LastZIP_" and the caption after
    // In most rows the name carries C's date: B is left out, and C was received later than A.
    const QString plain = QStringLiteral("20240112_RIF_<key>_XML.ZIP");
    const QString zip = QStringLiteral("zip/");
    QTest::newRow("new rows only, greatest reception date")
        << false << false << QString() << zip << false << QString() << plain << "AC" << "2024/01/12";
    // With re-send, B is counted too. Its reception date is the greatest of the three, so both the
    // name and the stored last date take it, and all three files are packed.
    QTest::newRow("re-send: the sent row counts too")
        << true << false << QString() << zip << false << QString()
        << QStringLiteral("20240114_RIF_<key>_XML.ZIP") << "ABC" << "2024/01/14";
    // "/" becomes "-"; the blank, with no counterpart, goes.
    QTest::newRow("search text in the name")
        << false << true << QStringLiteral(" 12/2024 x ") << zip << false << QString()
        << QStringLiteral("20240112_RIF_12-2024x_<key>_XML.ZIP") << "AC" << "2024/01/12";
    // UseSel with nothing typed leaves the name as it is.
    QTest::newRow("search text asked for, none typed")
        << false << true << QString() << zip << false << QString() << plain << "AC" << "2024/01/12";
    // Text typed while UseSel is off is ignored.
    QTest::newRow("search text typed, not asked for")
        << false << false << QStringLiteral("x") << zip << false << QString() << plain << "AC" << "2024/01/12";
    QTest::newRow("empty ZIP folder: the program folder")
        << false << false << QString() << QString() << false << QString() << plain << "AC" << "2024/01/12";
    // The extraction must show only A and C. A leftover stale.xml would mean the old archive was
    // updated rather than replaced.
    QTest::newRow("an old archive is replaced, not updated")
        << false << false << QString() << zip << true << QString() << plain << "AC" << "2024/01/12";
    // A stored last date later than the run's date is kept as written, in either format.
    QTest::newRow("a later last date stays (yyyy/mm/dd)")
        << false << false << QString() << zip << false << QStringLiteral("2024/03/01") << plain << "AC"
        << "2024/03/01";
    QTest::newRow("a later last date stays (dd/mm/yyyy)")
        << false << false << QString() << zip << false << QStringLiteral("01/03/2024") << plain << "AC"
        << "01/03/2024";
    // An earlier stored date is replaced by the run's date, written as yyyy/mm/dd, even when the
    // old one was dd/mm/yyyy.
    QTest::newRow("an earlier last date moves")
        << false << false << QString() << zip << false << QStringLiteral("31/12/2023") << plain << "AC"
        << "2024/01/12";
}

void TestZipSelCases::nameParts()
{
    QFETCH(bool, resend);
    QFETCH(bool, useSel);
    QFETCH(QString, find);
    QFETCH(QString, zipDir);
    QFETCH(bool, oldZip);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QFETCH(QString, packed);
    QFETCH(QString, lastZip);
    Fixture fx;
    fx.archive(true);
    ThreeFiles files(fx);
    // An empty zipDir also passes an empty folder to listedAndSelected at 191, so the form falls
    // back to the program folder on its own.
    const QString dir = zipDir.isEmpty() ? G_DirApp : fx.env.work() + zipDir;
    QDir().mkpath(dir);
    name.replace(QStringLiteral("<key>"), fx.key());
    const QString zipPath = dir + name;
    // The old archive is built by a real 7z add before the run, holding only stale.xml under the
    // very name the run will produce.
    if (oldZip) {
        const QString stale = fx.env.writeFile(fx.env.work() + QStringLiteral("stale.xml"), "old");
        const Launcher::Result r = runProcessAndWait(
            QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("--"), zipPath, stale});
        QCOMPARE(r.exitCode, 0);
    }
    const QString lastKey = QStringLiteral("LastZIP_") + fx.key();
    // The LastZIP_ key is written only when a caption is given. Without it, the label shows
    // "__/__/____", as checked at 194.
    if (!caption.isEmpty()) IniFile::write(kIni, kSec, lastKey, caption);
    fx.env.launcher().onRun = &sevenZipForReal;
    F_ZipXML& w = listedAndSelected(fx, zipDir.isEmpty() ? QString() : dir);
    // A last date after B's send date keeps B out of the list.
    QVERIFY(Fixture::listedNames().contains(files.names[0]) && Fixture::listedNames().contains(files.names[2]));
    QCOMPARE(w.Lbl_LastDo->text(), caption.isEmpty() ? QStringLiteral("__/__/____") : caption);
    // The rows are captured before the click, so the expected list file body can be rebuilt in
    // list order.
    const QStringList rows = Fixture::rows();
    w.Chk_ReSend.setValue(resend ? 1 : 0);
    w.Chk_UseSel.setValue(useSel ? 1 : 0);
    w.Txt_Find.setText(find);
    // Yes to the confirmation, then Yes to "Definitiva ?".
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    QVERIFY(fx.env.dialogs().allAnswered());
    // The second CRLF-separated line of the first message must be the archive name.
    QCOMPARE(fx.env.dialogs().messages().value(0).section(QStringLiteral("\r\n"), 1, 1), name);
    QCOMPARE(extracted(zipPath, fx.env.work() + QStringLiteral("out")), files.only(packed));
    // The list file names the counted rows, in list order.
    const QString listPath = zipPath.chopped(int(QStringLiteral("_XML.ZIP").size())) + QStringLiteral("_ZIPLIST.TXT");
    QStringList listed;
    for (const QString& r : rows)
        for (int i = 0; i < 3; ++i)
            if (packed.contains(QLatin1Char('A' + i)) && r.contains(files.names[i])) listed << r;
    // The expected block is the packed rows joined by CRLF, a closing CRLF and then a blank line.
    // On failure, the whole file is printed.
    QVERIFY2(TestEnv::readFile(listPath).contains((listed.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toUtf8()),
             TestEnv::readFile(listPath).constData());
    // After the run, the ini key and the label must agree.
    QCOMPARE(IniFile::read(kIni, kSec, lastKey, QString()), lastZip);
    QCOMPARE(w.Lbl_LastDo->text(), lastZip);
    // New rows are stamped today; a row sent before keeps its date, re-sent or not.
    const QDateTime today(fx.env.clock().now().date(), QTime(0, 0));
    QCOMPARE(datSend(fx.cn, files.names[0]).toDateTime(), today);
    QCOMPARE(datSend(fx.cn, files.names[1]).toDateTime(), files.sent);
    QCOMPARE(datSend(fx.cn, files.names[2]).toDateTime(), today);
}

void TestZipSelCases::folderNotInBase_data()
{
    QTest::addColumn<int>("answer");
    // This is the answer given to the folder warning.
    QTest::newRow("go on") << int(vb::Yes);
    QTest::newRow("stop") << int(vb::No);
}

// A folder that is no base folder is only a warning; the user may stop there.
void TestZipSelCases::folderNotInBase()
{
    QFETCH(int, answer);
    Fixture fx;
    fx.archive(true);
    fx.write(QStringLiteral("a.xml"), Doc{QStringLiteral("1")});
    fx.env.launcher().onRun = &sevenZipForReal;
    const QString zipDir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(zipDir);
    F_ZipXML& w = listedAndSelected(fx, zipDir);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    // The folder stops being a base folder after the list was built.
    fx.cn.Execute(QStringLiteral("DELETE FROM DIRBASE"));
    // On Yes, the confirmation gets Yes and "Definitiva ?" gets No. So one 7z run writes one file,
    // the archive, and nothing is stamped.
    fx.env.dialogs().answer(answer);
    if (answer == vb::Yes) fx.env.dialogs().answer(vb::Yes).answer(vb::No);
    w.Cmd_ZipSel_Click();

    QVERIFY(fx.env.dialogs().allAnswered());
    QCOMPARE(fx.env.dialogs().messages().value(0),
             QStringLiteral("Cartella non trovata tra quelle Base.\r\nProseguo ugiualmente ?"));
    QCOMPARE(startsOf(fx, QStringLiteral("wait")).size(), answer == vb::Yes ? 1 : 0);
    QCOMPARE(QDir(zipDir).entryList(QDir::Files).size(), answer == vb::Yes ? 1 : 0);
    // Whichever way the run ends, the button and the folder combo are enabled after the click.
    QVERIFY(w.Cmd_ZipSel->isEnabled());
    QVERIFY(w.Cmb_FoldXML->isEnabled());
}

// A base folder saved without its closing "/": its files are packed and stamped all the same.
void TestZipSelCases::folderWithoutClosingSlash()
{
    Fixture fx;
    // The file is written under the path with the slash, while the fixture's folder is used from
    // here on without it.
    const QString withSlash = fx.folder;
    fx.folder.chop(1);
    // The key is taken from the folder without the slash, so the ini entries and the DIRBASE row
    // all use the same folder text.
    const QString key = QString::number(MDB_FolderKey(fx.folder));
    IniFile::write(kIni, kSec, QStringLiteral("Pth_0"), fx.folder);
    IniFile::write(kIni, kSec, QStringLiteral("DirID"), key);
    fx.archive(false);
    fx.cn.Execute(QStringLiteral("INSERT INTO DIRBASE (cod_firma, des_cartella, flg_tipo_cartella) VALUES (?, ?, 'E')"),
                  {key.toLongLong(), fx.folder});
    const QString name = QStringLiteral("IT01234567890_00001.xml");
    const QByteArray bytes = TestEnv::readFile(fx.env.writeFile(withSlash + name, invoiceXml(Doc{QStringLiteral("1")})));
    // The modification time sets the date part of the archive name checked at 281.
    Fixture::setModified(withSlash + name, day(2024, 1, 10));
    fx.env.launcher().onRun = &sevenZipForReal;
    const QString zipDir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(zipDir);
    F_ZipXML& w = listedAndSelected(fx, zipDir);
    // The combo shows the folder as it was stored, without the closing slash.
    QCOMPARE(w.Cmb_FoldXML->currentText(), fx.folder);
    QCOMPARE(w.Lst_XMLRows->ListCount(), 1);
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    QCOMPARE(fx.env.dialogs().messages().size(), 2); // no folder warning, only the two questions
    const QString zip = zipDir + QStringLiteral("20240110_RIF_") + key + QStringLiteral("_XML.ZIP");
    QCOMPARE(extracted(zip, fx.env.work() + QStringLiteral("out")), (QMap<QString, QByteArray>{{name, bytes}}));
    QCOMPARE(datSend(fx.cn, name).toDateTime(), QDateTime(fx.env.clock().now().date(), QTime(0, 0)));
}

void TestZipSelCases::mailQuestions_data()
{
    QTest::addColumn<bool>("mail");        // Chk_DoMail
    QTest::addColumn<QList<int>>("answers"); // after "Confermi..." Yes
    QTest::addColumn<bool>("mailed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("after"); // messages after "Definitiva ?"
    QTest::addColumn<bool>("refused");      // the archive refuses the send dates
    const QString sent = QStringLiteral("Termine generazione File ZIP. - Mail Inviata.");
    const QString notSent = QStringLiteral("Termine generazione File ZIP. - Mail NON Inviata.");
    const QString ask = QStringLiteral("Invio ugualmente la Mail ?");
    const QString client = QStringLiteral("COMPLETARE L'Invio Mail dalla Finestra del Client di Posta !!");
    // When definitive and mail was asked for, the only message after "Definitiva ?" is the notice
    // about the mail client window.
    QTest::newRow("definitive, mailed") << true << QList<int>{vb::Yes} << true << sent << QStringList{client}
                                        << false;
    QTest::newRow("not definitive, mailed anyway")
        << true << QList<int>{vb::No, vb::Yes} << true << sent << QStringList{ask, client} << false;
    QTest::newRow("not definitive, no mail")
        << true << QList<int>{vb::No, vb::No} << false << notSent
        << QStringList{ask, QStringLiteral("Mail NON Inviata !!")} << false;
    // Without Chk_DoMail, nothing is asked after "Definitiva ?" and the status reports no mail.
    QTest::newRow("not definitive, mail not asked for")
        << false << QList<int>{vb::No} << false << notSent << QStringList{} << false;
    // The trigger makes the stamping fail. The first message after "Definitiva ?" carries the
    // database's own text, then mail is refused and nothing is stamped.
    QTest::newRow("definitive, the archive refuses the send dates")
        << true << QList<int>{vb::Yes} << false << notSent
        << QStringList{QStringLiteral("disco pieno"), QStringLiteral("Mail NON Inviata !!")} << true;
}

// The mail step after the ZIP, through the desktop mail client.
void TestZipSelCases::mailQuestions()
{
    QFETCH(bool, mail);
    QFETCH(QList<int>, answers);
    QFETCH(bool, mailed);
    QFETCH(QString, status);
    QFETCH(QStringList, after);
    QFETCH(bool, refused);
    Fixture fx;
    fx.archive(true);
    ThreeFiles files(fx);
    if (refused)
        fx.cn.Execute(QStringLiteral("CREATE TRIGGER refuse_send BEFORE UPDATE OF dat_send ON FILES "
                                     "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    // With Mode MAPI, the mail goes through the desktop client, which is recorded as an xdg-email
    // start.
    IniFile::write(kIni, kMail, QStringLiteral("Mode"), QStringLiteral("MAPI"));
    IniFile::write(kIni, kMail, QStringLiteral("Indir"), QStringLiteral("studio@x.it"));
    fx.env.launcher().onRun = &sevenZipForReal;
    const QString zipDir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(zipDir);
    F_ZipXML& w = listedAndSelected(fx, zipDir, mail);
    // This is Yes to the confirmation. The row's answers follow, the first of them being the
    // answer to "Definitiva ?".
    fx.env.dialogs().answer(vb::Yes);
    for (int a : answers)
        fx.env.dialogs().answer(a);
    w.Cmd_ZipSel_Click();

    QVERIFY(fx.env.dialogs().allAnswered());
    const QStringList messages = fx.env.dialogs().messages();
    const int definitive = messages.indexOf(QStringLiteral("Definitiva ?"));
    // The index must be greater than 0, because at least the confirmation comes before "Definitiva
    // ?".
    QVERIFY(definitive > 0);
    // Exactly the expected messages follow "Definitiva ?", with nothing after them.
    QCOMPARE(messages.size(), definitive + 1 + after.size());
    for (int i = 0; i < after.size(); ++i) // the archive's own words around the refusal
        QVERIFY2(refused && i == 0 ? messages[definitive + 1 + i].contains(after[i])
                                   : messages[definitive + 1 + i] == after[i],
                 qPrintable(messages.join(u'|')));
    const auto clients = startsOf(fx, QStringLiteral("wait"), QStringLiteral("xdg-email"));
    QCOMPARE(clients.size(), mailed ? 1 : 0);
    const QString zip = zipDir + QStringLiteral("20240112_RIF_") + fx.key() + QStringLiteral("_XML.ZIP");
    // The mail client must receive the archive's full path among its arguments.
    if (mailed) QVERIFY2(clients[0].args.contains(zip), qPrintable(clients[0].args.join(QLatin1Char(' '))));
    QCOMPARE(w.status(), status);
    // Only the definitive run stamps.
    QCOMPARE(datSend(fx.cn, files.names[0]).isValid(), answers.first() == vb::Yes && !refused);
}

void TestZipSelCases::endStatusWindowBackLate_data()
{
    QTest::addColumn<bool>("mail");          // Chk_DoMail
    QTest::addColumn<QList<int>>("answers"); // after "Confermi..." Yes
    QTest::addColumn<int>("clientExit");     // the desktop mail client's hand-over
    QTest::addColumn<QString>("status");
    const QString sent = QStringLiteral("Termine generazione File ZIP. - Mail Inviata.");
    const QString notSent = QStringLiteral("Termine generazione File ZIP. - Mail NON Inviata.");
    QTest::newRow("not definitive, mail not asked for") << false << QList<int>{vb::No} << 0 << notSent;
    QTest::newRow("not definitive, no mail") << true << QList<int>{vb::No, vb::No} << 0 << notSent;
    // A nonzero exit from the mail client leaves the status at "Mail NON Inviata", even on a
    // definitive run.
    QTest::newRow("definitive, the mail fails") << true << QList<int>{vb::Yes} << 1 << notSent;
    QTest::newRow("definitive, mailed") << true << QList<int>{vb::Yes} << 0 << sent;
}

// The run's end status stays when the main window gets the activation back after the run,
// as a window manager gives it after the last message box.
void TestZipSelCases::endStatusWindowBackLate()
{
    QFETCH(bool, mail);
    QFETCH(QList<int>, answers);
    QFETCH(int, clientExit);
    QFETCH(QString, status);
    Fixture fx;
    fx.archive(true);
    ThreeFiles files(fx);
    IniFile::write(kIni, kMail, QStringLiteral("Indir"), QStringLiteral("studio@x.it"));
    // 7z is run for real. Any other program, here the mail client, is not started; the call just
    // hands clientExit back in its result.
    fx.env.launcher().onRun = [clientExit](const QString& program, const QStringList& args,
                                           const QString& dir) {
        if (QFileInfo(program).fileName() == QLatin1String("7z"))
            return RecordingLauncher::runForReal(program, args, dir);
        return Launcher::Result{true, clientExit, {}, {}};
    };
    const QString zipDir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(zipDir);
    F_ZipXML& w = listedAndSelected(fx, zipDir, mail);
    // Message boxes as a desktop shows them: each one takes the activation, and the main
    // window gets it back only later, when the window manager says so.
    const auto box = std::make_shared<QWidget>(); // stands for the message box window
    ScriptedDialogs& d = fx.env.dialogs();
    // Each message box shows the window and makes it active, taking activation away from the main
    // window as a real box would.
    d.onMsgBox = [box] {
        box->show();
        QApplication::setActiveWindow(box.get());
    };
    d.acceptOkBoxes = true;
    d.answer(vb::Yes);
    for (int a : answers)
        d.answer(a);
    QApplication::setActiveWindow(&w);
    w.Cmd_ZipSel->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.Cmd_ZipSel);
    w.Cmd_ZipSel_Click();
    // Activation comes back only after the click returns, which is the late case. Focus must land
    // on the button again, and the end status must survive it.
    QApplication::setActiveWindow(&w);

    QVERIFY(d.allAnswered());
    QCOMPARE(QApplication::focusWidget(), w.Cmd_ZipSel);
    QCOMPARE(w.status(), status);
}

// With the develop marker the rows go first to a block of their own, with the list's
// header, and the viewer shows the file before and after "Definitiva ?".
void TestZipSelCases::developBlock()
{
    Fixture fx;
    fx.archive(true);
    ThreeFiles files(fx);
    // B_Develop is a global. It is reset at 433, before any check, so that a failing compare,
    // which returns early, cannot leave it set for later tests.
    B_Develop = true;
    fx.env.launcher().onRun = &sevenZipForReal;
    const QString zipDir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(zipDir);
    F_ZipXML& w = listedAndSelected(fx, zipDir);
    QStringList counted;
    // B's row is filtered out, because only the counted rows go into the block.
    for (const QString& r : Fixture::rows())
        if (!r.contains(files.names[1])) counted << r;
    const QString hed = w.Lbl_Hed->text();
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    // The time is read from the test clock before the click. The heading lines are expected to
    // carry this same value.
    const QByteArray now = fx.env.clock().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toUtf8();
    w.Cmd_ZipSel_Click();
    B_Develop = false;

    const QString listPath = zipDir + QStringLiteral("20240112_RIF_") + fx.key() + QStringLiteral("_ZIPLIST.TXT");
    // The block is the counted rows joined by CRLF, a closing CRLF and then a blank line.
    const QByteArray block = (counted.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8() + "\r\n";
    const QByteArray eq50(50, '='), eq40(40, '=');
    // The develop block comes first: a timed heading, a rule of 50 '=', the header label, a dash
    // line as long as the header, the block and a closing 50 '=' rule. The usual part follows,
    // framed by rules of 40 '='.
    QCOMPARE(TestEnv::readFile(listPath),
             "=====   Files inviati il " + now + " =====\r\n" + eq50 + "\r\n" + hed.toUtf8() + "\r\n" +
                 QByteArray(hed.size(), '-') + "\r\n" + block + eq50 + "\r\n" + "=====   Files inviati il " + now +
                 "\r\n" + eq40 + "\r\n" + block + eq40 + "\r\n");
    const auto views = startsOf(fx, QStringLiteral("detached"));
    // The viewer starts twice, once before and once after "Definitiva ?", each time on the list
    // file alone.
    QCOMPARE(views.size(), 2);
    for (const auto& v : views) {
        QCOMPARE(v.program, G_PgmVisualizzatore);
        QCOMPARE(v.args, QStringList{listPath});
    }
}

// The ZIP folder takes the archive but not its list file (here a folder stands in the list
// file's place): the clerk is told with the path, and no viewer is started on a file that is
// not there. The send dates still go in: the archive holds them.
void TestZipSelCases::listFileRefused()
{
    Fixture fx;
    fx.archive(true);
    ThreeFiles files(fx);
    fx.env.launcher().onRun = &sevenZipForReal;
    const QString zipDir = fx.env.work() + QStringLiteral("zip/");
    const QString listPath = zipDir + QStringLiteral("20240112_RIF_") + fx.key() + QStringLiteral("_ZIPLIST.TXT");
    // Making a directory at the list file's path makes the list file impossible to write, while
    // the archive beside it can still be written.
    QVERIFY(QDir().mkpath(listPath));
    F_ZipXML& w = listedAndSelected(fx, zipDir);
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    QVERIFY(fx.env.dialogs().allAnswered());
    const QStringList messages = fx.env.dialogs().messages();
    // Only the write error follows "Definitiva ?". No mail message appears, because mail was not
    // asked for.
    QCOMPARE(messages.mid(messages.indexOf(QStringLiteral("Definitiva ?")) + 1),
             QStringList{QStringLiteral("ERRORE nella scrittura del File :\r\n") + listPath});
    QVERIFY(startsOf(fx, QStringLiteral("detached")).isEmpty());
    // A stamp is still present, so the send dates are written even though the list file failed.
    QVERIFY(datSend(fx.cn, files.names[0]).isValid());
}

void TestZipSelCases::sevenZipFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("7z missing at load") << QStringLiteral("missing");
    QTest::newRow("ZIP folder runs through a file") << QStringLiteral("through a file");
    QTest::newRow("ZIP folder full") << QStringLiteral("full");
    QTest::newRow("ZIP folder full after the first file") << QStringLiteral("full after one");
    QTest::newRow("temporary folder full") << QStringLiteral("temp full");
}

void TestZipSelCases::sevenZipFailures()
{
    QFETCH(QString, failure);
    Fixture fx;
    fx.archive(true);
    ThreeFiles files(fx);
    fx.env.launcher().onRun = &sevenZipForReal;
    QString zipDir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(zipDir);
    // The ZIP folder path runs through a regular file, so it can never be created. The run must
    // stop before packing anything.
    if (failure == QStringLiteral("through a file")) {
        fx.env.writeFile(fx.env.work() + QStringLiteral("plain.txt"), "x");
        zipDir = fx.env.work() + QStringLiteral("plain.txt/sub/");
    }
    // A full ZIP folder that holds the ZIP of the same name from an earlier run, where the
    // archive is built, or a full temporary folder, where the files are copied for it.
    const bool full = failure.startsWith(QStringLiteral("full"));
    const bool tempFull = failure.startsWith(QStringLiteral("temp full"));
    // The mounted file system lives as long as this pointer, which is to the end of the test.
    std::unique_ptr<SmallDisk> disk;
    const QString zipPath = zipDir + QStringLiteral("20240112_RIF_") + fx.key() + QStringLiteral("_XML.ZIP");
    const QByteArray earlier = "PK an earlier archive";
    const QString temp = fx.env.work() + QStringLiteral("tmp");
    TmpDirGuard tmpDir;
    if (full) {
        disk = std::make_unique<SmallDisk>(zipDir);
        if (!disk->mounted()) QSKIP("no file system can be mounted here");
        fx.env.writeFile(zipPath, earlier);
        QVERIFY(disk->fill(failure == QStringLiteral("full") ? 0 : 1));
    } else if (tempFull) {
        QDir().mkpath(temp);
        disk = std::make_unique<SmallDisk>(temp);
        if (!disk->mounted()) QSKIP("no file system can be mounted here");
        QVERIFY(disk->fill(0));
        // This is set only in the temporary-folder case, with the full folder.
        tmpDir.set(temp);
    }
    const QByteArray oldPath = qgetenv("PATH");
    QTemporaryDir empty;
    // PATH points to an empty folder only while the form loads, so the form finds no 7z. It is
    // restored at 523, yet the click still reports 7z missing, as seen at load.
    if (failure == QStringLiteral("missing")) qputenv("PATH", QFile::encodeName(empty.path()));
    // This snapshot of the main section is compared at 575: a failed run must leave every key as
    // it was, LastZIP_ included.
    const QStringList iniBefore = IniFile::readSection(kIni, kSec);
    F_ZipXML& w = listedAndSelected(fx, zipDir, true);
    qputenv("PATH", oldPath);
    QCOMPARE(w.Lbl_RAR->isVisible(), failure == QStringLiteral("missing"));
    QCOMPARE(w.Lst_XMLRows->ListCount(), 3);
    // In the missing case, the refusal is the only message and nothing is asked. Otherwise only
    // the confirmation is answered: after a failure, "Definitiva ?" is never asked.
    if (failure != QStringLiteral("missing")) fx.env.dialogs().answer(vb::Yes);
    const int beeps = fx.env.dialogs().beeps;
    w.Cmd_ZipSel_Click();

    QVERIFY(fx.env.dialogs().allAnswered());
    const QStringList messages = fx.env.dialogs().messages();
    if (failure == QStringLiteral("missing")) {
        QCOMPARE(messages, QStringList{QStringLiteral("IMPOSSIBILI COMPATTARE !!\r\nManca il file 7Z.EXE !!")});
        QCOMPARE(startsOf(fx, QStringLiteral("wait")).size(), 0);
    } else {
        QCOMPARE(messages.size(), 3);
        if (full) {
            // The file named is the one 7z was packing; the cause is the ZIP folder's, whose
            // earlier archive stays and which keeps nothing of the run.
            const int runs = failure == QStringLiteral("full") ? 1 : 2;
            // The message names the file, 7z's exit code 2, errno 28 with its text, and the ZIP
            // folder as the cause.
            QCOMPARE(messages[1],
                     QStringLiteral("ERRORE nella creazione del File ZIP !!\r\nFile non compattato : ") +
                         fx.folder + files.names[runs == 1 ? 0 : 2] +
                         QStringLiteral("\r\n( 7z : codice 2 )\r\nerrno=28 : No space left on "
                                        "device\r\nDisco pieno nella cartella dello ZIP : ") +
                         zipDir);
            QCOMPARE(startsOf(fx, QStringLiteral("wait")).size(), runs);
            QCOMPARE(TestEnv::readFile(zipPath), earlier);
            // Only the filler and the earlier archive remain, so no temporary archive from the run
            // is left behind.
            QCOMPARE(QDir(zipDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     (QStringList{QStringLiteral(".filler"), QFileInfo(zipPath).fileName()}));
        } else if (tempFull) {
            // The file named is the one being copied; the cause is the temporary folder's,
            // which is left as it was.
            QCOMPARE(messages[1],
                     QStringLiteral("ERRORE nella creazione del File ZIP !!\r\nFile non compattato : ") +
                         fx.folder + files.names[0] + QStringLiteral("\r\n( disco pieno )") +
                         QStringLiteral("\r\nDisco pieno nella cartella temporanea : ") + temp);
            QCOMPARE(startsOf(fx, QStringLiteral("wait")).size(), 0);
            QVERIFY(!QFileInfo::exists(zipPath));
            // No "Plicora-*" entry is left in the temporary folder, and the ZIP folder stays
            // empty.
            QCOMPARE(QDir(temp).entryList({QStringLiteral("Plicora-*")}, QDir::AllEntries | QDir::Hidden),
                     QStringList());
            QCOMPARE(QDir(zipDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        } else {
            // Told before anything is packed.
            QCOMPARE(messages[1], QStringLiteral("ERRORE nella creazione del File ZIP !!\r\n") + zipPath +
                                      QStringLiteral("\r\n( cartella non scrivibile )"));
            QCOMPARE(startsOf(fx, QStringLiteral("wait")).size(), 0);
        }
        QCOMPARE(messages[2], QStringLiteral("Mail NON Inviata !!"));
        QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail NON Inviata."));
    }
    QVERIFY(fx.env.dialogs().beeps > beeps);
    // A failed run never starts the mail client.
    QCOMPARE(startsOf(fx, QStringLiteral("wait"), QStringLiteral("xdg-email")).size(), 0);
    QCOMPARE(IniFile::readSection(kIni, kSec), iniBefore);
    QVERIFY(!datSend(fx.cn, files.names[0]).isValid());
    QVERIFY(w.Cmd_ZipSel->isEnabled());
    QVERIFY(w.Cmb_FoldXML->isEnabled());
}

// A ZIP folder on another disk than the temporary folder, where the files are copied, and a
// symbolic link at the ZIP's name to a file outside: the archive takes the name, the link goes
// and the file outside is left as it was, the run leaves nothing else there, and it is mailed.
void TestZipSelCases::zipFolderOnAnotherDisk()
{
    Fixture fx;
    fx.archive(true);
    ThreeFiles files(fx);
    IniFile::write(kIni, kMail, QStringLiteral("Mode"), QStringLiteral("MAPI"));
    IniFile::write(kIni, kMail, QStringLiteral("Indir"), QStringLiteral("studio@x.it"));
    fx.env.launcher().onRun = &sevenZipForReal;
    const QString zipDir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(zipDir);
    // A separate small file system is mounted on the ZIP folder, so it sits on another disk than
    // the temporary folder where the files are copied.
    SmallDisk disk(zipDir, 1024);
    if (!disk.mounted()) QSKIP("no file system can be mounted here");
    const QString zip = zipDir + QStringLiteral("20240112_RIF_") + fx.key() + QStringLiteral("_XML.ZIP");
    const QString outside =
        fx.env.writeFile(fx.env.work() + QStringLiteral("avvio.sh"), "#!/bin/sh\necho ciao\n");
    // A symbolic link is put at the archive's name, pointing to a file outside the ZIP folder.
    QVERIFY(QFile::link(outside, zip));
    F_ZipXML& w = listedAndSelected(fx, zipDir, true);
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    QVERIFY(fx.env.dialogs().allAnswered());
    QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail Inviata."));
    // The outside file keeps its bytes, and the archive name is now a regular file, not the link.
    QCOMPARE(TestEnv::readFile(outside), QByteArray("#!/bin/sh\necho ciao\n"));
    QVERIFY(!QFileInfo(zip).isSymLink());
    QCOMPARE(extracted(zip, fx.env.work() + QStringLiteral("out")), files.only(QStringLiteral("AC")));
    QCOMPARE(startsOf(fx, QStringLiteral("wait"), QStringLiteral("xdg-email")).size(), 1);
    // Only the archive and its list file remain in the ZIP folder.
    QCOMPARE(QDir(zipDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QFileInfo(zip).fileName(),
                          QStringLiteral("20240112_RIF_") + fx.key() + QStringLiteral("_ZIPLIST.TXT")}));
    QVERIFY(datSend(fx.cn, files.names[0]).isValid());
}

// A definitive run mailed straight to an SMTP server: the attachment is the archive.
void TestZipSelCases::mailedToSmtpServer()
{
    Fixture fx;
    SmtpTestServer srv;
    // If the server cannot start, its error text is shown.
    QVERIFY2(srv.start(), qPrintable(srv.error()));
    // With Mode CDO, the mail goes straight to the SMTP server named by the SMTP and Porta keys,
    // here the local test server's port.
    IniFile::write(kIni, kMail, QStringLiteral("Mode"), QStringLiteral("CDO"));
    IniFile::write(kIni, kMail, QStringLiteral("Indir"), QStringLiteral("studio@x.it"));
    IniFile::write(kIni, kMail, QStringLiteral("Mittente"), QStringLiteral("ditta@x.it"));
    IniFile::write(kIni, kMail, QStringLiteral("SMTP"), QStringLiteral("127.0.0.1"));
    IniFile::write(kIni, kMail, QStringLiteral("Porta"), QString::number(srv.port()));
    IniFile::write(kIni, kMail, QStringLiteral("UseSSL"), QStringLiteral("0"));
    IniFile::write(kIni, kMail, QStringLiteral("Auth"), QStringLiteral("0"));
    IniFile::write(kIni, kMail, QStringLiteral("User"), QStringLiteral("studio"));
    IniFile::write(kIni, kMail, QStringLiteral("Passwd"), Qor().ToHex(Qor().PwdEncode(QStringLiteral("segreta"))));
    fx.archive(true);
    ThreeFiles files(fx);
    fx.env.launcher().onRun = &sevenZipForReal;
    const QString zipDir = fx.env.work() + QStringLiteral("zip/");
    QDir().mkpath(zipDir);
    F_ZipXML& w = listedAndSelected(fx, zipDir, true);
    // Re-send counts all three rows, so the archive takes B's date and the body reports 3
    // documents.
    w.Chk_ReSend.setValue(1);
    fx.env.dialogs().answer(vb::Yes).answer(vb::Yes);
    w.Cmd_ZipSel_Click();

    QVERIFY(fx.env.dialogs().allAnswered());
    QCOMPARE(w.status(), QStringLiteral("Termine generazione File ZIP. - Mail Inviata."));
    const QString zip = zipDir + QStringLiteral("20240114_RIF_") + fx.key() + QStringLiteral("_XML.ZIP");
    const QList<QJsonObject> mails = srv.mails();
    QCOMPARE(mails.size(), 1);
    const QString body = mails[0].value(QStringLiteral("body")).toString();
    // The body must open with the month line, a blank line and the document count.
    QVERIFY2(body.startsWith(QStringLiteral("Gennaio 2024\r\n\r\n- N. 3 Documenti inviati in allegato.")),
             qPrintable(body));
    const QJsonArray att = mails[0].value(QStringLiteral("attachments")).toArray();
    QCOMPARE(att.size(), 1);
    QCOMPARE(att[0].toObject().value(QStringLiteral("name")).toString(), QFileInfo(zip).fileName());
    // The attachment is decoded from base64 and must equal the archive's bytes on disk.
    QCOMPARE(QByteArray::fromBase64(att[0].toObject().value(QStringLiteral("data")).toString().toLatin1()),
             TestEnv::readFile(zip));
}

int main(int argc, char** argv)
{
    SmallDisk::prepare();
    QApplication app(argc, argv);
    TestZipSelCases t;
    // Runs every slot, once per data row where there is one, and returns the number of failures.
    return QTest::qExec(&t, argc, argv);
}
#include "tst_zipsel_cases.moc"
