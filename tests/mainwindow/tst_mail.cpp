// Mail from the main window: the direct road to a local SMTP server, its failures
// and missing settings, the desktop client road through xdg-email, the clipboard.
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "mainwindow/F_ZipXML.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Launcher.h"
#include "platform/mail/SmtpMail.h"
#include "qor/Cl_QOR.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace
{

// Every setting these tests write or read back lives in this file, and the mail keys sit under the
// kMail section, so set(), IniFile::read and IniFile::hasKey all point at the same place the
// window loads from.
const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kMail = QStringLiteral("MailXML");
// A password with a currency sign outside Latin-1, an accented letter and a blank, so its UTF-8
// bytes differ from any single-byte form and each encoded form searched by checkNoSecret is
// distinctive.
const QString kPwd = QStringLiteral("pa€ss è");
const QString kUser = QStringLiteral("studio");
// Dialog texts, mail bodies and the clipboard text all use CRLF line breaks, so expected strings
// below are built with this rather than a bare newline.
const QString kCrLf = QStringLiteral("\r\n");

// The form a password takes in the settings file: the PwdEncode result written out as hex.
// smtpSettings stores this, and checkNoSecret searches for it too, so a stored form copied into
// the log or a dialog fails the test.
QString storedForm(const QString& pwd)
{
    return Qor().ToHex(Qor().PwdEncode(pwd));
}

// Per-test setup that points the program's global folders and debug log at the test environment
// and restores the process end handler and PATH when destroyed; tests declare it first, so it is
// destroyed after their later locals such as the server.
struct Fixture {
    TestEnv env;
    QByteArray oldPath = qgetenv("PATH");
    Fixture()
    {
        G_DirApp = Folders::appDir();
        G_DirWin = Folders::windowsDir();
        // log() reads the file at Pth_DebugLog, so it must point into the application folder
        // before the window writes anything.
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        Pth_DirTmpMDB = G_DirApp + QStringLiteral("DIR_TMP.MDB");
        IniFile::write(kIni, QStringLiteral("ParamXML"), QStringLiteral("LastCompact"),
                       QStringLiteral("10/12/2026"));
        // Boxes that only need OK are answered automatically, so a failing send does not block the
        // run, while each box is still recorded in dialogs().calls for the checks.
        env.dialogs().acceptOkBoxes = true;
        // A no-op replaces what happens when the process is asked to end, so a path that would end
        // the program only calls this; the destructor clears it again.
        setProcessEndHandler([](int) {});
    }
    ~Fixture()
    {
        // The window is a singleton that outlives each fixture, so it is closed here and deferred
        // deletions posted so far are run, leaving nothing of this test's window for the next one.
        if (F_ZipXML::isLoaded()) F_ZipXML::instance().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setProcessEndHandler({});
        qputenv("PATH", oldPath);
    }
    // Writes one key under the mail section of the shared settings file; an empty value writes the
    // key as empty rather than removing it.
    static void set(const QString& key, const QString& value) { IniFile::write(kIni, kMail, key, value); }
    // Shows the singleton window and only then clears the recorded dialogs and beeps, so the
    // counts a test checks start from what Do_InviaMail produces and not from anything raised
    // while showing.
    F_ZipXML& window()
    {
        F_ZipXML& w = F_ZipXML::instance();
        w.Show();
        env.dialogs().calls.clear();
        env.dialogs().beeps = 0;
        return w;
    }
    // The standard direct-road settings for a server on 127.0.0.1.
    void smtpSettings(int port, int ssl, int auth)
    {
        set(QStringLiteral("Mode"), QStringLiteral("CDO"));
        set(QStringLiteral("Indir"), QStringLiteral("a@x.it; b@y.it"));
        set(QStringLiteral("Mittente"), QStringLiteral("ditta@x.it"));
        set(QStringLiteral("SMTP"), QStringLiteral("127.0.0.1"));
        set(QStringLiteral("Porta"), QString::number(port));
        set(QStringLiteral("UseSSL"), QString::number(ssl));
        set(QStringLiteral("Auth"), QString::number(auth));
        set(QStringLiteral("User"), kUser);
        set(QStringLiteral("Passwd"), storedForm(kPwd));
    }
    // Reads the whole debug log afresh on each call, so a check sees every line written up to that
    // moment.
    QString log() const { return QString::fromUtf8(TestEnv::readFile(Pth_DebugLog)); }
    // Neither the password nor any form of it in the log or in any dialog.
    void checkNoSecret()
    {
        const QByteArray p = kPwd.toUtf8();
        // Forms searched: the plain password, its stored hex form, the raw encoded form, its UTF-8
        // bytes in base64, and the SMTP AUTH PLAIN credential (NUL, user, NUL, password) in
        // base64, which a logged protocol exchange would carry.
        const QStringList forms{
            kPwd, storedForm(kPwd), Qor().PwdEncode(kPwd), QString::fromLatin1(p.toBase64()),
            QString::fromLatin1((QByteArray(1, '\0') + kUser.toUtf8() + '\0' + p).toBase64())};
        // Searched texts are the log plus the text and title of every recorded dialog, in any test
        // that calls this.
        QStringList texts{log()};
        for (const auto& c : env.dialogs().calls)
            texts << c.text << c.title;
        for (const QString& t : texts)
            for (const QString& f : forms)
                QVERIFY2(!t.contains(f), qPrintable(QStringLiteral("secret form found: ") + f));
    }
};

// One set of test certificates for the whole run: the function-local statics are built on the
// first call only, and the result of make() is kept just to force that single call.
TestCertificates& certs()
{
    static TestCertificates c;
    static bool made = c.make();
    Q_UNUSED(made);
    return c;
}

} // namespace

// QtTest runs initTestCase first, then each slot once per row added by its matching _data slot.
class TestMail : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void smtpRoad_data();
    void smtpRoad();
    void addressLists_data();
    void addressLists();
    void failures_data();
    void failures();
    void missingSettings_data();
    void missingSettings();
    void badStoredPassword();
    void refusedStoredForm();
    void clipboardOnFailure();
    void mapiArguments_data();
    void mapiArguments();
    void mapiExits_data();
    void mapiExits();
    void mapiNestedCall();
    void mapiMissingProgram_data();
    void mapiMissingProgram();
    void roadChoice_data();
    void roadChoice();
    void realXdgEmail();
    void clientWait_data();
    void clientWait();
    void smtpWaitDropsInput();
};

void TestMail::initTestCase()
{
    // Passes when the certificates were made or the CA file already exists; otherwise the failure
    // shows the generator's error text.
    QVERIFY2(certs().make() || QFile::exists(certs().caFile()), qPrintable(certs().error()));
    // The mail code reads this variable for an extra trusted authority, so the test server's
    // certificate verifies, while the failures row using the rogue certificate expects rejection
    // with a message naming this same variable.
    qputenv("PLICORA_SMTP_CAFILE", certs().caFile().toLocal8Bit());
}

// Rows vary transport, AUTH, the Oggetto setting, which Opt_AttPas option is checked, the
// attachment name and the free text. subject is what the receiver must read: blanks around Oggetto
// are trimmed and option 0 adds " - Attive", option 1 " - Passive", so " Fatture XML. " with
// option 0 gives "Fatture XML. - Attive", while a blank-only Oggetto gives an empty Subject.
void TestMail::smtpRoad_data()
{
    QTest::addColumn<QString>("kind"); // "starttls" or "plain"
    QTest::addColumn<int>("auth");
    QTest::addColumn<QString>("oggetto");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("attachment"); // file name, "" for none
    QTest::addColumn<QString>("pre");
    // The attachment name holds blanks, double quotes and an accented letter, and the receiving
    // side must still report exactly this name.
    QTest::newRow("STARTTLS with AUTH, issued, zip with blanks, quotes, accents")
        << "starttls" << 1 << " Fatture XML. " << 0 << "Fatture XML. - Attive"
        << "a b \"c\" è_XML.ZIP"
        << "";
    QTest::newRow("plain with AUTH, received") << "plain" << 1 << "Fatture" << 1 << "Fatture - Passive"
                                               << "20261210_DITTA_123_XML.zip"
                                               << "";
    QTest::newRow("plain without AUTH, empty subject, free text") << "plain" << 0 << "  " << 0 << ""
                                                                  << ""
                                                                  << "Testo Libero";
    QTest::newRow("STARTTLS, the mail-settings free text")
        << "starttls" << 1 << "Fatture" << 0 << "Fatture - Attive"
        << ""
        << "... Testo Libero ...";
}

void TestMail::smtpRoad()
{
    QFETCH(QString, kind);
    QFETCH(int, auth);
    QFETCH(QString, oggetto);
    QFETCH(int, option);
    QFETCH(QString, subject);
    QFETCH(QString, attachment);
    QFETCH(QString, pre);
    Fixture fx;
    SmtpTestServer srv;
    QStringList opts;
    // STARTTLS gives the server the test certificate and key; AUTH gives it the plain credentials,
    // which must match the password smtpSettings stores in encoded form.
    if (kind == QStringLiteral("starttls"))
        opts << QStringLiteral("--starttls") << certs().cert() << certs().key();
    if (auth) opts << QStringLiteral("--user") << kUser << QStringLiteral("--password") << kPwd;
    QVERIFY2(srv.start(opts), qPrintable(srv.error()));
    fx.smtpSettings(srv.port(), kind == QStringLiteral("starttls") ? 1 : 0, auth);
    fx.set(QStringLiteral("Oggetto"), oggetto);
    const QString longLine(1200, u'x');
    // § separates lines in the stored text and becomes CRLF in the mail; the line starting with a
    // dot, the line starting with "From " and the 1200-character line, longer than the
    // 1000-character SMTP line limit, must all arrive with the body unchanged.
    fx.set(QStringLiteral("TxtStd"), QStringLiteral("Riga € città§.punto§From here§") + longLine);
    fx.set(QStringLiteral("Firma"), QStringLiteral("Saluti§Ditta Srl"));
    QByteArray bytes;
    QString path;
    if (!attachment.isEmpty()) {
        // i*7 truncated to char over 3000 steps yields every byte value, NUL and bytes above 127
        // included, since 7 shares no factor with 256; the attachment must come back from base64
        // byte for byte.
        for (int i = 0; i < 3000; ++i)
            bytes += char(i * 7);
        path = fx.env.writeFile(fx.env.work() + attachment, bytes);
    }
    F_ZipXML& w = fx.window();
    // Option 0 or 1 picks the " - Attive" or " - Passive" suffix of the subject, as the data rows
    // show.
    w.Opt_AttPas[option]->setChecked(true);
    // Arguments are the attachment path (empty for none), the free text placed before the standard
    // text, and a third string left empty in every test here.
    QVERIFY(w.Do_InviaMail(path, pre, QString()));
    QCOMPARE(w.status(), QStringLiteral("Invio Mail completato !!"));
    // A successful send raises no dialog and no beep, and the cursor is not left as the wait
    // cursor.
    QVERIFY(fx.env.dialogs().calls.isEmpty());
    QCOMPARE(fx.env.dialogs().beeps, 0);
    QVERIFY(w.cursor().shape() != Qt::WaitCursor);

    const QList<QJsonObject> mails = srv.mails();
    QCOMPARE(mails.size(), 1);
    const QJsonObject& m = mails[0];
    QCOMPARE(m.value(QStringLiteral("mail_from")).toString(), QStringLiteral("ditta@x.it"));
    // The envelope holds both Indir addresses plus the sender, who gets the copy; the header
    // checks below put the sender in Cc and forbid a Bcc header.
    QCOMPARE(SmtpTestServer::strings(m, QStringLiteral("rcpt_tos")),
             (QStringList{"a@x.it", "b@y.it", "ditta@x.it"}));
    QCOMPARE(m.value(QStringLiteral("tls")).toBool(), kind == QStringLiteral("starttls"));
    if (auth) {
        QCOMPARE(m.value(QStringLiteral("auth_user")).toString(), kUser);
        // auth_tls true under STARTTLS means the credentials were sent only after the switch to
        // TLS.
        QCOMPARE(m.value(QStringLiteral("auth_tls")).toBool(), kind == QStringLiteral("starttls"));
    } else {
        QVERIFY(m.value(QStringLiteral("auth_user")).isNull());
    }
    QCOMPARE(SmtpTestServer::header(m, QStringLiteral("From")), QStringLiteral("ditta@x.it"));
    QCOMPARE(SmtpTestServer::header(m, QStringLiteral("To")), QStringLiteral("a@x.it, b@y.it"));
    QCOMPARE(SmtpTestServer::header(m, QStringLiteral("Cc")), QStringLiteral("ditta@x.it"));
    QVERIFY(!SmtpTestServer::hasHeader(m, QStringLiteral("Bcc")));
    QVERIFY(!SmtpTestServer::hasHeader(m, QStringLiteral("Disposition-Notification-To")));
    QCOMPARE(SmtpTestServer::header(m, QStringLiteral("Subject")), subject);
    // Date must be the test environment's clock time formatted by smtp::DateValue, so the expected
    // header does not depend on the real clock.
    QCOMPARE(SmtpTestServer::header(m, QStringLiteral("Date")),
             QString::fromLatin1(smtp::DateValue(fx.env.clock().now())));
    QVERIFY(!SmtpTestServer::header(m, QStringLiteral("Message-ID")).isEmpty());
    // The free text, when given, comes first followed by a blank line; the signature follows the
    // standard text after one CRLF, its § also turned into CRLF.
    QString body = QStringLiteral("Riga € città\r\n.punto\r\nFrom here\r\n") + longLine;
    if (!pre.isEmpty()) body = pre + kCrLf + kCrLf + body;
    body += kCrLf + QStringLiteral("Saluti\r\nDitta Srl");
    QCOMPARE(m.value(QStringLiteral("body")).toString(), body);
    const QJsonArray att = m.value(QStringLiteral("attachments")).toArray();
    QCOMPARE(att.size(), attachment.isEmpty() ? 0 : 1);
    if (!attachment.isEmpty()) {
        QCOMPARE(att[0].toObject().value(QStringLiteral("name")).toString(), attachment);
        QCOMPARE(
            QByteArray::fromBase64(att[0].toObject().value(QStringLiteral("data")).toString().toLatin1()),
            bytes);
    }
    // The log records that the password key was read while masking its value with asterisks.
    QVERIFY(fx.log().contains(QStringLiteral("Send_Email.LOAD_PR-INI:Passwd --> ********")));
    fx.checkNoSecret();
}

// Addresses as typed: ';' and ',' both separate them, blanks and empty pieces are dropped, and a
// separator inside a quoted display name does not split it. The envelope keeps only the bare
// address in angle brackets, while To and Cc keep the display name and are joined with ", ".
void TestMail::addressLists_data()
{
    QTest::addColumn<QString>("indir");
    QTest::addColumn<QString>("mittente");
    QTest::addColumn<QStringList>("rcpt");
    QTest::addColumn<QString>("to"); // as the receiving side reads the headers
    QTest::addColumn<QString>("cc");
    QTest::newRow("blanks and empty pieces")
        << " a@x.it ;; b@y.it , " << "ditta@x.it" << QStringList{"a@x.it", "b@y.it", "ditta@x.it"}
        << "a@x.it, b@y.it" << "ditta@x.it";
    QTest::newRow("quoted names holding , and ;")
        << "\"Studio Rossi, Bianchi\" <studio@y.it>; b@y.it" << "\"Ditta; Srl\" <ditta@x.it>"
        << QStringList{"studio@y.it", "b@y.it", "ditta@x.it"}
        << "\"Studio Rossi, Bianchi\" <studio@y.it>, b@y.it" << "\"Ditta; Srl\" <ditta@x.it>";
    QTest::newRow("accented quoted name") << "studio@y.it" << "\"Città, Srl\" <ditta@x.it>"
                                          << QStringList{"studio@y.it", "ditta@x.it"} << "studio@y.it"
                                          << "\"Città, Srl\" <ditta@x.it>";
}

// The accountant's address list and the sender (who gets the copy) as a clerk writes them.
void TestMail::addressLists()
{
    QFETCH(QString, indir);
    QFETCH(QString, mittente);
    QFETCH(QStringList, rcpt);
    QFETCH(QString, to);
    QFETCH(QString, cc);
    Fixture fx;
    SmtpTestServer srv;
    QVERIFY2(srv.start(), qPrintable(srv.error()));
    fx.smtpSettings(srv.port(), 0, 0);
    fx.set(QStringLiteral("Indir"), indir);
    fx.set(QStringLiteral("Mittente"), mittente);
    F_ZipXML& w = fx.window();
    QVERIFY(w.Do_InviaMail(QString(), QString(), QString()));
    const QList<QJsonObject> mails = srv.mails();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails[0].value(QStringLiteral("mail_from")).toString(), QStringLiteral("ditta@x.it"));
    QCOMPARE(SmtpTestServer::strings(mails[0], QStringLiteral("rcpt_tos")), rcpt);
    QCOMPARE(SmtpTestServer::header(mails[0], QStringLiteral("To")), to);
    QCOMPARE(SmtpTestServer::header(mails[0], QStringLiteral("Cc")), cc);
}

// Each row gives the server's behaviour, whether SSL is asked, the step label and code expected at
// the head of the first dialog, and the description that must follow them. Rows failing on the
// server carry the SEND label; the vanished attachment and the bad host name carry their own
// labels.
void TestMail::failures_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<int>("ssl");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::newRow("no listener") << "none" << 0 << "SEND" << 7
                                 << "Connessione al server di posta non riuscita";
    QTest::newRow("closed at once") << "close" << 0 << "SEND" << 56
                                    << "Il server di posta ha rifiutato o interrotto l'invio";
    QTest::newRow("silence") << "silent" << 0 << "SEND" << 28
                             << "Il server di posta non risponde (tempo scaduto)";
    // UseSSL is 1 but the plain server offers no STARTTLS, so the send must fail rather than go on
    // unencrypted.
    QTest::newRow("no STARTTLS with SSL asked")
        << "plain" << 1 << "SEND" << 64 << "Il server di posta non offre la connessione sicura (STARTTLS)";
    QTest::newRow("untrusted certificate")
        << "rogue" << 1 << "SEND" << 60
        << "Certificato del server di posta non valido. Se il server è quello previsto, indicare il file del "
           "suo certificato (o della sua autorità, formato PEM) nella variabile d'ambiente "
           "PLICORA_SMTP_CAFILE e riavviare il programma";
    QTest::newRow("wrong credentials")
        << "wrongpass" << 1 << "SEND" << 67 << "Accesso negato dal server di posta: utente o password errati";
    QTest::newRow("refused recipient")
        << "refuse" << 1 << "SEND" << 55 << "Il server di posta ha rifiutato o interrotto l'invio";
    QTest::newRow("vanished attachment")
        << "vanished" << 1 << "ATTACH" << 1002 << "Allegato non trovato o non leggibile";
    QTest::newRow("server not a host name")
        << "badhost" << 1 << "LOAD_FLDS" << 1001 << "Nome del server di posta non valido";
}

void TestMail::failures()
{
    QFETCH(QString, behaviour);
    QFETCH(int, ssl);
    QFETCH(QString, label);
    QFETCH(int, code);
    QFETCH(QString, description);
    Fixture fx;
    SmtpTestServer srv;
    const QStringList tls{QStringLiteral("--starttls"), certs().cert(), certs().key()};
    const QStringList user{QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPwd};
    QStringList opts;
    // Server options per behaviour: close and silent get no TLS, rogue gets a certificate outside
    // the test CA, wrongpass gets another password, refuse rejects one recipient, plain gets
    // nothing, and none, vanished and badhost take the last branch with TLS and the right user.
    if (behaviour == QStringLiteral("close"))
        opts << QStringLiteral("--close");
    else if (behaviour == QStringLiteral("silent"))
        opts << QStringLiteral("--silent");
    else if (behaviour == QStringLiteral("rogue"))
        opts << QStringLiteral("--starttls") << certs().rogueCert() << certs().rogueKey() << user;
    else if (behaviour == QStringLiteral("wrongpass"))
        opts << tls << QStringLiteral("--user") << kUser << QStringLiteral("--password")
             << QStringLiteral("altra");
    else if (behaviour == QStringLiteral("refuse"))
        opts << tls << user << QStringLiteral("--refuse") << QStringLiteral("b@y.it");
    else if (behaviour != QStringLiteral("plain"))
        opts << tls << user;
    QVERIFY2(srv.start(opts), qPrintable(srv.error()));
    int port = srv.port();
    // The server is started only to get a free port and stopped at once, so the send meets a port
    // with no listener.
    if (behaviour == QStringLiteral("none")) srv.stop();
    fx.smtpSettings(port, ssl, 1);
    // A blank inside the server name makes it an invalid host name, caught at the LOAD_FLDS step.
    if (behaviour == QStringLiteral("badhost")) fx.set(QStringLiteral("SMTP"), QStringLiteral("smtp x.it"));
    QString path;
    if (behaviour == QStringLiteral("vanished")) {
        // Written then deleted: the path is well formed but the file is gone when the mail is
        // built.
        path = fx.env.writeFile(fx.env.work() + QStringLiteral("a_XML.ZIP"), "PK");
        QFile::remove(path);
    }
    F_ZipXML& w = fx.window();
    // A short timeout so the silent row fails with the timeout description instead of waiting
    // long.
    w.N_MailTimeout = 2;
    QVERIFY(!w.Do_InviaMail(path, QString(), QString()));
    const auto& calls = fx.env.dialogs().calls;
    // Exactly two boxes: the first starts with "LABEL - CODE: " and CRLF, then the description, so
    // the no-listener row expects "SEND - 7: " first; the second is the general failure message
    // under the window caption.
    QCOMPARE(calls.size(), 2);
    const QString head = label + QStringLiteral(" - ") + QString::number(code) + QStringLiteral(": ") + kCrLf;
    QVERIFY2(calls[0].text.startsWith(head + description), qPrintable(calls[0].text));
    QCOMPARE(calls[0].title, QStringLiteral("M_MV.SendEmail - ") + label);
    QCOMPARE(calls[0].icon(), int(vb::Critical));
    QCOMPARE(calls[1].text, QStringLiteral("Invio Mail CON ERRORI !!"));
    QCOMPARE(calls[1].title, F_ZipXML::Caption() + QStringLiteral(" - DO_InviaMail"));
    QCOMPARE(calls[1].icon(), int(vb::Critical));
    // One beep for the whole failure, though two boxes were shown.
    QCOMPARE(fx.env.dialogs().beeps, 1);
    QCOMPARE(w.status(), QStringLiteral("Invio Mail CON ERRORI !!"));
    QVERIFY(w.cursor().shape() != Qt::WaitCursor);
    // No row may leave a mail on the server, the row where only one recipient is refused included.
    QCOMPARE(srv.mails().size(), 0);
    fx.checkNoSecret();
}

// blank lists the keys written as empty, port is the Porta value, and lines the expected lines of
// the combined message in order. Port counts as missing when 0, not a number, or above the largest
// TCP port 65535, as 70000 is.
void TestMail::missingSettings_data()
{
    QTest::addColumn<QStringList>("blank"); // keys written ""
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("lines");
    const QString server = QStringLiteral("Nome SERVER mail MANCANTE in Parametri");
    const QString port = QStringLiteral("NUMERO PORTA Server mail MANCANTE in Parametri");
    const QString user = QStringLiteral("NOME UTENTE Accesso al Server di Posta MANCANTE in Parametri");
    const QString pwd = QStringLiteral("PASSWORD MANCANTE in Parametri");
    const QString from = QStringLiteral("INDIRIZZO MITTENTE MANCANTE in Parametri");
    const QString to = QStringLiteral("INDIRIZZO DESTINATARIO MANCANTE in Parametri");
    QTest::newRow("server") << QStringList{"SMTP"} << "25" << QStringList{server};
    QTest::newRow("port 0") << QStringList{} << "0" << QStringList{port};
    QTest::newRow("port not a number") << QStringList{} << "abc" << QStringList{port};
    QTest::newRow("port too high") << QStringList{} << "70000" << QStringList{port};
    QTest::newRow("user") << QStringList{"User"} << "25" << QStringList{user};
    QTest::newRow("password") << QStringList{"Passwd"} << "25" << QStringList{pwd};
    QTest::newRow("sender") << QStringList{"Mittente"} << "25" << QStringList{from};
    QTest::newRow("recipient") << QStringList{"Indir"} << "25" << QStringList{to};
    QTest::newRow("all together") << QStringList{"SMTP", "User", "Passwd", "Mittente", "Indir"} << "0"
                                  << QStringList{server, port, user, pwd, from, to};
}

void TestMail::missingSettings()
{
    QFETCH(QStringList, blank);
    QFETCH(QString, port);
    QFETCH(QStringList, lines);
    Fixture fx;
    fx.smtpSettings(25, 0, 1);
    fx.set(QStringLiteral("Porta"), port);
    for (const QString& k : blank)
        fx.set(k, QString());
    fx.env.launcher().starts.clear();
    F_ZipXML& w = fx.window();
    QVERIFY(!w.Do_InviaMail(QString(), QString(), QString()));
    QStringList texts = fx.env.dialogs().messages();
    const bool pwdBlank = blank.contains(QStringLiteral("Passwd"));
    // An empty Passwd first brings up the not-correctly-encoded box, as in badStoredPassword,
    // before the missing-settings box; that extra box shifts the title index to 1 and makes three
    // beeps instead of two.
    if (pwdBlank) {
        QVERIFY(texts.value(0).startsWith(QStringLiteral("PASSWORD NON correttamente codificata")));
        texts.removeFirst();
    }
    QCOMPARE(texts.size(), 2);
    // Every missing item arrives in one box, each line ended by CRLF; the all-together row gives
    // six lines in the fixed order server, port, user, password, sender, recipient.
    QCOMPARE(texts[0], lines.join(kCrLf) + kCrLf);
    QCOMPARE(fx.env.dialogs().calls[pwdBlank ? 1 : 0].title, QStringLiteral("M_MV.SendEmail"));
    QCOMPARE(texts[1], QStringLiteral("Invio Mail CON ERRORI !!"));
    QCOMPARE(fx.env.dialogs().beeps, pwdBlank ? 3 : 2);
    // No SEND step appears in the log, so validation stopped the send before any server was
    // contacted.
    QVERIFY(!fx.log().contains(QStringLiteral("     SEND ")));
    fx.checkNoSecret();
}

// A Passwd value that is not hex cannot be a stored form: the user is told, the key is kept but
// emptied so it can be entered again, the send then fails for a missing password, and the log
// masks the value without ever containing it.
void TestMail::badStoredPassword()
{
    Fixture fx;
    fx.smtpSettings(25, 0, 1);
    fx.set(QStringLiteral("Passwd"), QStringLiteral("XYZ"));
    F_ZipXML& w = fx.window();
    QVERIFY(!w.Do_InviaMail(QString(), QString(), QString()));
    const QStringList texts = fx.env.dialogs().messages();
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[0],
             QStringLiteral("PASSWORD NON correttamente codificata in : QOR_PLCR.INI\r\nViene annullata per "
                            "poterla reinserire correttametne in 'Configura Mail'"));
    QCOMPARE(fx.env.dialogs().calls[0].title, QStringLiteral("M_MV.SendEmail"));
    QCOMPARE(texts[1], QStringLiteral("PASSWORD MANCANTE in Parametri\r\n"));
    QVERIFY(IniFile::hasKey(kIni, kMail, QStringLiteral("Passwd")));
    QCOMPARE(IniFile::read(kIni, kMail, QStringLiteral("Passwd"), QStringLiteral("<none>")), QString());
    QVERIFY(fx.log().contains(QStringLiteral("Send_Email.LOAD_PR-INI:Passwd --> ********")));
    QVERIFY(!fx.log().contains(QStringLiteral("XYZ")));
}

void TestMail::refusedStoredForm()
{
    // Hexadecimal, but not a stored form: the password is empty, the key stays.
    Fixture fx;
    fx.smtpSettings(25, 0, 1);
    // Unlike badStoredPassword, no encoding box appears and the stored text is not rewritten, as
    // the last check reads it back unchanged.
    fx.set(QStringLiteral("Passwd"), QStringLiteral("0123"));
    F_ZipXML& w = fx.window();
    QVERIFY(!w.Do_InviaMail(QString(), QString(), QString()));
    QCOMPARE(fx.env.dialogs().messages(), (QStringList{QStringLiteral("PASSWORD MANCANTE in Parametri\r\n"),
                                                       QStringLiteral("Invio Mail CON ERRORI !!")}));
    QCOMPARE(IniFile::read(kIni, kMail, QStringLiteral("Passwd"), QString()), QStringLiteral("0123"));
}

void TestMail::clipboardOnFailure()
{
    Fixture fx;
    // Port 0 fails the settings check, so the send fails without contacting any server.
    fx.smtpSettings(0, 0, 1);
    // With CopyMsg on, a failed send copies "Oggetto : " and the subject, a blank line, the free
    // text, a blank line, then the standard text with § as CRLF and the signature after one CRLF.
    fx.set(QStringLiteral("CopyMsg"), QStringLiteral("1"));
    fx.set(QStringLiteral("Oggetto"), QStringLiteral("Fatture"));
    fx.set(QStringLiteral("TxtStd"), QStringLiteral("Uno§Due"));
    fx.set(QStringLiteral("Firma"), QStringLiteral("Firma"));
    F_ZipXML& w = fx.window();
    QVERIFY(!w.Do_InviaMail(QString(), QStringLiteral("Testo Libero"), QString()));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Oggetto : Fatture - Attive\r\n\r\nTesto Libero\r\n\r\nUno\r\nDue\r\nFirma"));
    const QStringList texts = fx.env.dialogs().messages();
    // Three boxes: the settings failure, the clipboard notice with the information icon and the
    // window caption as title, then the general failure.
    QCOMPARE(texts.size(), 3);
    QCOMPARE(texts[1],
             QStringLiteral("Copiato testo messaggio in Clipboard !!\r\n( Usare Ctrl-V per copiarlo nel "
                            "programma di Mail )"));
    QCOMPARE(fx.env.dialogs().calls[1].icon(), int(vb::Information));
    QCOMPARE(fx.env.dialogs().calls[1].title, F_ZipXML::Caption());
    QCOMPARE(texts[2], QStringLiteral("Invio Mail CON ERRORI !!"));
    QVERIFY(w.cursor().shape() != Qt::WaitCursor);
    QVERIFY(fx.log().contains(QStringLiteral("  -  Do_Clip : True")));
}

// Expected xdg-email arguments in order: --utf8, --subject only when a subject results, --body
// with lines joined by a bare LF rather than CRLF, --cc for a non-empty sender, --attach for a
// file, then one --to per Indir address. An empty signature still leaves the trailing LF, so
// "Testo" becomes "Testo\n".
void TestMail::mapiArguments_data()
{
    QTest::addColumn<QString>("oggetto");
    QTest::addColumn<QString>("txtStd");
    QTest::addColumn<QString>("firma");
    QTest::addColumn<QString>("mittente");
    QTest::addColumn<bool>("attach");
    QTest::addColumn<QStringList>("expected"); // "<path>" stands for the attachment
    QTest::newRow("everything") << "Fatture"
                                << "Uno§Due"
                                << "Ciao"
                                << "ditta@x.it" << true
                                << QStringList{"--utf8",         "--subject", "Fatture - Attive", "--body",
                                               "Uno\nDue\nCiao", "--cc",      "ditta@x.it",       "--attach",
                                               "<path>",         "--to",      "a@x.it",           "--to",
                                               "b@y.it"};
    QTest::newRow("no subject, copy or attachment")
        << ""
        << "Testo"
        << ""
        << "" << false << QStringList{"--utf8", "--body", "Testo\n", "--to", "a@x.it", "--to", "b@y.it"};
    // A sender whose quoted name holds a comma goes to --cc whole, not split at the comma.
    QTest::newRow("sender under a quoted name holding a comma")
        << ""
        << "Testo"
        << ""
        << "\"Ditta, Srl\" <ditta@x.it>" << false
        << QStringList{"--utf8", "--body", "Testo\n", "--cc", "\"Ditta, Srl\" <ditta@x.it>",
                       "--to", "a@x.it", "--to", "b@y.it"};
}

void TestMail::mapiArguments()
{
    QFETCH(QString, oggetto);
    QFETCH(QString, txtStd);
    QFETCH(QString, firma);
    QFETCH(QString, mittente);
    QFETCH(bool, attach);
    QFETCH(QStringList, expected);
    Fixture fx;
    fx.set(QStringLiteral("Indir"), QStringLiteral("a@x.it; b@y.it"));
    fx.set(QStringLiteral("Oggetto"), oggetto);
    fx.set(QStringLiteral("TxtStd"), txtStd);
    fx.set(QStringLiteral("Firma"), firma);
    fx.set(QStringLiteral("Mittente"), mittente);
    QString path;
    // The name has blanks and both kinds of quote; the expected list holds the raw path as one
    // argument, with no quoting added.
    if (attach) path = fx.env.writeFile(fx.env.work() + QStringLiteral("a 'b' \"c\"_XML.ZIP"), "PK");
    expected.replaceInStrings(QStringLiteral("<path>"), path);
    const QString before = QDir::currentPath();
    F_ZipXML& w = fx.window();
    fx.env.launcher().onRun = [&](const QString&, const QStringList&, const QString&) {
        QDir::setCurrent(QDir::tempPath()); // the client may wander off
        return Launcher::Result{true, 0, {}, {}};
    };
    QVERIFY(w.Do_InviaMail(path, QString(), QString()));
    QCOMPARE(fx.env.launcher().starts.size(), 1);
    QVERIFY(fx.env.launcher().starts[0].program.endsWith(QStringLiteral("/xdg-email")));
    QCOMPARE(fx.env.launcher().starts[0].args, expected);
    QCOMPARE(QDir::currentPath(), before);
    QCOMPARE(fx.env.dialogs().messages(),
             QStringList{QStringLiteral("COMPLETARE L'Invio Mail dalla Finestra del Client di Posta !!")});
    // Icon 0: the hand-over note is a plain box, not an error.
    QCOMPARE(fx.env.dialogs().calls[0].icon(), 0);
    QCOMPARE(w.status(), QStringLiteral("Invio Mail completato !!"));
    // The session flag is cleared once the send returns, so a later call is not taken as nested,
    // as mapiNestedCall relies on.
    QVERIFY(!w.B_MapiNewSession);
}

// started and exitCode are what the fake launcher returns: only a start ending with 0 succeeds,
// while any other code or no start gives the provider error and then the general failure. The
// vanished row's first message holds the path, so it is checked on its own.
void TestMail::mapiExits_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("vanished");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");
    const QString provider = QStringLiteral("Errore collegandosi al Mail Provider !!");
    const QString errors = QStringLiteral("Invio Mail CON ERRORI !!");
    QTest::newRow("exit 0") << true << 0 << false << true
                            << QStringList{QStringLiteral(
                                   "COMPLETARE L'Invio Mail dalla Finestra del Client di Posta !!")};
    for (int code : {1, 2, 3})
        QTest::addRow("exit %d", code) << true << code << false << false << QStringList{provider, errors};
    QTest::newRow("no start") << false << -1 << false << false << QStringList{provider, errors};
    QTest::newRow("vanished attachment") << true << 0 << true << false << QStringList{QString(), errors};
}

void TestMail::mapiExits()
{
    QFETCH(bool, started);
    QFETCH(int, exitCode);
    QFETCH(bool, vanished);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    Fixture fx;
    fx.set(QStringLiteral("Mode"), QStringLiteral("MAPI"));
    fx.set(QStringLiteral("Indir"), QStringLiteral("a@x.it"));
    QString path = fx.env.writeFile(fx.env.work() + QStringLiteral("a_XML.ZIP"), "PK");
    // Removed before the send, so the attachment check fails and the client is never launched.
    if (vanished) QFile::remove(path);
    F_ZipXML& w = fx.window();
    fx.env.launcher().onRun = [&](const QString&, const QStringList&, const QString&) {
        return Launcher::Result{started, exitCode, {}, {}};
    };
    QCOMPARE(w.Do_InviaMail(path, QString(), QString()), ok);
    const QStringList texts = fx.env.dialogs().messages();
    QCOMPARE(texts.size(), messages.size());
    if (vanished) {
        QCOMPARE(texts[0], QStringLiteral("Allegato non trovato o non leggibile : ") + path);
        QCOMPARE(fx.env.dialogs().calls[0].title, QStringLiteral("SendEMail_Client : [ATTACH]"));
        QVERIFY(fx.env.launcher().starts.isEmpty());
    } else {
        QCOMPARE(texts, messages);
    }
    if (!ok) {
        if (!vanished) {
            QCOMPARE(fx.env.dialogs().calls[0].title, QStringLiteral("SendEMail_Client : [SEND]"));
            // The failing exit code follows a fixed prefix in the log, e.g. "codice 2" for the
            // exit 2 row.
            QVERIFY(fx.log().contains(QStringLiteral("SendEMail_Client.ERRORE 32002 : xdg-email : codice ") +
                                      QString::number(exitCode)));
        }
        QCOMPARE(fx.env.dialogs().beeps, 1);
        QCOMPARE(w.status(), QStringLiteral("Invio Mail CON ERRORI !!"));
    }
    QVERIFY(!w.B_MapiNewSession);
    QVERIFY(w.cursor().shape() != Qt::WaitCursor);
}

void TestMail::mapiNestedCall()
{
    Fixture fx;
    fx.set(QStringLiteral("Indir"), QStringLiteral("a@x.it"));
    F_ZipXML& w = fx.window();
    bool inner = true;
    // The fake launcher calls Do_InviaMail again while the outer call is still in its client step;
    // the inner call must fail as a session already in progress, while the outer one still
    // succeeds.
    fx.env.launcher().onRun = [&](const QString&, const QStringList&, const QString&) {
        inner = w.Do_InviaMail(QString(), QStringLiteral("Testo Libero"), QString());
        return Launcher::Result{true, 0, {}, {}};
    };
    QVERIFY(w.Do_InviaMail(QString(), QString(), QString()));
    QVERIFY(!inner);
    const QStringList texts = fx.env.dialogs().messages();
    QCOMPARE(texts.mid(0, 3), (QStringList{QStringLiteral("Sessione già creata."),
                                           QStringLiteral("LogOn ai messaggi NON riuscito !!"),
                                           QStringLiteral("Invio Mail CON ERRORI !!")}));
    // The second recorded box, the failed logon of the inner call, carries the client step's
    // title.
    QCOMPARE(fx.env.dialogs().calls[1].title, QStringLiteral("SendEMail_Client"));
    QVERIFY(!w.B_MapiNewSession);
}

void TestMail::mapiMissingProgram_data()
{
    QTest::addColumn<bool>("program"); // xdg-email on PATH
    QTest::addColumn<bool>("client");  // the desktop has a handler of mailto links
    QTest::newRow("no xdg-email") << false << true;
    // xdg-email would open the link in a browser and end with 0: no mail, told as sent.
    QTest::newRow("no mail client") << true << false;
}

void TestMail::mapiMissingProgram()
{
    QFETCH(bool, program);
    QFETCH(bool, client);
    Fixture fx;
    // PATH narrowed to the work folder, which holds no xdg-email, so the program cannot be found.
    if (!program) qputenv("PATH", QFile::encodeName(fx.env.work()));
    if (!client) fx.env.removeMailClient();
    fx.set(QStringLiteral("Indir"), QStringLiteral("a@x.it"));
    F_ZipXML& w = fx.window();
    QVERIFY(!w.Do_InviaMail(QString(), QString(), QString()));
    QCOMPARE(fx.env.dialogs().messages(), (QStringList{QStringLiteral("LogOn ai messaggi NON riuscito !!"),
                                                       QStringLiteral("Invio Mail CON ERRORI !!")}));
    // In both rows the send fails before launching, so the launcher records no start.
    QVERIFY(fx.env.launcher().starts.isEmpty());
}

void TestMail::roadChoice_data()
{
    // Only an absent Mode key or the exact upper-case desktop value picks xdg-email; the
    // comparison is case-sensitive, so the lower-case row and every other value take the direct
    // road.
    QTest::addColumn<QString>("mode"); // "<absent>" for no key
    QTest::addColumn<bool>("desktop");
    QTest::newRow("absent") << "<absent>" << true;
    QTest::newRow("MAPI") << "MAPI" << true;
    QTest::newRow("mapi") << "mapi" << false;
    QTest::newRow("CDO") << "CDO" << false;
    QTest::newRow("OUTLOOK") << "OUTLOOK" << false;
}

void TestMail::roadChoice()
{
    QFETCH(QString, mode);
    QFETCH(bool, desktop);
    Fixture fx;
    if (mode != QStringLiteral("<absent>")) fx.set(QStringLiteral("Mode"), mode);
    fx.set(QStringLiteral("Indir"), QStringLiteral("a@x.it"));
    F_ZipXML& w = fx.window();
    w.Do_InviaMail(QString(), QString(), QString());
    QCOMPARE(fx.env.launcher().starts.size(), desktop ? 1 : 0);
    // The log names the chosen road, which tells the direct road apart even though it fails here
    // with no server set.
    QCOMPARE(fx.log().contains(QStringLiteral("Do_InviaMail  Metodo : MAPI")), desktop);
    QCOMPARE(fx.log().contains(QStringLiteral("Do_InviaMail  Metodo : CDO")), !desktop);
}

void TestMail::realXdgEmail()
{
    Fixture fx;
    const QString bin = fx.env.work() + QStringLiteral("bin/");
    const QString record = fx.env.work() + QStringLiteral("mailto.txt");
    // The hook script writes its first argument to the record file; with it first on PATH, the
    // real xdg-email hands the mailto URL to this hook instead of a desktop client.
    const QString hook =
        fx.env.writeFile(bin + QStringLiteral("xdg-email-hook.sh"),
                         QByteArray("#!/bin/sh\nprintf '%s' \"$1\" > '") + record.toUtf8() + "'\n");
    QFile::setPermissions(hook, QFile::permissions(hook) | QFileDevice::ExeOwner);
    // The bin folder goes first so the hook is found, while the rest of the original PATH still
    // supplies xdg-email itself.
    qputenv("PATH", QFile::encodeName(bin) + ":" + fx.oldPath);
    fx.set(QStringLiteral("Indir"), QStringLiteral("a@x.it"));
    fx.set(QStringLiteral("Mittente"), QStringLiteral("ditta@x.it"));
    fx.set(QStringLiteral("Oggetto"), QStringLiteral("Fatture"));
    fx.set(QStringLiteral("TxtStd"), QStringLiteral("Uno§Due"));
    fx.set(QStringLiteral("Firma"), QStringLiteral("Ciao"));
    const QString path = fx.env.writeFile(fx.env.work() + QStringLiteral("a_XML.ZIP"), "PK");
    F_ZipXML& w = fx.window();
    // The recording launcher now runs the program for real instead of returning a made-up result.
    fx.env.launcher().onRun = &RecordingLauncher::runForReal;
    QVERIFY(w.Do_InviaMail(path, QString(), QString()));
    const QString mailto = QString::fromUtf8(TestEnv::readFile(record));
    QVERIFY2(mailto.startsWith(QStringLiteral("mailto:?")), qPrintable(mailto));
    // The URL is percent-encoded: blanks as %20, body lines joined by CRLF as %0D%0A, and
    // underscores in the attachment path as %5F, which is why the expected path is rewritten
    // before comparing.
    QVERIFY2(mailto.contains(QStringLiteral("subject=Fatture%20-%20Attive")), qPrintable(mailto));
    QVERIFY2(mailto.contains(QStringLiteral("body=Uno%0D%0ADue%0D%0ACiao")), qPrintable(mailto));
    QVERIFY2(mailto.contains(QStringLiteral("cc=ditta@x.it")), qPrintable(mailto));
    QVERIFY2(mailto.contains(QStringLiteral("to=a@x.it")), qPrintable(mailto));
    QVERIFY2(mailto.contains(QStringLiteral("attach=") + QString(path).replace(u'_', QStringLiteral("%5F"))),
             qPrintable(mailto));
}

void TestMail::clientWait_data()
{
    QTest::addColumn<QByteArray>("script"); // the stand-in xdg-email, after it read its input
    QTest::addColumn<bool>("ok");
    QTest::newRow("client kept open a while") << QByteArray("sleep 1\n") << true;
    QTest::newRow("killed while the client is open") << QByteArray("sleep 1\nkill -9 $$\n") << false;
}

// A mail client that keeps xdg-email waiting: the window's events run meanwhile, and only
// an ordinary end with 0 counts as handed over.
void TestMail::clientWait()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, ok);
    Fixture fx;
    const QString bin = fx.env.work() + QStringLiteral("bin/");
    const QString ended = fx.env.work() + QStringLiteral("ended");
    const QString program =
        fx.env.writeFile(bin + QStringLiteral("xdg-email"),
                         "#!/bin/sh\ncat >/dev/null\n" + script + "touch '" + ended.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin) + ":" + fx.oldPath);
    fx.set(QStringLiteral("Indir"), QStringLiteral("a@x.it"));
    F_ZipXML& w = fx.window();
    // runProcessAndWaitLive waits for the program while letting events run, which the timer below
    // needs in order to fire.
    fx.env.launcher().onRun = [](const QString& p, const QStringList& a, const QString& d) {
        return runProcessAndWaitLive(p, a, d);
    };
    bool tickedWhileWaiting = false;
    QTimer::singleShot(400, &w, [&] { tickedWhileWaiting = !QFileInfo::exists(ended); });
    QCOMPARE(w.Do_InviaMail(QString(), QString(), QString()), ok);
    QVERIFY(tickedWhileWaiting);
    QCOMPARE(w.status(),
             ok ? QStringLiteral("Invio Mail completato !!") : QStringLiteral("Invio Mail CON ERRORI !!"));
    if (!ok)
        QVERIFY(fx.log().contains(QStringLiteral("SendEMail_Client.ERRORE 32002 : xdg-email : codice -1")));
}

// A key pressed while the server is talked to is dropped, not delivered after the mail.
void TestMail::smtpWaitDropsInput()
{
    Fixture fx;
    SmtpTestServer srv;
    // The silent server keeps the send waiting until the short timeout set below.
    QVERIFY2(srv.start({QStringLiteral("--silent")}), qPrintable(srv.error()));
    fx.smtpSettings(srv.port(), 0, 1);
    F_ZipXML& w = fx.window();
    w.N_MailTimeout = 2;
    QLineEdit target;
    // At 300 ms, while the send waits, a key press aimed at a separate line edit is posted to the
    // event queue.
    QTimer::singleShot(300, &w, [&] {
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                           QStringLiteral("a")));
    });
    QVERIFY(!w.Do_InviaMail(QString(), QString(), QString()));
    // Runs whatever is still queued after the send returned; had the key press been held back
    // rather than dropped, it would reach the line edit here and its text would not stay empty.
    QCoreApplication::processEvents();
    QCOMPARE(target.text(), QString());
}

// QTEST_MAIN builds the application object and runs the slots; the window, dialogs and clipboard
// used here need a GUI application.
QTEST_MAIN(TestMail)
#include "tst_mail.moc"
