// The text control as a host window uses it: focus colours, typed keys, the
// numeric mode, change detection with the host's save command, persistence.
#include "controls/Ordalis.h"
#include "controls/PropertyBag.h"

#include "support/FixedPitch.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <memory>

using namespace Ordalis;

namespace
{

// A window that hosts one text field the way Plicora's windows do: on focus the
// field gets the window's save state, a change switches saving on, leaving the
// field hands its flag back.
class Host : public QWidget
{
  public:
    // The host builds its field and a plain line edit, connects every handler before showing, and
    // ends with the focus on the other box, so the field starts unfocused and the first enter() is
    // a real focus change that raises GotFocus.
    Host()
    {
        resize(300, 100);
        // The control is made by its registered name and parented to the host, so it is deleted
        // with the host at the end of each test.
        field = createControl(QStringLiteral("Ordalis.Txt_"), this);
        field->setGeometry(10, 10, 200, 22);
        other = new QLineEdit(this);
        other->setGeometry(10, 40, 200, 22);
        // The host's save state goes into MskModified at each entry, so a visit that changes
        // nothing hands the same flag back in LostFocus; the mskModified rows with saveBefore true
        // rely on this round trip.
        dispConnect(field, QStringLiteral("GotFocus"), this, [this](const QVariantList&) {
            events << QStringLiteral("GotFocus");
            dispPut(field, QStringLiteral("MskModified"), save); // .MskModified = ControllaSave
        });
        // Any Change raised while the host watches turns the window's save state on, whether the
        // change came from typing or from code.
        dispConnect(field, QStringLiteral("Change"), this, [this](const QVariantList&) {
            events << QStringLiteral("Change");
            save = true; // AccendiSave
        });
        // Reading MskModified back at each exit is what makes save end up equal to the field's
        // flag; mskModified compares the two after leaving.
        dispConnect(field, QStringLiteral("LostFocus"), this, [this](const QVariantList&) {
            events << QStringLiteral("LostFocus");
            save = dispGet(field, QStringLiteral("MskModified")).toBool(); // SetSave .MskModified
        });
        // The first argument is the key code the control hands the host, recorded as
        // "KeyPress:<code>" so tests can look for the code after the control's own changes, such
        // as upper-casing.
        dispConnect(field, QStringLiteral("KeyPress"), this, [this](const QVariantList& a) {
            events << QStringLiteral("KeyPress:%1").arg(a[0].toInt());
        });
        dispConnect(field, QStringLiteral("KeyDown"), this, [this](const QVariantList& a) {
            events << QStringLiteral("KeyDown:%1").arg(a[0].toInt());
        });
        // These two events are only recorded; the lambda keeps a pointer to the string literal,
        // which lives for the whole program.
        for (const char* e : {"BeforeFocus", "AfterFocus"})
            dispConnect(field, QLatin1String(e), this,
                        [this, e](const QVariantList&) { events << QLatin1String(e); });
        show();
        activateWindow();
        // A window that fails to become active only raises a warning here; the focus checks in the
        // test that follows will then fail on their own.
        if (!QTest::qWaitForWindowActive(this)) qWarning("host window not active");
        other->setFocus();
    }
    // The inner line edit is the field's focus proxy; keys, palette and caret are read from it
    // directly, not from the outer control.
    QLineEdit* box() const { return qobject_cast<QLineEdit*>(field->focusProxy()); }
    // Entry goes through the control's own SetFocus method, the road a host's code takes, not
    // through setFocus on the box.
    void enter() { dispInvoke(field, QStringLiteral("SetFocus")); }
    // Moving the focus to the other box with a tab reason is what makes the field raise LostFocus
    // and apply its leaving format.
    void leave() { other->setFocus(Qt::TabFocusReason); }
    // ASCII characters go through keyClick, which maps each one to its key; any other character is
    // sent with the key of its upper-case form and the character itself as text, so typing "à"
    // sends key 0xC0 with text "à".
    void type(const QString& keys)
    {
        for (const QChar c : keys) {
            if (c.unicode() < 128)
                QTest::keyClick(box(), char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, box(), Qt::Key(c.toUpper().unicode()), QString(c),
                                    Qt::NoModifier);
        }
    }
    // What an input method commits (a dead key, compose, a character picker).
    void compose(const QString& commit)
    {
        // Only a commit string is set, no preedit, so the box sees finished text arriving in one
        // piece, as after a dead key or a character picker.
        QInputMethodEvent ev;
        ev.setCommitString(commit);
        QApplication::sendEvent(box(), &ev);
    }
    // A refused put fails the test with the property's name; QVERIFY2 returns from this helper
    // only, so the caller's next lines still run.
    void set(const char* name, const QVariant& v) { QVERIFY2(dispPut(field, QLatin1String(name), v), name); }
    QVariant get(const char* name) const { return dispGet(field, QLatin1String(name)); }
    QString text() const { return get("Text").toString(); }
    // Colours are read from the inner box's palette, Base for the background and Text for the
    // text, since that is where the control paints its focus colours.
    QColor back() const { return box()->palette().color(QPalette::Base); }
    QColor fore() const { return box()->palette().color(QPalette::Text); }
    // Counts entries equal to the whole string, so "KeyPress" alone would match nothing; keyed
    // events carry their code after a colon.
    int count(const QString& e) const { return int(events.count(e)); }

    QWidget* field = nullptr;
    QLineEdit* other = nullptr;
    // The window's save-command state, as the handlers above move it.
    bool save = false;
    // The event names in the order the field raised them; tests compare whole lists, so order
    // matters.
    QStringList events;
};

// The number packs red in its lowest byte, green in the next and blue in the third: 0x000080 gives
// red 0x80 with no green or blue, the dark red of the focus rows.
QColor rgb(quint32 vb)
{
    return QColor(int(vb & 0xFF), int((vb >> 8) & 0xFF), int((vb >> 16) & 0xFF));
}

} // namespace

// Each test builds its own controls; init and cleanup give every test a fresh TestEnv, whose
// dialogs() records beeps and message boxes.
class TstTxt : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // A new environment per test is what lets the tests compare beep counts as absolute numbers.
    void init() { env_ = std::make_unique<TestEnv>(); }
    void cleanup() { env_.reset(); }
    void newInstance();
    void lucidaByEveryRoadShowsFixedPitch_data();
    void lucidaByEveryRoadShowsFixedPitch();
    void focusColours_data();
    void focusColours();
    void backColorPut_data();
    void backColorPut();
    void entrySelectsTheText();
    void upperCasing_data();
    void upperCasing();
    void keyOrderAndHostChangesKey();
    void lockedFieldTakesNoTyping_data();
    void lockedFieldTakesNoTyping();
    void composedCharacters_data();
    void composedCharacters();
    void numericKeys_data();
    void numericKeys();
    void leavingFormat_data();
    void leavingFormat();
    void nonNumericTextClearedOnEntry();
    void mskModified_data();
    void mskModified();
    void editKeptAfterAnEarlierVisitWithANumber();
    void maxLengthLimitsTypingOnly();
    void pasteObeysTheTypingRules_data();
    void pasteObeysTheTypingRules();
    void everyRoadChecksTheResultingText_data();
    void everyRoadChecksTheResultingText();
    void passwordChar();
    void heigAndWide();
    void persistenceOrder();
    void persistenceDefaults();
    void persistenceRoundTrip();

  private:
    std::unique_ptr<TestEnv> env_;
};

// The defaults of a control made with no parent and no stored properties.
void TstTxt::newInstance()
{
    std::unique_ptr<QWidget> t(createControl(QStringLiteral("Ordalis.Txt_")));
    QCOMPARE(dispGet(t.get(), QStringLiteral("Prompt")).toString(), QStringLiteral("Txt_"));
    QCOMPARE(dispGet(t.get(), QStringLiteral("BckColor")).toInt(), 0xFFFFFF);
    QCOMPARE(dispGet(t.get(), QStringLiteral("DecimalPlace")).toInt(), 2);
    QCOMPARE(dispGet(t.get(), QStringLiteral("AllowLoCase")).toBool(), false);
    QCOMPARE(dispGet(t.get(), QStringLiteral("MskModified")).toBool(), false);
    // BackColor has its top bit set, so it reads as a negative int and is compared as qint32.
    QCOMPARE(dispGet(t.get(), QStringLiteral("BackColor")).toInt(), qint32(0x80000005));
    const QFont f = dispGet(t.get(), QStringLiteral("Font")).value<QFont>();
    QCOMPARE(f.family(), QStringLiteral("Lucida Console"));
    QCOMPARE(f.pointSizeF(), 8.25);
    // Installed or not, the face shown is fixed pitch.
    QVERIFY(showsFixedPitch(f));
}

// One row for each way a font can reach the control: QWidget::setFont, the Qt font property, the
// control's Font put, and a stored property bag read back.
void TstTxt::lucidaByEveryRoadShowsFixedPitch_data()
{
    QTest::addColumn<QString>("road");
    for (const char* r : {"setFont", "font property", "Font put", "stored bag"}) QTest::newRow(r) << QString::fromLatin1(r);
}

// A form names the family and a size only, as Designer saves it: the face shown is
// fixed pitch, installed or not, whichever way the font reaches the control.
void TstTxt::lucidaByEveryRoadShowsFixedPitch()
{
    QFETCH(QString, road);
    std::unique_ptr<QWidget> t(createControl(QStringLiteral("Ordalis.Txt_")));
    QFont named;
    // Only a family and a point size are set, nothing about pitch, so the fixed-pitch face must
    // come from the control's own handling.
    named.setFamilies({QStringLiteral("Lucida Console")});
    named.setPointSize(12);
    if (road == QLatin1String("setFont")) {
        t->setFont(named);
    } else if (road == QLatin1String("font property")) {
        QVERIFY(t->setProperty("font", named));
    } else if (road == QLatin1String("Font put")) {
        QVERIFY(dispPut(t.get(), QStringLiteral("Font"), named));
    } else {
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("Font"), named);
        readProperties(t.get(), bag);
    }
    // The first line-edit child is the box that shows the text, and its font is the one that must
    // be fixed pitch.
    const QFont shown = t->findChild<QLineEdit*>()->font();
    QCOMPARE(shown.family(), QStringLiteral("Lucida Console"));
    QCOMPARE(shown.pointSize(), 12);
    // On failure the message gives the family actually matched, which shows which face was
    // substituted.
    QVERIFY2(showsFixedPitch(shown), qPrintable(QFontInfo(shown).family()));
}

void TstTxt::focusColours_data()
{
    // qint64 holds the negative row as given; foreChanges false means the text colour must stay
    // what it was before entry, so focusFore is unused there.
    QTest::addColumn<qint64>("bckColor");
    QTest::addColumn<QColor>("focusBack");
    QTest::addColumn<bool>("foreChanges");
    QTest::addColumn<QColor>("focusFore");
    // A white BckColor shows the standard focus colour on entry, not white.
    QTest::newRow("standard focus colour") << qint64(0xFFFFFF) << rgb(0x80FFFF) << false << QColor();
    // A dark background on entry gets white text and a light one black text; in the negative row
    // -0x80 is taken as 0x80.
    QTest::newRow("dark red, white text") << qint64(0x000080) << rgb(0x000080) << true << rgb(0xFFFFFF);
    QTest::newRow("light cyan, black text") << qint64(0xFFFF80) << rgb(0xFFFF80) << true << rgb(0);
    QTest::newRow("negative stands for its absolute value") << qint64(-0x80) << rgb(0x80) << true << rgb(0);
}

void TstTxt::focusColours()
{
    QFETCH(qint64, bckColor);
    QFETCH(QColor, focusBack);
    QFETCH(bool, foreChanges);
    QFETCH(QColor, focusFore);
    Host h;
    // BckColor is set before entry and the text colour read before it, so the comparison sees only
    // what entry changes.
    h.set("BckColor", bckColor);
    const QColor foreBefore = h.fore();
    h.enter();
    QCOMPARE(h.back(), focusBack);
    QCOMPARE(h.fore(), foreChanges ? focusFore : foreBefore);
    h.leave();
    // On leaving the box goes back to the application's Base colour, BackColor still reads its
    // system value, and the text is black whatever entry made it.
    QCOMPARE(h.back(), QApplication::palette().color(QPalette::Base)); // the system window colour
    QCOMPARE(h.get("BackColor").toInt(), qint32(0x80000005));
    QCOMPARE(h.fore(), rgb(0));
}

void TstTxt::backColorPut_data()
{
    // Rows that are refused keep 0x123456, the colour the test sets first; only values from 0 to
    // 0xFFFFFF, after taking the absolute value, are accepted.
    QTest::addColumn<qint64>("put");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("after");
    QTest::newRow("colour") << qint64(0xC0FFFF) << true << qint64(0xC0FFFF);
    QTest::newRow("negative, absolute value") << qint64(-0xFF) << true << qint64(0xFF);
    QTest::newRow("white") << qint64(0xFFFFFF) << true << qint64(0xFFFFFF);
    QTest::newRow("past white") << qint64(0x1000000) << false << qint64(0x123456);
    QTest::newRow("system colour") << qint64(qint32(0x80000005)) << false << qint64(0x123456);
    // The one number whose absolute value a Long cannot hold.
    QTest::newRow("&H80000000") << qint64(qint32(0x80000000)) << false << qint64(0x123456);
    QTest::newRow("beyond a Long") << qint64(0x100000000LL) << false << qint64(0x123456);
}

void TstTxt::backColorPut()
{
    QFETCH(qint64, put);
    QFETCH(bool, accepted);
    QFETCH(qint64, after);
    Host h;
    // Putting BackColor also sets BckColor, as the next check shows; the two are linked in both
    // directions below.
    h.set("BackColor", 0x123456);
    QCOMPARE(h.get("BckColor").toInt(), 0x123456);
    QStringList notified;
    connect(h.field, SIGNAL(PropertyChanged(QString)), this, SLOT(deleteLater())); // signal exists
    // The connection is dropped at once, so the test object is never scheduled for deletion.
    disconnect(h.field, nullptr, this, nullptr);
    // A put returns false exactly when it is refused, and only then is an error left to read.
    QCOMPARE(dispPut(h.field, QStringLiteral("BackColor"), put), accepted);
    QCOMPARE(dispError(h.field).isEmpty(), accepted);
    // Accepted or not, BackColor and BckColor both read the same value afterwards.
    QCOMPARE(qint64(h.get("BackColor").toInt()), after);
    QCOMPARE(qint64(h.get("BckColor").toInt()), after);
    // The accepted colour is the focus colour from now on.
    h.enter();
    QCOMPARE(h.back(),
             rgb(after == 0xFFFFFF ? 0x80FFFF : quint32(after))); // white stands for the standard one
    // BckColor itself takes no number that is no colour either.
    QVERIFY(!dispPut(h.field, QStringLiteral("BckColor"), 0x1000000));
    QCOMPARE(qint64(h.get("BckColor").toInt()), after);
}

// Entry selects the whole text, blanks included: "  abc " gives start 0 and length 6.
void TstTxt::entrySelectsTheText()
{
    Host h;
    h.set("Text", QStringLiteral("  abc "));
    h.enter();
    QCOMPARE(h.get("SelStart").toInt(), 0);
    QCOMPARE(h.get("SelLength").toInt(), 6);
    QCOMPARE(h.get("SelText").toString(), QStringLiteral("  abc "));
}

void TstTxt::upperCasing_data()
{
    // keyAscii is the code the host sees in KeyPress: a typed "a" reaches the host as 65, already
    // upper-cased, while "à" stays 0xE0 since only ASCII small letters are changed.
    QTest::addColumn<bool>("allowLoCase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keyAscii");
    QTest::newRow("small a") << false << "a"
                             << "A" << 65;
    QTest::newRow("small z") << false << "z"
                             << "Z" << 90;
    QTest::newRow("accented stays") << false << QString::fromUtf8("à") << QString::fromUtf8("à") << 0xE0;
    QTest::newRow("capital stays") << false << "B"
                                   << "B" << 66;
    QTest::newRow("digit") << false << "7"
                           << "7" << 55;
    QTest::newRow("lower case allowed") << true << "a"
                                        << "a" << 97;
}

void TstTxt::upperCasing()
{
    QFETCH(bool, allowLoCase);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, keyAscii);
    Host h;
    h.set("AllowLoCase", allowLoCase);
    // The text is emptied first, so what is compared is only what the typing produced.
    h.set("Text", QString());
    h.enter();
    h.type(typed);
    QCOMPARE(h.text(), text);
    // contains, not equality, since KeyDown and Change are recorded in the same list.
    QVERIFY(h.events.contains(QStringLiteral("KeyPress:%1").arg(keyAscii)));
}

void TstTxt::keyOrderAndHostChangesKey()
{
    Host h;
    h.set("Text", QString());
    // Entry events are cleared, so the list holds only what the key "b" raises: its key code 66,
    // the upper-cased KeyPress 66, then Change.
    h.enter();
    h.events.clear();
    h.type(QStringLiteral("b"));
    QCOMPARE(h.events, (QStringList{"KeyDown:66", "KeyPress:66", "Change"}));
    // Every argument is by reference: the host's KeyAscii is the one typed.
    dispConnectRef(h.field, QStringLiteral("KeyPress"), this, [](QVariantList& a) {
        if (a[0].toInt() == 'X')
            a[0] = 0;
        else if (a[0].toInt() == 'Q')
            a[0] = int('W');
    });
    h.type(QStringLiteral("xq"));
    QCOMPARE(h.text(), QStringLiteral("BW"));
    // A host that takes the key in KeyDown leaves the box nothing to do.
    dispConnectRef(h.field, QStringLiteral("KeyDown"), this, [](QVariantList& a) {
        if (a[0].toInt() == 70) a[0] = 0;
    });
    h.type(QStringLiteral("f"));
    QCOMPARE(h.text(), QStringLiteral("BW"));
    // Typing raises neither focus event; these are only recorded, never expected here.
    QCOMPARE(h.count(QStringLiteral("BeforeFocus")) + h.count(QStringLiteral("AfterFocus")), 0);
}

void TstTxt::lockedFieldTakesNoTyping_data()
{
    // Each row pairs a numeric mode or text mode with a road into the box and what is put down
    // that road; every one of them would change the text of an unlocked field.
    QTest::addColumn<QString>("tagZ");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("put");
    QTest::newRow("small letters upper-cased") << "" << "keys" << "ab";
    QTest::newRow("point made a comma") << "N2" << "keys" << ".";
    QTest::newRow("key the host changes") << "" << "keys" << "q";
    // The host's handler below turns 'K' into 8, so this row checks that a backspace made by the
    // host cannot delete either.
    QTest::newRow("key the host makes a backspace") << "" << "keys" << "k";
    QTest::newRow("input method commit the control changes") << "" << "input method" << "ab";
    // A dead key then a letter: the commit is already what the key step would make.
    QTest::newRow("dead acute and e") << "" << "input method" << QString::fromUtf8("é");
    QTest::newRow("dead grave and capital A") << "" << "input method" << QString::fromUtf8("À");
    QTest::newRow("digit committed in numeric mode") << "N2" << "input method" << "3";
    QTest::newRow("Ctrl+V") << "" << "Ctrl+V" << "AB";
    QTest::newRow("drop") << "" << "drop" << "AB";
    // The key is typed while the field is unlocked, so the undo stack holds it when Ctrl+Z is
    // pressed after locking.
    QTest::newRow("Ctrl+Z of a key typed before locking") << "" << "Ctrl+Z" << "3";
}

// The keys still reach the host, but the text of a locked field stays what code put,
// whichever road the user's text takes.
void TstTxt::lockedFieldTakesNoTyping()
{
    QFETCH(QString, tagZ);
    QFETCH(QString, road);
    QFETCH(QString, put);
    Host h;
    h.set("TagZ", tagZ);
    h.set("Text", QStringLiteral("12"));
    QString locked = QStringLiteral("12");
    // In this branch "3" is typed at the end of "12" in an unlocked visit, so the expected locked
    // text is "123" and the later Ctrl+Z has an edit to undo.
    if (road == QLatin1String("Ctrl+Z")) {
        // Typed while the field was open and saved; then locked, what stands stays.
        h.enter();
        h.box()->end(false);
        h.type(put);
        locked += put;
        QCOMPARE(h.box()->text(), locked);
        h.leave();
    }
    h.save = false; // what the window shows is saved
    h.set("Locked", true);
    // Both changes the host makes would alter the text of an open field; the lock must hold
    // against them too.
    dispConnectRef(h.field, QStringLiteral("KeyPress"), this, [](QVariantList& a) {
        if (a[0].toInt() == 'Q') a[0] = int('W');
        if (a[0].toInt() == 'K') a[0] = 8;
    });
    h.enter();
    // end(false) clears the selection entry made, so anything that got through would be appended
    // rather than replace the text.
    h.box()->end(false);
    // Events are cleared after entry, so the Change count covers only the road being tried.
    h.events.clear();
    if (road == QLatin1String("keys")) {
        h.type(put);
    } else if (road == QLatin1String("input method")) {
        h.compose(put);
    } else if (road == QLatin1String("Ctrl+V")) {
        QApplication::clipboard()->setText(put);
        QTest::keyClick(h.box(), Qt::Key_V, Qt::ControlModifier);
    } else if (road == QLatin1String("drop")) {
        QMimeData data;
        data.setText(put);
        // Near the right edge, so a drop that got through would land after the text.
        const QPoint where(h.box()->width() - 2, h.box()->height() / 2);
        // Enter, move and drop are sent in the order a real drag sends them, since a box only
        // takes the drop after the drag was accepted.
        QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.box(), &enter);
        QDragMoveEvent move(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.box(), &move);
        QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(h.box(), &drop);
    } else if (road == QLatin1String("Ctrl+Z")) {
        QTest::keyClick(h.box(), Qt::Key_Z, Qt::ControlModifier);
    }
    // The text is exactly what code put, and no Change was raised on any road.
    QCOMPARE(h.box()->text(), locked);
    QCOMPARE(h.count(QStringLiteral("Change")), 0);
    // Left, with nothing changed in this visit: the window has nothing to save.
    h.leave();
    QCOMPARE(h.get("MskModified").toBool(), false);
}

void TstTxt::composedCharacters_data()
{
    // beeps counts commits the control refuses; a refused commit leaves the text unchanged.
    QTest::addColumn<QString>("tagZ");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    QTest::newRow("accented letter kept") << "" << QString::fromUtf8("è") << QString::fromUtf8("è") << 0;
    QTest::newRow("small letter upper-cased") << ""
                                              << "ab"
                                              << "AB" << 0;
    QTest::newRow("letter refused in numeric mode") << "N2" << QString::fromUtf8("é") << "" << 1;
    QTest::newRow("digits pass in numeric mode") << "N2"
                                                 << "12"
                                                 << "12" << 0;
    // A commit is checked as the text it makes, as a paste is.
    QTest::newRow("point and comma make two marks") << "N2" << ".," << "" << 1;
    QTest::newRow("16 digits and a point") << "N2" << "1234567890123456." << "" << 1;
    // Only what comes before the line break is kept, upper-cased; a tab is dropped and the text on
    // both sides kept.
    QTest::newRow("line break ends the line") << "" << "a\nb" << "A" << 0;
    QTest::newRow("tab dropped") << "" << "a\tb" << "AB" << 0;
}

void TstTxt::composedCharacters()
{
    QFETCH(QString, tagZ);
    QFETCH(QString, commit);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    Host h;
    h.set("TagZ", tagZ);
    // MaxLength 20 leaves room for the 17 characters of the longest row, so the length limit plays
    // no part in these cases.
    h.set("MaxLength", 20);
    h.set("Text", QString());
    h.enter();
    h.compose(commit);
    QCOMPARE(h.text(), text);
    QCOMPARE(env_->dialogs().beeps, beeps);
}

void TstTxt::numericKeys_data()
{
    // keyPresses counts the KeyPress events the host receives: a refused key beeps and raises
    // none, so "1a" gives one KeyPress and one beep.
    QTest::addColumn<QString>("tagZ");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("keyPresses");
    QTest::newRow("digits") << "N2"
                            << "12"
                            << "12" << 0 << 2;
    QTest::newRow("letter refused") << "N2"
                                    << "1a"
                                    << "1" << 1 << 1;
    QTest::newRow("capital refused") << "N2"
                                     << "Z"
                                     << "" << 1 << 0;
    QTest::newRow("space refused") << "N2"
                                   << " "
                                   << "" << 1 << 0;
    QTest::newRow("comma") << "N2"
                           << "1,5"
                           << "1,5" << 0 << 3;
    QTest::newRow("point becomes comma") << "N2"
                                         << "1.5"
                                         << "1,5" << 0 << 3;
    QTest::newRow("minus first") << "N2"
                                 << "-3"
                                 << "-3" << 0 << 2;
    // A key the filter drops still reaches the host, as KeyAscii 0.
    QTest::newRow("no decimals, comma dropped") << "N0"
                                                << "1,5"
                                                << "15" << 0 << 3;
    // A numeric mode with no number of decimals still takes a comma while typing.
    QTest::newRow("N alone filters with 2 decimals") << "N"
                                                     << "1,5"
                                                     << "1,5" << 0 << 3;
    // Only a capital N starts numeric mode; "n2" and "X2" type as text, with small letters
    // upper-cased and blanks kept.
    QTest::newRow("small n is no numeric mode") << "n2"
                                                << "a"
                                                << "A" << 0 << 1;
    QTest::newRow("other tag is no numeric mode") << "X2"
                                                  << "a "
                                                  << "A " << 0 << 2;
}

void TstTxt::numericKeys()
{
    QFETCH(QString, tagZ);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    QFETCH(int, keyPresses);
    Host h;
    h.set("TagZ", tagZ);
    h.set("MaxLength", 10);
    h.set("Text", QString());
    h.enter();
    // Clearing after entry keeps GotFocus out; filter matches the "KeyPress:" prefix, so each
    // key's code is counted once.
    h.events.clear();
    h.type(typed);
    QCOMPARE(h.text(), text);
    QCOMPARE(env_->dialogs().beeps, beeps);
    QCOMPARE(int(h.events.filter(QStringLiteral("KeyPress:")).size()), keyPresses);
}

void TstTxt::leavingFormat_data()
{
    // shown is the text after leaving: the number formatted with a comma and the tag's decimals,
    // or the text untouched in text mode.
    QTest::addColumn<QString>("tagZ");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("textInside");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two decimals") << "N2" << 10 << "12"
                                  << "12,00";
    QTest::newRow("comma") << "N2" << 10 << "12,5"
                           << "12,50";
    QTest::newRow("point normalised") << "N2" << 10 << "12.5"
                                      << "12,50";
    // A point followed by a comma is taken as grouping and removed, while a lone point, as in
    // 12.5, is the decimal mark.
    QTest::newRow("point and grouping") << "N2" << 10 << "1.234,5"
                                        << "1234,50";
    QTest::newRow("rounded half up") << "N2" << 10 << "2,675"
                                     << "2,68";
    QTest::newRow("negative") << "N2" << 10 << "-3,456"
                              << "-3,46";
    QTest::newRow("tiny negative has no sign") << "N2" << 10 << "-0,001"
                                               << "0,00";
    // N alone formats with no decimals on leaving, though typing filters it as two decimals; 12,7
    // rounds to 13.
    QTest::newRow("N alone shows no decimals") << "N" << 10 << "12,7"
                                               << "13";
    QTest::newRow("N0") << "N0" << 10 << "3,5"
                        << "4";
    QTest::newRow("N3") << "N3" << 10 << "1,2345"
                        << "1,235";
    QTest::newRow("empty becomes zero") << "N2" << 10 << ""
                                        << "0,00";
    QTest::newRow("not a number becomes zero") << "N2" << 10 << "abc"
                                               << "0,00";
    // MaxLength does not cut the formatted text: 123456,50 is kept though longer than 5.
    QTest::newRow("more digits than the pattern") << "N2" << 5 << "123456,5"
                                                  << "123456,50";
    QTest::newRow("no MaxLength") << "N2" << 0 << "7"
                                  << "7,00";
    // A number given by code shows the 15 significant digits a double holds, no binary noise.
    QTest::newRow("20 digits by code") << "N2" << 0 << "12345678901234567890"
                                       << "12345678901234600000,00";
    QTest::newRow("20 digits by code, negative") << "N0" << 0 << "-98765432109876543210"
                                                 << "-98765432109876500000";
    // Code may put a number with an exponent, which is shown in full: a 1 and 300 zeros before
    // ",00"; a paste of the same text is refused.
    QTest::newRow("1e300 by code") << "N2" << 0 << "1e300" << QStringLiteral("1") + QString(300, QLatin1Char('0')) + QStringLiteral(",00");
    // N30 gives 30 decimals: "0,1" and 29 zeros.
    QTest::newRow("30 decimals") << "N30" << 0 << "0,1" << QStringLiteral("0,1") + QString(29, QLatin1Char('0'));
    QTest::newRow("15 digits kept") << "N2" << 0 << "1234567890123,45" << "1234567890123,45";
    QTest::newRow("text mode keeps the text") << "" << 10 << " 12.5 "
                                              << " 12.5 ";
}

void TstTxt::leavingFormat()
{
    QFETCH(QString, tagZ);
    QFETCH(int, maxLength);
    QFETCH(QString, textInside);
    QFETCH(QString, shown);
    Host h;
    h.set("TagZ", tagZ);
    h.set("MaxLength", maxLength);
    h.set("Text", QString());
    h.enter();
    // Text is put by code while the field has the focus, so the typing filter is bypassed and
    // leaving sees exactly this value.
    h.set("Text", textInside); // what the field holds when it is left
    // Only the Change raised by leaving is counted: exactly one when formatting alters the text,
    // none when it is already shown as it will be.
    const int changesBefore = h.count(QStringLiteral("Change"));
    h.leave();
    QCOMPARE(h.text(), shown);
    QCOMPARE(h.count(QStringLiteral("Change")) - changesBefore, shown == textInside ? 0 : 1);
}

// In numeric mode entry empties text that is no number, raising Change before GotFocus reaches the
// host.
void TstTxt::nonNumericTextClearedOnEntry()
{
    Host h;
    h.set("TagZ", QStringLiteral("N2"));
    h.set("Text", QStringLiteral("abc"));
    h.events.clear();
    h.enter();
    QCOMPARE(h.text(), QString());
    QCOMPARE(h.events, (QStringList{"Change", "GotFocus"}));
}

void TstTxt::mskModified_data()
{
    // saveBefore is the window's save state on entry and mskModified the flag expected after
    // leaving; a visit counts as changed only when the text left differs from the text found.
    QTest::addColumn<QString>("tagZ");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("saveBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("mskModified");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("no change, nothing to save") << ""
                                                << "ABC" << false << "" << false << "ABC";
    QTest::newRow("no change, window had changes") << ""
                                                   << "ABC" << true << "" << true << "ABC";
    QTest::newRow("typed") << ""
                           << "ABC" << false << "d" << true << "D";
    // End, backspace and "C" delete the last letter and type it back, so the text left equals the
    // text found and nothing counts as changed.
    QTest::newRow("typed and typed back") << ""
                                          << "ABC" << false << "\bC" << false << "ABC";
    // The trailing blank is deleted, and "ABC " against "ABC" does not count as a change.
    QTest::newRow("blanks around do not count") << ""
                                                << "ABC " << false << "\b" << false << "ABC";
    QTest::newRow("numeric, left alone") << "N2"
                                         << "5,00" << false << "" << false << "5,00";
    QTest::newRow("numeric, same number rewritten") << "N2"
                                                    << "5" << false << "" << false << "5,00";
    // Entry selects "5,00", typing "5" replaces it, and leaving formats it back to "5,00", the
    // same number, so nothing counts as changed.
    QTest::newRow("numeric, same number typed") << "N2"
                                                << "5,00" << false << "5" << false << "5,00";
    QTest::newRow("numeric, other number") << "N2"
                                           << "5,00" << false << "6" << true << "6,00";
    QTest::newRow("numeric, from empty") << "N2"
                                         << "" << false << "5" << true << "5,00";
}

void TstTxt::mskModified()
{
    QFETCH(QString, tagZ);
    QFETCH(QString, start);
    QFETCH(bool, saveBefore);
    QFETCH(QString, typed);
    QFETCH(bool, mskModified);
    QFETCH(QString, textAfter);
    Host h;
    h.set("TagZ", tagZ);
    h.set("MaxLength", 10);
    h.set("Text", start);
    h.save = saveBefore;
    h.enter();
    // Entry has put the window's state into MskModified through the host's GotFocus handler.
    QCOMPARE(h.get("MskModified").toBool(), saveBefore);
    if (!typed.isEmpty()) {
        // Typing replaces the selected text; "\b" first keeps it and deletes its last character.
        if (typed.startsWith(QLatin1Char('\b'))) QTest::keyClick(h.box(), Qt::Key_End);
        for (const QChar c : typed) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(h.box(), Qt::Key_Backspace);
            else
                QTest::keyClicks(h.box(), QString(c));
        }
    }
    h.leave();
    QCOMPARE(h.text(), textAfter);
    QCOMPARE(h.get("MskModified").toBool(), mskModified);
    // The window's save command is on after the field exactly when it had changes or this field changed.
    QCOMPARE(h.save, mskModified);
}

void TstTxt::editKeptAfterAnEarlierVisitWithANumber()
{
    // Enter with 5,00 and leave; the host clears the field and has nothing to save.
    Host h;
    h.set("TagZ", QStringLiteral("N2"));
    h.set("MaxLength", 10);
    h.set("Text", QStringLiteral("5,00"));
    h.save = false;
    h.enter();
    h.leave();
    QCOMPARE(h.save, false);
    // Code empties the field while it is outside; this empty text is what the next visit starts
    // from.
    h.set("Text", QString());
    h.save = false; // SpegniSave
    // Enter again, type the same number as before, leave: this is a real edit.
    h.enter();
    // Typing "5" into the empty field must count as an edit even though an earlier visit held the
    // same number.
    QTest::keyClicks(h.box(), QStringLiteral("5"));
    h.leave();
    QCOMPARE(h.text(), QStringLiteral("5,00"));
    QCOMPARE(h.get("MskModified").toBool(), true);
    QCOMPARE(h.save, true);
}

void TstTxt::maxLengthLimitsTypingOnly()
{
    Host h;
    h.set("AllowLoCase", true);
    h.set("MaxLength", 5);
    const QString longText = QStringLiteral("abcdefghijkl");
    h.set("Text", longText);
    // Code may put text longer than MaxLength; it is kept whole.
    QCOMPARE(h.text(), longText); // code is not cut
    h.enter();
    // End clears the selection entry made; without it the typed key would replace the whole text
    // instead of growing it.
    QTest::keyClick(h.box(), Qt::Key_End);
    h.type(QStringLiteral("x"));
    QCOMPARE(h.text(), longText); // but the user cannot make it longer
    QCOMPARE(env_->dialogs().beeps, 1);
    QTest::keyClick(h.box(), Qt::Key_Backspace);
    // Shortening is allowed even while the text stays longer than MaxLength.
    QCOMPARE(h.text(), longText.left(11)); // and may shorten it
    h.set("Text", QString());
    // Once the field is empty the limit cuts typing at five characters, and the sixth key is the
    // second beep.
    h.type(QStringLiteral("123456"));
    QCOMPARE(h.text(), QStringLiteral("12345"));
    QCOMPARE(env_->dialogs().beeps, 2);
    h.leave();
    // In text mode leaving does not change the text.
    QCOMPARE(h.text(), QStringLiteral("12345"));
}

void TstTxt::pasteObeysTheTypingRules_data()
{
    // after is the text after the paste, and beep tells whether exactly one beep was expected:
    // text mode keeps what fits and beeps, numeric mode refuses a paste whole.
    QTest::addColumn<QString>("tagZ");
    QTest::addColumn<bool>("allowLoCase");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("beep");
    QTest::newRow("12 characters into a 10 field") << "" << false << 10 << "" << "ABCDEFGHIJKL"
                                                   << "ABCDEFGHIJ" << true;
    QTest::newRow("what fits after the text") << "" << false << 10 << "ABCDEFG" << "HIJKL" << "ABCDEFGHIJ"
                                              << true;
    QTest::newRow("into a full field") << "" << false << 10 << "ABCDEFGHIJ" << "K" << "ABCDEFGHIJ" << true;
    QTest::newRow("fits whole") << "" << false << 10 << "AB" << "CDE" << "ABCDE" << false;
    QTest::newRow("no MaxLength") << "" << false << 0 << "" << "ABCDEFGHIJKL" << "ABCDEFGHIJKL" << false;
    QTest::newRow("upper-cased") << "" << false << 0 << "" << "via roma" << "VIA ROMA" << false;
    QTest::newRow("accented letter kept") << "" << false << 0 << "" << QString::fromUtf8("città")
                                          << QString::fromUtf8("CITTà") << false;
    QTest::newRow("AllowLoCase") << "" << true << 0 << "" << "via roma" << "via roma" << false;
    QTest::newRow("first line only") << "" << false << 0 << "" << "riga uno\r\nriga due" << "RIGA UNO" << false;
    QTest::newRow("no tab") << "" << false << 0 << "" << "A\tB" << "AB" << false;
    QTest::newRow("number") << "N2" << false << 10 << "" << "-12,5" << "-12,5" << false;
    QTest::newRow("point becomes comma") << "N2" << false << 10 << "" << "12.5" << "12,5" << false;
    QTest::newRow("exponent refused") << "N2" << false << 10 << "" << "1e300" << "" << true;
    QTest::newRow("exponent refused, no MaxLength") << "N2" << false << 0 << "" << "1e300" << "" << true;
    QTest::newRow("letters refused") << "N2" << false << 10 << "" << "12a" << "" << true;
    QTest::newRow("longer than MaxLength refused whole") << "N2" << false << 10 << "" << "12345678901"
                                                         << "" << true;
    QTest::newRow("more digits than a number holds") << "N2" << false << 0 << ""
                                                     << "12345678901234567890" << "" << true;
    // With N0 no comma is allowed, so a pasted number with one is refused whole.
    QTest::newRow("comma without decimals") << "N0" << false << 10 << "" << "1,5" << "" << true;
    // A second comma after "1,5" is refused and the text left as it was.
    QTest::newRow("second comma") << "N2" << false << 10 << "1,5" << ",2" << "1,5" << true;
    QTest::newRow("digits after a number") << "N2" << false << 10 << "1,5" << "25" << "1,525" << false;
}

// Ctrl+V and the box's Paste command (the road of its context menu and of a drop).
void TstTxt::pasteObeysTheTypingRules()
{
    QFETCH(QString, tagZ);
    QFETCH(bool, allowLoCase);
    QFETCH(int, maxLength);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(bool, beep);
    Host h;
    h.set("TagZ", tagZ);
    h.set("AllowLoCase", allowLoCase);
    h.set("MaxLength", maxLength);
    // The clipboard is filled once and read by both passes.
    QApplication::clipboard()->setText(pasted);
    // The first pass pastes with Ctrl+V, the second by calling the box's paste() directly; both
    // must give the same text and the same beeps.
    for (const bool byKeys : {true, false}) {
        h.set("Text", before);
        h.enter();
        h.box()->end(false);
        // The beep count is taken before each paste, so each pass is checked on its own.
        const int beeps = env_->dialogs().beeps;
        if (byKeys)
            QTest::keyClick(h.box(), Qt::Key_V, Qt::ControlModifier);
        else
            h.box()->paste();
        QCOMPARE(h.text(), after);
        QCOMPARE(env_->dialogs().beeps - beeps, beep ? 1 : 0);
        // Leaving between passes makes the next entry a real focus change; Text is put again at
        // the start of each pass.
        h.leave();
    }
}

void TstTxt::everyRoadChecksTheResultingText_data()
{
    QTest::addColumn<QString>("tagZ");
    QTest::addColumn<QString>("before");
    // The rows put the caret only at the start or at the end of the text, the two places the drop
    // below can reach.
    QTest::addColumn<int>("at"); // the caret
    QTest::addColumn<QString>("put");
    QTest::addColumn<QString>("after");
    QTest::newRow("point before the minus") << "N2" << "-3" << 0 << "." << "-3";
    QTest::newRow("comma before the minus") << "N2" << "-3" << 0 << "," << "-3";
    QTest::newRow("digit before the minus") << "N2" << "-3" << 0 << "5" << "-3";
    QTest::newRow("minus after a digit") << "N2" << "3" << 1 << "-" << "3";
    // The point is made a comma and kept after "-3", since a number may still end in its decimal
    // mark.
    QTest::newRow("point after the number") << "N2" << "-3" << 2 << "." << "-3,";
    QTest::newRow("point as a second mark") << "N2" << "1,5" << 3 << "." << "1,5";
    QTest::newRow("point with no decimals") << "N0" << "12" << 2 << "." << "12";
    // A sixteenth digit is refused, while a decimal mark after fifteen digits is taken.
    QTest::newRow("16th digit") << "N2" << "123456789012345" << 15 << "6" << "123456789012345";
    QTest::newRow("point after 15 digits") << "N2" << "123456789012345" << 15 << "." << "123456789012345,";
    QTest::newRow("text mode") << "" << "AB" << 2 << "c" << "ABC";
}

// A key, a paste, a drop and an input method's commit give the field the same text.
void TstTxt::everyRoadChecksTheResultingText()
{
    QFETCH(QString, tagZ);
    QFETCH(QString, before);
    QFETCH(int, at);
    QFETCH(QString, put);
    QFETCH(QString, after);
    Host h;
    // MaxLength 20 is set first, so the limit never decides these rows.
    h.set("MaxLength", 20);
    h.set("TagZ", tagZ);
    for (const char* road : {"key", "paste", "drop", "input method"}) {
        h.set("Text", before);
        h.enter();
        // Setting the caret clears the selection entry made, so the put text is inserted at the
        // caret rather than replacing everything.
        h.box()->setCursorPosition(at);
        const QByteArray r(road);
        if (r == "key") {
            h.type(put);
        } else if (r == "paste") {
            QApplication::clipboard()->setText(put);
            h.box()->paste();
        } else if (r == "drop") {
            QMimeData data;
            data.setText(put);
            // Dragged in and dropped where the caret stands: at the start or past the end.
            const QPoint where(at == 0 ? 1 : h.box()->width() - 2, h.box()->height() / 2);
            QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(h.box(), &enter);
            QDragMoveEvent move(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(h.box(), &move);
            QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(h.box(), &drop);
        } else {
            h.compose(put);
        }
        // On failure the message names the road and the text it gave.
        QVERIFY2(h.text() == after, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(road), h.text())));
        h.leave();
    }
}

void TstTxt::passwordChar()
{
    Host h;
    h.set("Text", QStringLiteral("segreto"));
    QCOMPARE(h.box()->displayText(), QStringLiteral("segreto"));
    h.set("PasswordChar", QStringLiteral("*"));
    QCOMPARE(h.get("PasswordChar").toString(), QStringLiteral("*"));
    // Only the display is masked; the Text property keeps the real characters.
    QCOMPARE(h.box()->displayText(), QStringLiteral("*******"));
    QCOMPARE(h.text(), QStringLiteral("segreto"));
    // An empty PasswordChar shows the text again; a two-character one is refused and the value
    // stays empty.
    h.set("PasswordChar", QString());
    QCOMPARE(h.box()->displayText(), QStringLiteral("segreto"));
    QVERIFY(!dispPut(h.field, QStringLiteral("PasswordChar"), QStringLiteral("**")));
    QCOMPARE(h.get("PasswordChar").toString(), QString());
}

void TstTxt::heigAndWide()
{
    Host h;
    QStringList notified;
    QObject::connect(h.field, SIGNAL(PropertyChanged(QString)), this, SLOT(deleteLater()));
    QObject::disconnect(h.field, SIGNAL(PropertyChanged(QString)), this, SLOT(deleteLater()));
    // Heig and Wide are in twips: 500 / 15 = 33.3 gives a height of 33 and 3000 / 15 a width of
    // 200.
    h.set("Heig", 500);
    h.set("Wide", 3000);
    QCOMPARE(h.field->height(), 33); // 15 twips to the pixel
    QCOMPARE(h.field->width(), 200);
    QCOMPARE(h.box()->size(), QSize(200, 33));
    // Resizing the control resizes its inner box too, but Heig and Wide keep the values set.
    h.field->resize(120, 40);
    QCOMPARE(h.box()->size(), QSize(120, 40));
    QCOMPARE(h.get("Heig").toInt(), 500);
    QCOMPARE(h.get("Wide").toInt(), 3000);
    // 0 leaves the size as drawn.
    h.set("Wide", 0);
    h.set("Heig", 0);
    QCOMPARE(h.field->size(), QSize(120, 40));
    QCOMPARE(h.box()->size(), QSize(120, 40));
    QCOMPARE(h.get("Wide").toInt(), 0);
}

namespace
{
// The names in the order writeProperties writes them; the test compares whole lists, so the order
// is checked too. Width is written, Heig is not.
const QStringList kPersisted = {"BackColor",   "Enabled",      "Font",         "Alignment", "Locked",
                                "MaxLength",   "MousePointer", "PasswordChar", "SelLength", "SelStart",
                                "SelText",     "Text",         "ToolTipText",  "TagZ",      "Prompt",
                                "BckColor",    "IsNum",        "DecimalPlace", "Wide",      "Width",
                                "AllowLoCase", "MskModified"};
}

void TstTxt::persistenceOrder()
{
    // Every property gets a value other than its default, so writeProperties has a reason to write
    // each one.
    std::unique_ptr<QWidget> t(createControl(QStringLiteral("Ordalis.Txt_")));
    auto put = [&](const char* n, const QVariant& v) { QVERIFY2(dispPut(t.get(), QLatin1String(n), v), n); };
    put("BackColor", 0x00FF00);
    put("Enabled", false);
    put("Alignment", 1);
    put("Locked", true);
    put("MaxLength", 20);
    put("MousePointer", 3);
    put("PasswordChar", QStringLiteral("*"));
    put("Text", QStringLiteral("abcdef"));
    put("SelStart", 1);
    put("SelLength", 3);
    put("ToolTipText", QStringLiteral("aiuto"));
    put("TagZ", QStringLiteral("N2"));
    put("Prompt", QStringLiteral("Importo"));
    put("BckColor", 0x000080);
    put("IsNum", true);
    put("DecimalPlace", 3);
    put("Wide", 1500);
    put("AllowLoCase", true);
    put("MskModified", true);
    // Heig is put like the others but must stay out of the bag.
    put("Heig", 400);
    PropertyBag bag;
    writeProperties(t.get(), bag);
    QCOMPARE(bag.names(), kPersisted);
    // Width is written with the value of Wide, 1500 here.
    QCOMPARE(bag.ReadProperty(QStringLiteral("Width")).toInt(), 1500);
    QVERIFY(!bag.contains(QStringLiteral("Heig")));
}

void TstTxt::persistenceDefaults()
{
    QWidget form;
    // The control's default Font is the font of the widget it sits in, so the ambient font set
    // here is what an empty bag gives back.
    QFont ambient(QStringLiteral("DejaVu Sans"), 11);
    form.setFont(ambient);
    std::unique_ptr<QWidget> t(createControl(QStringLiteral("Ordalis.Txt_"), &form));
    // A new instance differs from the stored defaults only where its inner box starts otherwise.
    PropertyBag fresh;
    writeProperties(t.get(), fresh);
    // Only Font, Text and Prompt of a new instance differ from the stored defaults, so only these
    // are written.
    QCOMPARE(fresh.names(), (QStringList{"Font", "Text", "Prompt"}));
    // An empty bag gives every default.
    readProperties(t.get(), PropertyBag());
    QCOMPARE(dispGet(t.get(), QStringLiteral("BackColor")).toInt(), qint32(0x80000005));
    QCOMPARE(dispGet(t.get(), QStringLiteral("Enabled")).toBool(), true);
    QCOMPARE(dispGet(t.get(), QStringLiteral("Font")).value<QFont>(), ambient);
    // An empty bag resets Text to "Text1" and Prompt to empty, the defaults that writeProperties
    // leaves out.
    QCOMPARE(dispGet(t.get(), QStringLiteral("Text")).toString(), QStringLiteral("Text1"));
    QCOMPARE(dispGet(t.get(), QStringLiteral("Prompt")).toString(), QString());
    QCOMPARE(dispGet(t.get(), QStringLiteral("BckColor")).toInt(), 0xFFFFFF);
    QCOMPARE(dispGet(t.get(), QStringLiteral("DecimalPlace")).toInt(), 2);
    QCOMPARE(dispGet(t.get(), QStringLiteral("MaxLength")).toInt(), 0);
    PropertyBag again;
    writeProperties(t.get(), again);
    // After an empty bag is read every property equals its stored default, so nothing is written
    // at all.
    QCOMPARE(again.names(), QStringList());
}

void TstTxt::persistenceRoundTrip()
{
    std::unique_ptr<QWidget> a(createControl(QStringLiteral("Ordalis.Txt_")));
    PropertyBag bag;
    // BackColor takes the system value from the bag, though a put refuses it, as backColorPut
    // shows.
    bag.WriteProperty(QStringLiteral("BackColor"), qint32(0x8000000F)); // a system colour is applied as it is
    bag.WriteProperty(QStringLiteral("Text"), QStringLiteral("una riga molto lunga"));
    // MaxLength 4 and the numeric tag do not touch the stored text, which comes back whole.
    bag.WriteProperty(QStringLiteral("MaxLength"), 4);
    bag.WriteProperty(QStringLiteral("TagZ"), QStringLiteral("N2"));
    bag.WriteProperty(QStringLiteral("Prompt"), QStringLiteral("Importo"));
    bag.WriteProperty(QStringLiteral("BckColor"), 0x80);
    bag.WriteProperty(QStringLiteral("Wide"), 3000);
    // Width in the bag is ignored: the written Width below follows Wide, 3000, not 4500.
    bag.WriteProperty(QStringLiteral("Width"), 4500); // written for others, never read
    bag.WriteProperty(QStringLiteral("AllowLoCase"), true);
    const int widthBefore = a->width();
    readProperties(a.get(), bag);
    QCOMPARE(dispGet(a.get(), QStringLiteral("BackColor")).toInt(), qint32(0x8000000F));
    QCOMPARE(dispGet(a.get(), QStringLiteral("BckColor")).toInt(), 0x80);
    QCOMPARE(dispGet(a.get(), QStringLiteral("Text")).toString(), QStringLiteral("una riga molto lunga"));
    QCOMPARE(dispGet(a.get(), QStringLiteral("Wide")).toInt(), 3000);
    // Wide read from a bag is stored only; the control keeps the width it had.
    QCOMPARE(a->width(), widthBefore); // stored only
    PropertyBag out;
    writeProperties(a.get(), out);
    // Each value read from the bag is written back unchanged.
    for (const QString& n : {QStringLiteral("BackColor"), QStringLiteral("Text"), QStringLiteral("MaxLength"),
                             QStringLiteral("TagZ"), QStringLiteral("Prompt"), QStringLiteral("BckColor"),
                             QStringLiteral("Wide"), QStringLiteral("AllowLoCase")})
        QCOMPARE(out.ReadProperty(n), bag.ReadProperty(n));
    QCOMPARE(out.ReadProperty(QStringLiteral("Width")).toInt(), 3000);
}

// QTEST_MAIN creates the application and runs every slot; the moc file is included because the
// test class is declared in this file.
QTEST_MAIN(TstTxt)
#include "tst_txt.moc"
