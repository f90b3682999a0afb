/*
 * A Qt window for managing base folders that hold XML files and, under each base folder, the
 * linked folders to be compacted into it. The folders are stored as DIRBASE and DIRSUB rows in the
 * archive behind Cn_DirTmp. Per-folder settings sit in an INI section under keys built from the
 * folder's numeric key. The constructor builds the menus, then the controls, then the handlers.
 * Form_Load opens the archive and fills the base-folder combo, and the first activation shows the
 * first folder. User events go through user() or explicit checks that beep and refuse while
 * running() is true or the archive is closed. The shown selection is tracked in lastFoldIndex_,
 * lastSubRow_, shownFold_ and the tooltip of Lbl_FoldBase, which holds the current base key.
 */
#include "F_XMLCompact.h"

#include "M_Files.h"
#include "M_MDB.h"
#include "foundation/F_Fold.h"
#include "foundation/F_Splash.h"
#include "foundation/ListFont.h"
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "foundation/PosFinestre.h"
#include "foundation/Proc_Qor.h"
#include "foundation/Proc_Qor_Files.h"
#include "foundation/StatusBar.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "qor/Cl_QOR.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace
{

// Settings file and section for every INI read and write here. The keys are AttPass_, LastZIP_ and
// Trv_, each followed by a base folder's key.
const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kSec = QStringLiteral("ParamXML");
// Line break used to build every message box text in this window.
const QString kCrLf = QStringLiteral("\r\n");
// Shared by the "+" button of the base folders and the "+" button of the linked folders; only the
// base one has a right-click handler.
const QString kNewDirTip = QStringLiteral("Aggiungi una cartella con gli XML - Click-DX Apre la cartella");
const QString kDelDirTip = QStringLiteral("Elimina la cartella attiva");

// A function-local static, so one callback serves every window. It stays empty until setRs2List is
// called.
F_XMLCompact::Rs2ListFn& rs2ListSlot()
{
    static F_XMLCompact::Rs2ListFn fn;
    return fn;
}

// Creates a push button with the object name the handlers are wired by. An empty tip leaves the
// tooltip unset.
QPushButton* button(const QString& name, const QString& caption, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

QLabel* label(const QString& name, const QString& caption, QWidget* parent)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// Adds an editor field's widget to a row. It does nothing when the control has no widget, keeps
// the height at least 22 pixels, and lets only a positive stretch widen the field.
void addField(QBoxLayout* row, const OrdCtl& c, int minWidth, int stretch)
{
    QWidget* w = c.widget();
    if (!w) return;
    w->setMinimumSize(minWidth, qMax(w->height(), 22));
    w->setSizePolicy(stretch > 0 ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(w, stretch);
}

// A linked folder's row: the key right-aligned in 12 characters, "|", the path.
QString subRow(const QVariant& key, const QString& path)
{
    // Both XMLCompact_SubPath and the key parsing through GetField field 1 rely on the first "|"
    // separating the key from the path.
    return PadNum(key, 12, QStringLiteral(" ")) + QStringLiteral("|") + path;
}

} // namespace

// Returns an empty string for a row with no "|". For example, "  42|D:/a|b" gives "D:/a|b",
// because only the first bar is cut.
QString XMLCompact_SubPath(const QString& row)
{
    // Everything after the key: a folder name may hold "|" itself.
    const qsizetype bar = row.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : row.mid(bar + 1);
}

// Tests run from cheap to costly: same normalised spelling, then equal canonical paths, then the
// same device and inode. A blank path never matches.
bool SameFolder(const QString& a, const QString& b)
{
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty()) return false;
    if (Qor().PathSlash(a) == Qor().PathSlash(b)) return true;
    // canonicalFilePath is empty for a path that does not exist, so two missing folders are not
    // matched here by their empty results.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && ca == cb) return true;
    // Zero-initialised, and only read after both stat calls succeed.
    struct stat sa {
    };
    struct stat sb {
    };
    const QByteArray pa = QFile::encodeName(a), pb = QFile::encodeName(b);
    // If either path cannot be stat-ed, the folders count as different.
    if (::stat(pa.constData(), &sa) != 0 || ::stat(pb.constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// ---------------------------------------------------------------- run guard and development view

F_XMLCompact::RunGuard::RunGuard(F_XMLCompact& w) : w_(w)
{
    // Nested guards are allowed; the depth only returns to its old value when each guard is
    // destroyed.
    ++w_.runDepth_;
}

F_XMLCompact::RunGuard::~RunGuard()
{
    --w_.runDepth_;
}

// Replaces the one shared callback for all windows.
void F_XMLCompact::setRs2List(Rs2ListFn fn)
{
    rs2ListSlot() = std::move(fn);
}

void F_XMLCompact::Rs2List(ado::Recordset& rs, const QString& listName, int maxCol)
{
    // Without a callback, this is a no-op, so the development listing in Cmd_DelDirSub_Click shows
    // nothing.
    if (rs2ListSlot()) rs2ListSlot()(rs, listName, maxCol);
}

bool F_XMLCompact::ArchiveOpen() const
{
    // Every user handler and Form_Activate test this; a closed connection makes them beep or
    // unload.
    return Cn_DirTmp.State() == ado::adStateOpen;
}

// ---------------------------------------------------------------- construction

F_XMLCompact::F_XMLCompact()
{
    // Menus must exist before the controls, because buildControls puts MenuBar into the root
    // layout. Handlers come last, because they connect to widgets that must already exist.
    setObjectName(QStringLiteral("F_XMLCompact"));
    setWindowTitle(Caption());
    setWindowIcon(QIcon(App_Logo(32)));
    buildMenus();
    buildControls();
    connectHandlers();
    setKeyPreview(true);
    resize(760, 560);
}

// Every action's object name matches the handler name it is connected to in connectHandlers.
void F_XMLCompact::buildMenus()
{
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // Helper that adds an action to a menu and names it.
    auto act = [](QMenu* m, const QString& name, const QString& caption) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    M0_File = MenuBar->addMenu(QStringLiteral("&File"));
    M0_File->setObjectName(QStringLiteral("M0_File"));
    M_New = act(M0_File, QStringLiteral("M_New"), QStringLiteral("&Nuovo"));
    M_SaveNew = act(M0_File, QStringLiteral("M_SaveNew"), QStringLiteral("Sal&va e nuovo"));
    M_Save = act(M0_File, QStringLiteral("M_Save"), QStringLiteral("&Salva"));
    M0_File->addSeparator()->setObjectName(QStringLiteral("MFile_Sep0"));
    M_Info = act(M0_File, QStringLiteral("M_Info"), QStringLiteral("I&nformazioni su ..."));
    M0_File->addSeparator()->setObjectName(QStringLiteral("MFile_Sep1"));
    M_Close = act(M0_File, QStringLiteral("M_Close"), QStringLiteral("&Chiudi"));

    M0_Mod = MenuBar->addMenu(QStringLiteral("&Modifica"));
    M0_Mod->setObjectName(QStringLiteral("M0_Mod"));
    M_Del = act(M0_Mod, QStringLiteral("M_Del"), QStringLiteral("Elimina Record"));
    M_Ripr = act(M0_Mod, QStringLiteral("M_Ripr"), QStringLiteral("Ripristina"));
    M0_Mod->addSeparator();
    M_Elim = act(M0_Mod, QStringLiteral("M_Elim"), QStringLiteral("Elimina"));
    M0_Mod->addSeparator();
    M_RecPrec = act(M0_Mod, QStringLiteral("M_RecPrec"), QStringLiteral("Record Precedente"));
    M_RecSucc = act(M0_Mod, QStringLiteral("M_RecSucc"), QStringLiteral("Record Successivo"));
    M0_Mod->addSeparator();
    M_Prt = act(M0_Mod, QStringLiteral("M_Prt"), QStringLiteral("Stampa"));
}

// Lays the window out top to bottom: toolbar, folder area, command and editor frame, status bar.
void F_XMLCompact::buildControls()
{
    // Attaching the layout to this window also puts the menu bar at its top.
    auto* root = new QVBoxLayout(this);
    root->setMenuBar(MenuBar);
    root->setSpacing(4);

    Toolbar2 = new QToolBar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    // Helper for toolbar actions; connectHandlers routes all of them through one actionTriggered
    // slot.
    auto tb = [this](const QString& key, const QString& caption, const QString& tip) {
        QAction* a = Toolbar2->addAction(caption);
        a->setObjectName(key);
        a->setToolTip(tip);
        return a;
    };
    TB_New = tb(QStringLiteral("TB_New"), QStringLiteral("Nuovo"), QStringLiteral("Nuovo"));
    TB_SaveNew = tb(QStringLiteral("TB_SaveNew"), QStringLiteral("Salva e nuovo"),
                    QStringLiteral("Salva e prepara la maschera per un nuovo elemento"));
    TB_Save = tb(QStringLiteral("TB_Save"), QStringLiteral("Salva"), QStringLiteral("Salva"));
    TB_Elim = tb(QStringLiteral("TB_Elim"), QStringLiteral("Elimina"), QStringLiteral("Elimina"));
    TB_Ripr = tb(QStringLiteral("TB_Ripr"), QStringLiteral("Ripristina"), QStringLiteral("Ripristina"));
    Toolbar2->addSeparator();
    TB_Prev = tb(QStringLiteral("TB_Prev"), QStringLiteral("<"), QStringLiteral("Elemento precedente"));
    TB_Succ = tb(QStringLiteral("TB_Succ"), QStringLiteral(">"), QStringLiteral("Elemento successivo"));
    Toolbar2->addSeparator();
    TB_Prt = tb(QStringLiteral("TB_Prt"), QStringLiteral("Stampa"), QStringLiteral("Stampa Dati"));
    root->addWidget(Toolbar2);

    // The folder area.
    Lbl_Akt = label(QStringLiteral("Lbl_Akt"), QString(), this);
    // Lbl_Akt is a framed label used as the container of the whole folder area; its own text stays
    // empty.
    Lbl_Akt->setFrameShape(QFrame::StyledPanel);
    auto* akt = new QVBoxLayout(Lbl_Akt);

    auto* row1 = new QHBoxLayout;
    Lbl_FoldBase = label(QStringLiteral("Lbl_FoldBase"), QStringLiteral("Cartella Base con XML :"), Lbl_Akt);
    Cmb_FoldXML = new QComboBox(Lbl_Akt);
    Cmb_FoldXML->setObjectName(QStringLiteral("Cmb_FoldXML"));
    Cmb_FoldXML->setFont(listFont(9));
    // Keeps room for about 40 characters so long folder paths stay readable.
    Cmb_FoldXML->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Cmb_FoldXML->setMinimumContentsLength(40);
    Cmd_NewDir = button(QStringLiteral("Cmd_NewDir"), QStringLiteral("+"), kNewDirTip, Lbl_Akt);
    Cmd_DelDir = button(QStringLiteral("Cmd_DelDir"), QStringLiteral("-"), kDelDirTip, Lbl_Akt);
    Cmd_NewDir->setFixedWidth(32);
    Cmd_DelDir->setFixedWidth(32);
    row1->addWidget(Lbl_FoldBase);
    row1->addWidget(Cmb_FoldXML, 1);
    row1->addWidget(Cmd_NewDir);
    row1->addWidget(Cmd_DelDir);
    akt->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    // Its text ("Attive" or "Passive") is set by Cmb_FoldXML_Click; a right click switches it.
    Lbl_AttPass = label(QStringLiteral("Lbl_AttPass"), QString(), Lbl_Akt);
    Lbl_AttPass->setToolTip(QStringLiteral("Click-Dx per Cambio Status"));
    Lbl_AttPass->setFrameShape(QFrame::Panel);
    Lbl_AttPass->setFrameShadow(QFrame::Sunken);
    Lbl_AttPass->setMinimumWidth(80);
    Lbl_LastDo = label(QStringLiteral("Lbl_LastDo"), QString(), Lbl_Akt);
    Lbl_LastDo->setFrameShape(QFrame::Panel);
    Lbl_LastDo->setFrameShadow(QFrame::Sunken);
    Lbl_LastDo->setMinimumWidth(90);
    row2->addWidget(Lbl_AttPass);
    row2->addWidget(Lbl_LastDo);
    row2->addStretch(1);
    akt->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Cartelle collegate da compattare :"), Lbl_Akt);
    Cmd_NewDirSub = button(QStringLiteral("Cmd_NewDirSub"), QStringLiteral("+"), kNewDirTip, Lbl_Akt);
    Cmd_DelDirSub = button(QStringLiteral("Cmd_DelDirSub"), QStringLiteral("-"), kDelDirTip, Lbl_Akt);
    Cmd_NewDirSub->setFixedWidth(32);
    Cmd_DelDirSub->setFixedWidth(32);
    Chk_ToBase =
        ChkCtl::create(QStringLiteral("Chk_ToBase"), Lbl_Akt, QStringLiteral("Trasferisci a Cartella Base"));
    row3->addWidget(Label1);
    row3->addStretch(1);
    // The width is measured from the caption plus 30 pixels, so the box and its full caption fit.
    if (QWidget* w = Chk_ToBase.widget()) {
        w->setMinimumSize(w->fontMetrics().horizontalAdvance(Chk_ToBase.Caption()) + 30,
                          qMax(w->height(), 22));
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row3->addWidget(w);
    }
    row3->addWidget(Cmd_NewDirSub);
    row3->addWidget(Cmd_DelDirSub);
    akt->addLayout(row3);

    // Each row comes from subRow. Single selection matches the handlers, which only ever read
    // currentRow.
    Lst_FoldSub = new QListWidget(Lbl_Akt);
    Lst_FoldSub->setObjectName(QStringLiteral("Lst_FoldSub"));
    Lst_FoldSub->setFont(listFont(9));
    Lst_FoldSub->setSelectionMode(QAbstractItemView::SingleSelection);
    akt->addWidget(Lst_FoldSub, 1);

    auto* row4 = new QHBoxLayout;
    Lbl_Wait = label(QStringLiteral("Lbl_Wait"), QStringLiteral("ATTENDERE !!"), Lbl_Akt);
    QFont bold = Lbl_Wait->font();
    bold.setBold(true);
    Lbl_Wait->setFont(bold);
    // Hidden until a long run shows it.
    Lbl_Wait->setVisible(false);
    Lbl_XMLFile = label(QStringLiteral("Lbl_XMLFile"), QString(), Lbl_Akt);
    // Plain text, so a file name is never read as rich-text markup.
    Lbl_XMLFile->setTextFormat(Qt::PlainText);
    row4->addWidget(Lbl_Wait);
    row4->addWidget(Lbl_XMLFile, 1);
    akt->addLayout(row4);
    root->addWidget(Lbl_Akt, 1);

    // Commands and the editor.
    Frm_Bottom = new QFrame(this);
    Frm_Bottom->setObjectName(QStringLiteral("Frm_Bottom"));
    Frm_Bottom->setFrameShape(QFrame::StyledPanel);
    auto* bottom = new QVBoxLayout(Frm_Bottom);
    auto* cmds1 = new QHBoxLayout;
    Cmd_Compact = button(QStringLiteral("Cmd_Compact"), QStringLiteral("Compatta Cartelle Collegate"),
                         QString(), Frm_Bottom);
    Cmd_AllFold = button(QStringLiteral("Cmd_AllFold"),
                         QStringLiteral("Compatta TUTTE le cartelle collegate"), QString(), Frm_Bottom);
    Cmd_AllMDB = button(QStringLiteral("Cmd_AllMDB"), QStringLiteral("Aggiorna MDB per TUTTE le Cartelle"),
                        QString(), Frm_Bottom);
    cmds1->addWidget(Cmd_Compact);
    cmds1->addWidget(Cmd_AllFold);
    cmds1->addWidget(Cmd_AllMDB);
    bottom->addLayout(cmds1);
    auto* cmds2 = new QHBoxLayout;
    Cmd_UpdFiles =
        button(QStringLiteral("Cmd_UpdFiles"),
               QStringLiteral("Aggiorna Files delle Cartelle Base con XML su MDB"), QString(), Frm_Bottom);
    // Shown only when Form_Load sees B_Develop.
    Cmd_UpdFiles->setVisible(false);
    Cmd_OldDat = button(QStringLiteral("Cmd_OldDat"), QStringLiteral("Assegna Data Invio ai files 'vecchi'"),
                        QString(), Frm_Bottom);
    cmds2->addWidget(Cmd_UpdFiles);
    cmds2->addWidget(Cmd_OldDat);
    bottom->addLayout(cmds2);

    auto* rowAzi = new QHBoxLayout;
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Azienda :"), Frm_Bottom);
    Lbl_Azi = label(QStringLiteral("Lbl_Azi"), QString(), Frm_Bottom);
    Lbl_Azi->setFrameShape(QFrame::Panel);
    Lbl_Azi->setFrameShadow(QFrame::Sunken);
    rowAzi->addWidget(Label3);
    rowAzi->addWidget(Lbl_Azi, 1);
    bottom->addLayout(rowAzi);

    auto* rowEd = new QHBoxLayout;
    Lbl_Cod = label(QStringLiteral("Lbl_Cod"), QStringLiteral("Codice :"), Frm_Bottom);
    Txt_Cod =
        TxtCtl::create(QStringLiteral("Txt_Cod"), Frm_Bottom, QStringLiteral("Codice (F5=Lista)"), false);
    Lbl_Des = label(QStringLiteral("Lbl_Des"), QStringLiteral("Descrizione :"), Frm_Bottom);
    Txt_Des =
        TxtCtl::create(QStringLiteral("Txt_Des"), Frm_Bottom, QStringLiteral("Descrizione Causale"), true);
    rowEd->addWidget(Lbl_Cod);
    addField(rowEd, Txt_Cod, 90, 0);
    rowEd->addWidget(Lbl_Des);
    addField(rowEd, Txt_Des, 200, 1);
    bottom->addLayout(rowEd);
    root->addWidget(Frm_Bottom);

    // MakeStatusPanels returns the bar and its panels. Pan_Msg carries the status text that
    // setStatus and status use.
    const StatusPanels panels = MakeStatusPanels(this);
    St_Bar = panels.St_Bar;
    Pan_Msg = panels.Pan_Msg;
    Pan_F6 = panels.Pan_F6;
    Pan_F8 = panels.Pan_F8;
    Pan_Azi = panels.Pan_Azi;
    Pan_Img = panels.Pan_Img;
    Pan_Status = panels.Pan_Status;
    root->addWidget(St_Bar);
}

// The single gate for user commands: refused with a beep while running() is true or the archive is
// closed, otherwise run under Guard with its name.
void F_XMLCompact::user(const QString& name, const std::function<void()>& body)
{
    if (running() || !ArchiveOpen()) {
        Beep();
        return;
    }
    Guard(name, body);
}

void F_XMLCompact::connectHandlers()
{
    // Builds a slot that calls a member handler through user(). The name is a string literal, so
    // holding it as a pointer outlives the lambda.
    auto run = [this](const char* name, void (F_XMLCompact::*fn)()) {
        return [this, name, fn] { user(QLatin1String(name), [this, fn] { (this->*fn)(); }); };
    };
    // Mouse-up handlers get the button, shift state and coordinates passed on to the member
    // through user().
    auto up = [this](QWidget* w, const char* name, void (F_XMLCompact::*fn)(int, int, int, int)) {
        onMouseUp(w, [this, name, fn](int b, int s, int x, int y) {
            user(QLatin1String(name), [&] { (this->*fn)(b, s, x, y); });
        });
    };
    // Helpers for buttons and menu actions; both go through run().
    auto click = [&](QPushButton* b, const char* name, void (F_XMLCompact::*fn)()) {
        connect(b, &QPushButton::clicked, this, run(name, fn));
    };
    auto menu = [&](QAction* a, const char* name, void (F_XMLCompact::*fn)()) {
        connect(a, &QAction::triggered, this, run(name, fn));
    };

    // A selection the user makes while a run holds the guard is put back.
    connect(Cmb_FoldXML, &QComboBox::activated, this, [this](int index) {
        if (running() || !ArchiveOpen()) {
            const QSignalBlocker block(Cmb_FoldXML);
            Cmb_FoldXML->setCurrentIndex(lastFoldIndex_);
            Beep();
            return;
        }
        // Kept so a later refused selection can be put back to the last accepted folder.
        lastFoldIndex_ = index;
        Guard(QStringLiteral("Cmb_FoldXML_Click"), [this] { Cmb_FoldXML_Click(); });
    });
    connect(Lst_FoldSub, &QListWidget::currentRowChanged, this, [this](int row) {
        // Set while the code changes the row itself, so those changes do not count as user clicks.
        if (settingSub_) return;
        if (running() || !ArchiveOpen()) {
            const QSignalBlocker block(Lst_FoldSub);
            settingSub_ = true;
            Lst_FoldSub->setCurrentRow(lastSubRow_);
            settingSub_ = false;
            Beep();
            return;
        }
        // Kept so a refused row change can go back to the last accepted row.
        lastSubRow_ = row;
        Guard(QStringLiteral("Lst_FoldSub_Click"), [this] { Lst_FoldSub_Click(); });
    });
    Chk_ToBase.on(QStringLiteral("Click"), this, [this](const QVariantList&) {
        // Set by setToBase, so the code's own updates to the box do not rewrite the settings.
        if (settingToBase_) return;
        if (running() || !ArchiveOpen()) {
            // The box goes back to the mark the list holds.
            Guard(QStringLiteral("Lst_FoldSub_Click"), [this] { Lst_FoldSub_Click(); });
            Beep();
            return;
        }
        Guard(QStringLiteral("Chk_ToBase_Click"), [this] { Chk_ToBase_Click(); });
    });
    // While the box has focus, its prompt shows in the message panel; leaving the box clears the
    // panel.
    Chk_ToBase.on(QStringLiteral("GotFocus"), this,
                  [this](const QVariantList&) { setStatus(Chk_ToBase.Prompt()); });
    Chk_ToBase.on(QStringLiteral("LostFocus"), this, [this](const QVariantList&) { setStatus(QString()); });

    click(Cmd_NewDir, "Cmd_NewDir_Click", &F_XMLCompact::Cmd_NewDir_Click);
    up(Cmd_NewDir, "Cmd_NewDir_MouseUp", &F_XMLCompact::Cmd_NewDir_MouseUp);
    click(Cmd_DelDir, "Cmd_DelDir_Click", &F_XMLCompact::Cmd_DelDir_Click);
    click(Cmd_NewDirSub, "Cmd_NewDirSub_Click", &F_XMLCompact::Cmd_NewDirSub_Click);
    click(Cmd_DelDirSub, "Cmd_DelDirSub_Click", &F_XMLCompact::Cmd_DelDirSub_Click);
    up(Lbl_AttPass, "Lbl_AttPass_MouseUp", &F_XMLCompact::Lbl_AttPass_MouseUp);
    click(Cmd_Compact, "Cmd_Compact_Click", &F_XMLCompact::Cmd_Compact_Click);
    click(Cmd_AllFold, "Cmd_AllFold_Click", &F_XMLCompact::Cmd_AllFold_Click);
    click(Cmd_AllMDB, "Cmd_AllMDB_Click", &F_XMLCompact::Cmd_AllMDB_Click);
    click(Cmd_UpdFiles, "Cmd_UpdFiles_Click", &F_XMLCompact::Cmd_UpdFiles_Click);
    click(Cmd_OldDat, "Cmd_OldDat_Click", &F_XMLCompact::Cmd_OldDat_Click);
    up(Cmd_OldDat, "Cmd_OldDat_MouseUp", &F_XMLCompact::Cmd_OldDat_MouseUp);
    // The code caption is clickable and acts like the list key in Txt_Cod.
    onClick(Lbl_Cod, run("Lbl_Cod_Click", &F_XMLCompact::Lbl_Cod_Click));
    // Every status panel is wired, but St_Bar_PanelClick acts only for Pan_F6 and beeps for the
    // rest.
    for (QLabel* p : {Pan_Msg, Pan_F6, Pan_F8, Pan_Azi, Pan_Img, Pan_Status})
        onClick(
            p, [this, p] { user(QStringLiteral("St_Bar_PanelClick"), [this, p] { St_Bar_PanelClick(p); }); });

    menu(M_New, "M_New_Click", &F_XMLCompact::M_New_Click);
    menu(M_SaveNew, "M_SaveNew_Click", &F_XMLCompact::M_SaveNew_Click);
    menu(M_Save, "M_Save_Click", &F_XMLCompact::M_Save_Click);
    menu(M_Info, "M_Info_Click", &F_XMLCompact::M_Info_Click);
    menu(M_Close, "M_Close_Click", &F_XMLCompact::M_Close_Click);
    menu(M_Del, "M_Del_Click", &F_XMLCompact::M_Del_Click);
    menu(M_Ripr, "M_Ripr_Click", &F_XMLCompact::M_Ripr_Click);
    menu(M_Elim, "M_Elim_Click", &F_XMLCompact::M_Elim_Click);
    menu(M_RecPrec, "M_RecPrec_Click", &F_XMLCompact::M_RecPrec_Click);
    menu(M_RecSucc, "M_RecSucc_Click", &F_XMLCompact::M_RecSucc_Click);
    menu(M_Prt, "M_Prt_Click", &F_XMLCompact::M_Prt_Click);
    // One slot handles all toolbar actions; Toolbar2_ButtonClick tells them apart by the action
    // passed in.
    connect(Toolbar2, &QToolBar::actionTriggered, this, [this](QAction* a) {
        user(QStringLiteral("Toolbar2_ButtonClick"), [this, a] { Toolbar2_ButtonClick(a); });
    });

    // The editor's boxes; their handlers come with the editor.
    bindEditor();
    // The event's first value is the key code and the second the shift state; missing values read
    // as 0.
    Txt_Cod.on(QStringLiteral("KeyDown"), this, [this](const QVariantList& a) {
        user(QStringLiteral("Txt_Cod_KeyDown"),
             [&] { Txt_Cod_KeyDown(a.value(0).toInt(), a.value(1).toInt()); });
    });
}

// ---------------------------------------------------------------- helpers

void F_XMLCompact::setStatus(const QString& text)
{
    // Pan_Msg is the only place status text is kept; status() reads it back.
    Pan_Msg->setText(text);
}

QString F_XMLCompact::status() const
{
    return Pan_Msg->text();
}

QString F_XMLCompact::BaseKey() const
{
    // The tooltip holds the shown base folder's key, as set by Cmb_FoldXML_Click and cleared by
    // clearSelection, so an empty result means no folder is shown.
    return Qor().GetField(Lbl_FoldBase->toolTip(), 1, QStringLiteral("|"), true);
}

// Selects a base folder from code. Signals are blocked so the activated slot's checks do not run,
// and the index the combo really took is read back. That folder is then loaded, or the selection
// cleared when it is -1.
void F_XMLCompact::setFoldIndex(int index)
{
    {
        const QSignalBlocker block(Cmb_FoldXML);
        Cmb_FoldXML->setCurrentIndex(index);
    }
    lastFoldIndex_ = Cmb_FoldXML->currentIndex();
    if (lastFoldIndex_ >= 0)
        Cmb_FoldXML_Click();
    else
        clearSelection();
}

// Same pattern for the linked folders: it records the row the list took, and only a real row
// updates the transfer mark.
void F_XMLCompact::setSubIndex(int index)
{
    {
        const QSignalBlocker block(Lst_FoldSub);
        settingSub_ = true;
        Lst_FoldSub->setCurrentRow(index);
        settingSub_ = false;
    }
    lastSubRow_ = Lst_FoldSub->currentRow();
    if (lastSubRow_ >= 0) Lst_FoldSub_Click();
}

// Sets the box without its click handler writing the settings.
void F_XMLCompact::setToBase(int value)
{
    settingToBase_ = true;
    Chk_ToBase.setValue(value);
    settingToBase_ = false;
}

// No base folder left: nothing may act on the removed one.
void F_XMLCompact::clearSelection()
{
    // shownFold_ is reset to a null string, which Cmb_FoldXML_Click treats as "nothing shown to go
    // back to".
    shownFold_ = QString();
    Lbl_FoldBase->setToolTip(QString());
    {
        const QSignalBlocker block(Lst_FoldSub);
        Lst_FoldSub->clear();
    }
    lastSubRow_ = -1;
    Lbl_AttPass->setText(QString());
    Lbl_LastDo->setText(QString());
    setToBase(0);
}

// Gathers every base folder spelling known to the archive and the combo, so a linked folder can be
// checked against all of them. Duplicates are harmless for that check. The query is not caught
// here.
QStringList F_XMLCompact::baseFolders()
{
    QStringList out;
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT des_cartella FROM DIRBASE"), Cn_DirTmp, ado::adOpenStatic,
            ado::adLockReadOnly);
    // Blank DIRBASE rows add empty strings, which SameFolder never matches.
    while (!rs.EOF_()) {
        out << ado::ValueText(rs[0].Value()).trimmed();
        rs.MoveNext();
    }
    rs.Close();
    for (int i = 0; i < Cmb_FoldXML->count(); ++i)
        out << Cmb_FoldXML->itemText(i);
    return out;
}

// The right margin is 9 pixels plus N_Margin, converted from twips. For example, 200 twips at 15
// twips per pixel add about 13 pixels.
void F_XMLCompact::applyMargins()
{
    QMargins m = layout()->contentsMargins();
    m.setRight(9 + N_Margin / TwipsPerPixel);
    layout()->setContentsMargins(m);
}

// ---------------------------------------------------------------- lifecycle

void F_XMLCompact::Form_Load()
{
    // Table and field prefixes used by the editor that loadEditor and the record commands work on.
    Tabella = QStringLiteral("TAB");
    CampoCod = QStringLiteral("cod_");
    CampoDes = QStringLiteral("des_");
    B_FirstAct = true;
    B_AutoRun = false;

    // In development mode the extra files command is shown.
    if (B_Develop) Cmd_UpdFiles->setVisible(true);

    Pan_F6->setEnabled(false);
    Pan_F8->setEnabled(false);
    Pan_Azi->setText(QString()); // the company code comes with the ERP-integrated mode

    // Clears the editor before the archive is read, so it starts empty even if the open fails.
    PulisciMaschera();

    try {
        // Opens the archive and fills the combo with DIRBASE paths in name order. Any
        // std::exception is logged, reported, closes a half-open connection and empties the combo;
        // Form_Activate then unloads the window.
        Cn_DirTmp.Open(MDB_OpenConn(Pth_DirTmpMDB));
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM DIRBASE ORDER BY des_cartella"), Cn_DirTmp, ado::adOpenStatic,
                ado::adLockReadOnly);
        while (!rs.EOF_()) {
            Cmb_FoldXML->addItem(ado::ValueText(rs["des_cartella"].Value()).trimmed());
            rs.MoveNext();
        }
        rs.Close();
    } catch (const std::exception& e) {
        // An archive error carries its own description, while other exceptions give what().
        const auto* adoError = dynamic_cast<const ado::Error*>(&e);
        const QString why = adoError ? adoError->Description() : QString::fromUtf8(e.what());
        Qor().WriteLog(QStringLiteral("*** ERRORE apertura archivio ") + Pth_DirTmpMDB +
                           QStringLiteral(" : ") + why,
                       0, Pth_DebugLog, true);
        MsgBox(QStringLiteral("ERRORE apertura archivio :") + kCrLf + Pth_DirTmpMDB + kCrLf + kCrLf + why +
                   kCrLf + kCrLf + MDB_SupportNotice(),
               vb::OKOnly | vb::Critical, Caption());
        if (Cn_DirTmp.State() == ado::adStateOpen) Cn_DirTmp.Close();
        Cmb_FoldXML->clear();
    }
    {
        // No folder is selected until the first Form_Activate; with signals blocked, no handler
        // runs now.
        const QSignalBlocker block(Cmb_FoldXML);
        Cmb_FoldXML->setCurrentIndex(-1);
    }

    // Save is off and restore and delete are disabled, since nothing is being edited yet.
    SpegniSave();
    TB_Ripr->setEnabled(false);
    TB_Elim->setEnabled(false);
    Pan_Status->setText(QStringLiteral("Inizio Inserimento.."));
    loadEditor();

    // A 200-twip right margin applies only when the layout flag is set.
    N_Margin = Qor().LayoutFlag() ? 200 : 0;
    applyMargins();

    // Restores the saved window placement. Form_Resize then treats minWidth_ and minHeight_ as
    // twips.
    PosFinestre_Load(this, minHeight_, minWidth_);
}

void F_XMLCompact::Form_Activate()
{
    // Without the archive no handler may run: the window goes at once.
    if (!ArchiveOpen()) {
        Unload();
        return;
    }
    // Only the first activation selects a folder; later activations keep what the user chose.
    if (!B_FirstAct) return;
    if (Cmb_FoldXML->count() > 0) setFoldIndex(0);
    B_FirstAct = false;
}

// Keeps the window at or above its laid-out minimum and the right margin in place, on each size or
// state change.
void F_XMLCompact::Form_Resize()
{
    // setMinimumSize and showNormal can raise new resize events, which would re-enter this method.
    if (resizing_) return;
    resizing_ = true;
    if (isMinimized()) {
        // A window minimised before its first activation is restored, so the first folder can load
        // in view.
        if (B_FirstAct) showNormal();
        resizing_ = false;
        return;
    }
    // Never smaller than laid out: below that the layout gave up the folder area first. The
    // window's own minimum, so the desktop stops a drag of the frame there and the window
    // keeps its place.
    if (!isMaximized() && !isFullScreen()) {
        const QSize least =
            QSize(minWidth_ / TwipsPerPixel, minHeight_ / TwipsPerPixel).expandedTo(minimumSizeHint());
        // Set only when it differs, so an equal value causes no extra resize.
        if (minimumSize() != least) setMinimumSize(least);
    }
    // The folder area and the bottom frame follow the layout; the margin stays at the right.
    applyMargins();
    resizing_ = false;
}

void F_XMLCompact::resizeEvent(QResizeEvent* e)
{
    // The base class handles the event first; after unload no form code runs.
    VbForm::resizeEvent(e);
    if (!isUnloaded()) Guard(QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

void F_XMLCompact::changeEvent(QEvent* e)
{
    VbForm::changeEvent(e);
    // Minimising, maximising and restoring go through the same resize logic.
    if (e->type() == QEvent::WindowStateChange && !isUnloaded())
        Guard(QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

void F_XMLCompact::Form_Unload(int& cancel)
{
    // Closing is refused during a run; cancel is the out-flag that tells the caller to keep the
    // window.
    if (running()) {
        Beep();
        cancel = 1;
        return;
    }
    // The placement is saved before the connection is closed; closing only happens if it is open.
    PosFinestre_Save(this);
    if (Cn_DirTmp.State() == ado::adStateOpen) Cn_DirTmp.Close();
}

bool F_XMLCompact::eventFilter(QObject* watched, QEvent* event)
{
    // During a run the keys of this window change nothing.
    if (running() && event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // Held-down keys beep once, not on every repeat. Returning true swallows the key for any
        // widget of this window.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) Beep();
        return true;
    }
    return VbForm::eventFilter(watched, event);
}

// Keyboard shortcuts, each checked against the key code and shift state. Each matching case beeps
// first; only the first match acts, and key 120 only beeps.
void F_XMLCompact::Form_KeyDown(int keyCode, int shift)
{
    if (!ArchiveOpen()) return;
    if (keyCode == 46 && shift == 2) {
        Beep();
        M_Del_Click();
    } else if (shift == 1 && keyCode == 122) {
        Beep();
        M_SaveNew_Click();
    } else if (shift == 1 && keyCode == 123) {
        Beep();
        M_Save_Click();
    } else if (keyCode == 120) {
        Beep();
    }
}

// These two key codes are answered with a beep and nothing else.
void F_XMLCompact::Form_KeyPress(int keyAscii)
{
    if (keyAscii == 13 || keyAscii == 14) Beep();
}

// ---------------------------------------------------------------- base folders

void F_XMLCompact::Cmb_FoldXML_Click()
{
    // The key is derived from the combo text itself, so it matches the one Cmd_NewDir_Click stored
    // for that path.
    const QString key = QString::number(MDB_FolderKey(Cmb_FoldXML->currentText()));
    // The linked folders are read before anything of the selection changes. When the archive
    // fails, the window stays on the folder it showed, its key and list together (a
    // whole-archive run then ends on that folder, not on the last one): an empty list under
    // the new folder would hide its DIRSUB rows, the old list under the new key would mix
    // two folders.
    QStringList rows;
    try {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM DIRSUB WHERE cod_firma_base=? ORDER BY des_cartella"),
                Cn_DirTmp, ado::adOpenStatic, ado::adLockReadOnly, QVariantList{key.toLongLong()});
        while (!rs.EOF_()) {
            rows << subRow(rs["cod_firma"].Value(), ado::ValueText(rs["des_cartella"].Value()));
            rs.MoveNext();
        }
        rs.Close();
    } catch (...) {
        // The way back is the folder shown before, or -1 when none was shown or it is no longer
        // listed. Then the error is rethrown so the caller still sees it.
        const int back = shownFold_.isNull()
                             ? -1
                             : Cmb_FoldXML->findText(shownFold_, Qt::MatchExactly | Qt::MatchCaseSensitive);
        {
            const QSignalBlocker block(Cmb_FoldXML);
            Cmb_FoldXML->setCurrentIndex(back);
        }
        lastFoldIndex_ = back;
        // With nowhere to go back to, nothing of the failed folder may stay shown.
        if (back < 0) clearSelection();
        throw;
    }
    // Only after a good read do the folder, key, labels and list change, all together.
    shownFold_ = Cmb_FoldXML->currentText();
    Lbl_FoldBase->setToolTip(key);
    // A missing AttPass entry reads as 0, so a new folder shows "Attive".
    Lbl_AttPass->setText(Qor().IniReadInt(kSec, QStringLiteral("AttPass_") + key, 0, kIni) == 0
                             ? QStringLiteral("Attive")
                             : QStringLiteral("Passive"));
    // The last-run text is shown as stored, and is empty when never set.
    Lbl_LastDo->setText(Qor().IniRead(kSec, QStringLiteral("LastZIP_") + key, QString(), kIni));

    {
        const QSignalBlocker block(Lst_FoldSub);
        Lst_FoldSub->clear();
        Lst_FoldSub->addItems(rows);
    }
    // The new list starts with no row selected and the transfer box unticked.
    lastSubRow_ = -1;
    setToBase(0);
}

void F_XMLCompact::Cmd_NewDir_Click()
{
    // A cancelled choice changes nothing. Otherwise the path is read from the Fold_Folders entry,
    // with G_DirApp as its default.
    if (!F_Fold::Choose(QStringLiteral("DirBase"), this)) return;
    QString folder = Qor().IniRead(QStringLiteral("Fold_Folders"), QStringLiteral("DirBase"), G_DirApp, kIni);
    if (folder.trimmed().isEmpty()) return;
    folder = Qor().PathSlash(folder);
    // Listed already, under this or another spelling of the same folder.
    for (int i = 0; i < Cmb_FoldXML->count(); ++i)
        if (SameFolder(Cmb_FoldXML->itemText(i), folder)) return;

    // Two paths can share a checksum: the other folder's row must stay its own.
    const qint32 key = MDB_FolderKey(folder);
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM DIRBASE WHERE cod_firma=?"), Cn_DirTmp, ado::adOpenKeyset,
            ado::adLockOptimistic, QVariantList{qint64(key)});
    // A row under this key with a different, non-blank path belongs to another folder and stops
    // the addition. Rows with the same path or a blank one may be reused.
    for (; !rs.EOF_(); rs.MoveNext()) {
        const QString other = ado::ValueText(rs["des_cartella"].Value()).trimmed();
        if (!other.isEmpty() && Qor().PathSlash(other) != folder) {
            rs.Close();
            MsgBox(QStringLiteral("Chiave già usata dalla cartella :") + kCrLf + other + kCrLf + kCrLf +
                       QStringLiteral("Cartella non aggiunta !!"),
                   vb::OKOnly | vb::Critical, Caption());
            Beep();
            return;
        }
    }
    // The loop left the recordset at EOF, so MoveFirst is needed before editing the first existing
    // row. With no row, a new one gets the key.
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    } else {
        rs.AddNew();
        rs["cod_firma"] = key;
    }
    rs["des_cartella"] = folder;
    rs.Update();
    rs.Close();

    Cmb_FoldXML->addItem(folder);
    // Selecting the new last item loads its, usually empty, list of linked folders.
    setFoldIndex(Cmb_FoldXML->count() - 1);
}

void F_XMLCompact::Cmd_NewDir_MouseUp(int button, int, int, int)
{
    // Only button 2 acts, the click the tooltip describes as opening the folder.
    if (button != 2) return;
    const QString folder = Cmb_FoldXML->currentText().trimmed();
    // FolderToOpen can refuse the folder, in which case nothing opens.
    if (folder.isEmpty() || !FolderToOpen(folder, Caption())) return;
    if (!launcher().openFolder(folder)) {
        MsgBox(QStringLiteral("Impossibile aprire la cartella :") + kCrLf + folder, vb::OKOnly | vb::Critical,
               Caption());
    }
}

void F_XMLCompact::Cmd_DelDir_Click()
{
    // The checks are in order: an empty combo only beeps, and a blank or unselected entry gets a
    // message.
    if (Cmb_FoldXML->count() == 0) {
        Beep();
        return;
    }
    const QString folder = Cmb_FoldXML->currentText();
    if (folder.trimmed().isEmpty() || Cmb_FoldXML->currentIndex() < 0) {
        MsgBox(QStringLiteral("Nessuna Cartella Selezionata !!"), vb::OKOnly | vb::Critical, Caption());
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral("Confermi eliminazione dall'elenco della cartella :") + kCrLf + folder + kCrLf +
                   kCrLf + QStringLiteral("( Questo eliminarà anche le sottocartelle d i files dall'MDB )") +
                   kCrLf + kCrLf + QStringLiteral("PROSEGUO ??"),
               vb::YesNo | vb::Question, Caption()) != vb::Yes) {
        Beep();
        return;
    }
    // The key is recomputed from the path, as when it was added. Linked rows go first, then the
    // base row.
    const qint64 key = MDB_FolderKey(folder);
    Cn_DirTmp.Execute(QStringLiteral("DELETE FROM DIRSUB WHERE cod_firma_base=?"), {key});
    Cn_DirTmp.Execute(QStringLiteral("DELETE FROM DIRBASE WHERE cod_firma=?"), {key});
    {
        const QSignalBlocker block(Cmb_FoldXML);
        // The item is removed with signals blocked, then the first remaining folder is shown, or
        // everything is cleared when none is left.
        Cmb_FoldXML->removeItem(Cmb_FoldXML->currentIndex());
    }
    setFoldIndex(Cmb_FoldXML->count() > 0 ? 0 : -1);
}

// ---------------------------------------------------------------- linked folders

void F_XMLCompact::Cmd_NewDirSub_Click()
{
    // A linked folder needs a shown base folder, both in the combo and as a key in the tooltip.
    const QString base = BaseKey();
    if (Cmb_FoldXML->currentIndex() < 0 || base.isEmpty()) {
        Beep();
        return;
    }
    if (!F_Fold::Choose(QStringLiteral("DirSub"), this)) return;
    QString folder = Qor().IniRead(QStringLiteral("Fold_Folders"), QStringLiteral("DirSub"), QString(), kIni);
    if (folder.trimmed().isEmpty()) return;
    folder = Qor().PathSlash(folder);
    // A path already in the list, after normalising, is silently ignored.
    for (int i = 0; i < Lst_FoldSub->count(); ++i)
        if (Qor().PathSlash(XMLCompact_SubPath(Lst_FoldSub->item(i)->text())) == folder) return;

    // The duplicate removal deletes a linked folder's archived files: a base folder, under
    // any spelling, is never one.
    for (const QString& b : baseFolders()) {
        if (SameFolder(b, folder)) {
            MsgBox(QStringLiteral("Cartella Base non ammessa come cartella collegata !!"),
                   vb::OKOnly | vb::Critical, Caption());
            Beep();
            return;
        }
    }

    // The linked folder's key comes from its own path; together with the base key it identifies
    // the DIRSUB row.
    const qint64 baseKey = base.toLongLong();
    const qint32 key = MDB_FolderKey(folder);
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM DIRSUB WHERE cod_firma_base=? AND cod_firma=?"), Cn_DirTmp,
            ado::adOpenKeyset, ado::adLockOptimistic, QVariantList{baseKey, qint64(key)});
    // Same collision rule as for base folders, limited to this base: a row with another non-blank
    // path blocks the addition.
    for (; !rs.EOF_(); rs.MoveNext()) {
        const QString other = ado::ValueText(rs["des_cartella"].Value()).trimmed();
        if (!other.isEmpty() && Qor().PathSlash(other) != folder) {
            rs.Close();
            MsgBox(QStringLiteral("Chiave già usata dalla cartella :") + kCrLf + other + kCrLf + kCrLf +
                       QStringLiteral("Cartella non aggiunta !!"),
                   vb::OKOnly | vb::Critical, Caption());
            Beep();
            return;
        }
    }
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
    } else {
        rs.AddNew();
        rs["cod_firma_base"] = baseKey;
        rs["cod_firma"] = key;
        // New rows start with a folder number of 1; a reused row keeps its own.
        rs["num_cartella"] = 1;
    }
    rs["des_cartella"] = folder;
    rs.Update();
    rs.Close();

    // The list row shows the same key stored in DIRSUB, so Cmd_DelDirSub_Click can parse it back.
    Lst_FoldSub->addItem(subRow(key, folder));
    setSubIndex(Lst_FoldSub->count() - 1);
}

void F_XMLCompact::Cmd_DelDirSub_Click()
{
    // An empty list or no current row only beeps.
    const int row = Lst_FoldSub->currentRow();
    if (Lst_FoldSub->count() == 0 || row < 0) {
        Beep();
        return;
    }
    const QString text = Lst_FoldSub->item(row)->text();
    if (text.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Nessuna Cartella Selezionata !!"), vb::OKOnly | vb::Critical, Caption());
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral("Confermi eliminazione dall'elenco della cartella :") + kCrLf + text + kCrLf +
                   kCrLf + QStringLiteral("PROSEGUO ??"),
               vb::YesNo | vb::Question, Caption()) != vb::Yes) {
        Beep();
        return;
    }
    // The key is parsed from the row's first field. For example, a row "  123|D:/x" gives 123,
    // paired with the shown base key.
    const QVariantList pair{BaseKey().toLongLong(),
                            qint64(Qor().ToDouble(Qor().GetField(text, 1, QStringLiteral("|"), true)))};
    // In development mode, the rows about to be deleted are passed to the Rs2List callback.
    if (B_Develop) {
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM DIRSUB WHERE cod_firma_base=? AND cod_firma=?"), Cn_DirTmp,
                ado::adOpenStatic, ado::adLockReadOnly, pair);
        Rs2List(rs, QStringLiteral("DirDaEliminare"), 0);
        rs.Close();
    }
    // Every row of the pair goes: one left behind would bring the folder back. A row gone
    // meanwhile leaves nothing to delete.
    Cn_DirTmp.Execute(QStringLiteral("DELETE FROM DIRSUB WHERE cod_firma_base=? AND cod_firma=?"), pair);
    {
        const QSignalBlocker block(Lst_FoldSub);
        settingSub_ = true;
        // The row is removed without a row-change signal; then the first remaining row is
        // selected, or the box unticked if none is left.
        delete Lst_FoldSub->takeItem(row);
        settingSub_ = false;
    }
    lastSubRow_ = -1;
    if (Lst_FoldSub->count() > 0)
        setSubIndex(0);
    else
        setToBase(0);
}

// ---------------------------------------------------------------- kind and transfer marks

void F_XMLCompact::Lbl_AttPass_MouseUp(int button, int, int, int)
{
    // Only button 2 switches the kind, as the tooltip says.
    if (button != 2) return;
    const QString key = BaseKey();
    if (Cmb_FoldXML->currentIndex() < 0 || key.isEmpty()) {
        Beep();
        return;
    }
    // Any stored value other than 0 reads as received: the switch always goes to the other kind.
    const int now = Qor().IniReadInt(kSec, QStringLiteral("AttPass_") + key, 0, kIni);
    const int next = now == 0 ? 1 : 0;
    if (MsgBox(QStringLiteral("Confermi cambio Status cartella ?"), vb::YesNo | vb::Question, Caption()) ==
        vb::Yes) {
        // The watch is taken before the write and handed to SettingsSaved after it.
        IniFile::Watch watch;
        Qor().IniWriteInt(kSec, QStringLiteral("AttPass_") + key, next, kIni);
        // The archive follows the settings file only when that took the change.
        if (SettingsSaved(watch, Caption()))
            Cn_DirTmp.Execute(QStringLiteral("UPDATE DIRBASE SET flg_tipo_cartella=? WHERE cod_firma=?"),
                              {next == 0 ? QStringLiteral("E") : QStringLiteral("R"), key.toLongLong()});
    } else {
        Beep();
    }
    // It runs whether confirmed or not, so the label always shows the stored kind. It also reloads
    // the linked list and resets its selection.
    Cmb_FoldXML_Click();
}

void F_XMLCompact::Lst_FoldSub_Click()
{
    const int row = Lst_FoldSub->currentRow();
    if (row < 0) {
        setToBase(0);
        return;
    }
    // Trv_ holds the transfer-marked linked keys, each closed by bars. For example, with "|A|B|",
    // row key "B" matches "|B|" and ticks the box.
    const QString list = Qor().IniRead(kSec, QStringLiteral("Trv_") + BaseKey(), QString(), kIni);
    const QString item = Qor().GetField(Lst_FoldSub->item(row)->text(), 1, QStringLiteral("|"));
    setToBase(list.contains(QStringLiteral("|") + item + QStringLiteral("|")) ? 1 : 0);
}

void F_XMLCompact::Chk_ToBase_Click()
{
    const int row = Lst_FoldSub->currentRow();
    const QString key = BaseKey();
    if (row < 0 || key.isEmpty()) {
        setToBase(0);
        Beep();
        return;
    }
    const QString name = QStringLiteral("Trv_") + key;
    QString list = Qor().IniRead(kSec, name, QString(), kIni);
    const QString item = Qor().GetField(Lst_FoldSub->item(row)->text(), 1, QStringLiteral("|"));
    const QString mark = QStringLiteral("|") + item + QStringLiteral("|");
    if (Chk_ToBase.ticked()) {
        // The list always ends with "|", so adding appends "key|". For example, "|A|" becomes
        // "|A|B|", and an empty list becomes "|B|".
        if (!list.contains(mark)) list = list.isEmpty() ? mark : list + item + QStringLiteral("|");
    } else {
        // Removing replaces "|A|" with one bar: "|A|B|" becomes "|B|", and the last one leaves
        // "|", which adding treats as non-empty.
        list = Qor().Replace(list, mark, QStringLiteral("|"));
    }
    IniFile::Watch watch;
    Qor().IniWrite(kSec, name, list, kIni);
    // Refused: told, and the box shows again what is stored.
    if (!SettingsSaved(watch, Caption())) Lst_FoldSub_Click();
}

// ---------------------------------------------------------------- panels and menus

void F_XMLCompact::St_Bar_PanelClick(QLabel* panel)
{
    // The F6 panel counts only when focus is in the code box or one of its children.
    QWidget* focus = QApplication::focusWidget();
    QWidget* cod = Txt_Cod.widget();
    const bool inCod = focus && cod && (focus == cod || cod->isAncestorOf(focus));
    if (panel == Pan_F6 && inCod)
        Txt_Cod_KeyDown(117, 0);
    else
        Beep();
}

void F_XMLCompact::Lbl_Cod_Click()
{
    // Same key code the F6 panel sends, run on the code box's key handler.
    Txt_Cod_KeyDown(117, 0);
}

void F_XMLCompact::M_Close_Click()
{
    // Unload runs Form_Unload, which refuses during a run.
    Unload();
}

void F_XMLCompact::M_Info_Click()
{
    // The year is read from appClock, so the end of the year range shown follows the application
    // clock.
    const int year = appClock().now().date().year();
    MsgBox(App_Title() + kCrLf + kCrLf + Caption() + kCrLf + kCrLf + QStringLiteral("(C) 2019 - ") +
               QString::number(year),
           vb::OKOnly | vb::Information, Caption());
}
