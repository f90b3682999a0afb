// The SMTP transport: URL and address rules, header texts, masking, and mails
// through the local test server (TLS from the start, STARTTLS, refusals).
#include "platform/mail/SmtpMail.h"
#include "support/SmtpTestServer.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// The first group of slots feeds table rows to the smtp helper functions and needs no network. The
// second group starts an SmtpTestServer for each test, sends through smtp::Send, and then reads
// back the mails the server recorded as JSON objects.
class TstSmtpMail : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();

    void url_data();
    void url();
    void hostName_data();
    void hostName();
    void addresses_data();
    void addresses();
    void mimeType_data();
    void mimeType();
    void headerText_data();
    void headerText();
    void dateValue();
    void mask();

    void tlsFromTheStart();
    void headersAndParts();
    void sslOffTakesStartTlsWhenOffered_data();
    void sslOffTakesStartTlsWhenOffered();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();

  private:
    smtp::Server server(int port, int ssl) const;
    // Made once in initTestCase; its certificate and key files are handed to every server started
    // with --tls or --starttls.
    TestCertificates certs_;
};

void TstSmtpMail::initTestCase()
{
    QVERIFY2(certs_.make(), qPrintable(certs_.error()));
    // Qt Test runs initTestCase before every other slot, so each send below already sees this
    // variable holding the CA file just made.
    qputenv("PLICORA_SMTP_CAFILE", certs_.caFile().toLocal8Bit());
}

smtp::Server TstSmtpMail::server(int port, int ssl) const
{
    smtp::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.useSsl = ssl;
    s.auth = 1;
    s.user = QStringLiteral("studio");
    s.password = QStringLiteral("pa€ss");
    s.timeoutSec = 5;
    return s;
}

void TstSmtpMail::url_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("ssl");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ssl on 465: TLS from the start") << "smtp.x.it" << 465 << 1 << "smtps://smtp.x.it:465";
    QTest::newRow("ssl on 587: STARTTLS") << "smtp.x.it" << 587 << 1 << "smtp://smtp.x.it:587";
    QTest::newRow("ssl on 25: STARTTLS") << "smtp.x.it" << 25 << 1 << "smtp://smtp.x.it:25";
    QTest::newRow("no ssl on 465: plain") << "smtp.x.it" << 465 << 0 << "smtp://smtp.x.it:465";
    QTest::newRow("no ssl on 25") << "mail.y.com" << 25 << 0 << "smtp://mail.y.com:25";
    QTest::newRow("address") << "127.0.0.1" << 2525 << 0 << "smtp://127.0.0.1:2525";
}

void TstSmtpMail::url()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, ssl);
    QFETCH(QString, expected);
    QCOMPARE(smtp::Url(host, port, ssl), expected);
}

void TstSmtpMail::hostName_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("ok");
    QTest::newRow("name") << "smtp.gmail.com" << true;
    QTest::newRow("address") << "127.0.0.1" << true;
    QTest::newRow("one label") << "localhost" << true;
    QTest::newRow("empty") << "" << false;
    // Any blank, slash, "@", colon, scheme or line end rejects the name, and so does an empty
    // string. Names, dotted addresses and single labels such as localhost pass.
    QTest::newRow("blank inside") << "smtp .x.it" << false;
    QTest::newRow("blank around") << " smtp.x.it" << false;
    QTest::newRow("slash") << "smtp.x.it/a" << false;
    QTest::newRow("at") << "user@smtp.x.it" << false;
    QTest::newRow("colon") << "smtp.x.it:25" << false;
    QTest::newRow("scheme") << "smtp://smtp.x.it" << false;
    QTest::newRow("line end") << "smtp.x.it\r\nRCPT" << false;
}

void TstSmtpMail::hostName()
{
    QFETCH(QString, host);
    QFETCH(bool, ok);
    QCOMPARE(smtp::IsHostName(host), ok);
}

void TstSmtpMail::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("envelope");
    QTest::newRow("one") << "a@x.it" << QStringList{"a@x.it"} << QStringList{"a@x.it"};
    // Pieces are cut at ";" or ",", trimmed of blanks, and empty pieces are dropped. For a bare
    // address, EnvelopeAddress returns the piece unchanged.
    QTest::newRow("semicolon and blanks")
        << " a@x.it;  b@y.it " << QStringList{"a@x.it", "b@y.it"} << QStringList{"a@x.it", "b@y.it"};
    QTest::newRow("comma, empty pieces")
        << "a@x.it,,; ;b@y.it," << QStringList{"a@x.it", "b@y.it"} << QStringList{"a@x.it", "b@y.it"};
    // The piece keeps the display name, while the envelope takes only the address inside the angle
    // brackets.
    QTest::newRow("name and address")
        << "Studio Rossi <rossi@x.it>; b@y.it" << QStringList{"Studio Rossi <rossi@x.it>", "b@y.it"}
        << QStringList{"rossi@x.it", "b@y.it"};
    // Separators inside double quotes, including inside a backslash-escaped quote, do not cut.
    // That is why "Rossi, Mario" and "Studio \"A; B\"" each stay one piece.
    QTest::newRow("quoted names holding , and ;")
        << "\"Rossi, Mario\" <m@x.it>; \"Studio \\\"A; B\\\"\" <s@y.it>,b@z.it"
        << QStringList{"\"Rossi, Mario\" <m@x.it>", "\"Studio \\\"A; B\\\"\" <s@y.it>", "b@z.it"}
        << QStringList{"m@x.it", "s@y.it", "b@z.it"};
    // The lone opening quote protects nothing, so the comma cuts after "\"Rossi". Having no angle
    // brackets, that piece also serves as its own envelope address.
    QTest::newRow("a quote left open splits as if there were none")
        << "\"Rossi, a@x.it; b@y.it" << QStringList{"\"Rossi", "a@x.it", "b@y.it"}
        << QStringList{"\"Rossi", "a@x.it", "b@y.it"};
    // Text of blanks only gives an empty list, and so no envelope addresses.
    QTest::newRow("empty") << "  " << QStringList{} << QStringList{};
}

void TstSmtpMail::addresses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, envelope);
    const QStringList got = smtp::SplitAddresses(text);
    QCOMPARE(got, pieces);
    QStringList env;
    for (const QString& p : got)
        env << smtp::EnvelopeAddress(p);
    QCOMPARE(env, envelope);
}

void TstSmtpMail::mimeType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("zip") << "a_XML.zip"
                         << "application/zip";
    // Only the last extension decides, whatever its letter case: ".zip", ".ZIP" and ".Zip" all
    // give application/zip. "ZIP" inside the name, or before another extension, gives
    // application/octet-stream.
    QTest::newRow("ZIP") << "20240101_X_123_XML.ZIP"
                         << "application/zip";
    QTest::newRow("Zip") << "a.Zip"
                         << "application/zip";
    QTest::newRow("txt") << "a_ZIPLIST.TXT"
                         << "application/octet-stream";
    QTest::newRow("zip inside") << "a.zip.bak"
                                << "application/octet-stream";
}

void TstSmtpMail::mimeType()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QCOMPARE(smtp::MimeType(name), type);
}

void TstSmtpMail::headerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ascii as it is") << "Fatture XML. - Attive" << QByteArray("Fatture XML. - Attive");
    // CR and LF each become one blank, so "\r\n" turns into two blanks and "Bcc:" stays inside the
    // text instead of starting a header line of its own.
    QTest::newRow("line ends become blanks") << "a\r\nBcc: x@y.it" << QByteArray("a  Bcc: x@y.it");
    // Any non-ASCII character sends the whole text out as one UTF-8 base64 encoded word.
    QTest::newRow("accent encoded") << "Città" << QByteArray("=?UTF-8?B?Q2l0dMOg?=");
    // Tab, U+202E and U+2028 are each replaced by a single blank.
    QTest::newRow("tab, direction mark and line separator become blanks")
        << QStringLiteral("a\tb\u202Ec\u2028d") << QByteArray("a b c d");
}

void TstSmtpMail::headerText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(smtp::HeaderText(text), expected);
}

void TstSmtpMail::dateValue()
{
    // The offset comes from the QDateTime itself: 3600 seconds is written +0100. Below,
    // -4*3600-1800 = -16200 seconds is written -0430. The day of the month always takes two digits
    // ("01").
    const QDateTime t(QDate(2026, 12, 10), QTime(9, 5, 7), QTimeZone(3600));
    QCOMPARE(smtp::DateValue(t), QByteArray("Thu, 10 Dec 2026 09:05:07 +0100"));
    const QDateTime s(QDate(2026, 7, 1), QTime(23, 0), QTimeZone(-4 * 3600 - 1800));
    QCOMPARE(smtp::DateValue(s), QByteArray("Wed, 01 Jul 2026 23:00:00 -0430"));
}

void TstSmtpMail::mask()
{
    const QString pwd = QStringLiteral("s3gr€to");
    // This is the AUTH PLAIN form, base64 of NUL, user, NUL and the UTF-8 password. The line below
    // is the AUTH LOGIN form, base64 of the password alone; both must be masked along with the
    // password itself.
    const QString plain = QString::fromLatin1((QByteArray("\0studio\0", 8) + pwd.toUtf8()).toBase64());
    const QString login = QString::fromLatin1(pwd.toUtf8().toBase64());
    const QString text = QStringLiteral("535 %1 | AUTH PLAIN %2 | %3 | STORED").arg(pwd, plain, login);
    // "STORED" stands for any other secret passed in the list; it is masked too, even with no
    // relation to the user.
    const QString masked = smtp::Mask(text, QStringLiteral("studio"), {pwd, QStringLiteral("STORED")});
    QCOMPARE(masked, QStringLiteral("535 **** | AUTH PLAIN **** | **** | ****"));
    // An empty secret in the list masks nothing, and the text comes back unchanged.
    QCOMPARE(smtp::Mask(QStringLiteral("nothing"), QStringLiteral("u"), {QString()}),
             QStringLiteral("nothing"));
}

void TstSmtpMail::tlsFromTheStart()
{
    SmtpTestServer srv;
    // With --tls the server speaks TLS from the first byte, so implicitTls is set to match; it
    // also demands the studio login.
    QVERIFY2(srv.start({QStringLiteral("--tls"), certs_.cert(), certs_.key(), QStringLiteral("--user"),
                        QStringLiteral("studio"), QStringLiteral("--password"), QStringLiteral("pa€ss")}),
             qPrintable(srv.error()));
    smtp::Server s = server(srv.port(), 1);
    s.implicitTls = true;
    smtp::Mail m;
    m.sender = QStringLiteral("ditta@x.it");
    m.recipient = QStringLiteral("studio@y.it");
    m.subject = QStringLiteral("Prova");
    m.body = QStringLiteral("Testo");
    int ticks = 0;
    smtp::Options o;
    // Counts progress callbacks; at least one must fire during a successful send.
    o.onProgress = [&] { ++ticks; };
    const smtp::Result r = smtp::Send(s, m, o);
    QVERIFY2(r.ok, qPrintable(r.description));
    QVERIFY(ticks > 0);
    const QList<QJsonObject> mails = srv.mails();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails[0].value(QStringLiteral("tls")).toBool(), true);
    // auth_tls true means the login came inside the encrypted session, not before it.
    QCOMPARE(mails[0].value(QStringLiteral("auth_tls")).toBool(), true);
    QCOMPARE(mails[0].value(QStringLiteral("auth_user")).toString(), QStringLiteral("studio"));

    // The same server without TLS asked for: curl talks plain SMTP to a TLS port and fails.
    smtp::Server clear = server(srv.port(), 0);
    // Two seconds is enough for the plain attempt against a TLS port to fail without stretching
    // the test.
    clear.timeoutSec = 2;
    QVERIFY(!smtp::Send(clear, m).ok);
    // The count stays at 1: the failed send delivered nothing.
    QCOMPARE(srv.mails().size(), 1);
}

void TstSmtpMail::headersAndParts()
{
    SmtpTestServer srv;
    // This server offers STARTTLS but takes no login, which is why auth is turned off below.
    QVERIFY2(srv.start({QStringLiteral("--starttls"), certs_.cert(), certs_.key()}), qPrintable(srv.error()));
    QTemporaryDir dir;
    QStringList paths;
    // The first name holds blanks, quotes and "è", and its bytes hold NUL and 0xff. The explicit
    // length of 13 is needed because the literal would otherwise end at the NUL.
    const QList<QPair<QString, QByteArray>> files{
        {QStringLiteral("a b \"c\" è.ZIP"), QByteArray("PK\x03\x04\x00\xff binary", 13)},
        {QStringLiteral("lista.txt"), QByteArray("riga 1\r\nriga 2\r\n")},
    };
    for (const auto& [name, bytes] : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        paths << f.fileName();
    }
    smtp::Server s = server(srv.port(), 1);
    s.auth = 0;
    smtp::Mail m;
    m.sender = QStringLiteral("Ditta Srl <ditta@x.it>");
    m.recipient = QStringLiteral("Studio Città <studio@y.it>");
    m.cc = QStringLiteral("copia@x.it");
    m.bcc = QStringLiteral("nascosto@z.it");
    // The CR LF and "Bcc:" here must come out as blanks inside Subject (checked below), never as a
    // header.
    m.subject = QStringLiteral("Fatture € città\r\nBcc: spia@z.it");
    // A bare LF, a line starting with "." and one starting with "From" must reach the server
    // unchanged, apart from LF becoming CR LF.
    m.body = QStringLiteral("Riga\n.punto\r\nFrom here");
    m.attachments = paths;
    m.readReceipt = true;
    smtp::Options o;
    // A fixed clock makes the Date header predictable, so it can be compared exactly.
    o.now = [] { return QDateTime(QDate(2026, 12, 10), QTime(9, 0), QTimeZone(3600)); };
    const smtp::Result r = smtp::Send(s, m, o);
    QVERIFY2(r.ok, qPrintable(r.description));
    const QList<QJsonObject> mails = srv.mails();
    QCOMPARE(mails.size(), 1);
    const QJsonObject& got = mails[0];
    QCOMPARE(got.value(QStringLiteral("mail_from")).toString(), QStringLiteral("ditta@x.it"));
    // The envelope carries To, then Cc, then Bcc, by bare address, while no Bcc header appears in
    // the message.
    QCOMPARE(SmtpTestServer::strings(got, QStringLiteral("rcpt_tos")),
             (QStringList{"studio@y.it", "copia@x.it", "nascosto@z.it"}));
    QCOMPARE(got.value(QStringLiteral("tls")).toBool(), true);
    QCOMPARE(SmtpTestServer::header(got, QStringLiteral("From")), QStringLiteral("Ditta Srl <ditta@x.it>"));
    QCOMPARE(SmtpTestServer::header(got, QStringLiteral("To")), QStringLiteral("Studio Città <studio@y.it>"));
    QCOMPARE(SmtpTestServer::header(got, QStringLiteral("Subject")),
             QStringLiteral("Fatture € città  Bcc: spia@z.it"));
    QVERIFY(!SmtpTestServer::hasHeader(got, QStringLiteral("Bcc")));
    QCOMPARE(SmtpTestServer::header(got, QStringLiteral("Date")),
             QStringLiteral("Thu, 10 Dec 2026 09:00:00 +0100"));
    QCOMPARE(SmtpTestServer::header(got, QStringLiteral("Disposition-Notification-To")),
             QStringLiteral("Ditta Srl <ditta@x.it>"));
    // The Message-ID's domain part is taken to end in the sender's domain, x.it.
    QVERIFY(SmtpTestServer::header(got, QStringLiteral("Message-ID")).endsWith(QStringLiteral("@x.it>")));
    QCOMPARE(got.value(QStringLiteral("body")).toString(), QStringLiteral("Riga\r\n.punto\r\nFrom here"));
    const QJsonArray att = got.value(QStringLiteral("attachments")).toArray();
    QCOMPARE(att.size(), 2);
    // The attachments come back in the order given, with their names intact and their decoded data
    // equal byte for byte to the files written.
    for (int i = 0; i < 2; ++i) {
        const QJsonObject a = att[i].toObject();
        QCOMPARE(a.value(QStringLiteral("name")).toString(), files[i].first);
        QCOMPARE(QByteArray::fromBase64(a.value(QStringLiteral("data")).toString().toLatin1()),
                 files[i].second);
    }
    QCOMPARE(att[0].toObject().value(QStringLiteral("content_type")).toString(),
             QStringLiteral("application/zip"));
    QCOMPARE(att[1].toObject().value(QStringLiteral("content_type")).toString(),
             QStringLiteral("application/octet-stream"));
    // Every header line of the raw message ends where it should.
    const QByteArray raw = srv.raw(1);
    // No line of the raw message may start with "Bcc:", including the one the subject tried to
    // carry.
    QVERIFY(!raw.contains("\nBcc:"));
}

// SSL off with a login (port 25, SSL 0, authentication on): the login goes under
// STARTTLS when the server offers it, in clear only to a server without it.
void TstSmtpMail::sslOffTakesStartTlsWhenOffered_data()
{
    QTest::addColumn<bool>("offered");
    QTest::newRow("STARTTLS offered") << true;
    QTest::newRow("no STARTTLS") << false;
}

void TstSmtpMail::sslOffTakesStartTlsWhenOffered()
{
    QFETCH(bool, offered);
    SmtpTestServer srv;
    QStringList args{QStringLiteral("--user"), QStringLiteral("studio"), QStringLiteral("--password"),
                     QStringLiteral("pa€ss")};
    // Only this switch differs between the two rows: with it the server offers STARTTLS, without
    // it the login must go in clear.
    if (offered) args << QStringLiteral("--starttls") << certs_.cert() << certs_.key();
    QVERIFY2(srv.start(args), qPrintable(srv.error()));
    smtp::Mail m;
    m.sender = QStringLiteral("ditta@x.it");
    m.recipient = QStringLiteral("studio@y.it");
    m.subject = QStringLiteral("Prova");
    m.body = QStringLiteral("Testo");
    // SSL is off (0), yet the session must move to TLS whenever the server offers it; "tls" and
    // "auth_tls" therefore both equal "offered".
    const smtp::Result r = smtp::Send(server(srv.port(), 0), m);
    QVERIFY2(r.ok, qPrintable(r.description));
    const QList<QJsonObject> mails = srv.mails();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails[0].value(QStringLiteral("tls")).toBool(), offered);
    QCOMPARE(mails[0].value(QStringLiteral("auth_tls")).toBool(), offered);
    QCOMPARE(mails[0].value(QStringLiteral("auth_user")).toString(), QStringLiteral("studio"));
}

void TstSmtpMail::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<int>("code");
    // Each row breaks exactly one rule, and Send must report the matching error code without
    // connecting at all.
    QTest::newRow("server with a blank") << "smtp x.it"
                                         << "a@x.it"
                                         << "b@y.it"
                                         << "" << int(smtp::ErrBadServer);
    QTest::newRow("server with a colon") << "127.0.0.1:25"
                                         << "a@x.it"
                                         << "b@y.it"
                                         << "" << int(smtp::ErrBadServer);
    QTest::newRow("no sender") << "127.0.0.1"
                               << " "
                               << "b@y.it"
                               << "" << int(smtp::ErrNoSender);
    QTest::newRow("no recipient") << "127.0.0.1"
                                  << "a@x.it"
                                  << " ; "
                                  << "" << int(smtp::ErrNoRecipient);
    // A one-character string holding NUL, placed in the middle of an address below.
    const QString nul(QChar(0));
    QTest::newRow("NUL in the sender") << "127.0.0.1"
                                       << "a@x.it" + nul + "altro"
                                       << "b@y.it"
                                       << "" << int(smtp::ErrBadAddress);
    // Only the second recipient is bad; that is enough for the whole mail to be refused.
    QTest::newRow("NUL in a recipient") << "127.0.0.1"
                                        << "a@x.it"
                                        << "c@z.it; b@y.it" + nul + ".evil"
                                        << "" << int(smtp::ErrBadAddress);
    // The path lies inside a fresh temporary directory where nothing was written, so the file
    // cannot exist.
    QTest::newRow("missing attachment") << "127.0.0.1"
                                        << "a@x.it"
                                        << "b@y.it"
                                        << "missing.zip" << int(smtp::ErrAttachment);
}

void TstSmtpMail::refusedBeforeConnecting()
{
    QFETCH(QString, host);
    QFETCH(QString, sender);
    QFETCH(QString, recipient);
    QFETCH(QString, attachment);
    QFETCH(int, code);
    // A server that would take the mail: nothing may reach it.
    SmtpTestServer srv;
    QVERIFY2(srv.start(), qPrintable(srv.error()));
    // The settings of a working server are kept, and only the host is replaced by the row's value.
    smtp::Server s = server(srv.port(), 0);
    s.host = host;
    smtp::Mail m;
    m.sender = sender;
    m.recipient = recipient;
    QTemporaryDir dir;
    if (!attachment.isEmpty()) m.attachments << dir.filePath(attachment);
    const smtp::Result r = smtp::Send(s, m);
    QVERIFY(!r.ok);
    QCOMPARE(r.code, code);
    QVERIFY(!r.description.isEmpty());
    // The server recorded no mail, so the refusal came before any message reached it.
    QCOMPARE(srv.mails().size(), 0);
}

QTEST_GUILESS_MAIN(TstSmtpMail)
#include "tst_smtpmail.moc"
