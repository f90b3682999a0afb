// The text control's page: a few properties on one page, the key-lookup settings
// in "QOR_CTRL.INI" and the host-code generator.
#include "PropertyPages.h"

#include "CodeGen.h"
#include "OrdalisControl.h"
#include "PropertyPagesPrivate.h"
#include "Txt_.h"
#include "VbNumber.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "qor/Cl_QOR.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>

namespace Ordalis
{

namespace
{

// The profile file and section shared by loadKind, lookupStep and codeStep: TipKey holds the last
// kind chosen, and each kind has its own table and field keys, so switching kinds never overwrites
// another kind's names.
const QString kIni = QStringLiteral("QOR_CTRL.INI");
const QString kSection = QStringLiteral("OrdalisTxt");

// The kinds' names as the keys carry them.
QString kindName(int kind)
{
    // The index follows the order of Opt_Key and the button ids. Kind 1 reads and writes
    // "TabellaGestalo" and "CampoGestalo". Any other index gives an empty name, so loadKind
    // returns early and codeStep skips those two writes.
    switch (kind) {
    case 0:
        return QStringLiteral("Ternio");
    case 1:
        return QStringLiteral("Gestalo");
    case 2:
        return QStringLiteral("MDB");
    default:
        return {};
    }
}

// A profile read with its buffer: the limit counts the closing zero.
QString readKey(const QString& key, const QString& def, int buffer)
{
    // The result keeps at most buffer - 1 characters. A buffer of 49 keeps 48, and the buffer of 4
    // used for TipKey keeps 3.
    return IniFile::read(kIni, kSection, key, def).left(buffer - 1);
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

ProprietaTxt::ProprietaTxt(PageHost* host, QWidget* parent)
    : PropertyPage(host, QStringLiteral("Txt_"), QStringLiteral("Txt_Nome"), QStringLiteral("Txt_Code"),
                   parent)
{
    setObjectName(QStringLiteral("ProprietaTxt"));
    // filling_ stays true while the widgets are built and given their first values. It is cleared
    // only at the end of the constructor.
    filling_ = true;

    Cmd_GetProp = new QPushButton(QStringLiteral("Get Properties"), this);
    Cmd_GetProp->setObjectName(QStringLiteral("Cmd_GetProp"));
    // The PageLineEdit pointer is kept in a local so that its onExit hook can be set below.
    PageLineEdit* maxVisible = addEdit(QStringLiteral("txtMaxVisible"), true, true);
    txtMaxVisible = maxVisible;
    Cmd_RecalcW = new QPushButton(QStringLiteral("Recalc"), this);
    Cmd_RecalcW->setObjectName(QStringLiteral("Cmd_RecalcW"));
    Txt_Wide = addEdit(QStringLiteral("Txt_Wide"), true, true);
    txtMaxLength = addEdit(QStringLiteral("txtMaxLength"), true, true);
    PageLineEdit* decimals = addEdit(QStringLiteral("txtDecimalPlace"), true, true);
    txtDecimalPlace = decimals;
    Cmd_RecalcT = new QPushButton(QStringLiteral("Recalc"), this);
    Cmd_RecalcT->setObjectName(QStringLiteral("Cmd_RecalcT"));
    Txt_Tag = addEdit(QStringLiteral("Txt_Tag"), true, true);
    Cmb_Allign = new QComboBox(this);
    Cmb_Allign->setObjectName(QStringLiteral("Cmb_Allign"));
    Chk_AllowLoCase = new QCheckBox(QStringLiteral("AllowLoCase :"), this);
    Chk_AllowLoCase->setObjectName(QStringLiteral("Chk_AllowLoCase"));
    txtPrompt = addEdit(QStringLiteral("txtPrompt"), true, true);
    // Txt_Nome, Cmd_Code, Cmd_CRite and Txt_Code are not created in this constructor. Only the
    // name field is wired to markChanged here.
    connect(Txt_Nome, &QLineEdit::textChanged, this, [this] { markChanged(); });

    Frm_Key = new QGroupBox(QStringLiteral("Frame1"), this);
    Frm_Key->setObjectName(QStringLiteral("Frm_Key"));
    Chk_IsKey = new QCheckBox(QStringLiteral("IsKey"), Frm_Key);
    Chk_IsKey->setObjectName(QStringLiteral("Chk_IsKey"));
    auto* group = new QButtonGroup(Frm_Key);
    const char* kinds[] = {"Ternio", "Gestalo", "MDB"};
    // There are three options, with button ids 0 to 2 in kindName's order. A click runs loadKind
    // for that id inside runStep, filling Table and Field from the profile.
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QLatin1String(kinds[i]), Frm_Key);
        o->setObjectName(QStringLiteral("Opt_Key(%1)").arg(i));
        group->addButton(o, i);
        Opt_Key << o;
        connect(o, &QRadioButton::clicked, this, [this, i] { runStep([this, i] { loadKind(i); }); });
    }
    auto* tabella = new PageLineEdit(Frm_Key);
    tabella->setObjectName(QStringLiteral("Txt_Tabella"));
    Txt_Tabella = tabella;
    auto* campo = new PageLineEdit(Frm_Key);
    campo->setObjectName(QStringLiteral("Txt_Campo"));
    Txt_Campo = campo;
    Txt_Tabella->setFont(QFont(QStringLiteral("Arial")));
    Txt_Campo->setFont(QFont(QStringLiteral("Arial")));
    Chk_Zeroes = new QCheckBox(QStringLiteral("Filled with zeroes"), Frm_Key);
    Chk_Zeroes->setObjectName(QStringLiteral("Chk_Zeroes"));
    Chk_SBar = new QCheckBox(QStringLiteral("Ignore StatusBar"), this);
    Chk_SBar->setObjectName(QStringLiteral("Chk_SBar"));
    Chk_TBar = new QCheckBox(QStringLiteral("Ignore Toolbar"), this);
    Chk_TBar->setObjectName(QStringLiteral("Chk_TBar"));
    Cmd_Code->setText(QStringLiteral("Create Std. Code"));
    Lbl_Name = label(QStringLiteral("Lbl_Name"), this);
    Lbl_Name->setObjectName(QStringLiteral("Lbl_Name"));

    // Layout, in the tab order a user goes through the fields.
    auto* g = new QGridLayout(this);
    // r is the current grid row, and each ++r closes one row. The rows use columns 0 to 4, and
    // wide widgets span them.
    int r = 0;
    g->addWidget(label(QStringLiteral("Control Name :"), this), r, 0);
    g->addWidget(Txt_Nome, r, 1);
    g->addWidget(Cmd_GetProp, r, 2);
    g->addWidget(Lbl_Name, r, 3);
    ++r;
    g->addWidget(label(QStringLiteral("Visible Chars:"), this), r, 0);
    g->addWidget(txtMaxVisible, r, 1);
    g->addWidget(Cmd_RecalcW, r, 2);
    g->addWidget(label(QStringLiteral("Width"), this), r, 3);
    g->addWidget(Txt_Wide, r, 4);
    ++r;
    g->addWidget(label(QStringLiteral("Max Chars:"), this), r, 0);
    g->addWidget(txtMaxLength, r, 1);
    ++r;
    g->addWidget(label(QStringLiteral("DecimalPlace:"), this), r, 0);
    g->addWidget(txtDecimalPlace, r, 1);
    g->addWidget(Cmd_RecalcT, r, 2);
    g->addWidget(label(QStringLiteral("Tag"), this), r, 3);
    g->addWidget(Txt_Tag, r, 4);
    ++r;
    g->addWidget(Cmb_Allign, r, 1);
    g->addWidget(Chk_AllowLoCase, r, 3, 1, 2);
    ++r;
    g->addWidget(label(QStringLiteral("Prompt :"), this), r, 0);
    g->addWidget(txtPrompt, r, 1, 1, 4);
    ++r;
    auto* k = new QGridLayout(Frm_Key);
    k->addWidget(Chk_IsKey, 0, 0);
    for (int i = 0; i < 3; ++i)
        k->addWidget(Opt_Key[i], 0, i + 1);
    k->addWidget(label(QStringLiteral("Table :"), Frm_Key), 1, 0);
    k->addWidget(Txt_Tabella, 1, 1, 1, 3);
    k->addWidget(label(QStringLiteral("Field :"), Frm_Key), 2, 0);
    k->addWidget(Txt_Campo, 2, 1, 1, 3);
    k->addWidget(Chk_Zeroes, 3, 0, 1, 4);
    g->addWidget(Frm_Key, r, 0, 1, 5);
    ++r;
    g->addWidget(Chk_SBar, r, 0, 1, 2);
    g->addWidget(Chk_TBar, r, 2, 1, 2);
    ++r;
    g->addWidget(Cmd_Code, r, 0, 1, 2);
    g->addWidget(Cmd_CRite, r, 4);
    ++r;
    g->addWidget(Txt_Code, r, 0, 1, 5);
    Txt_Code->setMinimumSize(420, 180);

    // Events of the fields.
    maxVisible->onExit = [this] { runStep([this] { widthStep(true); }); };
    // The button runs the same step as leaving the field. Because fromFocusExit is false, an error
    // box shows at once rather than queued.
    connect(Cmd_RecalcW, &QPushButton::clicked, this, [this] { runStep([this] { widthStep(false); }); });
    decimals->onExit = [this] { runStep([this] { decimalsStep(); }); };
    connect(Cmd_RecalcT, &QPushButton::clicked, this, [this] { runStep([this] { decimalsStep(); }); });
    // Only when the Gestalo option is checked is the table name upper-cased on leaving the field,
    // and the field name lower-cased. Other kinds keep the case as typed.
    tabella->onExit = [this] {
        if (Opt_Key[1]->isChecked()) Txt_Tabella->setText(Txt_Tabella->text().toUpper());
    };
    campo->onExit = [this] {
        if (Opt_Key[1]->isChecked()) Txt_Campo->setText(Txt_Campo->text().toLower());
    };
    connect(Chk_AllowLoCase, &QCheckBox::clicked, this, [this] { markChanged(); });
    // A new alignment is a change like any other field's; left out, a page where only
    // the alignment changed offered no Apply and OK dropped the choice.
    connect(Cmb_Allign, &QComboBox::activated, this, [this] { markChanged(); });
    connect(Cmd_GetProp, &QPushButton::clicked, this, [this] { runStep([this] { getPropertiesStep(); }); });
    // The tab chain repeats the layout's reading order, row by row, and ends on the generated
    // code.
    tabChain({Txt_Nome,        Cmd_GetProp, txtMaxVisible, Cmd_RecalcW, Txt_Wide,        txtMaxLength,
              txtDecimalPlace, Cmd_RecalcT, Txt_Tag,       Cmb_Allign,  Chk_AllowLoCase, txtPrompt,
              Chk_IsKey,       Opt_Key[0],  Opt_Key[1],    Opt_Key[2],  Txt_Tabella,     Txt_Campo,
              Chk_Zeroes,      Chk_SBar,    Chk_TBar,      Cmd_Code,    Cmd_CRite,       Txt_Code});
    // Only Chk_IsKey is handled in this class's filter. Txt_Code's events fall through to
    // PropertyPage::eventFilter.
    Chk_IsKey->installEventFilter(this);
    Txt_Code->installEventFilter(this);

    // Page initialisation.
    txtDecimalPlace->clear();
    // setChecked emits no clicked signal, so loadKind does not run here. Table and Field stay
    // empty until an option is clicked or lookupStep runs.
    Opt_Key[0]->setChecked(true);
    Txt_Tabella->clear();
    Txt_Campo->clear();
    Cmb_Allign->clear();
    // Each item's index equals the Alignment value (0 Left, 1 Right, 2 Center). selectionStep and
    // applyStep rely on this when they read and write currentIndex directly.
    Cmb_Allign->addItems({QStringLiteral("0 Left"), QStringLiteral("1 Right"), QStringLiteral("2 Center")});
    Cmb_Allign->setCurrentIndex(0);
    filling_ = false;
}

QString ProprietaTxt::displayName() const
{
    return QStringLiteral("ProprietàTxt");
}

bool ProprietaTxt::eventFilter(QObject* watched, QEvent* e)
{
    // Focus lost to a popup, such as a menu opening, does not count as leaving the box, so
    // lookupStep runs only on a real exit.
    if (watched == Chk_IsKey && e->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        // The step moves the focus itself: it runs once the focus has left the box.
        QTimer::singleShot(0, this, [this] { runStep([this] { lookupStep(); }); });
        // Returning false lets the check box still handle its own focus-out.
        return false;
    }
    return PropertyPage::eventFilter(watched, e);
}

void ProprietaTxt::selectionStep()
{
    txtMaxLength->setText(plainNumber(get(QStringLiteral("MaxLength")).toDouble()));
    Txt_Wide->setText(plainNumber(get(QStringLiteral("Wide")).toDouble()));
    // Visible characters come from the width as floor((Wide - 90) / 105). A Wide of 1140 gives 10,
    // and 1200 gives floor(10.57) = 10. This is the inverse of widthStep's formula.
    txtMaxVisible->setText(plainNumber(std::floor((fieldNumber(Txt_Wide->text()) - 90) / 105)));
    Chk_AllowLoCase->setChecked(get(QStringLiteral("AllowLoCase")).toBool());
    txtDecimalPlace->setText(plainNumber(get(QStringLiteral("DecimalPlace")).toDouble()));
    Txt_Tag->setText(get(QStringLiteral("TagZ")).toString());
    // Without a TagZ, the decimals field is shown empty whatever DecimalPlace holds.
    if (Txt_Tag->text().isEmpty()) txtDecimalPlace->setText(QString());
    const int a = get(QStringLiteral("Alignment")).toInt();
    // An Alignment outside the combo's item range, here 0 to 2, is raised as an invalid property
    // value.
    if (a < 0 || a >= Cmb_Allign->count()) raise(QStringLiteral("Valore della proprietà non valido"));
    Cmb_Allign->setCurrentIndex(a);
    txtPrompt->setText(get(QStringLiteral("Prompt")).toString());
}

void ProprietaTxt::applyStep()
{
    // Each field goes back through put. Numeric fields pass through fieldNumber and then toLong.
    put(QStringLiteral("MaxLength"), toLong(fieldNumber(txtMaxLength->text())));
    put(QStringLiteral("Wide"), toLong(fieldNumber(Txt_Wide->text())));
    put(QStringLiteral("AllowLoCase"), Chk_AllowLoCase->isChecked());
    put(QStringLiteral("DecimalPlace"), toLong(fieldNumber(txtDecimalPlace->text())));
    put(QStringLiteral("TagZ"), Txt_Tag->text());
    put(QStringLiteral("Alignment"), Cmb_Allign->currentIndex());
    put(QStringLiteral("Prompt"), txtPrompt->text());
    // The height is always 285 twips, which is 19 pixels at the 15 twips per pixel the controls
    // use. The page has no height field.
    put(QStringLiteral("Heig"), 285);
}

void ProprietaTxt::decimalsStep()
{
    const QString t = txtDecimalPlace->text();
    // The tag becomes "N" followed by the decimals text, so "2" gives "N2". Text that isNumeric
    // rejects empties the tag.
    Txt_Tag->setText(VbNumber::isNumeric(t) ? QStringLiteral("N") + t : QString());
}

void ProprietaTxt::widthStep(bool fromFocusExit)
{
    const QString t = txtMaxVisible->text();
    // Only text that is neither numeric nor blank is reported. Blank text falls through, and then
    // changes nothing unless fieldNumber makes it positive.
    if (!VbNumber::isNumeric(t) && !t.trimmed().isEmpty()) {
        auto show = [] {
            MsgBox(QStringLiteral("Visible Width Value Not Valid !"), vb::OKOnly | vb::Critical,
                   QStringLiteral("Txt_"));
        };
        // A modal box inside the focus change would enter the focus chain again.
        if (fromFocusExit)
            QTimer::singleShot(0, this, show);
        else
            show();
        return;
    }
    const double v = fieldNumber(t);
    if (v > 0) {
        // The width is v * 105 + 90 twips, so 10 characters give 1140. MaxLength takes the visible
        // count only while it is still 0, and a count of 0 or less leaves both fields alone.
        Txt_Wide->setText(plainNumber(v * 105 + 90));
        if (fieldNumber(txtMaxLength->text()) == 0) txtMaxLength->setText(t);
    }
}

void ProprietaTxt::loadKind(int kind)
{
    const QString k = kindName(kind);
    // An unknown kind leaves Table and Field as they were.
    if (k.isEmpty()) return;
    Txt_Tabella->setText(readKey(QStringLiteral("Tabella") + k, QString(), 49));
    Txt_Campo->setText(readKey(QStringLiteral("Campo") + k, QString(), 49));
}

void ProprietaTxt::lookupStep()
{
    // The three options and the two name fields are enabled or disabled together with the IsKey
    // box.
    const QList<QWidget*> fields{Opt_Key[0], Opt_Key[1], Opt_Key[2], Txt_Tabella, Txt_Campo};
    if (Chk_IsKey->isChecked()) {
        for (QWidget* w : fields)
            w->setEnabled(true);
        // The stored kind is read with a 3-character limit and defaults to "0".
        const QString tip = readKey(QStringLiteral("TipKey"), QStringLiteral("0"), 4);
        if (!tip.isEmpty()) {
            const double n = fieldNumber(tip);
            // Another kind than the three leaves the selection as it is.
            if (n == 0 || n == 1 || n == 2) {
                // The step runs queued, after the pending window messages: the option
                // takes the focus straight away.
                QRadioButton* o = Opt_Key[int(n)];
                // setChecked emits no clicked signal, so the table and field for this kind are
                // loaded by the loadKind call at the end, not by the option's handler.
                o->setChecked(true);
                o->setFocus(Qt::OtherFocusReason);
            }
        }
    } else {
        for (QWidget* w : fields)
            w->setEnabled(false);
    }
    // This call runs whether the box is checked or not. It reloads Table and Field for the option
    // index Qor().OptionIndex reports.
    loadKind(Qor().OptionIndex(Opt_Key));
}

void ProprietaTxt::getPropertiesStep()
{
    // The fields are first filled from MaxLength. The box's real width then overwrites all three
    // of them.
    const QString maxLength = plainNumber(get(QStringLiteral("MaxLength")).toDouble());
    txtMaxVisible->setText(maxLength);
    txtMaxLength->setText(maxLength);
    Txt_Wide->setText(plainNumber(fieldNumber(txtMaxVisible->text()) * 105 + 90));
    const QString text = get(QStringLiteral("Text")).toString();
    auto* t = qobject_cast<Txt_*>(selected());
    // The selected control must be a Txt_. Any other type is raised as a type mismatch.
    if (!t) raise(QStringLiteral("Tipo non corrispondente"));
    const double w = OrdalisControl::toTwips(t->Padre()->width());
    // Pixels become twips, then visible characters, rounded to nearest. A 76-pixel box gives 1140
    // twips and (1140 - 90) / 105 = 10.
    const QString v = plainNumber(std::nearbyint((w - 90) / 105));
    txtMaxVisible->setText(v);
    txtMaxLength->setText(v);
    Txt_Wide->setText(plainNumber(w));
    // A non-numeric Text becomes the control name. A text already starting with "txt_", in any
    // case, is kept as it is, and any other gets the prefix, so "Cliente" gives "Txt_Cliente".
    if (!VbNumber::isNumeric(text))
        Txt_Nome->setText(text.left(4).toUpper() == QLatin1String("TXT_") ? text
                                                                          : QStringLiteral("Txt_") + text);
}

void ProprietaTxt::codeStep()
{
    const bool tb = Chk_TBar->isChecked();
    const bool sb = Chk_SBar->isChecked();
    const int kind = Qor().OptionIndex(Opt_Key);
    // The settings are kept before the name is checked; a failed write is told and
    // stops nothing (the code does not depend on it).
    IniFile::Watch watch;
    // The kind index stored here is what lookupStep reads back to preselect an option the next
    // time IsKey is left checked.
    IniFile::write(kIni, kSection, QStringLiteral("TipKey"), QString::number(kind));
    const QString k = kindName(kind);
    if (!k.isEmpty()) {
        IniFile::write(kIni, kSection, QStringLiteral("Tabella") + k, Txt_Tabella->text());
        IniFile::write(kIni, kSection, QStringLiteral("Campo") + k, Txt_Campo->text());
    }
    SettingsSaved(watch, QStringLiteral("Txt_"));
    // A refused name stops only the code generation. The settings above are already written.
    if (nameRefused()) return;
    // The generator receives the raw field texts together with the kind index and the four
    // check-box states read at the start of the step.
    showCode(GenTxtCode(Txt_Nome->text(), Txt_Tabella->text(), Txt_Campo->text(), txtMaxLength->text(), kind,
                        Chk_IsKey->isChecked(), Chk_Zeroes->isChecked(), tb, sb));
}

} // namespace Ordalis
