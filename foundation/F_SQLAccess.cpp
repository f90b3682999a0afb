/*
 * Edits the SQL login kept in the Login section of MARVO_Z.INI: server, user id and password. The
 * fields are filled once per load, on the first activation, from that file. If it has no server
 * and the file is not in Reg_SysFolder, they can come from the backup file in G_DirApp instead,
 * once the user agrees. Save writes the fields back and hides the window only after SettingsSaved
 * confirms the write. Quit hides the window without writing, and isQuit_ records which of the two
 * closed it.
 */
#include "F_SQLAccess.h"

#include "StartSettings.h"
#include "ListFont.h"
#include "ModRegistro.h"
#include "PosFinestre.h"
#include "Proc_MV.h"
#include "StatusBar.h"
#include "platform/Dialogs.h"
#include "qor/Cl_QOR.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace
{
const QString kMarvo = QStringLiteral("MARVO_Z.INI");
const QString kLogin = QStringLiteral("Login");

// G_DirApp is joined with no separator, so it must end with one.
QString backupPath()
{
    return G_DirApp + QStringLiteral("SQLOG_BACK.INI");
}
} // namespace

F_SQLAccess::F_SQLAccess()
{
    setObjectName(QStringLiteral("F_SQLAccess"));
    setWindowTitle(QStringLiteral("SQL Access Credentials"));
    setWindowFlags(Qt::Dialog);
    setKeyPreview(true);

    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    Lbl_Srv = new QLabel(QStringLiteral("Nome Server :"), this);
    Lbl_Srv->setObjectName(QStringLiteral("Lbl_Srv"));
    Lbl_Srv->setToolTip(QStringLiteral("Click per leggere il Server dal Registry"));
    Txt_Server = TxtCtl::create(QStringLiteral("Txt_Server"), this,
                                QStringLiteral("Nome macchina con SQL installato."), true);
    Txt_User = TxtCtl::create(QStringLiteral("Txt_User"), this, QStringLiteral("Utente di SQL."), true);
    Txt_Pwd = TxtCtl::create(QStringLiteral("Txt_Pwd"), this, QStringLiteral("Password Utente."), true);
    // The server name in the fixed-pitch face of the lists.
    Txt_Server.put(QStringLiteral("Font"), listFont(0));
    // The controls have no size of their own for the layout: each gets the height its box
    // needs for its font, descenders included, not the label's beside it.
    auto field = [](const TxtCtl& t) {
        QWidget* w = t.widget();
        // The focus proxy is the edit box inside the control; a control without one keeps its own
        // minimum height.
        if (const QWidget* box = w->focusProxy()) w->setMinimumHeight(box->sizeHint().height());
        return w;
    };
    g->addWidget(Lbl_Srv, 0, 0);
    g->addWidget(field(Txt_Server), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Utente (sa) :"), this), 1, 0);
    g->addWidget(field(Txt_User), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Password Utente :"), this), 2, 0);
    g->addWidget(field(Txt_Pwd), 2, 1);
    v->addLayout(g);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, pressing Enter in a field does not click the button that last had
        // focus.
        b->setAutoDefault(false);
        return b;
    };
    Cmd_Save = button("Cmd_Save", "Salva e chiudi");
    Cmd_Quit = button("Cmd_Quit", "Abbandona");
    Cmd_Restore = button("Cmd_Restore", "Ripristina da Backup");
    Cmd_ShowChar = button("Cmd_ShowChar", "Mostra caratteri");
    auto* h = new QHBoxLayout;
    for (QPushButton* b : {Cmd_Save, Cmd_Quit, Cmd_Restore, Cmd_ShowChar})
        h->addWidget(b);
    v->addLayout(h);

    St_Bar = new QStatusBar(this);
    St_Bar->setObjectName(QStringLiteral("St_Bar"));
    Pan_Msg = new QLabel(St_Bar);
    Pan_Msg->setObjectName(QStringLiteral("Pan_Msg"));
    // Room for the server field's prompt, the panel's only text: the window is laid out
    // while the panel is still empty.
    Pan_Msg->setMinimumWidth(Pan_Msg->fontMetrics().horizontalAdvance(Txt_Server.Prompt()));
    St_Bar->addPermanentWidget(Pan_Msg, 1);
    for (const char* t : {"NUM", "CAPS", "INS"})
        St_Bar->addPermanentWidget(new QLabel(QString::fromLatin1(t), St_Bar));
    Pan_Time = new QLabel(St_Bar);
    Pan_Time->setObjectName(QStringLiteral("Pan_Time"));
    Pan_Date = new QLabel(St_Bar);
    Pan_Date->setObjectName(QStringLiteral("Pan_Date"));
    St_Bar->addPermanentWidget(Pan_Time);
    St_Bar->addPermanentWidget(Pan_Date);
    StartClock(Pan_Time, Pan_Date);
    v->addWidget(St_Bar);

    connect(Cmd_Save, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_Save_Click"), [this] { Cmd_Save_Click(); }); });
    connect(Cmd_Quit, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_Quit_Click"), [this] { Cmd_Quit_Click(); }); });
    connect(Cmd_Restore, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_Restore_Click"), [this] { Cmd_Restore_Click(); }); });
    connect(Cmd_ShowChar, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_ShowChar_Click"), [this] { Cmd_ShowChar_Click(); }); });
    onClick(Lbl_Srv, [this] { Guard(QStringLiteral("Lbl_Srv_Click"), [this] { Lbl_Srv_Click(); }); });
    Txt_Server.on(QStringLiteral("GotFocus"), this, [this](const QVariantList&) {
        // Each entry into the server field clears its modified flag and shows its prompt in the
        // status panel; leaving the field clears the panel.
        Txt_Server.setMskModified(false);
        Pan_Msg->setText(Txt_Server.Prompt());
    });
    Txt_Server.on(QStringLiteral("LostFocus"), this, [this](const QVariantList&) { Pan_Msg->clear(); });
}

// Removes at most one leading quote (by mid(1)) and one trailing quote (by CutRight), each checked
// separately.
QString F_SQLAccess::StripQuotes(const QString& text)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('\''))) t = t.mid(1);
    if (t.endsWith(QLatin1Char('\''))) t = Qor().CutRight(t, 1);
    return t;
}

void F_SQLAccess::Form_Load()
{
    // Fields are emptied and the flag is re-armed, so each load reads the file again, once.
    Txt_Server.setText(QString());
    Txt_User.setText(QString());
    Txt_Pwd.setText(QString());
    firstActivation_ = true;
    PosFinestre_Load(this);
}

void F_SQLAccess::Form_Activate()
{
    // Later activations, e.g. after a message box closes, keep what the user typed.
    if (!firstActivation_) return;
    firstActivation_ = false;
    const QString server = Qor().IniRead(kLogin, QStringLiteral("Server"), QString(), kMarvo);
    if (!server.isEmpty()) {
        Txt_Server.setText(StripQuotes(server));
        // A present but empty key reads "": the window's defaults apply to it too.
        const QString user = Qor().IniRead(kLogin, QStringLiteral("UserId"), QString(), kMarvo);
        // A missing or empty user id shows as "sa".
        Txt_User.setText(user.isEmpty() ? QStringLiteral("sa") : user);
        Txt_Pwd.setText(Qor().IniRead(kLogin, QStringLiteral("UserPwd"), QString(), kMarvo));
        return;
    }
    // If the file is present in the system folder but has no server, the fields stay empty; the
    // backup is offered only when the file is not there.
    if (Qor().FileExists(Reg_SysFolder(0, true) + kMarvo)) return;
    // The backup is offered only when its file exists. Yes fills the fields; nothing is written
    // until Save.
    if (Qor().FileExists(backupPath()) &&
        MsgBox(kMarvo + QStringLiteral(" Inesistente o vuoto !!\r\n\r\nRipristino dal Backup ??"),
               vb::YesNo | vb::Question, windowTitle()) == vb::Yes)
        Cmd_Restore_Click();
}

void F_SQLAccess::Cmd_Save_Click()
{
    // Reset first, so a save that fails still leaves isQuit_ false while the window stays open.
    isQuit_ = false;
    IniFile::Watch watch;
    // The server is written as typed; quotes are stripped only when reading.
    Qor().IniWrite(kLogin, QStringLiteral("Server"), Txt_Server.Text(), kMarvo);
    Qor().IniWrite(kLogin, QStringLiteral("UserId"), Txt_User.Text(), kMarvo);
    Qor().IniWrite(kLogin, QStringLiteral("UserPwd"), Txt_Pwd.Text(), kMarvo);
    if (!SettingsSaved(watch, windowTitle())) return;
    hide();
}

void F_SQLAccess::Cmd_Quit_Click()
{
    isQuit_ = true;
    hide();
}

void F_SQLAccess::Cmd_Restore_Click()
{
    const QString path = backupPath();
    // Without a usable backup file the fields are left untouched.
    if (!Qor().FileExists(path, 1)) {
        MsgBox(QStringLiteral("File di Backup Password Inesistente o Vuoto !!"), vb::OKOnly | vb::Critical,
               windowTitle());
        Beep();
        return;
    }
    const QString server = Qor().IniRead(kLogin, QStringLiteral("Server"), QString(), path);
    const QString user = Qor().IniRead(kLogin, QStringLiteral("UserId"), QString(), path);
    // StripQuotes is applied to the server only. The defaults are "(locale)" for the server and
    // "sa" for the user.
    Txt_Server.setText(StripQuotes(server.isEmpty() ? QStringLiteral("(locale)") : server));
    Txt_User.setText(user.isEmpty() ? QStringLiteral("sa") : user);
    Txt_Pwd.setText(Qor().IniRead(kLogin, QStringLiteral("UserPwd"), QString(), path));
}

void F_SQLAccess::Cmd_ShowChar_Click()
{
    // Switches between a "#" mask and plain text on each click.
    Txt_Pwd.setPasswordChar(Txt_Pwd.PasswordChar().isEmpty() ? QStringLiteral("#") : QString());
}

void F_SQLAccess::Lbl_Srv_Click()
{
    QString server;
    try {
        // Any exception from the registry lookup is swallowed and leaves server empty. An empty
        // result only beeps, and the field keeps its text.
        server = Reg_GetDBServer();
    } catch (...) {
        // Registry trouble only means no server to offer.
    }
    if (!server.isEmpty())
        Txt_Server.setText(server);
    else
        Beep();
}

void F_SQLAccess::Form_KeyPress(int keyAscii)
{
    Q_UNUSED(keyAscii); // Enter is swallowed by the form's key handling and does nothing else
}

void F_SQLAccess::Form_Unload(int&)
{
    // Saves the window position on each unload.
    PosFinestre_Save(this);
}
