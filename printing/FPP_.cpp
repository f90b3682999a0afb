/*
 * Shows the print destination dialog: the user picks the printer or a file name, and the choice
 * leaves through G_DestStampa as "printer", the file name, or empty when the print is abandoned.
 * Form_Load takes the incoming G_DestStampa as the proposed file name and clears it. Form_Activate
 * restores the destination and the view box from QOR_PLCR.INI, in a section named after the window
 * title, and Form_Unload writes them back and can refuse the close. Printing, Abbandona and Escape
 * all end by unloading the form, while FileNameEdit keeps whatever enters the file field within
 * the Txt_FIL_KeyPress rule and the typing limit.
 */
#include "printing/FPP_.h"

#include "foundation/FocusColour.h"
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "foundation/Placed.h"
#include "foundation/PosFinestre.h"
#include "foundation/Proc_Qor_Files.h"
#include "foundation/StatusBar.h"
#include "platform/Dialogs.h"
#include "platform/Inserted.h"
#include "platform/IniFile.h"
#include "platform/ReadOnly.h"
#include "printing/F_DbP.h"
#include "printing/FormPRT.h"
#include "printing/PRT_InitPrinter.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QValidator>

// Carries the proposed file name into the dialog and the chosen destination out of it.
QString G_DestStampa;

namespace
{

const QString kIni = QStringLiteral("QOR_PLCR.INI");

// The file name field. Whatever the user puts in it (a paste, a drop, as well as keys)
// obeys the typing rules: the characters keys could type, letters in upper case, no more
// than the typing limit allows, cut where the limit falls; a change that would bring
// nothing is refused, as a key past the limit is. A name the program sets stays whole.
class FileNameEdit final : public QLineEdit
{
  public:
    FileNameEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
    {
        setValidator(new Rule(this));
    }

  protected:
    bool event(QEvent* e) override
    {
        // Validation runs inside this call, so a nonzero depth means the change came from the
        // user, not from setText.
        ++userDepth_; // the user's changes all come in an event to the field
        const bool done = QLineEdit::event(e);
        --userDepth_;
        return done;
    }

  private:
    class Rule final : public QValidator
    {
      public:
        // last_ holds the text before the change being validated, because it follows every change,
        // the program's own included.
        explicit Rule(FileNameEdit* e) : QValidator(e), e_(e), last_(e->text())
        {
            connect(e, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
        }

        State validate(QString& input, int& pos) const override
        {
            // Text set by the program passes unchanged, however long.
            if (e_->userDepth_ == 0) return Acceptable;
            const Inserted put(last_, input, pos);
            if (put.text.isEmpty()) return Acceptable; // only a deletion
            // kept counts the characters that were there before, so the room left is MaxTyped
            // minus kept: with 3 places left, a paste of abcdef becomes ABC.
            const qsizetype kept = input.size() - put.text.size();
            QString typed;
            for (const QChar c : put.text) {
                // Control characters, which no key types into the field, are dropped.
                if (c.unicode() < 32 || c.unicode() == 127) continue;
                if (kept + typed.size() >= FPP_::MaxTyped) break;
                typed += QChar(FPP_::Txt_FIL_KeyPress(c.unicode()));
            }
            // Nothing left to insert, because it was all control characters or no room remained:
            // the change is refused and the text stays as it was.
            if (typed.isEmpty()) return Invalid;
            input = put.with(input, typed, pos);
            return Acceptable;
        }

      private:
        const FileNameEdit* e_;
        QString last_;
    };

    int userDepth_ = 0;
};

} // namespace

FPP_::FPP_()
{
    // The window is 5805 by 4650 twips, and every geometry below is in twips too.
    FixedWindow(this, "FPP_", QStringLiteral("Stampa"), 5805, 4650);
    // The design's 8-point type, so the captions fit their places.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    Frm_Bottom = new QFrame(this);
    Frm_Bottom->setObjectName(QStringLiteral("Frm_Bottom"));
    Frm_Bottom->setWindowTitle(QStringLiteral("Frame1")); // a frame without border shows no caption
    Frm_Bottom->setFrameShape(QFrame::NoFrame);
    Frm_Bottom->setGeometry(Twips(0, 2280, 5775, 2055));

    Frame2 = new QGroupBox(QStringLiteral("Destinazione"), Frm_Bottom);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(Twips(120, 0, 5535, 1170));

    auto option = [this](int index, const QString& text, const QRect& r) {
        auto* o = new QRadioButton(text, Frame2);
        o->setObjectName(QStringLiteral("Opt_PRT_%1").arg(index));
        o->setGeometry(r);
        Opt_PRT[index] = o;
    };
    auto edit = [this](const char* name, const QRect& r) {
        auto* e = Placed<QLineEdit>(Frame2, name, QString(), r);
        FocusColour_Install(e);
        return e;
    };
    auto button = [this](const char* name, const QString& text, const QRect& r) {
        auto* b = Placed<QPushButton>(Frm_Bottom, name, text, r);
        // A focused button answers Enter itself, as the default one does elsewhere.
        b->setAutoDefault(true);
        return b;
    };

    // Opt_PRT[0] is the printer and Opt_PRT[1] the file; this index is also what the INI's Dest
    // value holds.
    option(0, QStringLiteral("Stampante"), Twips(105, 315, 1170, 225));
    Txt_PRT = edit("Txt_PRT", Twips(1320, 315, 4095, 285));
    // Txt_PRT only shows the printer: it changes through FormPRT, opened by double-clicking it.
    Txt_PRT->setReadOnly(true);
    ReadOnly_Install(Txt_PRT);
    Txt_PRT->setCursor(Qt::ArrowCursor);
    Txt_PRT->setEnabled(false);
    Txt_PRT->setToolTip(QStringLiteral("Doppio-Click per Cambio/Parametri Stampante"));
    option(1, QStringLiteral("File"), Twips(105, 735, 645, 225));
    Txt_FIL = Placed<FileNameEdit>(Frame2, "Txt_FIL", QString(), Twips(1320, 720, 4065, 285));
    FocusColour_Install(Txt_FIL);

    Cmd_PRT = button("Cmd_PRT", QStringLiteral("Stampa"), Twips(495, 1380, 1170, 540));
    Cmd_PRT->setDefault(true);
    Cmd_View = button("Cmd_View", QStringLiteral("Vedi file"), Twips(1935, 1380, 1170, 540));
    Cmd_View->setToolTip(QStringLiteral("Click Destro per Stampe su Disco"));
    Chk_View = new QCheckBox(Frm_Bottom);
    Chk_View->setObjectName(QStringLiteral("Chk_View"));
    Chk_View->setGeometry(Twips(3135, 1500, 255, 255));
    Chk_View->setToolTip(QStringLiteral("Visualizza file al termine della stampa !!"));
    Chk_Quit = button("Chk_Quit", QStringLiteral("Abbandona"), Twips(4095, 1380, 1170, 540));
    Chk_Quit->setToolTip(QStringLiteral("ESC per Abbandonare la Stampa."));

    St_Status = new QStatusBar(this);
    St_Status->setObjectName(QStringLiteral("St_Status"));
    St_Status->setSizeGripEnabled(false);
    // The status bar fills the window from 4335 twips down to the bottom.
    St_Status->setGeometry(0, 4335 / TwipsPerPixel, width(), height() - 4335 / TwipsPerPixel);
    auto panel = [this](const char* name, bool stretch) {
        auto* l = new QLabel(St_Status);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        if (stretch)
            St_Status->addWidget(l, 1);
        else
            St_Status->addPermanentWidget(l);
        return l;
    };
    Pan_Msg = panel("Pan_Msg", true);
    // The lock-key and insert indicators stay empty: their state cannot be read portably.
    Pan_Num = panel("Pan_Num", false);
    Pan_Caps = panel("Pan_Caps", false);
    Pan_Ins = panel("Pan_Ins", false);
    Pan_Time = panel("Pan_Time", false);
    Pan_Date = panel("Pan_Date", false);
    for (QLabel* l : {Pan_Num, Pan_Caps, Pan_Ins})
        l->setMinimumWidth(24);
    StartClock(Pan_Time, Pan_Date);

    // Tab order follows this list, so Chk_View comes after Abbandona though it sits between the
    // buttons.
    QWidget* order[] = {Opt_PRT[0], Txt_PRT, Opt_PRT[1], Txt_FIL, Cmd_PRT, Chk_Quit, Chk_View, Cmd_View};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    for (int i = 0; i < 2; ++i)
        connect(Opt_PRT[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Only the option turned on reacts, so a change of destination runs Opt_PRT_Click
            // once, not also for the option turned off.
            if (on) Guard(QStringLiteral("Opt_PRT_Click"), [this, i] { Opt_PRT_Click(i); });
        });
    connect(Cmd_PRT, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_PRT_Click"), [this] { Cmd_PRT_Click(); }); });
    connect(Chk_Quit, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Chk_Quit_Click"), [this] { Chk_Quit_Click(); }); });
    connect(Cmd_View, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_View_Click"), [this] { Cmd_View_Click(); }); });
    // A right click on Vedi file opens F_DbP instead of viewing the file.
    onMouseUp(Cmd_View, [this](int b, int s, int x, int y) {
        Guard(QStringLiteral("Cmd_View_MouseUp"), [&] { Cmd_View_MouseUp(b, s, x, y); });
    });
    onDblClick(Txt_PRT, [this] { Guard(QStringLiteral("Txt_PRT_DblClick"), [this] { Txt_PRT_DblClick(); }); });
    // The form sees keys before its fields, so Form_KeyDown can take Escape and Enter.
    setKeyPreview(true);
    FitCaptions(this);
}

// The form keeps no changes to save: these do nothing, and ControllaSave reports nothing pending.
void FPP_::AccendiSave() {}

void FPP_::SpegniSave() {}

void FPP_::SetSave(bool) {}

bool FPP_::ControllaSave()
{
    return false;
}

void FPP_::Form_Load()
{
    // 1.
    fileName_ = G_DestStampa;
    // Cleared so the global says nothing until a button sets the outcome.
    G_DestStampa.clear();
    // 2.
    Txt_PRT->setText(G_PrtSet.Nome.text());
    Txt_FIL->setText(fileName_);
    // 3.
    update();
    Txt_FIL->setEnabled(true);
}

void FPP_::Form_Activate()
{
    // 1. Only 1 ticks the box.
    G_IniRet = IniFile::readInt(kIni, windowTitle(), QStringLiteral("View"), 0);
    Chk_View->setChecked(G_IniRet == 1);
    // 2.
    Txt_PRT->setText(G_PrtSet.Nome.text().trimmed());
    Txt_FIL->setText(fileName_);
    update();
    Txt_FIL->setEnabled(true);
    // 3.
    G_IniRet = IniFile::readInt(kIni, windowTitle(), QStringLiteral("Dest"), 0);
    // Clamped so any stored value picks one of the two options: 5 gives the file, -2 the printer.
    if (G_IniRet < 0) G_IniRet = 0;
    if (G_IniRet > 1) G_IniRet = 1;
    const int dest = G_IniRet;
    Opt_PRT[dest]->setChecked(true);
    // Called directly because setChecked on an already checked option emits no toggled, and the
    // fields must still follow it.
    Opt_PRT_Click(dest);
}

void FPP_::Opt_PRT_Click(int index)
{
    const bool file = index == 1;
    Txt_FIL->setEnabled(file);
    Txt_PRT->setEnabled(!file);
}

void FPP_::Cmd_PRT_Click()
{
    G_Risp = MsgBox(QStringLiteral("Confermi stampa?"), vb::YesNo | vb::Question, windowTitle());
    // Yes sends the print to the printer or to the file name as typed, even an empty one; No
    // clears the destination but still closes, as an abandon.
    if (G_Risp == vb::Yes)
        G_DestStampa = Opt_PRT[0]->isChecked() ? QStringLiteral("printer") : Txt_FIL->text();
    else
        G_DestStampa.clear();
    // Kept open by "No" to closing with settings not saved: nothing is chosen yet, so a later
    // close by the close box is an abandon, not this print.
    if (!Unload()) G_DestStampa.clear();
}

void FPP_::Chk_Quit_Click()
{
    G_DestStampa.clear();
    Unload();
}

void FPP_::Cmd_View_Click()
{
    const QString file = Txt_FIL->text();
    // The file shown is the name in the field, after a confirmation titled with that name.
    if (MsgBox(QStringLiteral("Confermi visualizzazione ?"), vb::YesNo | vb::Question, file) != vb::Yes) return;
    ViewFile(G_PgmVisualizzatore, file, windowTitle());
}

void FPP_::Cmd_View_MouseUp(int button, int, int, int)
{
    // Only button 2, the right one as the tooltip tells, opens F_DbP.
    if (button != 2) return;
    F_DbP::instance().ShowModal(this);
}

void FPP_::Txt_PRT_DblClick()
{
    // With File chosen the field is disabled and the double click is ignored.
    if (!Txt_PRT->isEnabled()) return;
    FormPRT::ShowModalFrom(this);
    // FormPRT may have closed this form too; then its fields are left alone.
    if (isUnloaded()) return;
    Txt_PRT->setText(G_PrtSet.Nome.text().trimmed());
}

int FPP_::Txt_FIL_KeyPress(int keyAscii)
{
    // Only ASCII a to z turn upper case, so 97 becomes 65; accented letters and everything else
    // pass unchanged.
    if (keyAscii >= 'a' && keyAscii <= 'z') return keyAscii - ('a' - 'A');
    return keyAscii;
}

void FPP_::Form_KeyDown(int keyCode, int)
{
    // Escape abandons, as Abbandona does.
    if (keyCode == 27) {
        Chk_Quit_Click();
        return;
    }
    // Enter is the default button's, unless another button has the focus (it answers itself).
    if (keyCode != 13) return;
    if (qobject_cast<QPushButton*>(focusWidget())) return;
    Cmd_PRT_Click();
}

void FPP_::Form_Unload(int& cancel)
{
    const QString section = windowTitle();
    IniFile::Watch watch;
    // Dest is 0 for the printer and 1 for the file, the option index Form_Activate restores.
    G_IniRet = IniFile::write(kIni, section, QStringLiteral("Dest"),
                              Opt_PRT[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"))
                   ? 1
                   : 0;
    // G_IniRet ends holding only this last write's result, 1 if it succeeded.
    G_IniRet = IniFile::write(kIni, section, QStringLiteral("View"),
                              QLatin1Char(' ') + QString::number(Chk_View->isChecked() ? 1 : 0))
                   ? 1
                   : 0;
    // Both writes happen after the watch is made; when SettingsSaved answers false the unload is
    // cancelled and the form stays open.
    if (!SettingsSaved(watch, windowTitle(), true)) cancel = 1;
}
