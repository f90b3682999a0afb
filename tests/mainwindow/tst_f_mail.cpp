// The mail settings window: load defaults, "Salva" with its keys and values, the
// stored password, presets, right clicks, the access code, focus and size.
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "mainwindow/F_Mail.h"
#include "mainwindow/F_ZipXML.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "qor/Cl_QOR.h"
#include "support/SmtpTestServer.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace
{

// Name of the settings file, in the same form the IniFile calls use.
const QString kIni = QStringLiteral("QOR_PLCR.INI");
// The section that the mail window loads from and saves to.
const QString kMail = QStringLiteral("MailXML");

// Builds the state each mail test needs. The global paths are set first because the forms read
// them when they load.
struct Fixture {
    TestEnv env;
    Fixture()
    {
        G_DirApp = Folders::appDir();
        G_DirWin = Folders::windowsDir();
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        Pth_DirTmpMDB = G_DirApp + QStringLiteral("DIR_TMP.MDB");
        // The process-end handler is replaced by one that ignores its argument, so an
        // end-of-process request made during a test does nothing.
        setProcessEndHandler([](int) {});
        IniFile::write(kIni, QStringLiteral("ParamXML"), QStringLiteral("LastCompact"),
                       QStringLiteral("10/12/2026"));
        env.dialogs().acceptOkBoxes = true;
    }
    // Unloads both windows and flushes deletes, then clears both hooks, so the next test starts
    // with the default behaviour.
    ~Fixture()
    {
        F_Mail::unloadInstance();
        if (F_ZipXML::isLoaded()) F_ZipXML::instance().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setProcessEndHandler({});
        setModalRunner({});
    }
    // The on-disk path behind kIni, used for raw byte comparisons and for permission checks.
    QString iniPath() const { return Folders::resolveIniPath(kIni); }
    static void set(const QString& key, const QString& value) { IniFile::write(kIni, kMail, key, value); }
    static QString get(const QString& key)
    {
        return IniFile::read(kIni, kMail, key, QStringLiteral("<none>"));
    }
    F_Mail& open()
    {
        F_Mail& w = F_Mail::instance();
        w.Show();
        return w;
    }
    // The flush before opening makes the new instance read the file afresh instead of reusing the
    // old form.
    F_Mail& reopen()
    {
        F_Mail::unloadInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return open();
    }
    // Everything except the position line of PosFinestre.
    QString mailSection() const
    {
        // The section runs to the next "\r\n[" header, keeping its CRLF. For example, in
        // "[MailXML]\r\nMode=CDO\r\n[X]", at is 0 and next is 19, so 21 characters are kept,
        // ending in "CDO\r\n". If no header follows, the rest of the file is kept.
        const QString text = QString::fromUtf8(TestEnv::readFile(iniPath()));
        const int at = text.indexOf(QStringLiteral("[MailXML]"));
        if (at < 0) return QString();
        const int next = text.indexOf(QStringLiteral("\r\n["), at);
        return text.mid(at, next < 0 ? -1 : next - at + 2);
    }
};

} // namespace

class TestFMail : public QObject
{
    Q_OBJECT
  private slots:
    void freshFile();
    void saveWritesKeys();
    void passwordSentAndAccepted();
    void emptyPassword();
    void outlookShownAsMapi();
    void presets_data();
    void presets();
    void presetAnsweredNo();
    void rightClicks_data();
    void rightClicks();
    void accessCode_data();
    void accessCode();
    void leavingWritesNothing_data();
    void leavingWritesNothing();
    void focusSwitchesTab();
    void noShrinking();
    void clrDati();
    void openedByConfiguraMail();
    void newSettingsFolderIsPrivate();
    void pastedLineIsOneLine_data();
    void pastedLineIsOneLine();
    void refusedSaveKeepsWindowOpen();
};

// With no MailXML section, the window shows its defaults: the first tab, Answer on, connection
// option 1, port "0", the first preset.
void TestFMail::freshFile()
{
    Fixture fx;
    F_Mail& w = fx.open();
    QCOMPARE(w.windowTitle(), QStringLiteral("Configurazione mail per Commercialista"));
    QCOMPARE(w.SSTab1->tabText(0), QStringLiteral("Mail"));
    QCOMPARE(w.SSTab1->tabText(1), QStringLiteral("Config. Server"));
    QCOMPARE(w.SSTab1->currentIndex(), 0);
    QCOMPARE(w.Chk_Answer.Value(), 1);
    QCOMPARE(w.Chk_Copy.Value(), 0);
    QVERIFY(w.Opt_ConnM[1]->isChecked());
    QCOMPARE(w.Txt_Porta.Text(), QStringLiteral("0"));
    QVERIFY(w.Frm_Server->isEnabled());
    QCOMPARE(w.Cmb_ServerStd->count(), 4);
    QCOMPARE(w.Cmb_ServerStd->currentText(), QStringLiteral("1 | Libero"));
    QCOMPARE(w.Txt_Pwd.PasswordChar(), QStringLiteral("*"));
    // The server field is read through its AllowLoCase property.
    QCOMPARE(w.Txt_Server.get(QStringLiteral("AllowLoCase")).toBool(), true);
}

void TestFMail::saveWritesKeys()
{
    Fixture fx;
    F_Mail& w = fx.open();
    w.Opt_ConnM[1]->setChecked(true);
    w.Txt_Answer->setText(QStringLiteral("Studio <studio@y.it>"));
    w.Txt_MailMitt.setText(QStringLiteral("ditta@x.it"));
    w.Chk_Copy.setValue(1);
    w.Chk_Answer.setValue(0);
    w.Txt_Oggetto->setText(QStringLiteral("Fatture XML."));
    w.Txt_TxtStd->setPlainText(QStringLiteral("Uno\nDue § tre"));
    w.Txt_Firma->setPlainText(QStringLiteral("Ditta Srl\nVia Roma"));
    w.Chk_DoCopy.setValue(1);
    w.Txt_Server.setText(QStringLiteral(" smtp.x.it "));
    // The port is trimmed and read with a decimal comma, so " 587,6 " is stored and shown as 588.
    w.Txt_Porta.setText(QStringLiteral(" 587,6 "));
    w.Chk_SSL.setValue(1);
    w.Chk_Auth.setValue(1);
    w.Txt_Sender.setText(QStringLiteral(" utente "));
    // The password is trimmed before encoding, so the stored value is the hex of PwdEncode of
    // "pà€ss".
    w.Txt_Pwd.setText(QStringLiteral(" pà€ss "));
    w.Cmd_OK_Click();
    QVERIFY(!F_Mail::isLoaded());
    const QString stored = Qor().ToHex(Qor().PwdEncode(QStringLiteral("pà€ss")));
    // The exact section text: a fixed key order and CRLF endings. Option 1 is stored as Mode=CDO,
    // and line breaks in multi-line fields become "§", so "Uno\nDue § tre" becomes "Uno§Due §
    // tre".
    QCOMPARE(fx.mailSection(), QStringLiteral("[MailXML]\r\n"
                                              "Mode=CDO\r\n"
                                              "Indir=Studio <studio@y.it>\r\n"
                                              "Mittente=ditta@x.it\r\n"
                                              "MandaCopy=1\r\n"
                                              "Conferma=0\r\n"
                                              "Oggetto=Fatture XML.\r\n"
                                              "TxtStd=Uno§Due § tre\r\n"
                                              "Firma=Ditta Srl§Via Roma\r\n"
                                              "CopyMsg=1\r\n"
                                              "SMTP=smtp.x.it\r\n"
                                              "Porta=588\r\n"
                                              "UseSSL=1\r\n"
                                              "Auth=1\r\n"
                                              "User=utente\r\n"
                                              "Passwd=") +
                                   stored + QStringLiteral("\r\n"));
    // Mode 0600: read and write for the user, nothing for group and others.
    QCOMPARE(int(QFile::permissions(fx.iniPath()) & 0x0FFF),
             int(QFileDevice::ReadUser | QFileDevice::WriteUser));

    // Loaded back: line breaks, the typed "§" as a line break, the password in clear.
    F_Mail& again = fx.open();
    // On load every "§" becomes a line break, including the one the user typed, so "Due § tre"
    // returns as "Due \n tre".
    QCOMPARE(again.Txt_TxtStd->toPlainText(), QStringLiteral("Uno\nDue \n tre"));
    QCOMPARE(again.Txt_Firma->toPlainText(), QStringLiteral("Ditta Srl\nVia Roma"));
    QCOMPARE(again.Txt_Pwd.Text(), QStringLiteral("pà€ss"));
    QCOMPARE(again.Txt_Porta.Text(), QStringLiteral("588"));
    QCOMPARE(again.Chk_Answer.Value(), 0);
    // A second save keeps the file the owner's only.
    again.Cmd_OK_Click();
    // Saving over an existing file still leaves no read permission for group or others.
    QCOMPARE(QFile::permissions(fx.iniPath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

void TestFMail::passwordSentAndAccepted()
{
    Fixture fx;
    const QString pwd = QStringLiteral("Perché€ 1");
    // A local SMTP server that requires user "studio" and a non-ASCII password. The mail counts
    // only if the password survives encoding and decoding intact.
    SmtpTestServer srv;
    QVERIFY2(
        srv.start({QStringLiteral("--user"), QStringLiteral("studio"), QStringLiteral("--password"), pwd}),
        qPrintable(srv.error()));
    F_Mail& w = fx.open();
    w.Txt_Answer->setText(QStringLiteral("studio@y.it"));
    w.Txt_MailMitt.setText(QStringLiteral("ditta@x.it"));
    w.Txt_Server.setText(QStringLiteral("127.0.0.1"));
    w.Txt_Porta.setText(QString::number(srv.port()));
    w.Chk_Auth.setValue(1);
    w.Txt_Sender.setText(QStringLiteral("studio"));
    w.Txt_Pwd.setText(pwd);
    w.Cmd_OK_Click();
    F_ZipXML& main = F_ZipXML::instance();
    // The dialog record is cleared so only the boxes raised by the send would remain.
    fx.env.dialogs().calls.clear();
    QVERIFY(main.Do_InviaMail(QString(), QStringLiteral("Testo Libero"), QString()));
    QCOMPARE(srv.mails().size(), 1);
    // The server records which user authenticated, which proves the login went through.
    QCOMPARE(srv.mails()[0].value(QStringLiteral("auth_user")).toString(), QStringLiteral("studio"));
}

// A password of spaces only is saved as an empty value: the key stays, holding "" rather than
// being removed.
void TestFMail::emptyPassword()
{
    Fixture fx;
    fx.set(QStringLiteral("Passwd"), Qor().ToHex(Qor().PwdEncode(QStringLiteral("x"))));
    F_Mail& w = fx.open();
    w.Txt_Pwd.setText(QStringLiteral("   "));
    w.Cmd_OK_Click();
    QVERIFY(IniFile::hasKey(kIni, kMail, QStringLiteral("Passwd")));
    QCOMPARE(fx.get(QStringLiteral("Passwd")), QString());
}

void TestFMail::outlookShownAsMapi()
{
    Fixture fx;
    F_Mail& w = fx.open();
    // Option 2 disables the server frame and is stored as "OUTLOOK". On reload, that mode checks
    // option 0.
    w.Opt_ConnM[2]->click();
    QVERIFY(!w.Frm_Server->isEnabled());
    w.Cmd_OK_Click();
    QCOMPARE(fx.get(QStringLiteral("Mode")), QStringLiteral("OUTLOOK"));
    F_Mail& again = fx.open();
    QVERIFY(again.Opt_ConnM[0]->isChecked());
    QVERIFY(!again.Frm_Server->isEnabled());
    again.Opt_ConnM[1]->click();
    QVERIFY(again.Frm_Server->isEnabled());
}

void TestFMail::presets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("ssl");
    // Each row gives the combo index and the host, port and SSL flag that preset must fill in.
    QTest::newRow("1 Libero") << 0 << "smtp.libero.it"
                              << "25" << 0;
    QTest::newRow("2 GMail") << 1 << "smtp.gmail.com"
                             << "587" << 1;
    QTest::newRow("3 Tiscali") << 2 << "smtp.tiscali.it"
                               << "465" << 1;
    QTest::newRow("4 FastWebNet") << 3 << "smtp.fastwebnet.it"
                                  << "587" << 1;
}

void TestFMail::presets()
{
    QFETCH(int, index);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, ssl);
    Fixture fx;
    F_Mail& w = fx.open();
    w.Txt_Sender.setText(QStringLiteral("utente"));
    w.Txt_Pwd.setText(QStringLiteral("segreto"));
    w.Cmb_ServerStd->setCurrentIndex(index);
    // Yes is queued before the click, because the confirmation is raised inside
    // Cmd_SetServer_Click.
    fx.env.dialogs().answer(vb::Yes);
    w.Cmd_SetServer_Click();
    const auto& call = fx.env.dialogs().calls.at(0);
    // The question is followed by CRLF and then the chosen combo text.
    QCOMPARE(call.text, QStringLiteral("Confermi importazioni parametri standard ?\r\n") +
                            w.Cmb_ServerStd->currentText());
    QCOMPARE(call.title, F_Mail::Caption());
    QCOMPARE(call.buttons(), int(vb::YesNo));
    QCOMPARE(call.icon(), int(vb::Question));
    QCOMPARE(w.Txt_Server.Text(), host);
    QCOMPARE(w.Txt_Porta.Text(), port);
    QCOMPARE(w.Chk_SSL.Value(), ssl);
    // Every preset turns Auth on but leaves user and password as they were typed.
    QCOMPARE(w.Chk_Auth.Value(), 1);
    QCOMPARE(w.Txt_Sender.Text(), QStringLiteral("utente"));
    QCOMPARE(w.Txt_Pwd.Text(), QStringLiteral("segreto"));
}

void TestFMail::presetAnsweredNo()
{
    Fixture fx;
    F_Mail& w = fx.open();
    w.Txt_Server.setText(QStringLiteral("mio.server.it"));
    w.Cmb_ServerStd->setCurrentIndex(1);
    fx.env.dialogs().answer(vb::No);
    w.Cmd_SetServer_Click();
    // Answering No beeps once and leaves every server field unchanged.
    QCOMPARE(fx.env.dialogs().beeps, 1);
    QCOMPARE(w.Txt_Server.Text(), QStringLiteral("mio.server.it"));
    QCOMPARE(w.Txt_Porta.Text(), QStringLiteral("0"));
    QCOMPARE(w.Chk_SSL.Value(), 0);
}

void TestFMail::rightClicks_data()
{
    QTest::addColumn<QString>("which"); // "obj" or "text"
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<bool>("replaced");
    // A subject of one space counts as empty, so it is replaced without asking.
    QTest::newRow("subject empty") << "obj"
                                   << " " << 0 << true;
    QTest::newRow("subject filled, Yes") << "obj"
                                         << "Mio" << int(vb::Yes) << true;
    QTest::newRow("subject filled, No") << "obj"
                                        << "Mio" << int(vb::No) << false;
    QTest::newRow("body empty") << "text"
                                << "" << 0 << true;
    QTest::newRow("body filled, Yes") << "text"
                                      << "Mio\ntesto" << int(vb::Yes) << true;
    QTest::newRow("body filled, No") << "text"
                                     << "Mio\ntesto" << int(vb::No) << false;
}

void TestFMail::rightClicks()
{
    QFETCH(QString, which);
    QFETCH(QString, before);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    Fixture fx;
    F_Mail& w = fx.open();
    const bool obj = which == QStringLiteral("obj");
    if (obj)
        w.Txt_Oggetto->setText(before);
    else
        w.Txt_TxtStd->setPlainText(before);
    if (answer) fx.env.dialogs().answer(answer);
    // Button 1 is ignored by both labels. Only button 2 asks or replaces.
    w.Lbl_Obj_MouseUp(1, 0, 0, 0); // the left button does nothing
    w.Lbl_Text_MouseUp(1, 0, 0, 0);
    if (obj)
        w.Lbl_Obj_MouseUp(2, 0, 0, 0);
    else
        w.Lbl_Text_MouseUp(2, 0, 0, 0);
    // The question is raised only when the field held non-blank text.
    QCOMPARE(fx.env.dialogs().calls.size(), answer ? 1 : 0);
    if (answer) {
        QCOMPARE(fx.env.dialogs().calls[0].text,
                 obj ? QStringLiteral("Sostituisco l'Oggetto presente con lo Standard ?")
                     : QStringLiteral("Sostituisco il testo presente con lo Standard ?"));
        QCOMPARE(fx.env.dialogs().calls[0].title, F_Mail::Caption());
    }
    const QString standard =
        obj ? QStringLiteral("Fatture XML.")
            : QStringLiteral("In allegato il file ZIP contenente i files XML delle fatture.\nDal "
                             "nome dell'Allegato ZIP si identificano quelle emesse o quelle ricevute.");
    // The field is compared against the standard text when replaced, and against its old text
    // otherwise.
    const QString now = obj ? w.Txt_Oggetto->text() : w.Txt_TxtStd->toPlainText();
    QCOMPARE(now, replaced ? standard : before);
}

void TestFMail::accessCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("shown");
    // A wrong code and a cancelled input, which returns empty, are both refused the same way.
    QTest::newRow("right") << F_Mail::AccessCode() << true;
    QTest::newRow("wrong") << "X" << false;
    QTest::newRow("cancelled") << "" << false;
}

void TestFMail::accessCode()
{
    QFETCH(QString, code);
    QFETCH(bool, shown);
    Fixture fx;
    F_Mail& w = fx.open();
    w.Txt_Pwd.setText(QStringLiteral("segreto€"));
    fx.env.dialogs().answerInput(code);
    // A right click on the password label asks for the code. Only the right code shows the
    // password, in a second box with no icon; any other answer beeps once.
    w.Lbl_PWD_MouseUp(2, 0, 0, 0);
    const auto& calls = fx.env.dialogs().calls;
    QCOMPARE(calls[0].kind, QStringLiteral("input"));
    QCOMPARE(calls[0].text, QStringLiteral("Password :"));
    QCOMPARE(calls[0].title, QStringLiteral("Per verifica Password"));
    QCOMPARE(calls.size(), shown ? 2 : 1);
    if (shown) {
        QCOMPARE(calls[1].text, QStringLiteral("segreto€"));
        QCOMPARE(calls[1].icon(), 0);
    }
    QCOMPARE(fx.env.dialogs().beeps, shown ? 0 : 1);
}

void TestFMail::leavingWritesNothing_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Abbandona") << false;
    QTest::newRow("close box") << true;
}

void TestFMail::leavingWritesNothing()
{
    QFETCH(bool, closeBox);
    Fixture fx;
    // MAPI mode and an old subject, so that a save made on leaving would visibly change the file.
    fx.set(QStringLiteral("Mode"), QStringLiteral("MAPI"));
    fx.set(QStringLiteral("Oggetto"), QStringLiteral("Vecchio"));
    F_Mail& w = fx.open();
    // The first showing writes the window position. Reopening makes the snapshot after that write,
    // so only the leaving itself is compared.
    F_Mail::unloadInstance(); // the position line is written once
    F_Mail& again = fx.open();
    const QByteArray before = TestEnv::readFile(fx.iniPath());
    again.Txt_Oggetto->setText(QStringLiteral("Nuovo"));
    // Both a text field and the connection option are changed, so either one being saved would
    // alter the bytes.
    again.Opt_ConnM[1]->click();
    if (closeBox)
        again.close();
    else
        again.Cmd_Quit_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!F_Mail::isLoaded());
    QCOMPARE(TestEnv::readFile(fx.iniPath()), before);
    // The first reference is kept only to force that first showing.
    Q_UNUSED(w);
}

void TestFMail::focusSwitchesTab()
{
    Fixture fx;
    F_Mail& w = fx.open();
    // The window is made active so that setting focus actually delivers focus events.
    QApplication::setActiveWindow(&w);
    w.Txt_Server.widget()->setFocus(Qt::OtherFocusReason);
    // Focus on a server-tab control switches to tab 1 and puts its hint in Pan_Msg. QTRY waits for
    // the event loop to deliver this.
    QTRY_COMPARE(w.SSTab1->currentIndex(), 1);
    QTRY_COMPARE(w.Pan_Msg->text(), QStringLiteral("Indirizzo Server Mail in Uscita"));
    w.Txt_Oggetto->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(w.SSTab1->currentIndex(), 0);
    // The subject has no hint, so the panel is emptied.
    QTRY_COMPARE(w.Pan_Msg->text(), QString());
    w.Txt_MailMitt.widget()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(w.Pan_Msg->text(), QStringLiteral("Posta di chi Invia"));
    w.Txt_Pwd.widget()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(w.SSTab1->currentIndex(), 1);
    QTRY_COMPARE(w.Pan_Msg->text(), QStringLiteral("Password di Autenticazione"));
}

void TestFMail::noShrinking()
{
    Fixture fx;
    F_Mail& w = fx.open();
    const QSize loaded = w.size();
    // Shrinking is refused: after asking for half the size, at least 95% of the loaded size
    // remains.
    w.resize(loaded.width() / 2, loaded.height() / 2);
    QVERIFY(w.width() >= loaded.width() * 0.95);
    QVERIFY(w.height() >= loaded.height() * 0.95);
    const int bodyHeight = w.Txt_TxtStd->height();
    w.resize(loaded.width() + 200, loaded.height() + 200);
    // Growing the window gives the body field the extra height once the layout has run, hence the
    // QTRY.
    QTRY_VERIFY(w.Txt_TxtStd->height() > bodyHeight);
}

void TestFMail::clrDati()
{
    Fixture fx;
    fx.set(QStringLiteral("Mode"), QStringLiteral("CDO"));
    fx.set(QStringLiteral("Mittente"), QStringLiteral("ditta@x.it"));
    fx.set(QStringLiteral("SMTP"), QStringLiteral("smtp.x.it"));
    fx.set(QStringLiteral("MandaCopy"), QStringLiteral("1"));
    fx.set(QStringLiteral("CopyMsg"), QStringLiteral("1"));
    F_Mail& w = fx.open();
    // ClrDati empties the server and the copy flag but keeps the sender and CopyMsg. Answer and
    // option 1 go back to their defaults.
    w.ClrDati();
    QCOMPARE(w.Txt_Server.Text(), QString());
    QCOMPARE(w.Chk_Copy.Value(), 0);
    QCOMPARE(w.Txt_MailMitt.Text(), QStringLiteral("ditta@x.it"));
    QCOMPARE(w.Chk_DoCopy.Value(), 1);
    QCOMPARE(w.Chk_Answer.Value(), 1);
    QVERIFY(w.Opt_ConnM[1]->isChecked());
}

void TestFMail::openedByConfiguraMail()
{
    Fixture fx;
    F_ZipXML& main = F_ZipXML::instance();
    main.Show();
    bool seen = false;
    // The runner stands in for the modal showing: it records which form opened and quits it.
    setModalRunner([&](VbForm& form) {
        seen = form.objectName() == QStringLiteral("F_Mail");
        static_cast<F_Mail&>(form).Cmd_Quit_Click();
    });
    main.Cmd_CfgMail_Click();
    QVERIFY(seen);
    QVERIFY(!F_Mail::isLoaded());
}

void TestFMail::newSettingsFolderIsPrivate()
{
    Fixture fx;
    const QByteArray old = qgetenv("PLICORA_WINDIR");
    const QString fresh = fx.env.root() + QStringLiteral("new/win/");
    // PLICORA_WINDIR redirects windowsDir. A folder that does not exist yet is created with mode
    // 0700.
    qputenv("PLICORA_WINDIR", QFile::encodeName(fresh));
    QCOMPARE(Folders::windowsDir(), fresh);
    QCOMPARE(int(QFile::permissions(fresh) & 0x0FFF),
             int(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
    // The old value is put back so later tests see the usual folder.
    qputenv("PLICORA_WINDIR", old);
}


// A copied whole line (the text and its line end) pasted over a field is saved as the
// line: the old value is never kept behind the user's back.
void TestFMail::pastedLineIsOneLine_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    // A line end ends the pasted text, so only the first line is kept.
    QTest::newRow("address and LF") << "Txt_Answer"
                                    << "nuovo@studio.it\n"
                                    << "Indir"
                                    << "nuovo@studio.it";
    QTest::newRow("address and CR LF") << "Txt_Answer"
                                       << "nuovo@studio.it\r\n"
                                       << "Indir"
                                       << "nuovo@studio.it";
    QTest::newRow("subject of two lines") << "Txt_Oggetto"
                                          << "Fatture marzo\r\naltra riga"
                                          << "Oggetto"
                                          << "Fatture marzo";
    // A tab is dropped, so "Fatture\tmarzo\n" becomes "Fatturemarzo".
    QTest::newRow("subject with a tab") << "Txt_Oggetto"
                                        << "Fatture\tmarzo\n"
                                        << "Oggetto"
                                        << "Fatturemarzo";
    // Txt_MailMitt is a wrapped input control, so findChild finds no line edit by that name and
    // the test uses the focus proxy instead.
    QTest::newRow("sender, an input control") << "Txt_MailMitt"
                                              << "ditta@x.it\r\n"
                                              << "Mittente"
                                              << "ditta@x.it";
}

void TestFMail::pastedLineIsOneLine()
{
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    Fixture fx;
    fx.set(key, QStringLiteral("vecchio@studio.it"));
    F_Mail& w = fx.open();
    auto* box = w.findChild<QLineEdit*>(field);
    if (!box) box = qobject_cast<QLineEdit*>(w.findChild<QWidget*>(field)->focusProxy());
    QVERIFY(box);
    QGuiApplication::clipboard()->setText(pasted);
    // Select-all makes the paste replace the old value, which the row expects to disappear.
    box->selectAll();
    // A real Ctrl+V goes through the line edit's own paste handling.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), stored);
    w.Cmd_OK_Click();
    QVERIFY(!F_Mail::isLoaded());
    QCOMPARE(fx.get(key), stored);
}

// A save the file refuses is told, and the window stays open with what was typed, so
// the user can mend the cause and save again.
void TestFMail::refusedSaveKeepsWindowOpen()
{
    Fixture fx;
    fx.set(QStringLiteral("Oggetto"), QStringLiteral("Vecchio"));
    F_Mail& w = fx.open();
    w.Txt_Oggetto->setText(QStringLiteral("Nuovo"));
    const QByteArray before = TestEnv::readFile(fx.iniPath());
    // The file is removed and recreated unreadable, with the same bytes. The test skips if that
    // cannot be done.
    QFile::remove(fx.iniPath());
    if (TestEnv::unreadableFile(fx.iniPath(), before).isEmpty()) QSKIP("no unreadable file can be made here");
    // Cleared so that only the refused save's box is counted.
    fx.env.dialogs().calls.clear();
    w.Cmd_OK_Click();
    QVERIFY(F_Mail::isLoaded());
    QVERIFY(w.isVisible());
    QCOMPARE(w.Txt_Oggetto->text(), QStringLiteral("Nuovo"));
    const auto& calls = fx.env.dialogs().calls;
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].icon(), int(vb::Critical));
    QCOMPARE(calls[0].title, F_Mail::Caption());
    QVERIFY2(calls[0].text.startsWith(QStringLiteral("Impostazioni NON salvate !!")), qPrintable(calls[0].text));
    // The message gives the file path, then each MailXML key in save order, each refused for being
    // unreadable.
    QVERIFY2(calls[0].text.contains(QStringLiteral("File : ") + fx.iniPath() +
                                    QStringLiteral("\r\n[MailXML] Mode, Indir, Mittente, ")),
             qPrintable(calls[0].text));
    QVERIFY2(calls[0].text.contains(QStringLiteral(", Passwd : file non leggibile")), qPrintable(calls[0].text));
    // Cause mended: the next "Salva" goes through and closes.
    QFile::remove(fx.iniPath());
    fx.env.writeFile(fx.iniPath(), before);
    w.Cmd_OK_Click();
    QVERIFY(!F_Mail::isLoaded());
    QCOMPARE(fx.get(QStringLiteral("Oggetto")), QStringLiteral("Nuovo"));
}

QTEST_MAIN(TestFMail)
#include "tst_f_mail.moc"
