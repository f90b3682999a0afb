// Mail sending: the desktop mail client (xdg-email) or straight to an SMTP server.
#include "F_ZipXML.h"

#include "archive/M_XML.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "foundation/StartSettings.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/mail/SmtpMail.h"
#include "qor/Cl_QOR.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QRadioButton>

namespace
{

// Every setting read here lives in the MailXML section of this INI file, read through Qor().
const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kMail = QStringLiteral("MailXML");
const QString kCrLf = QStringLiteral("\r\n");

// Both send roads and Do_InviaMail write each step to the debug log through Qor().WriteLog, so a
// failed send can be followed afterwards.
void logLine(const QString& text)
{
    Qor().WriteLog(text, 0, Pth_DebugLog, true);
}

// Booleans are logged as True or False.
QString vbBool(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A failure inside one of the two roads: its number and description, as the
// error handlers of the roads read them.
struct MailError {
    // The handler of each road reads number to choose its message: SendEMail_Client shows a fixed
    // text for 32002 and the description for any other number.
    int number;
    QString description;
};

// The window's mouse pointer shows the hourglass while this lives.
class Hourglass
{
  public:
    // The cursor is set when the object is made and cleared by restore() or, failing that, by the
    // destructor.
    explicit Hourglass(QWidget* w) : w_(w) { w_->setCursor(Qt::WaitCursor); }
    ~Hourglass() { restore(); }
    // restore() nulls the pointer, so after an explicit call the destructor does nothing and the
    // cursor is unset only once.
    void restore()
    {
        if (w_) w_->unsetCursor();
        w_ = nullptr;
    }

  private:
    QWidget* w_;
};

} // namespace

// Builds the mail from the MailXML settings, sends it by the desktop client or by SMTP, then
// reports the outcome; the result is whatever the chosen road returned.
bool F_ZipXML::Do_InviaMail(const QString& T_Alleg, const QString& S_AddTxtPre, const QString& S_AddTxtPost)
{
    // Only the value 1 turns the clipboard copy on; any other number, or a missing key (default
    // 0), leaves it off.
    const bool B_Clip = Qor().IniReadInt(kMail, QStringLiteral("CopyMsg"), 0, kIni) == 1;
    logLine(QStringLiteral("  -  Do_Clip : ") + vbBool(B_Clip));

    const QString S_Dest = Qor().IniRead(kMail, QStringLiteral("Indir"), QString(), kIni);
    QString S_Obj = Qor().IniRead(kMail, QStringLiteral("Oggetto"), QString(), kIni).trimmed();
    // The caption of the selected option is appended only when a subject is configured; with no
    // option selected (index out of range) the subject ends in ' - ' with nothing after it.
    if (!S_Obj.isEmpty()) {
        const int opt = Qor().OptSelected(Opt_AttPas, 0);
        S_Obj += QStringLiteral(" - ") +
                 (opt >= 0 && opt < Opt_AttPas.size() ? Opt_AttPas[opt]->text() : QString());
    }
    // Str_Par2CrLf converts the stored standard text before the optional pre and post texts are
    // joined to it.
    QString S_Body = Str_Par2CrLf(Qor().IniRead(kMail, QStringLiteral("TxtStd"), QString(), kIni));
    // Blank-only extra texts are ignored, but a kept one is joined untrimmed; with pre 'P', body
    // 'B' and post 'Q' the body becomes 'P', blank line, 'B', blank line, 'Q'.
    if (!S_AddTxtPre.trimmed().isEmpty()) S_Body = S_AddTxtPre + kCrLf + kCrLf + S_Body;
    if (!S_AddTxtPost.trimmed().isEmpty()) S_Body += kCrLf + kCrLf + S_AddTxtPost;
    const QString S_Firma = Str_Par2CrLf(Qor().IniRead(kMail, QStringLiteral("Firma"), QString(), kIni));
    const QString S_Mitt = Qor().IniRead(kMail, QStringLiteral("Mittente"), QString(), kIni);
    // The sender also goes as Cc; an empty sender gives an empty Cc.
    const QString S_Cc = S_Mitt.isEmpty() ? QString() : S_Mitt;
    QStringList colAttach;
    // An empty attachment path means no attachment at all, not an empty entry.
    if (!T_Alleg.isEmpty()) colAttach << T_Alleg;

    bool B_Done = false;
    {
        // The status text and hourglass are set before processEvents so both are painted before
        // the send, which can take a while, begins.
        setStatus(QStringLiteral("Invio Mail IN CORSO !!"));
        Hourglass hourglass(this);
        QCoreApplication::processEvents();
        // Any Mode other than exactly MAPI, including a differently cased one, takes the SMTP
        // road.
        const QString mode = Qor().IniRead(kMail, QStringLiteral("Mode"), QStringLiteral("MAPI"), kIni);
        if (mode == QStringLiteral("MAPI")) {
            logLine(QStringLiteral("  -  Do_InviaMail  Metodo : MAPI  -----"));
            B_Done = SendEMail_Client(S_Mitt, S_Dest, S_Obj, S_Body + kCrLf + S_Firma, S_Cc, QString(),
                                      colAttach, false);
            logLine(QStringLiteral("  -  Do_InviaMail  Metodo : MAPI  -----  B_Done= ") + vbBool(B_Done));
        } else {
            logLine(QStringLiteral("  -  Do_InviaMail  Metodo : CDO  -----"));
            B_Done =
                SendEmail(S_Mitt, S_Dest, S_Obj, S_Body + kCrLf + S_Firma, S_Cc, QString(), colAttach, false);
            logLine(QStringLiteral("  -  Do_InviaMail  Metodo : CDO  -----  B_Done= ") + vbBool(B_Done));
        }
        // The cursor is restored and events processed before the clipboard and result boxes, so
        // those never appear under the hourglass.
        hourglass.restore();
        QCoreApplication::processEvents();
    }

    // The clipboard copy is made whatever the send outcome, with the subject as a first line and
    // the same body and signature as the mail.
    if (B_Clip) {
        QClipboard* clip = QGuiApplication::clipboard();
        clip->clear();
        clip->setText(QStringLiteral("Oggetto : ") + S_Obj + kCrLf + kCrLf + S_Body + kCrLf + S_Firma);
        MsgBox(QStringLiteral("Copiato testo messaggio in Clipboard !!") + kCrLf +
                   QStringLiteral("( Usare Ctrl-V per copiarlo nel programma di Mail )"),
               vb::OKOnly | vb::Information, windowTitle());
    }
    if (B_Done) {
        setStatus(QStringLiteral("Invio Mail completato !!"));
        // On the client road success only means the mail reached the mail program, so the user is
        // told to finish sending there; Mode is read again for this test.
        if (Qor().IniRead(kMail, QStringLiteral("Mode"), QStringLiteral("MAPI"), kIni) ==
            QStringLiteral("MAPI"))
            MsgBox(QStringLiteral("COMPLETARE L'Invio Mail dalla Finestra del Client di Posta !!"),
                   vb::OKOnly, App_Title());
    } else {
        setStatus(QStringLiteral("Invio Mail CON ERRORI !!"));
        MsgBox(QStringLiteral("Invio Mail CON ERRORI !!"), vb::OKOnly | vb::Critical,
               windowTitle() + QStringLiteral(" - DO_InviaMail"));
        // The road may already have shown its own error box before this general one.
        Beep();
    }
    return B_Done;
}

// The desktop mail client stands in for the MAPI session: it is there when xdg-email is
// on PATH and has a mail program to hand the mail to. Without one, xdg-email opens the
// mailto link in a browser and ends with 0 while no mail exists.
bool F_ZipXML::MapiLogOn()
{
    // A second log-on while the flag is set is refused with a message; SendEMail_Client clears the
    // flag with MapiLogOff after each attempt that got past log-on.
    if (B_MapiNewSession) {
        MsgBox(QStringLiteral("Sessione già creata."), vb::OKOnly, App_Title());
        return false;
    }
    // Both the program and a mailto handler must be present; the flag is set only after both
    // checks pass.
    if (findProgram(QStringLiteral("xdg-email")).isEmpty()) return false;
    const QString handler = mailtoHandler();
    logLine(QStringLiteral("     Client di Posta : ") + handler);
    if (handler.isEmpty()) return false;
    B_MapiNewSession = true;
    return true;
}

void F_ZipXML::MapiLogOff()
{
    // Clearing the flag is all a log-off does, so the next log-on can succeed.
    B_MapiNewSession = false;
}

// Hands the mail to xdg-email and returns true only when it started and ended with 0; sender and
// read-receipt flag are not passed to xdg-email.
bool F_ZipXML::SendEMail_Client(QString strSender, QString strRecipient, QString strSubject, QString strBody,
                                QString strCc, QString strBcc, QStringList colAttachments, bool reqAnswer)
{
    Q_UNUSED(strSender);
    Q_UNUSED(reqAnswer); // the desktop client asks for no read receipt from outside
    // The current directory is saved so that the log-on failure exit and the common exit below
    // both put it back.
    const QString savedDir = QDir::currentPath();
    for (int n = 0; n < colAttachments.size(); ++n)
        logLine(QStringLiteral("Allegato ") + QString::number(n) + QStringLiteral(" : ") + colAttachments[n]);
    logLine(QStringLiteral("     LogOn via SendEmail_Client"));
    if (!MapiLogOn()) {
        MsgBox(QStringLiteral("LogOn ai messaggi NON riuscito !!"), vb::OKOnly | vb::Critical,
               QStringLiteral("SendEMail_Client"));
        QDir::setCurrent(savedDir);
        return false;
    }
    logLine(QStringLiteral("     LogOn via SendEmail_Client  EFFETTUATO"));

    bool result = false;
    QString label;
    // Each stage sets label before it can throw, so the handler names the stage reached in its log
    // line and message title.
    try {
        // xdg-email refuses an option with an empty text, so such options stay out;
        // it writes each LF of the body as CR LF, so a CR would double.
        QStringList args{QStringLiteral("--utf8")};
        if (!strSubject.isEmpty()) args << QStringLiteral("--subject") << strSubject;
        QString body = strBody;
        // CR LF pairs become LF first, then any lone CR becomes LF: 'a\r\nb\rc' turns into
        // 'a\nb\nc'.
        body.replace(kCrLf, QStringLiteral("\n")).replace(u'\r', u'\n');
        if (!body.isEmpty()) args << QStringLiteral("--body") << body;
        // Each address SplitAddresses returns gets its own --cc, --bcc or --to option; an empty
        // list adds none.
        for (const QString& a : smtp::SplitAddresses(strCc))
            args << QStringLiteral("--cc") << a;
        for (const QString& a : smtp::SplitAddresses(strBcc))
            args << QStringLiteral("--bcc") << a;
        label = QStringLiteral("ATTACH");
        for (const QString& path : colAttachments) {
            // A mail that should carry the archive never goes without it; a named pipe or a
            // folder under its name is no archive (a plain open of a pipe would wait).
            QFile f;
            // The first unreadable attachment aborts with error 53, so later options are not built
            // and xdg-email is never started.
            if (!XML_OpenRegular(path, f))
                throw MailError{53, QStringLiteral("Allegato non trovato o non leggibile : ") + path};
            args << QStringLiteral("--attach") << path;
        }
        for (const QString& a : smtp::SplitAddresses(strRecipient))
            args << QStringLiteral("--to") << a;
        label = QStringLiteral("SEND");
        logLine(QStringLiteral("     SEND "));
        // xdg-email hands the mail over and ends, but a mail client that was not running yet
        // may keep it until the client is closed: the window stays painted meanwhile. Only an
        // ordinary end with 0 is a hand-over; a killed xdg-email gives -1.
        const Launcher::Result r = launcher().runAndWaitLive(findProgram(QStringLiteral("xdg-email")), args);
        // A start failure and a non-zero exit both become 32002, which the handler shows as a
        // fixed message instead of the code text.
        if (!r.started || r.exitCode != 0)
            throw MailError{32002, QStringLiteral("xdg-email : codice ") + QString::number(r.exitCode)};
        logLine(QStringLiteral("     Dopo SEND"));
        result = true;
        logLine(QStringLiteral("     Dopo SEND 2 - Risultato : ") + vbBool(result));
    } catch (const MailError& e) {
        logLine(QStringLiteral("  *****  SendEMail_Client.ERRORE ") + QString::number(e.number) +
                QStringLiteral(" : ") + e.description);
        logLine(QStringLiteral("  *****                          Lbl_Err= '") + label + u'\'');
        const QString title = QStringLiteral("SendEMail_Client : [") + label + u']';
        if (e.number == 32002)
            MsgBox(QStringLiteral("Errore collegandosi al Mail Provider !!"), vb::OKOnly | vb::Critical,
                   title);
        else
            MsgBox(e.description, vb::OKOnly | vb::Critical, title);
    }
    // Reached after success and after a caught MailError alike: the session flag is cleared and
    // the saved directory restored before returning.
    label = QStringLiteral("LOGOFF");
    logLine(QStringLiteral("     LogOff"));
    MapiLogOff();
    label = QStringLiteral("CHDIR");
    logLine(QStringLiteral("     ChDir  :  >") + savedDir + QStringLiteral("<  App.Dir:") + G_DirApp);
    QDir::setCurrent(savedDir);
    logLine(QStringLiteral("     Esco da SendEmail_Client : ") + vbBool(result));
    return result;
}

// Sends through the SMTP server configured in MailXML: reads and checks each setting, fills the
// server and mail records, then calls smtp::Send; each failure becomes a MailError shown with its
// stage label.
bool F_ZipXML::SendEmail(QString strSender, QString strRecipient, QString strSubject, QString strBody,
                         QString strCc, QString strBcc, QStringList colAttachments, bool reqAnswer)
{
    // These live outside the try block so the catch handler's mask still sees the user name and
    // both password forms read so far.
    QString label;
    QString stored;
    QString password;
    QString user;
    // mask hides the user name, the decoded password and the trimmed stored form in any error text
    // before it is logged or shown.
    auto mask = [&](const QString& text) { return smtp::Mask(text, user, {password, stored.trimmed()}); };
    try {
        logLine(QStringLiteral("     ===  SendEmail - CDO "));
        auto logged = [&](const QString& value) {
            logLine(QStringLiteral("Send_Email.") + label + QStringLiteral(" --> ") + value);
        };
        label = QStringLiteral("LOAD_PR-INI:ServerSMTP");
        const QString server = Qor().IniRead(kMail, QStringLiteral("SMTP"), QString(), kIni);
        logged(server);
        label = QStringLiteral("LOAD_PR-INI:Porta");
        int port = Qor().IniReadInt(kMail, QStringLiteral("Porta"), 0, kIni);
        // A port outside 1..65535 becomes 0, which the check below reports as missing; 70000 thus
        // gives the missing port message.
        if (port < 1 || port > 65535) port = 0;
        logged(QString::number(port));
        label = QStringLiteral("LOAD_PR-INI:Mittente");
        user = Qor().IniRead(kMail, QStringLiteral("User"), QString(), kIni);
        logged(user);
        label = QStringLiteral("LOAD_PR-INI:Passwd");
        stored = Qor().IniRead(kMail, QStringLiteral("Passwd"), QString(), kIni);
        // The stored form gives the password back: it never goes to the log.
        logged(stored.isEmpty() ? QString() : QStringLiteral("********"));
        // Only a hexadecimal stored value is decoded; anything else is reported as badly encoded
        // and wiped from the INI so it can be entered again.
        if (IsHexStr(stored)) {
            QString hex = stored.trimmed();
            // An odd-length value gets a leading zero so the digits pair up: 'ABC' becomes '0ABC'
            // before Hex2Str.
            if (hex.size() % 2) hex.prepend(u'0');
            password = Qor().PwdDecode(Hex2Str(hex));
        } else {
            MsgBox(QStringLiteral("PASSWORD NON correttamente codificata in : QOR_PLCR.INI") + kCrLf +
                       QStringLiteral(
                           "Viene annullata per poterla reinserire correttametne in 'Configura Mail'"),
                   vb::OKOnly | vb::Critical, QStringLiteral("M_MV.SendEmail"));
            Beep();
            password.clear();
            // The watch is made before the write and handed to SettingsSaved, which reports on the
            // save under this title.
            IniFile::Watch watch;
            Qor().IniWrite(kMail, QStringLiteral("Passwd"), QString(), kIni);
            SettingsSaved(watch, QStringLiteral("M_MV.SendEmail"));
        }
        label = QStringLiteral("LOAD_PR-INI:UseSSL");
        const int useSsl = Qor().IniReadInt(kMail, QStringLiteral("UseSSL"), 0, kIni);
        logged(QString::number(useSsl));
        label = QStringLiteral("LOAD_PR-INI:Auth");
        const int auth = Qor().IniReadInt(kMail, QStringLiteral("Auth"), 0, kIni);
        logged(QString::number(auth));

        // All missing items are gathered into one box; a password just wiped above shows up here
        // too, so the user then sees both boxes.
        label = QStringLiteral("CHECK_PR-INI ");
        QString missing;
        if (server.isEmpty()) missing += QStringLiteral("Nome SERVER mail MANCANTE in Parametri") + kCrLf;
        if (port == 0) missing += QStringLiteral("NUMERO PORTA Server mail MANCANTE in Parametri") + kCrLf;
        if (user.isEmpty())
            missing += QStringLiteral("NOME UTENTE Accesso al Server di Posta MANCANTE in Parametri") + kCrLf;
        if (password.isEmpty()) missing += QStringLiteral("PASSWORD MANCANTE in Parametri") + kCrLf;
        // A mail with no sender or nobody to go to is not sent either.
        if (smtp::SplitAddresses(strSender).isEmpty())
            missing += QStringLiteral("INDIRIZZO MITTENTE MANCANTE in Parametri") + kCrLf;
        if (smtp::SplitAddresses(strRecipient).isEmpty())
            missing += QStringLiteral("INDIRIZZO DESTINATARIO MANCANTE in Parametri") + kCrLf;
        if (!missing.isEmpty()) {
            MsgBox(missing, vb::OKOnly | vb::Critical, QStringLiteral("M_MV.SendEmail"));
            Beep();
            // This return leaves without passing through the catch, so no stage label is shown.
            return false;
        }

        label = QStringLiteral("LOAD_FLDS");
        smtp::Server cfg;
        cfg.host = server;
        cfg.port = port;
        cfg.useSsl = useSsl;
        cfg.auth = auth;
        cfg.user = user;
        cfg.password = password;
        cfg.timeoutSec = N_MailTimeout;
        // The name is checked only after the missing-settings test, so an empty server gets the
        // missing message rather than this error.
        if (!smtp::IsHostName(server))
            throw MailError{smtp::ErrBadServer,
                            QStringLiteral("Nome del server di posta non valido (") + server + u')'};

        label = QStringLiteral("CONFIG");
        smtp::Mail mail;
        mail.recipient = strRecipient;
        mail.sender = strSender;
        mail.subject = strSubject;
        mail.body = strBody;
        mail.readReceipt = reqAnswer;
        label = QStringLiteral("ATTACH");
        for (const QString& path : colAttachments) {
            // Each attachment is checked before sending; the first failing one throws with its own
            // code and description and nothing is sent.
            const smtp::Result r = smtp::CheckAttachment(path);
            if (!r.ok) throw MailError{r.code, r.description};
            mail.attachments << path;
        }
        label = QStringLiteral("CC");
        // Empty Cc and Bcc leave the mail's fields as they were made.
        if (!strCc.isEmpty()) mail.cc = strCc;
        label = QStringLiteral("BCC");
        if (!strBcc.isEmpty()) mail.bcc = strBcc;

        label = QStringLiteral("SEND");
        logLine(QStringLiteral("     SEND "));
        smtp::Options options;
        options.now = [] { return appClock().now(); };
        // The window is repainted while the server is talked to; input meanwhile is dropped,
        // not left to act once the mail is gone.
        options.onProgress = [] { QCoreApplication::processEvents(); };
        smtp::Result r;
        {
            // The discard object lives only across Send, so an error box that follows takes input
            // normally.
            DiscardUserInput discard;
            r = smtp::Send(cfg, mail, options);
        }
        // A failed send carries the smtp code and text into the same handler as the other stages.
        if (!r.ok) throw MailError{r.code, r.description};
        logLine(QStringLiteral("     Dopo SEND "));
        label = QStringLiteral("END_SEND");
        logLine(QStringLiteral("     Esco da SendEmail - RDO"));
        return true;
    } catch (const MailError& e) {
        // The masked text goes to both the log and the box, so credentials echoed in a server
        // reply do not appear.
        const QString description = mask(e.description);
        logLine(QStringLiteral("  *****  SendEmail.ERRORE ") + QString::number(e.number) +
                QStringLiteral(" : ") + description + QStringLiteral("  Lbl_Err= '") + label + u'\'');
        MsgBox(label + QStringLiteral(" - ") + QString::number(e.number) + QStringLiteral(": ") + kCrLf +
                   description,
               vb::OKOnly | vb::Critical, QStringLiteral("M_MV.SendEmail - ") + label);
        return false;
    }
}
