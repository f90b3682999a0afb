/*
 * Edits the mail settings kept in the MailXML section of QOR_PLCR.INI: the recipient, the sender,
 * the subject, the standard text, the signature and the connection mode with its outgoing server.
 * The constructor builds a mail tab and a server tab, a bottom bar and a status bar, then wires
 * every handler so that it runs inside Guard under its own name. Form_Load clears the fields,
 * fills the preset combo, reads each key, selects the connection option and restores the window's
 * place. Cmd_OK_Click writes every key back and closes only when SettingsSaved accepts the writes,
 * so both methods must use the same key names.
 */
#include "F_Mail.h"

#include "foundation/M_MV.h"
#include "foundation/PosFinestre.h"
#include "foundation/Proc_Qor.h"
#include "platform/Dialogs.h"
#include "platform/OneLine.h"
#include "qor/Cl_QOR.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace
{

// File name and section for every read and write in this window; a key renamed in only one of
// Form_Load or Cmd_OK_Click leaves the stored value unread.
const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kMail = QStringLiteral("MailXML");
const QString kCrLf = QStringLiteral("\r\n");

// Creates a caption label owned by parent, so Qt deletes it along with the parent, and gives it
// the object name passed in.
QLabel* label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Unwraps the OrdCtl's widget and sets its minimum width and a minimum height of at least 22
// pixels: a widget 18 high gets 22, one 30 high keeps 30. A null widget is returned untouched.
QWidget* sized(const OrdCtl& c, int width)
{
    QWidget* w = c.widget();
    if (w) w->setMinimumSize(width, qMax(w->height(), 22));
    return w;
}

// The text of a multi-line box with CR LF line ends, as the stored form expects.
QString crlfText(const QPlainTextEdit* box)
{
    QString t = box->toPlainText();
    // Folds CR LF to LF first so existing pairs do not become CR CR LF in the next step:
    // "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\n"), kCrLf);
    return t;
}

} // namespace

// Each row gives the combo entry, host, port text, SSL flag and authentication flag. The number
// before "|" is what Cmd_SetServer_Click reads back as a 1-based position in this list, so it must
// match the row's place.
QList<F_Mail::Preset> F_Mail::Presets()
{
    return {
        {QStringLiteral("1 | Libero"), QStringLiteral("smtp.libero.it"), QStringLiteral("25"), 0, 1},
        {QStringLiteral("2 | GMail"), QStringLiteral("smtp.gmail.com"), QStringLiteral("587"), 1, 1},
        {QStringLiteral("3 | Tiscali"), QStringLiteral("smtp.tiscali.it"), QStringLiteral("465"), 1, 1},
        {QStringLiteral("4 | FastWebNet"), QStringLiteral("smtp.fastwebnet.it"), QStringLiteral("587"), 1, 1},
    };
}

// Controls are built before handlers because connectHandlers dereferences the pointers that
// buildControls fills in.
F_Mail::F_Mail()
{
    setObjectName(QStringLiteral("F_Mail"));
    setWindowTitle(Caption());
    buildControls();
    connectHandlers();
}

void F_Mail::buildControls()
{
    auto* root = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    root->addWidget(SSTab1, 1);

    // Tab 0: the mail itself.
    auto* tab0 = new QWidget(SSTab1);
    auto* f0 = new QGridLayout(tab0);
    Txt_Answer = new QLineEdit(tab0);
    Txt_Answer->setObjectName(QStringLiteral("Txt_Answer"));
    OneLine_Install(Txt_Answer);
    Txt_MailMitt =
        TxtCtl::create(QStringLiteral("Txt_MailMitt"), tab0, QStringLiteral("Posta di chi Invia"), true);
    Chk_Copy = ChkCtl::create(QStringLiteral("Chk_Copy"), tab0, QStringLiteral("Copia al Mittente"),
                              QStringLiteral("Copia del messaggio anche al Mittente"));
    Chk_Answer = ChkCtl::create(
        QStringLiteral("Chk_Answer"), tab0, QStringLiteral("Richiedi conferma di lettura"),
        QStringLiteral("Attiva il Flag per richiedere la Conferma della lettura del messaggio"));
    Lbl_Obj = label(QStringLiteral("Lbl_Obj"), QStringLiteral("Oggetto :"), tab0);
    Lbl_Obj->setToolTip(QStringLiteral("Click-Dx per Oggetto Standard"));
    Txt_Oggetto = new QLineEdit(tab0);
    Txt_Oggetto->setObjectName(QStringLiteral("Txt_Oggetto"));
    OneLine_Install(Txt_Oggetto);
    Lbl_Text = label(QStringLiteral("Lbl_Text"), QStringLiteral("Testo Standard :"), tab0);
    Lbl_Text->setToolTip(QStringLiteral("Click-Dx per Testo Standard"));
    Txt_TxtStd = new QPlainTextEdit(tab0);
    Txt_TxtStd->setObjectName(QStringLiteral("Txt_TxtStd"));
    Txt_TxtStd->setTabChangesFocus(true);
    Txt_Firma = new QPlainTextEdit(tab0);
    Txt_Firma->setObjectName(QStringLiteral("Txt_Firma"));
    Txt_Firma->setTabChangesFocus(true);
    Txt_Firma->setMaximumHeight(70);
    Chk_DoCopy = ChkCtl::create(QStringLiteral("Chk_DoCopy"), tab0,
                                QStringLiteral("Copia il messaggio nella Clipboard"),
                                QStringLiteral("Usare poi Ctrl-V, per copiarlo nel testo"));
    // Each row's last addWidget advances r. Chk_Copy and Chk_Answer share one row in columns 1 and
    // 2.
    int r = 0;
    f0->addWidget(label(QStringLiteral("Label1"), QStringLiteral("E-Mail Commercialista :"), tab0), r, 0);
    f0->addWidget(Txt_Answer, r++, 1, 1, 2);
    f0->addWidget(label(QStringLiteral("Label2"), QStringLiteral("Mail Mittente :"), tab0), r, 0);
    f0->addWidget(sized(Txt_MailMitt, 260), r++, 1, 1, 2);
    f0->addWidget(sized(Chk_Copy, 160), r, 1);
    f0->addWidget(sized(Chk_Answer, 220), r++, 2);
    f0->addWidget(Lbl_Obj, r, 0);
    f0->addWidget(Txt_Oggetto, r++, 1, 1, 2);
    f0->addWidget(Lbl_Text, r, 0, Qt::AlignTop);
    f0->addWidget(Txt_TxtStd, r, 1, 1, 2);
    // The standard text row is the only stretched row, and column 2 is the only stretched column,
    // so extra height goes to the body text.
    f0->setRowStretch(r++, 1);
    f0->addWidget(label(QStringLiteral("Label3"), QStringLiteral("Firma :"), tab0), r, 0, Qt::AlignTop);
    f0->addWidget(Txt_Firma, r++, 1, 1, 2);
    f0->addWidget(sized(Chk_DoCopy, 260), r++, 1, 1, 2);
    f0->setColumnStretch(2, 1);
    SSTab1->addTab(tab0, QStringLiteral("Mail"));

    // Tab 1: the road and the server.
    auto* tab1 = new QWidget(SSTab1);
    auto* v1 = new QVBoxLayout(tab1);
    Frm_Conn = new QGroupBox(QStringLiteral("Tipo Connessione "), tab1);
    Frm_Conn->setObjectName(QStringLiteral("Frm_Conn"));
    auto* connRow = new QVBoxLayout(Frm_Conn);
    // The order of these captions gives indexes 0, 1 and 2. Opt_ConnM_Click enables the server
    // frame only for 1, and Cmd_OK_Click stores 1 as CDO, 2 as OUTLOOK and anything else as MAPI,
    // so reordering them changes the stored mode.
    for (const QString& caption :
         {QStringLiteral("MAPI Session (Thunderbird)"), QStringLiteral("Direct Session (CDO)"),
          QStringLiteral("Outlook 2007 e Succ.")}) {
        auto* o = new QRadioButton(caption, Frm_Conn);
        // The name is taken from the list size before the append, so the buttons are numbered 0, 1
        // and 2.
        o->setObjectName(QStringLiteral("Opt_ConnM_%1").arg(Opt_ConnM.size()));
        connRow->addWidget(o);
        Opt_ConnM << o;
    }
    v1->addWidget(Frm_Conn);
    Frm_Server = new QGroupBox(tab1);
    Frm_Server->setObjectName(QStringLiteral("Frm_Server"));
    auto* fs = new QGridLayout(Frm_Server);
    Cmb_ServerStd = new QComboBox(Frm_Server);
    Cmb_ServerStd->setObjectName(QStringLiteral("Cmb_ServerStd"));
    Cmd_SetServer = button(QStringLiteral("Cmd_SetServer"), QStringLiteral("Assegna"), Frm_Server);
    Cmd_SetServer->setToolTip(QStringLiteral("Eventualmente rilevare dati dal programma di Posta."));
    Txt_Server = TxtCtl::create(QStringLiteral("Txt_Server"), Frm_Server,
                                QStringLiteral("Indirizzo Server Mail in Uscita"), true);
    Txt_Porta = TxtCtl::create(QStringLiteral("Txt_Porta"), Frm_Server,
                               QStringLiteral("Numero Porta sul Server"), true);
    Txt_Sender =
        TxtCtl::create(QStringLiteral("Txt_Sender"), Frm_Server, QStringLiteral("Posta di chi Invia"), true);
    Lbl_PWD = label(QStringLiteral("Lbl_PWD"), QStringLiteral("Password :"), Frm_Server);
    Txt_Pwd = TxtCtl::create(QStringLiteral("Txt_Pwd"), Frm_Server,
                             QStringLiteral("Password di Autenticazione"), true);
    Txt_Pwd.setPasswordChar(QStringLiteral("*"));
    Chk_Auth =
        ChkCtl::create(QStringLiteral("Chk_Auth"), Frm_Server, QStringLiteral("Autenticazione Necessaria"));
    Chk_SSL = ChkCtl::create(QStringLiteral("Chk_SSL"), Frm_Server, QStringLiteral("Usa SSL (Security)"));
    r = 0;
    fs->addWidget(label(QStringLiteral("Label4"), QStringLiteral("Configurazioni Standard :"), Frm_Server), r,
                  0);
    fs->addWidget(Cmb_ServerStd, r, 1);
    fs->addWidget(Cmd_SetServer, r++, 2);
    fs->addWidget(
        label(QStringLiteral("Label5"), QStringLiteral("Nome Server Posta in Uscita :"), Frm_Server), r, 0);
    fs->addWidget(sized(Txt_Server, 240), r++, 1, 1, 2);
    fs->addWidget(label(QStringLiteral("Label6"), QStringLiteral("Porta Server :"), Frm_Server), r, 0);
    fs->addWidget(sized(Txt_Porta, 80), r++, 1, Qt::AlignLeft);
    fs->addWidget(
        label(QStringLiteral("Label7"), QStringLiteral("Utente per accesso al Server :"), Frm_Server), r, 0);
    fs->addWidget(sized(Txt_Sender, 240), r++, 1, 1, 2);
    fs->addWidget(Lbl_PWD, r, 0);
    fs->addWidget(sized(Txt_Pwd, 240), r++, 1, 1, 2);
    fs->addWidget(sized(Chk_Auth, 220), r, 1);
    fs->addWidget(sized(Chk_SSL, 180), r++, 2);
    fs->setColumnStretch(1, 1);
    v1->addWidget(Frm_Server);
    v1->addStretch(1);
    SSTab1->addTab(tab1, QStringLiteral("Config. Server"));

    Frm_Bottom = new QFrame(this);
    Frm_Bottom->setObjectName(QStringLiteral("Frm_Bottom"));
    auto* bottom = new QHBoxLayout(Frm_Bottom);
    Cmd_Alleg = button(QStringLiteral("Cmd_Alleg"), QStringLiteral("..."), Frm_Bottom);
    Cmd_Alleg->setVisible(false);
    Cmd_OK = button(QStringLiteral("Cmd_OK"), QStringLiteral("Salva"), Frm_Bottom);
    Cmd_Quit = button(QStringLiteral("Cmd_Quit"), QStringLiteral("Abbandona"), Frm_Bottom);
    bottom->addWidget(Cmd_Alleg);
    bottom->addStretch(1);
    bottom->addWidget(Cmd_OK);
    bottom->addWidget(Cmd_Quit);
    root->addWidget(Frm_Bottom);

    St_Bar = new QStatusBar(this);
    St_Bar->setObjectName(QStringLiteral("St_Bar"));
    Pan_Msg = new QLabel(St_Bar);
    Pan_Msg->setObjectName(QStringLiteral("Pan_Msg"));
    // Stretch 1 lets Pan_Msg fill the bar; the focus prompts wired in connectHandlers write there.
    St_Bar->addPermanentWidget(Pan_Msg, 1);
    root->addWidget(St_Bar);
}

void F_Mail::connectHandlers()
{
    // Turns a member function into a slot with no arguments that calls it inside Guard under the
    // given name. The name is a string literal, so the captured pointer stays valid for as long as
    // the slot exists.
    auto run = [this](const char* name, void (F_Mail::*fn)()) {
        return [this, name, fn] { Guard(QLatin1String(name), [this, fn] { (this->*fn)(); }); };
    };
    // Registers a mouse-up handler on w that forwards the four values from onMouseUp to the member
    // function, inside Guard under the given name.
    auto up = [this](QWidget* w, const char* name, void (F_Mail::*fn)(int, int, int, int)) {
        onMouseUp(w, [this, name, fn](int b, int s, int x, int y) {
            Guard(QLatin1String(name), [&] { (this->*fn)(b, s, x, y); });
        });
    };
    connect(Cmd_OK, &QPushButton::clicked, this, run("Cmd_OK_Click", &F_Mail::Cmd_OK_Click));
    connect(Cmd_Quit, &QPushButton::clicked, this, run("Cmd_Quit_Click", &F_Mail::Cmd_Quit_Click));
    connect(Cmd_SetServer, &QPushButton::clicked, this,
            run("Cmd_SetServer_Click", &F_Mail::Cmd_SetServer_Click));
    // Each radio button captures its own index by value, so a click passes its position to
    // Opt_ConnM_Click.
    for (int i = 0; i < Opt_ConnM.size(); ++i)
        connect(Opt_ConnM[i], &QRadioButton::clicked, this,
                [this, i] { Guard(QStringLiteral("Opt_ConnM_Click"), [this, i] { Opt_ConnM_Click(i); }); });
    up(Lbl_Obj, "Lbl_Obj_MouseUp", &F_Mail::Lbl_Obj_MouseUp);
    up(Lbl_Text, "Lbl_Text_MouseUp", &F_Mail::Lbl_Text_MouseUp);
    up(Lbl_PWD, "Lbl_PWD_MouseUp", &F_Mail::Lbl_PWD_MouseUp);

    // The Qt text boxes of the first tab bring it forward when they get the focus.
    for (QWidget* w : {static_cast<QWidget*>(Txt_Answer), static_cast<QWidget*>(Txt_Oggetto),
                       static_cast<QWidget*>(Txt_TxtStd), static_cast<QWidget*>(Txt_Firma)})
        w->installEventFilter(this);
    // Input controls: their tab first, then their prompt in panel 1.
    auto prompted = [this](const OrdCtl& c, int tab) {
        // A copy of the wrapper is captured by value so the focus handler does not depend on the
        // caller's reference c.
        const OrdCtl ctl = c;
        ctl.on(QStringLiteral("GotFocus"), this, [this, ctl, tab](const QVariantList&) {
            // A tab of -1 leaves the current tab alone. Chk_Copy brings tab 0 forward, and the
            // four server fields bring tab 1 forward.
            if (tab >= 0) SSTab1->setCurrentIndex(tab);
            Pan_Msg->setText(ctl.Prompt());
        });
        // Losing focus clears the prompt, so a prompt never outlives its control's focus.
        ctl.on(QStringLiteral("LostFocus"), this, [this](const QVariantList&) { Pan_Msg->clear(); });
    };
    prompted(Txt_MailMitt, -1);
    prompted(Chk_Copy, 0);
    prompted(Chk_Answer, -1);
    prompted(Chk_DoCopy, -1);
    prompted(Txt_Server, 1);
    prompted(Txt_Porta, 1);
    prompted(Txt_Sender, 1);
    prompted(Txt_Pwd, 1);
}

bool F_Mail::eventFilter(QObject* watched, QEvent* event)
{
    // Only FocusIn on the four plain Qt boxes is acted on. The base class result is returned, so
    // the event still reaches the box.
    if (event->type() == QEvent::FocusIn &&
        (watched == Txt_Answer || watched == Txt_Oggetto || watched == Txt_TxtStd || watched == Txt_Firma))
        SSTab1->setCurrentIndex(0);
    return VbForm::eventFilter(watched, event);
}

// Txt_MailMitt, Chk_Answer and Chk_DoCopy are left as they are; Form_Load sets them from the file
// right after this call.
void F_Mail::ClrDati()
{
    Txt_Answer->clear();
    Txt_Oggetto->clear();
    Txt_TxtStd->clear();
    Txt_Firma->clear();
    Txt_Server.setText(QString());
    Txt_Porta.setText(QString());
    Txt_Sender.setText(QString());
    Txt_Pwd.setText(QString());
    Chk_Copy.setValue(0);
    Chk_SSL.setValue(0);
    Chk_Auth.setValue(0);
}

void F_Mail::Form_Load()
{
    SSTab1->setCurrentIndex(0);
    ClrDati();
    for (const Preset& p : Presets())
        Cmb_ServerStd->addItem(p.entry);
    Cmb_ServerStd->setCurrentIndex(0);

    const Cl_QOR& q = Qor();
    // A missing Mode key reads as "CDO", which selects the Direct Session option and enables the
    // server frame.
    const QString mode = q.IniRead(kMail, QStringLiteral("Mode"), QStringLiteral("CDO"), kIni);
    Txt_Answer->setText(q.IniRead(kMail, QStringLiteral("Indir"), QString(), kIni));
    Txt_MailMitt.setText(q.IniRead(kMail, QStringLiteral("Mittente"), QString(), kIni));
    Chk_Copy.setValue(q.IniReadInt(kMail, QStringLiteral("MandaCopy"), 0, kIni));
    Chk_Answer.setValue(q.IniReadInt(kMail, QStringLiteral("Conferma"), 1, kIni));
    Txt_Oggetto->setText(q.IniRead(kMail, QStringLiteral("Oggetto"), QString(), kIni));
    Txt_TxtStd->setPlainText(Str_Par2CrLf(q.IniRead(kMail, QStringLiteral("TxtStd"), QString(), kIni)));
    Txt_Firma->setPlainText(Str_Par2CrLf(q.IniRead(kMail, QStringLiteral("Firma"), QString(), kIni)));
    Chk_DoCopy.setValue(q.IniReadInt(kMail, QStringLiteral("CopyMsg"), 0, kIni));
    Txt_Server.setText(q.IniRead(kMail, QStringLiteral("SMTP"), QString(), kIni));
    // A missing port reads as "0".
    Txt_Porta.setText(q.IniRead(kMail, QStringLiteral("Porta"), QStringLiteral("0"), kIni));
    Chk_SSL.setValue(q.IniReadInt(kMail, QStringLiteral("UseSSL"), 0, kIni));
    Chk_Auth.setValue(q.IniReadInt(kMail, QStringLiteral("Auth"), 0, kIni));
    Txt_Sender.setText(q.IniRead(kMail, QStringLiteral("User"), QString(), kIni));
    // The password is stored as hex of its encoded form, and Form_Load reverses both steps. An
    // empty or blank value gives an empty box without decoding anything.
    const QString stored = q.IniRead(kMail, QStringLiteral("Passwd"), QString(), kIni).trimmed();
    Txt_Pwd.setText(stored.isEmpty() ? QString() : q.PwdDecode(Hex2Str(stored)));

    // Only "CDO" picks option 1. Any other value, including the "OUTLOOK" that Cmd_OK_Click can
    // write, selects option 0.
    const int opt = mode == QStringLiteral("CDO") ? 1 : 0;
    Opt_ConnM[opt]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to set the server
    // frame's enabled state.
    Opt_ConnM_Click(opt);

    // Sizing to the layout comes before PosFinestre_Load so the saved place and size are applied
    // over it. The minimum then takes the larger of the stored minimum turned into pixels and the
    // layout's hint; for example, 9000 at 15 per pixel gives 600 unless the layout needs more.
    adjustSize();
    PosFinestre_Load(this, N_MinHeight, N_MinWidth);
    // Never smaller than laid out; the layouts give the growth to the body text.
    setMinimumSize(qMax(N_MinWidth / TwipsPerPixel, minimumSizeHint().width()),
                   qMax(N_MinHeight / TwipsPerPixel, minimumSizeHint().height()));
}

// Only the window's place is saved on unload; the settings are written by Cmd_OK_Click alone.
void F_Mail::Form_Unload(int&)
{
    PosFinestre_Save(this);
}

// The server fields matter only for the Direct Session option (index 1), so the whole frame is
// disabled for the others.
void F_Mail::Opt_ConnM_Click(int index)
{
    Frm_Server->setEnabled(index == 1);
}

void F_Mail::Cmd_OK_Click()
{
    const Cl_QOR& q = Qor();
    const int opt = q.OptSelected(Opt_ConnM, 0);
    const QString mode = opt == 1   ? QStringLiteral("CDO")
                         : opt == 2 ? QStringLiteral("OUTLOOK")
                                    : QStringLiteral("MAPI");
    // A setting the file refuses is told and the window stays open with what was typed,
    // so the next mail never goes with the old value unknown to the user.
    IniFile::Watch watch;
    // Every key is written before SettingsSaved checks the watch, so a refused write is reported
    // once for the whole batch.
    q.IniWrite(kMail, QStringLiteral("Mode"), mode, kIni);
    q.IniWrite(kMail, QStringLiteral("Indir"), Txt_Answer->text(), kIni);
    q.IniWrite(kMail, QStringLiteral("Mittente"), Txt_MailMitt.Text(), kIni);
    q.IniWriteInt(kMail, QStringLiteral("MandaCopy"), Chk_Copy.Value(), kIni);
    q.IniWriteInt(kMail, QStringLiteral("Conferma"), Chk_Answer.Value(), kIni);
    q.IniWrite(kMail, QStringLiteral("Oggetto"), Txt_Oggetto->text(), kIni);
    q.IniWrite(kMail, QStringLiteral("TxtStd"), Str_CrLf2Par(crlfText(Txt_TxtStd)), kIni);
    q.IniWrite(kMail, QStringLiteral("Firma"), Str_CrLf2Par(crlfText(Txt_Firma)), kIni);
    q.IniWriteInt(kMail, QStringLiteral("CopyMsg"), Chk_DoCopy.Value(), kIni);
    q.IniWrite(kMail, QStringLiteral("SMTP"), Txt_Server.Text().trimmed(), kIni);
    // std::lround rounds halves away from zero, so a port read as 24.5 is stored as 25, and a port
    // read as 587 stays 587.
    q.IniWriteInt(kMail, QStringLiteral("Porta"),
                  static_cast<int>(std::lround(q.ToDouble(Txt_Porta.Text().trimmed()))), kIni);
    q.IniWriteInt(kMail, QStringLiteral("UseSSL"), Chk_SSL.Value(), kIni);
    q.IniWriteInt(kMail, QStringLiteral("Auth"), Chk_Auth.Value(), kIni);
    q.IniWrite(kMail, QStringLiteral("User"), Txt_Sender.Text().trimmed(), kIni);
    // Trim, encode, then hex: the reverse of the steps in Form_Load.
    q.IniWrite(kMail, QStringLiteral("Passwd"), q.ToHex(q.PwdEncode(Txt_Pwd.Text().trimmed())), kIni);
    if (!SettingsSaved(watch, windowTitle())) return;
    // The result is set before unloading so the caller sees Accepted. Cmd_Quit_Click unloads
    // without setting it.
    setModalResult(Accepted);
    Unload();
}

void F_Mail::Cmd_Quit_Click()
{
    // Nothing is written, so every edit made since Form_Load is dropped.
    Unload();
}

void F_Mail::Cmd_SetServer_Click()
{
    // The entry has the form "n | name", taken from Presets().
    const QString entry = Cmb_ServerStd->currentText();
    if (MsgBox(QStringLiteral("Confermi importazioni parametri standard ?") + kCrLf + entry,
               vb::YesNo | vb::Question, windowTitle()) != vb::Yes) {
        Beep();
        return;
    }
    // The leading number picks the preset: "2 | GMail" gives 2, so presets[1], which is
    // smtp.gmail.com on port 587 with SSL and authentication.
    const int n = Qor().GetField(entry, 1, QStringLiteral("|"), true).toInt();
    const QList<Preset> presets = Presets();
    // A number outside 1 to the list size changes nothing. A non-numeric field converts to 0 and
    // is dropped here too.
    if (n < 1 || n > presets.size()) return;
    const Preset& p = presets[n - 1];
    // Only the server, port, SSL and authentication fields are replaced; the user and password
    // stay as typed.
    Txt_Server.setText(p.host);
    Txt_Porta.setText(p.port);
    Chk_SSL.setValue(p.ssl);
    Chk_Auth.setValue(p.auth);
}

void F_Mail::Lbl_Obj_MouseUp(int button, int, int, int)
{
    // Only button 2 acts, matching the right-click hint in the tooltip. The question is asked only
    // when the subject is not blank.
    if (button != 2) return;
    if (!Txt_Oggetto->text().trimmed().isEmpty() &&
        MsgBox(QStringLiteral("Sostituisco l'Oggetto presente con lo Standard ?"), vb::YesNo | vb::Question,
               windowTitle()) != vb::Yes)
        return;
    Txt_Oggetto->setText(QStringLiteral("Fatture XML."));
}

void F_Mail::Lbl_Text_MouseUp(int button, int, int, int)
{
    if (button != 2) return;
    // As with the subject: right button only, and the question is asked only when the text is not
    // blank.
    if (!Txt_TxtStd->toPlainText().trimmed().isEmpty() &&
        MsgBox(QStringLiteral("Sostituisco il testo presente con lo Standard ?"), vb::YesNo | vb::Question,
               windowTitle()) != vb::Yes)
        return;
    Txt_TxtStd->setPlainText(
        QStringLiteral("In allegato il file ZIP contenente i files XML delle fatture.") + kCrLf +
        QStringLiteral("Dal nome dell'Allegato ZIP si identificano quelle emesse o quelle ricevute."));
}

void F_Mail::Lbl_PWD_MouseUp(int button, int, int, int)
{
    // Right-click asks for a code and shows the stored password only when the code equals
    // AccessCode(); any other input, including cancel, just beeps.
    if (button != 2) return;
    const QString code =
        dialogs().inputBox(QStringLiteral("Password :"), QStringLiteral("Per verifica Password"), QString());
    if (code == AccessCode())
        MsgBox(Txt_Pwd.Text(), vb::OKOnly, App_Title());
    else
        Beep();
}
