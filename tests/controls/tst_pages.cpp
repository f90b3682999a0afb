// The design-time pages without a designer: a fake host whose selection holds
// real controls and which logs every write; the page in its dialog, shown and
// active; fields typed and left as a user does.
#include "controls/CodeGen.h"
#include "controls/Ordalis.h"
#include "controls/PropertyPages.h"
#include "controls/frmAbout.h"

#include "platform/IniFile.h"
#include "support/FixedPitch.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Ordalis;

namespace
{

// The designer's side of a page: the selection, and every write it is asked for.
class FakeHost : public PageHost
{
  public:
    // The page's selection. control() appends each control it makes, so the first control made is
    // the first one in the selection; an empty list is what emptySelection opens its pages on.
    QList<QObject*> controls;
    QStringList writes; // "Name=value", in order, also the refused ones
    // The control of each write, at the same index as its entry in writes, so a test can check
    // which control got every write.
    QList<QObject*> targets;
    // commands counts beginCommand calls. open is the number of commands begun minus those ended,
    // so it is 0 after an apply only if every command was closed, including one that a refused
    // write stopped.
    int commands = 0;
    int open = 0;

    QList<QObject*> selection() const override { return controls; }
    // Each write is logged before it is tried, so a refused write still shows in writes and
    // targets. On refusal the control's own error text goes into why, and the tests expect the
    // page's message box to show that text, for example "Overflow".
    bool setProperty(QObject* control, const QString& name, const QVariant& value, QString* why) override
    {
        writes << name + QLatin1Char('=') + text(value);
        targets << control;
        if (dispPut(control, name, value)) return true;
        if (why) *why = dispError(control);
        return false;
    }
    // The command's name is not kept; only the count and the open depth matter to the tests.
    void beginCommand(const QString&) override
    {
        ++commands;
        ++open;
    }
    void endCommand() override { --open; }
    // A font is logged as its point size alone, so writing a 12-point font logs "Font=12". Every
    // other value goes through QVariant::toString, which turns a bool into "false", as in
    // "AllowLoCase=false".
    static QString text(const QVariant& v)
    {
        if (v.typeId() == QMetaType::QFont) return QString::number(v.value<QFont>().pointSizeF());
        return v.toString();
    }
};

// The name of the settings file that the text page reads and writes. Tests read it back with
// IniFile::read and find it under env_->winDir().
const char* const kIni = "QOR_CTRL.INI";

} // namespace

// The fixture. Each data row gets a fresh TestEnv and FakeHost from init(), and at most one
// dialog, which cleanup() deletes before the controls that were made for it.
class TstPages : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();

    void openingWritesNothing_data();
    void openingWritesNothing();
    // One run per page class, on the same rows as openingWritesNothing.
    void codeBoxIsFixedPitch_data() { openingWritesNothing_data(); }
    void codeBoxIsFixedPitch();
    void aboutButton_data();
    void aboutButton();
    void emptySelection_data();
    void emptySelection();
    void nameEntry_data();
    void nameEntry();
    void entrySelectsTheText_data();
    void entrySelectsTheText();
    void generatorFromThePage_data();
    void generatorFromThePage();
    void refusedPutStopsTheApply_data();
    void refusedPutStopsTheApply();

    void txtSelection_data();
    void txtSelection();
    void txtApplyAndReopen();
    void txtAlignmentAlone_data();
    void txtAlignmentAlone();
    void txtDecimals_data();
    void txtDecimals();
    void txtWidthStep_data();
    void txtWidthStep();
    void txtGetProperties_data();
    void txtGetProperties();
    void txtOnlyTheFirstIsWritten();
    void txtGestaloCasing_data();
    void txtGestaloCasing();
    void txtLookupStep_data();
    void txtLookupStep();
    void txtKindRemembered();
    void txtSettingsKeys_data();
    void txtSettingsKeys();

    void chkPage();

    void datApply_data();
    void datApply();
    void datSetLeavesThePageUnchanged();

  private:
    // Recreated in init() and reset last in cleanup(), so dialogs, answers and settings files
    // never carry over from one row to the next.
    std::unique_ptr<TestEnv> env_;
    FakeHost host_;
    // The controls made by control(). cleanup() deletes them once the dialog is gone.
    QList<QWidget*> made_;
    // The open dialog, or null. open() deletes any earlier one first, so no more than one is ever
    // open.
    PropertyPageDialog* dlg_ = nullptr;

    QWidget* control(const char* cls);
    void open(const QString& cls);
    void close();
    PropertyPage* page() const { return dlg_->page(); }
    // Looks a widget up by its object name anywhere in the dialog. When no such widget exists it
    // logs the name and returns null.
    template <class T> T* field(const char* name) const
    {
        T* w = dlg_->findChild<T*>(QLatin1String(name));
        if (!w) qWarning("no field %s", name);
        return w;
    }
    QLineEdit* edit(const char* name) const { return field<QLineEdit>(name); }
    // Types into a field in place of its text, then leaves it for the next field.
    void type(const char* name, const QString& text);
    void leave(QWidget* w);
    void click(const char* name);
    // Ticks IsKey and leaves it: the lookup step runs once the focus has moved.
    void tickIsKey();
};

// The hook makes any test fail if the about box appears; aboutButton puts in a counting hook in
// its place.
void TstPages::init()
{
    env_ = std::make_unique<TestEnv>();
    host_ = FakeHost();
    frmAbout::setShowHook([](frmAbout*) { QFAIL("about box not expected"); });
}

// The dialog goes first, then the controls it was opened on. The hook is cleared before the
// environment is dropped.
void TstPages::cleanup()
{
    close();
    qDeleteAll(made_);
    made_.clear();
    frmAbout::setShowHook({});
    env_.reset();
}

// Class names are given without the prefix, so "Txt_" becomes "Ordalis.Txt_". The control joins
// both the owned list and the host's selection.
QWidget* TstPages::control(const char* cls)
{
    QWidget* w = createControl(QStringLiteral("Ordalis.") + QLatin1String(cls));
    made_ << w;
    host_.controls << w;
    return w;
}

// createPropertyPage returns null for a class it has no page for, which fails the check. The
// dialog must be active before any test moves focus, because the pages do their work on focus
// changes.
void TstPages::open(const QString& cls)
{
    close();
    PropertyPage* p = createPropertyPage(cls, &host_);
    QVERIFY(p);
    dlg_ = new PropertyPageDialog(p);
    dlg_->show();
    dlg_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg_));
}

void TstPages::close()
{
    delete dlg_;
    dlg_ = nullptr;
}

// Imitates Tab: walks the focus chain past disabled widgets and widgets that take no tab focus,
// then gives focus to the first one that does. Any step the page runs when a field is left gets
// its focus-out this way.
void TstPages::leave(QWidget* w)
{
    QWidget* next = w->nextInFocusChain();
    while (next && (!next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    next->setFocus(Qt::TabFocusReason);
    // Fails if the field kept focus, for example when it was the only widget that accepts tab
    // focus.
    QVERIFY(!w->hasFocus());
}

// Select-all plus Backspace empties the box, so the typed text replaces the old text instead of
// joining it. keyClicks sends real key events, so any filter on the box sees them. The comparison
// fails if the box dropped or changed a character. Leaving the box afterwards sets off the page's
// step for that field.
void TstPages::type(const char* name, const QString& text)
{
    QLineEdit* e = edit(name);
    QVERIFY(e);
    e->setFocus(Qt::TabFocusReason);
    QVERIFY2(e->hasFocus(), name);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QCOMPARE(e->text(), text);
    leave(e);
}

// The enabled check turns a click on a disabled button into a failure, where the mouse click alone
// would simply do nothing.
void TstPages::click(const char* name)
{
    auto* b = dlg_->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    // A check or option box takes a click on its mark, whatever room the layout gives it.
    const bool mark = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    // QPoint() clicks at the centre of a push button; a check box or option box is clicked 6
    // pixels from its left edge, halfway down.
    QTest::mouseClick(b, Qt::LeftButton, {}, mark ? QPoint(6, b->height() / 2) : QPoint());
}

// processEvents runs whatever the page queued when the focus moved, so the lookup fields are
// already updated when this returns.
void TstPages::tickIsKey()
{
    click("Chk_IsKey");
    leave(field<QWidget>("Chk_IsKey"));
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- every page

void TstPages::openingWritesNothing_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("title");
    // The expected titles are "Proprietà" followed by the class name without its underscore.
    QTest::newRow("text") << "Txt_" << QString::fromUtf8("ProprietàTxt");
    QTest::newRow("check") << "Chk_" << QString::fromUtf8("ProprietàChk");
    QTest::newRow("date") << "Dat_" << QString::fromUtf8("ProprietàDat");
}

// Opening a page and pressing OK without touching it must leave the page unchanged, keep Apply
// disabled, write nothing, begin no command and show no message.
void TstPages::openingWritesNothing()
{
    QFETCH(QString, cls);
    QFETCH(QString, title);
    QWidget* c = control(cls.toLatin1().constData());
    // A stored text control with an empty tag and decimals: OK must not force Heig or DecimalPlace.
    if (cls == QLatin1String("Txt_")) QVERIFY(dispPut(c, QStringLiteral("Heig"), 400));
    open(cls);
    QCOMPARE(dlg_->windowTitle(), title);
    QVERIFY(!page()->Changed());
    QVERIFY(!dlg_->applyButton->isEnabled());
    QVERIFY(host_.writes.isEmpty());
    click("OK");
    QVERIFY(!dlg_->isVisible());
    QVERIFY(host_.writes.isEmpty());
    QCOMPARE(host_.commands, 0);
    if (cls == QLatin1String("Txt_")) {
        QCOMPARE(dispGet(c, QStringLiteral("Heig")).toInt(), 400);
        // The control keeps its DecimalPlace of 2, even though a page for an empty tag shows an
        // empty decimals box (see the last row of txtSelection).
        QCOMPARE(dispGet(c, QStringLiteral("DecimalPlace")).toInt(), 2);
    }
    QVERIFY(env_->dialogs().calls.isEmpty());
}

// Asks for the font by family name, then showsFixedPitch checks the font that was actually
// resolved. On failure the message names the family really used.
void TstPages::codeBoxIsFixedPitch()
{
    // The generated lines keep their indentation in columns.
    QFETCH(QString, cls);
    control(cls.toLatin1().constData());
    open(cls);
    const QFont f = field<QPlainTextEdit>("Txt_Code")->font();
    QCOMPARE(f.family(), QStringLiteral("Lucida Console"));
    QVERIFY2(showsFixedPitch(f), qPrintable(QFontInfo(f).family()));
}

void TstPages::aboutButton_data()
{
    openingWritesNothing_data();
}

// The counting hook replaces the failing one from init() only after the page is open, so only the
// button's own click is counted.
void TstPages::aboutButton()
{
    QFETCH(QString, cls);
    control(cls.toLatin1().constData());
    open(cls);
    int shown = 0;
    frmAbout::setShowHook([&shown](frmAbout*) { ++shown; });
    click("Cmd_CRite");
    QCOMPARE(shown, 1);
    QVERIFY(host_.writes.isEmpty());
}

void TstPages::emptySelection_data()
{
    openingWritesNothing_data();
}

// No control is made, so the selection is empty. Each page's field is edited so that the page
// counts as changed, yet Apply and OK still write nothing. canUnloadNow is true before the page
// exists and true again once it is deleted.
void TstPages::emptySelection()
{
    QFETCH(QString, cls);
    QVERIFY(canUnloadNow());
    open(cls);
    QVERIFY(!canUnloadNow()); // a page keeps the library loaded
    if (cls == QLatin1String("Txt_")) {
        click("Cmd_GetProp");
        type("txtMaxVisible", QStringLiteral("5"));
    } else if (cls == QLatin1String("Dat_")) {
        type("Txt_DimFont", QStringLiteral("12"));
        click("Command1");
    } else {
        type("txtCaption", QStringLiteral("Si"));
    }
    QVERIFY(page()->Changed());
    click("Applica");
    click("OK");
    QVERIFY(!dlg_->isVisible());
    QVERIFY(host_.writes.isEmpty());
    QVERIFY(env_->dialogs().calls.isEmpty());
    close();
    QVERIFY(canUnloadNow());
}

// Only the part after the class prefix is selected, and only when the prefix matches in case
// exactly. "Txt_Cod" selects "Cod"; "txt_Cod" and "Txt_" alone select nothing.
void TstPages::nameEntry_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    QTest::newRow("text, Txt_Cod") << "Txt_"
                                   << "Txt_Cod"
                                   << "Cod";
    QTest::newRow("text, prefix alone") << "Txt_"
                                        << "Txt_"
                                        << "";
    QTest::newRow("text, other case") << "Txt_"
                                      << "txt_Cod"
                                      << "";
    QTest::newRow("check, Chk_Ok") << "Chk_"
                                   << "Chk_Ok"
                                   << "Ok";
    QTest::newRow("check, chk_Ok") << "Chk_"
                                   << "chk_Ok"
                                   << "";
    QTest::newRow("date, Dat_Doc") << "Dat_"
                                   << "Dat_Doc"
                                   << "Doc";
    QTest::newRow("date, DAT_Doc") << "Dat_"
                                   << "DAT_Doc"
                                   << "";
}

// setText puts the cursor at the end. A tab back into the box then leaves the page's selection in
// place of a select-all, with the cursor still at the end: 7 for "Txt_Cod".
void TstPages::nameEntry()
{
    QFETCH(QString, cls);
    QFETCH(QString, name);
    QFETCH(QString, selected);
    control(cls.toLatin1().constData());
    open(cls);
    QLineEdit* n = edit("Txt_Nome");
    n->setText(name);
    leave(n); // the focus was there already
    // A tab into the box (which would select it all) ends with the page's selection.
    n->setFocus(Qt::TabFocusReason);
    QCOMPARE(n->selectedText(), selected);
    QCOMPARE(n->cursorPosition(), int(name.size()));
}

// Which boxes select all their text on entry. Txt_Tabella on the text page and Txt_DimFont on the
// date page are the ones that do not.
void TstPages::entrySelectsTheText_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<bool>("selects");
    for (const char* f :
         {"Txt_Tag", "Txt_Wide", "txtDecimalPlace", "txtMaxLength", "txtMaxVisible", "txtPrompt"})
        QTest::newRow(f) << "Txt_" << f << true;
    QTest::newRow("Txt_Tabella") << "Txt_"
                                 << "Txt_Tabella" << false;
    QTest::newRow("check, txtCaption") << "Chk_"
                                       << "txtCaption" << true;
    QTest::newRow("check, txtPrompt") << "Chk_"
                                      << "txtPrompt" << true;
    QTest::newRow("date, txtPrompt") << "Dat_"
                                     << "txtPrompt" << true;
    QTest::newRow("date, Txt_DimFont") << "Dat_"
                                       << "Txt_DimFont" << false;
}

void TstPages::entrySelectsTheText()
{
    QFETCH(QString, cls);
    QFETCH(QString, fieldName);
    QFETCH(bool, selects);
    control(cls.toLatin1().constData());
    open(cls);
    QLineEdit* e = edit(fieldName.toLatin1().constData());
    e->setText(QStringLiteral("12345"));
    // Puts the cursor in the middle with nothing selected, so any selection that follows comes
    // from the page.
    e->setCursorPosition(2);
    // Entered by code or the mouse: the box itself would not select.
    e->setFocus(Qt::OtherFocusReason);
    QVERIFY(e->hasFocus());
    QCOMPARE(e->selectedText(), selects ? QStringLiteral("12345") : QString());
}

// A name is refused only when it is exactly the page's prefix, in any case: "Txt_", "txt_" and
// "TXT_" are refused. Another class's prefix ("Chk_") and a name with no prefix ("Cod") are
// accepted.
void TstPages::generatorFromThePage_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("text, Txt_Cod") << "Txt_"
                                   << "Txt_Cod" << false;
    QTest::newRow("text, Txt_") << "Txt_"
                                << "Txt_" << true;
    QTest::newRow("text, txt_") << "Txt_"
                                << "txt_" << true;
    QTest::newRow("text, TXT_") << "Txt_"
                                << "TXT_" << true;
    QTest::newRow("text, Chk_ accepted") << "Txt_"
                                         << "Chk_" << false;
    QTest::newRow("text, Cod accepted") << "Txt_"
                                        << "Cod" << false;
    QTest::newRow("check, Chk_Ok") << "Chk_"
                                   << "Chk_Ok" << false;
    QTest::newRow("check, chk_") << "Chk_"
                                 << "chk_" << true;
    QTest::newRow("date, Dat_Doc") << "Dat_"
                                   << "Dat_Doc" << false;
    QTest::newRow("date, dat_") << "Dat_"
                                << "dat_" << true;
}

// Fills every field the generator uses, then builds the expected code by calling the same
// generator function with the values typed and clicked. A refused name must leave the code box as
// it was and show one critical message.
void TstPages::generatorFromThePage()
{
    QFETCH(QString, cls);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    control(cls.toLatin1().constData());
    open(cls);
    type("Txt_Nome", name);
    QString expected;
    if (cls == QLatin1String("Txt_")) {
        tickIsKey();
        click("Opt_Key(2)");
        type("Txt_Tabella", QStringLiteral("T_ANAGR"));
        type("Txt_Campo", QStringLiteral("COD"));
        type("txtMaxLength", QStringLiteral("6"));
        click("Chk_Zeroes");
        click("Chk_SBar");
        // The key kind 2 matches Opt_Key(2), and "6" is the text typed into txtMaxLength; the
        // flags follow the boxes that were ticked above.
        expected = GenTxtCode(name, QStringLiteral("T_ANAGR"), QStringLiteral("COD"), QStringLiteral("6"), 2,
                              true, true, false, true);
    } else if (cls == QLatin1String("Chk_")) {
        type("txtCaption", QStringLiteral("Spento"));
        click("Chk_Tristate");
        click("Chk_TBar");
        expected = GenChkCode(name, QStringLiteral("Spento"), true, true, false);
    } else {
        click("Chk_TBar");
        click("Chk_SBar");
        expected = GenDatCode(name, true, true);
    }
    auto* code = field<QPlainTextEdit>("Txt_Code");
    const QString before = code->toPlainText();
    // The answer is queued before the click, so the modal message box returns OK straight away and
    // does not block the test.
    if (refused) env_->dialogs().answer(vb::OK);
    click("Cmd_Code");
    if (refused) {
        QCOMPARE(env_->dialogs().calls.size(), 1);
        const auto c = env_->dialogs().calls.first();
        QCOMPARE(c.text, QStringLiteral("Nome Errato !"));
        QCOMPARE(c.icon(), int(vb::Critical));
        QCOMPARE(c.title, QStringLiteral("Ordalis"));
        // After the refusal the name box has focus again, with the cursor at its end.
        QVERIFY(edit("Txt_Nome")->hasFocus());
        QCOMPARE(edit("Txt_Nome")->cursorPosition(), int(name.size()));
        QCOMPARE(code->toPlainText(), before);
    } else {
        QVERIFY(env_->dialogs().calls.isEmpty());
        QVERIFY(code->hasFocus());
        // The generator joins lines with CRLF; the plain-text box holds LF, so the expected text
        // is converted before comparing.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(code->toPlainText(), expected);
        // The whole generated text is selected, so its length equals the selection's length.
        QCOMPARE(code->textCursor().selectedText().size(), expected.size());
        // Ctrl+A selects it all again after a click inside.
        QTextCursor tc = code->textCursor();
        tc.setPosition(3);
        code->setTextCursor(tc);
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(code->textCursor().selectedText().size(), expected.size());
    }
    if (cls == QLatin1String("Txt_")) {
        // The settings are kept also when the name is refused.
        QCOMPARE(IniFile::read(QLatin1String(kIni), QStringLiteral("OrdalisTxt"), QStringLiteral("TipKey")),
                 QStringLiteral("2"));
        QCOMPARE(
            IniFile::read(QLatin1String(kIni), QStringLiteral("OrdalisTxt"), QStringLiteral("TabellaMDB")),
            QStringLiteral("T_ANAGR"));
        QCOMPARE(IniFile::read(QLatin1String(kIni), QStringLiteral("OrdalisTxt"), QStringLiteral("CampoMDB")),
                 QStringLiteral("COD"));
        // The settings file is created in the environment's Windows folder.
        QVERIFY(QFile::exists(env_->winDir() + QLatin1String(kIni)));
    }
    QVERIFY(host_.writes.isEmpty()); // the generator writes no property
}

// written lists the names of the writes, in order, up to and including the refused one. For a
// DecimalPlace of 40000, MaxLength, Wide and AllowLoCase go through and DecimalPlace is refused,
// so nothing after it is asked for.
void TstPages::refusedPutStopsTheApply_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("written"); // names of the writes asked for
    QTest::addColumn<QString>("reason");
    const QStringList upToDecimals{"MaxLength", "Wide", "AllowLoCase", "DecimalPlace"};
    QTest::newRow("DecimalPlace 40000") << "Txt_"
                                        << "txtDecimalPlace"
                                        << "40000" << upToDecimals << "Overflow";
    QTest::newRow("Wide beyond a Long") << "Txt_"
                                        << "Txt_Wide"
                                        << "99999999999" << QStringList{"MaxLength"} << "Overflow";
    QTest::newRow("negative Max Chars")
        << "Txt_"
        << "txtMaxLength"
        << "-5" << QStringList{"MaxLength"} << QString::fromUtf8("Valore della proprietà non valido");
    QTest::newRow("date, font size held by no Long")
        << "Dat_"
        << "Txt_DimFont"
        << "99999999999999999999" << QStringList{"Prompt"} << "Overflow";
}

// The text control first gets a tag and the Prompt "Vecchio". Prompt comes after DecimalPlace in
// the page's order of writes, so a refusal must leave Prompt untouched; the last check confirms
// this. The page must stay open and still count as changed.
void TstPages::refusedPutStopsTheApply()
{
    QFETCH(QString, cls);
    QFETCH(QString, fieldName);
    QFETCH(QString, value);
    QFETCH(QStringList, written);
    QFETCH(QString, reason);
    QWidget* c = control(cls.toLatin1().constData());
    if (cls == QLatin1String("Txt_")) {
        QVERIFY(dispPut(c, QStringLiteral("TagZ"), QStringLiteral("N2")));
        QVERIFY(dispPut(c, QStringLiteral("Prompt"), QStringLiteral("Vecchio")));
    }
    open(cls);
    type(fieldName.toLatin1().constData(), value);
    env_->dialogs().answer(vb::OK);
    click("OK");
    QVERIFY(dlg_->isVisible()); // the page stays open
    QVERIFY(page()->Changed());
    QStringList names;
    for (const QString& w : host_.writes)
        names << w.section(QLatin1Char('='), 0, 0);
    QCOMPARE(names, written);
    QCOMPARE(host_.open, 0); // the command was closed all the same
    QCOMPARE(env_->dialogs().calls.size(), 1);
    QCOMPARE(env_->dialogs().calls.first().text, reason);
    QCOMPARE(env_->dialogs().calls.first().icon(), int(vb::Critical));
    QCOMPARE(env_->dialogs().calls.first().title, QStringLiteral("Ordalis"));
    if (cls == QLatin1String("Txt_"))
        QCOMPARE(dispGet(c, QStringLiteral("Prompt")).toString(), QStringLiteral("Vecchio"));
}

// ---------------------------------------------------------------- text page

void TstPages::txtSelection_data()
{
    // Wide on the control against the visible count the page shows: 700 and 615 both show 5, 0
    // shows -1, 1350 shows 12. An empty tag shows empty decimals although the control holds 4.
    QTest::addColumn<int>("wide");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("decimalsShown");
    QTest::newRow("700 shows 5") << 700 << "N2" << 2 << "5"
                                 << "2";
    QTest::newRow("615 shows 5") << 615 << "N3" << 3 << "5"
                                 << "3";
    QTest::newRow("0 shows -1") << 0 << "N0" << 0 << "-1"
                                << "0";
    QTest::newRow("empty tag empties the decimals") << 1350 << "" << 4 << "12"
                                                    << "";
}

// Every field is loaded from the control. Txt_Nome and Txt_Code show their own object names,
// Opt_Key(0) is chosen, and loading alone does not mark the page as changed.
void TstPages::txtSelection()
{
    QFETCH(int, wide);
    QFETCH(QString, tag);
    QFETCH(int, decimals);
    QFETCH(QString, visible);
    QFETCH(QString, decimalsShown);
    QWidget* c = control("Txt_");
    QVERIFY(dispPut(c, QStringLiteral("Wide"), wide));
    QVERIFY(dispPut(c, QStringLiteral("TagZ"), tag));
    QVERIFY(dispPut(c, QStringLiteral("DecimalPlace"), decimals));
    QVERIFY(dispPut(c, QStringLiteral("MaxLength"), 12));
    QVERIFY(dispPut(c, QStringLiteral("AllowLoCase"), true));
    QVERIFY(dispPut(c, QStringLiteral("Alignment"), 2));
    QVERIFY(dispPut(c, QStringLiteral("Prompt"), QStringLiteral("Codice")));
    open(QStringLiteral("Txt_"));
    QCOMPARE(edit("Txt_Wide")->text(), QString::number(wide));
    QCOMPARE(edit("txtMaxVisible")->text(), visible);
    QCOMPARE(edit("txtMaxLength")->text(), QStringLiteral("12"));
    QCOMPARE(edit("txtDecimalPlace")->text(), decimalsShown);
    QCOMPARE(edit("Txt_Tag")->text(), tag);
    QVERIFY(field<QCheckBox>("Chk_AllowLoCase")->isChecked());
    auto* align = field<QComboBox>("Cmb_Allign");
    QCOMPARE(align->count(), 3);
    // Three alignment items, the third being "2 Center", with the control's Alignment of 2 chosen.
    QCOMPARE(align->itemText(2), QStringLiteral("2 Center"));
    QCOMPARE(align->currentIndex(), 2);
    QCOMPARE(edit("txtPrompt")->text(), QStringLiteral("Codice"));
    QCOMPARE(edit("Txt_Nome")->text(), QStringLiteral("Txt_Nome"));
    QCOMPARE(field<QPlainTextEdit>("Txt_Code")->toPlainText(), QStringLiteral("Txt_Code"));
    QVERIFY(field<QRadioButton>("Opt_Key(0)")->isChecked());
    QVERIFY(!page()->Changed());
}

// Typing 5 visible characters recomputes Wide as 615 and enables Apply. Apply then writes all
// eight properties in a fixed order inside a single command, Heig included. OK afterwards adds
// nothing, and a new page reads the values back from the control.
void TstPages::txtApplyAndReopen()
{
    QWidget* c = control("Txt_");
    open(QStringLiteral("Txt_"));
    type("txtMaxVisible", QStringLiteral("5"));
    QCOMPARE(edit("Txt_Wide")->text(), QStringLiteral("615"));
    QVERIFY(dlg_->applyButton->isEnabled());
    click("Applica");
    QCOMPARE(host_.writes, (QStringList{"MaxLength=5", "Wide=615", "AllowLoCase=false", "DecimalPlace=0",
                                        "TagZ=", "Alignment=0", "Prompt=Txt_", "Heig=285"}));
    QCOMPARE(host_.commands, 1); // one Apply, one change for the designer
    QCOMPARE(host_.open, 0);
    QVERIFY(!dlg_->applyButton->isEnabled());
    QCOMPARE(dispGet(c, QStringLiteral("Wide")).toInt(), 615);
    QCOMPARE(dispGet(c, QStringLiteral("Heig")).toInt(), 285);
    click("OK"); // nothing left to apply
    QCOMPARE(host_.writes.size(), 8);
    open(QStringLiteral("Txt_"));
    QCOMPARE(edit("txtMaxVisible")->text(), QStringLiteral("5"));
    QCOMPARE(edit("Txt_Wide")->text(), QStringLiteral("615"));
}

void TstPages::txtAlignmentAlone_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Applica") << "Applica";
    QTest::newRow("OK") << "OK";
}

// Changing only the alignment combo marks the page as changed. Either Apply or OK then writes
// Alignment=1, and the page is unchanged again afterwards.
void TstPages::txtAlignmentAlone()
{
    QFETCH(QString, button);
    QWidget* c = control("Txt_");
    open(QStringLiteral("Txt_"));
    QVERIFY(!dlg_->applyButton->isEnabled());
    auto* align = field<QComboBox>("Cmb_Allign");
    align->setFocus(Qt::TabFocusReason);
    QTest::keyClick(align, Qt::Key_Down);
    QCOMPARE(align->currentIndex(), 1);
    QVERIFY(page()->Changed());
    QVERIFY(dlg_->applyButton->isEnabled());
    click(qPrintable(button));
    QVERIFY(host_.writes.contains(QStringLiteral("Alignment=1")));
    QCOMPARE(dispGet(c, QStringLiteral("Alignment")).toInt(), 1);
    QVERIFY(!page()->Changed());
}

// The decimals text against the tag it makes: "2" gives "N2", while "abc" or empty gives an empty
// tag, with no message. This holds both on leaving the box and through the Recalc button.
void TstPages::txtDecimals_data()
{
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("tag");
    QTest::newRow("2 on leaving") << "2" << false << "N2";
    QTest::newRow("2 by Recalc") << "2" << true << "N2";
    QTest::newRow("abc") << "abc" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("empty by Recalc") << "" << true << "";
}

void TstPages::txtDecimals()
{
    QFETCH(QString, decimals);
    QFETCH(bool, byButton);
    QFETCH(QString, tag);
    QWidget* c = control("Txt_");
    QVERIFY(dispPut(c, QStringLiteral("TagZ"), QStringLiteral("X")));
    open(QStringLiteral("Txt_"));
    if (byButton) {
        edit("txtDecimalPlace")->setText(decimals); // standing there, the focus elsewhere
        click("Cmd_RecalcT");
    } else {
        type("txtDecimalPlace", decimals);
    }
    // The control started with the tag "X", so any text here comes from the decimals step.
    QCOMPARE(edit("Txt_Tag")->text(), tag);
    QVERIFY(env_->dialogs().calls.isEmpty());
}

// The visible count against Wide and MaxLength, with Wide starting at 700. "abc" keeps 700 and
// shows a message; blanks, 0 and -3 keep 700 without one. 12 sets Wide to 1350 and raises a
// MaxLength of 0 to 12, but leaves a MaxLength of 20 as it is.
void TstPages::txtWidthStep_data()
{
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("maxLength");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("wide");
    QTest::addColumn<QString>("maxAfter");
    QTest::addColumn<bool>("message");
    QTest::newRow("abc on leaving") << "abc"
                                    << "0" << false << "700"
                                    << "0" << true;
    QTest::newRow("abc by Recalc") << "abc"
                                   << "0" << true << "700"
                                   << "0" << true;
    QTest::newRow("blanks") << "  "
                            << "0" << false << "700"
                            << "0" << false;
    QTest::newRow("0") << "0"
                       << "0" << false << "700"
                       << "0" << false;
    QTest::newRow("negative") << "-3"
                              << "0" << false << "700"
                              << "0" << false;
    QTest::newRow("12 with max 0") << "12"
                                   << "0" << false << "1350"
                                   << "12" << false;
    QTest::newRow("12 with max 20") << "12"
                                    << "20" << false << "1350"
                                    << "20" << false;
    QTest::newRow("12 by Recalc") << "12"
                                  << "0" << true << "1350"
                                  << "12" << false;
}

void TstPages::txtWidthStep()
{
    QFETCH(QString, visible);
    QFETCH(QString, maxLength);
    QFETCH(bool, byButton);
    QFETCH(QString, wide);
    QFETCH(QString, maxAfter);
    QFETCH(bool, message);
    QWidget* c = control("Txt_");
    QVERIFY(dispPut(c, QStringLiteral("Wide"), 700));
    open(QStringLiteral("Txt_"));
    // MaxLength is typed first, so the width step sees it.
    type("txtMaxLength", maxLength);
    if (message) env_->dialogs().answer(vb::OK);
    if (byButton) {
        edit("txtMaxVisible")->setText(visible); // standing there, the focus elsewhere
        click("Cmd_RecalcW");
    } else {
        type("txtMaxVisible", visible);
    }
    if (message && !byButton) {
        // Shown once the focus has moved on, not inside the focus change.
        QVERIFY(env_->dialogs().calls.isEmpty());
        QTRY_COMPARE(env_->dialogs().calls.size(), 1);
    }
    QCoreApplication::processEvents(); // nothing more comes after the step
    QCOMPARE(env_->dialogs().calls.size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(env_->dialogs().calls.first().text, QStringLiteral("Visible Width Value Not Valid !"));
        // This message uses the class name "Txt_" as its title, not "Ordalis" as the other
        // messages do.
        QCOMPARE(env_->dialogs().calls.first().title, QStringLiteral("Txt_"));
        QCOMPARE(env_->dialogs().calls.first().icon(), int(vb::Critical));
    }
    QCOMPARE(edit("Txt_Wide")->text(), wide);
    QCOMPARE(edit("txtMaxLength")->text(), maxAfter);
    // The width step fills page fields only; it writes nothing to the control.
    QVERIFY(host_.writes.isEmpty());
}

// The name made from the control's Text: "Cod" gives "Txt_Cod", a text that already starts with
// the prefix in another case is kept as it is, and a numeric text leaves the name box showing
// "Txt_Nome".
void TstPages::txtGetProperties_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("Cod") << "Cod"
                         << "Txt_Cod";
    QTest::newRow("prefix in another case") << "txt_cod"
                                            << "txt_cod";
    QTest::newRow("numeric") << "123"
                             << "Txt_Nome";
}

// With Wide 700 the page first shows 5 visible. Cmd_GetProp takes the sizes from the control, and
// the page then shows 6 visible, a MaxLength of 6 in place of the control's 30, and Wide 705. None
// of this is written back to the control.
void TstPages::txtGetProperties()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QWidget* c = control("Txt_");
    QVERIFY(dispPut(c, QStringLiteral("MaxLength"), 30));
    QVERIFY(dispPut(c, QStringLiteral("Wide"), 700)); // an inner box of 47 pixels
    QVERIFY(dispPut(c, QStringLiteral("Text"), text));
    QCOMPARE(c->focusProxy()->width(), 47);
    open(QStringLiteral("Txt_"));
    QCOMPARE(edit("txtMaxVisible")->text(), QStringLiteral("5"));
    click("Cmd_GetProp");
    QCOMPARE(edit("txtMaxVisible")->text(), QStringLiteral("6"));
    QCOMPARE(edit("txtMaxLength")->text(), QStringLiteral("6"));
    QCOMPARE(edit("Txt_Wide")->text(), QStringLiteral("705"));
    QCOMPARE(edit("Txt_Nome")->text(), name);
    QVERIFY(host_.writes.isEmpty());
    QVERIFY(env_->dialogs().calls.isEmpty());
}

// Two text controls are selected. OK writes the eight properties to the first one only, so the
// second keeps its Prompt, and its Heig stays 0.
void TstPages::txtOnlyTheFirstIsWritten()
{
    QWidget* first = control("Txt_");
    QWidget* second = control("Txt_");
    QVERIFY(dispPut(second, QStringLiteral("Prompt"), QStringLiteral("Secondo")));
    open(QStringLiteral("Txt_"));
    type("txtPrompt", QStringLiteral("Primo"));
    click("OK");
    QVERIFY(!dlg_->isVisible());
    QCOMPARE(host_.writes.size(), 8);
    for (QObject* t : std::as_const(host_.targets))
        QCOMPARE(t, static_cast<QObject*>(first));
    QCOMPARE(dispGet(first, QStringLiteral("Prompt")).toString(), QStringLiteral("Primo"));
    QCOMPARE(dispGet(second, QStringLiteral("Prompt")).toString(), QStringLiteral("Secondo"));
    QCOMPARE(dispGet(second, QStringLiteral("Heig")).toInt(), 0);
}

// Kind 1 upper-cases the table and lower-cases the field once each box is left. Kinds 0 and 2 keep
// both as they were typed.
void TstPages::txtGestaloCasing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("fieldText");
    QTest::newRow("Gestalo") << 1 << "TAB_CLIENTI"
                             << "cod_cli";
    QTest::newRow("Ternio") << 0 << "tab_clienti"
                            << "COD_CLI";
    QTest::newRow("MDB") << 2 << "tab_clienti"
                         << "COD_CLI";
}

void TstPages::txtGestaloCasing()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, fieldText);
    control("Txt_");
    open(QStringLiteral("Txt_"));
    click(QStringLiteral("Opt_Key(%1)").arg(kind).toLatin1().constData());
    type("Txt_Tabella", QStringLiteral("tab_clienti"));
    type("Txt_Campo", QStringLiteral("COD_CLI"));
    QCOMPARE(edit("Txt_Tabella")->text(), table);
    QCOMPARE(edit("Txt_Campo")->text(), fieldText);
    QVERIFY(!page()->Changed()); // the lookup fields feed the generator only
}

// Each row gives the settings file's contents, whether IsKey is ticked, and the kind, focus and
// table expected. TipKey picks the option and its Tabella key. TipKey=7 keeps the earlier choice
// of kind 1 with no focus moved; "0002" is cut to 3 characters and read as kind 0; a table of 60
// characters is cut to 48. Left unticked, the earlier choice stays and its table TG shows.
void TstPages::txtLookupStep_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("table");
    const QByteArray tables = "TabellaTernio=TT\r\nCampoTernio=CT\r\nTabellaGestalo=TG\r\nCampoGestalo=CG\r\n"
                              "TabellaMDB=TM\r\nCampoMDB=CM\r\n";
    QTest::newRow("TipKey 2") << "[OrdalisTxt]\r\nTipKey=2\r\n" + tables << true << 2 << true << "TM";
    QTest::newRow("TipKey 1") << "[OrdalisTxt]\r\nTipKey=1\r\n" + tables << true << 1 << true << "TG";
    QTest::newRow("no file") << QByteArray() << true << 0 << true << "";
    QTest::newRow("TipKey 7 keeps the choice")
        << "[OrdalisTxt]\r\nTipKey=7\r\n" + tables << true << 1 << false << "TG";
    QTest::newRow("TipKey cut at 3 characters")
        << "[OrdalisTxt]\r\nTipKey=0002\r\n" + tables << true << 0 << true << "TT";
    QTest::newRow("over-long table cut at 48")
        << "[OrdalisTxt]\r\nTipKey=2\r\nTabellaMDB=" + QByteArray(60, 'X') + "\r\n"
        << true << 2 << true << QString(48, QLatin1Char('X'));
    QTest::newRow("cleared") << "[OrdalisTxt]\r\nTipKey=2\r\n" + tables << false << 1 << false << "TG";
}

void TstPages::txtLookupStep()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, tick);
    QFETCH(int, kind);
    QFETCH(bool, focused);
    QFETCH(QString, table);
    // An empty row means no settings file at all.
    if (!ini.isEmpty()) env_->writeFile(env_->winDir() + QLatin1String(kIni), ini);
    control("Txt_");
    open(QStringLiteral("Txt_"));
    click("Opt_Key(1)"); // the choice before the box is left
    auto* isKey = field<QCheckBox>("Chk_IsKey");
    // When unticked, the box is only given focus, so that leaving it still runs the step.
    if (tick)
        click("Chk_IsKey");
    else
        isKey->setFocus(Qt::TabFocusReason);
    QCOMPARE(isKey->isChecked(), tick);
    leave(isKey);
    QCoreApplication::processEvents();
    QRadioButton* chosen =
        field<QRadioButton>(QStringLiteral("Opt_Key(%1)").arg(kind).toLatin1().constData());
    // Waited for, since the step may run after the focus has moved.
    QTRY_COMPARE(edit("Txt_Tabella")->text(), table);
    QVERIFY(chosen->isChecked());
    if (focused) QTRY_VERIFY(chosen->hasFocus());
    // All five lookup widgets are enabled exactly when IsKey is ticked.
    for (const char* name : {"Opt_Key(0)", "Opt_Key(1)", "Opt_Key(2)", "Txt_Tabella", "Txt_Campo"})
        QCOMPARE(field<QWidget>(name)->isEnabled(), tick);
    QVERIFY(env_->dialogs().calls.isEmpty());
    QVERIFY(host_.writes.isEmpty());
}

// Cmd_Code stores the table and field of kind 2. Choosing kind 0 empties both boxes, since nothing
// is stored for it. A new page then brings kind 2's values back on Opt_Key(2).
void TstPages::txtKindRemembered()
{
    control("Txt_");
    open(QStringLiteral("Txt_"));
    type("Txt_Nome", QStringLiteral("Txt_Cli"));
    click("Opt_Key(2)");
    type("Txt_Tabella", QStringLiteral("ANAGR"));
    type("Txt_Campo", QStringLiteral("COD"));
    click("Cmd_Code");
    click("Opt_Key(0)");
    QCOMPARE(edit("Txt_Tabella")->text(), QString());
    QCOMPARE(edit("Txt_Campo")->text(), QString());
    open(QStringLiteral("Txt_")); // another page, the same settings file
    click("Opt_Key(2)");
    QCOMPARE(edit("Txt_Tabella")->text(), QStringLiteral("ANAGR"));
    QCOMPARE(edit("Txt_Campo")->text(), QStringLiteral("COD"));
}

void TstPages::txtSettingsKeys_data()
{
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<QString>("table");
    QTest::newRow("quotes, star, underscore") << false << "*T_\"AN\"AGR";
    QTest::newRow("unwritable settings file") << true << "ANAGR";
}

// With a folder standing where the settings file belongs, the keys cannot be written. The code is
// generated all the same, and one critical message names the section and the keys for kind 1 that
// were not kept. The other row checks that quotes, a star and an underscore in a table name come
// back exactly as written.
void TstPages::txtSettingsKeys()
{
    QFETCH(bool, unwritable);
    QFETCH(QString, table);
    if (unwritable) QVERIFY(QDir().mkpath(env_->winDir() + QLatin1String(kIni))); // a folder in its place
    control("Txt_");
    open(QStringLiteral("Txt_"));
    type("Txt_Nome", QStringLiteral("Txt_Cli"));
    tickIsKey();
    click("Opt_Key(1)");
    type("Txt_Tabella", table);
    type("Txt_Campo", QStringLiteral("cod"));
    const QString t = edit("Txt_Tabella")->text(); // upper-cased on leaving
    if (unwritable) env_->dialogs().answer(vb::OK); // the settings not kept are told
    click("Cmd_Code");
    // The key kind is 1, and MaxLength is "0" because its box was never touched.
    QString expected = GenTxtCode(QStringLiteral("Txt_Cli"), t, QStringLiteral("cod"), QStringLiteral("0"), 1,
                                  true, false, false, false);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(field<QPlainTextEdit>("Txt_Code")->toPlainText(), expected);
    if (!unwritable) {
        // What comes back through Opt_Key is what was written, quotes and all.
        click("Opt_Key(0)");
        click("Opt_Key(1)");
        QCOMPARE(edit("Txt_Tabella")->text(), t);
    }
    // The code is made all the same; a settings file that refuses the keys is told.
    const auto& calls = env_->dialogs().calls;
    QCOMPARE(calls.size(), unwritable ? 1 : 0);
    if (unwritable) {
        QCOMPARE(calls[0].icon(), int(vb::Critical));
        QVERIFY2(calls[0].text.contains(QStringLiteral("[OrdalisTxt] TipKey, TabellaGestalo, CampoGestalo : ")),
                 qPrintable(calls[0].text));
    }
}

// ---------------------------------------------------------------- check page

void TstPages::chkPage()
{
    // The check page has two alignment items. Up moves the choice from 1 to 0 and marks the page
    // as changed. OK then writes exactly Caption, Prompt and Alignment, in that order.
    QWidget* c = control("Chk_");
    QVERIFY(dispPut(c, QStringLiteral("Caption"), QStringLiteral("Spedisci")));
    QVERIFY(dispPut(c, QStringLiteral("Prompt"), QStringLiteral("Invio")));
    QVERIFY(dispPut(c, QStringLiteral("Alignment"), 1));
    open(QStringLiteral("Chk_"));
    auto* align = field<QComboBox>("Cmb_Align");
    QCOMPARE(align->count(), 2);
    QCOMPARE(align->itemText(0), QStringLiteral("0|Left"));
    QCOMPARE(align->itemText(1), QStringLiteral("1|Right"));
    QCOMPARE(align->currentIndex(), 1);
    QCOMPARE(edit("txtCaption")->text(), QStringLiteral("Spedisci"));
    QCOMPARE(edit("txtPrompt")->text(), QStringLiteral("Invio"));
    QCOMPARE(edit("Txt_Nome")->text(), QStringLiteral("Chk_"));
    QCOMPARE(field<QPlainTextEdit>("Txt_Code")->toPlainText(), QStringLiteral("Chk_Code"));
    QVERIFY(!page()->Changed());
    // A choice in the list marks the page.
    align->setFocus(Qt::TabFocusReason);
    QTest::keyClick(align, Qt::Key_Up);
    QCOMPARE(align->currentIndex(), 0);
    QVERIFY(page()->Changed());
    type("txtCaption", QStringLiteral("Manda"));
    click("OK");
    QVERIFY(!dlg_->isVisible());
    QCOMPARE(host_.writes, (QStringList{"Caption=Manda", "Prompt=Invio", "Alignment=0"}));
    QCOMPARE(dispGet(c, QStringLiteral("Alignment")).toInt(), 0);
}

// ---------------------------------------------------------------- date page

void TstPages::datApply_data()
{
    // Command1 is clicked before OK when set is true. In these rows the expected Wide and Heig are
    // 138 and 27 times the size in points whenever the control grows: 12 gives 1656 × 324. A
    // control that is already 2000 × 400 stays as it is.
    QTest::addColumn<QString>("size"); // null: the field as the page filled it
    QTest::addColumn<bool>("set");
    QTest::addColumn<int>("wide");
    QTest::addColumn<int>("heig");
    QTest::addColumn<double>("fontAfter");
    QTest::addColumn<double>("fntSizeAfter");
    QTest::addColumn<int>("wideAfter");
    QTest::addColumn<int>("heigAfter");
    QTest::addColumn<bool>("shown"); // a shown control takes its size in pixels
    QTest::newRow("12 grows") << "12" << false << 1000 << 200 << 12.0 << 12.0 << 1656 << 324 << false;
    QTest::newRow("12 grows, shown") << "12" << false << 1000 << 200 << 12.0 << 12.0 << 1656 << 324 << true;
    QTest::newRow("12 within") << "12" << false << 2000 << 400 << 12.0 << 12.0 << 2000 << 400 << false;
    QTest::newRow("5 set, then applied") << "5" << true << 100 << 50 << 10.0 << 5.0 << 690 << 135 << false;
    QTest::newRow("26 set, then applied") << "26" << true << 100 << 50 << 10.0 << 26.0 << 3588 << 702 << false;
    QTest::newRow("empty keeps the font") << "" << true << 100 << 50 << 10.0 << 8.25 << 1380 << 270 << false;
    QTest::newRow("8,25 untouched survives")
        << QString() << false << 100 << 50 << 8.25 << 8.25 << 1138 << 223 << false;
}

void TstPages::datApply()
{
    QFETCH(QString, size);
    QFETCH(bool, set);
    QFETCH(int, wide);
    QFETCH(int, heig);
    QFETCH(double, fontAfter);
    QFETCH(double, fntSizeAfter);
    QFETCH(int, wideAfter);
    QFETCH(int, heigAfter);
    QFETCH(bool, shown);
    QWidget* c = control("Dat_");
    // The control is shown as a window of its own before the page opens.
    if (shown) {
        c->show();
        QVERIFY(QTest::qWaitForWindowExposed(c));
    }
    // The font is set to 10 points and FntSize to 8.25 separately; the page's size box shows
    // FntSize, written with a comma as "8,25".
    QFont f = dispGet(c, QStringLiteral("Font")).value<QFont>();
    f.setPointSizeF(10);
    QVERIFY(dispPut(c, QStringLiteral("Font"), f));
    QVERIFY(dispPut(c, QStringLiteral("FntSize"), 8.25));
    QVERIFY(dispPut(c, QStringLiteral("Wide"), wide));
    QVERIFY(dispPut(c, QStringLiteral("Heig"), heig));
    open(QStringLiteral("Dat_"));
    QCOMPARE(edit("Txt_DimFont")->text(), QStringLiteral("8,25"));
    // Nothing else is typed, so the untouched size goes back through OK unchanged.
    if (size.isNull()) {
        // The untouched size goes back as it came: the font takes it as well.
        type("txtPrompt", QStringLiteral("Data"));
    } else {
        type("Txt_DimFont", size);
    }
    if (set) {
        click("Command1");
        QCOMPARE(dispGet(c, QStringLiteral("FntSize")).toDouble(), fntSizeAfter);
    }
    click("OK");
    QVERIFY(!dlg_->isVisible());
    QCOMPARE(dispGet(c, QStringLiteral("Font")).value<QFont>().pointSizeF(), fontAfter);
    QCOMPARE(dispGet(c, QStringLiteral("FntSize")).toDouble(), fntSizeAfter);
    QCOMPARE(dispGet(c, QStringLiteral("Wide")).toInt(), wideAfter);
    QCOMPARE(dispGet(c, QStringLiteral("Heig")).toInt(), heigAfter);
    // Command1 writes FntSize on its own first, so with a non-empty size Prompt is the second
    // write. With an empty size Command1 writes nothing, and Prompt is the first write.
    QCOMPARE(host_.writes.value(set && !size.isEmpty() ? 1 : 0).section(QLatin1Char('='), 0, 0),
             QStringLiteral("Prompt"));
    QVERIFY(env_->dialogs().calls.isEmpty());
}

// Command1 writes only FntSize=9, inside a command of its own. The page stays unchanged with Apply
// disabled, and Wide is left at 100.
void TstPages::datSetLeavesThePageUnchanged()
{
    QWidget* c = control("Dat_");
    QVERIFY(dispPut(c, QStringLiteral("FntSize"), 9));
    QVERIFY(dispPut(c, QStringLiteral("Wide"), 100));
    open(QStringLiteral("Dat_"));
    QCOMPARE(edit("Txt_DimFont")->text(), QStringLiteral("9"));
    // With no name set on the control, the boxes show "Dat_" and the code box's own object name.
    QCOMPARE(edit("Txt_Nome")->text(), QStringLiteral("Dat_"));
    QCOMPARE(field<QPlainTextEdit>("Txt_Code")->toPlainText(), QStringLiteral("Txt_Code"));
    click("Command1");
    QCOMPARE(host_.writes, QStringList{"FntSize=9"});
    QCOMPARE(host_.commands, 1);
    QVERIFY(!page()->Changed());
    QVERIFY(!dlg_->applyButton->isEnabled());
    QCOMPARE(dispGet(c, QStringLiteral("Wide")).toInt(), 100);
}

QTEST_MAIN(TstPages)
#include "tst_pages.moc"
