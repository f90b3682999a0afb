// The date control as a host window uses it: repair on leaving, hot keys, help
// boxes, focus colours with the host's save command, properties, persistence.
#include "controls/Ordalis.h"
#include "controls/OrdalisControl.h"
#include "controls/PropertyBag.h"

#include "support/FixedPitch.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Ordalis;

namespace
{

// A window with one date field and one plain field to leave it for; the field
// is bound to the window's save command as Plicora's windows bind theirs.
class Host : public QWidget
{
  public:
    // Builds the window, binds the field to the save callbacks and the key events, then waits for
    // the window to be active so focus changes deliver real focus events. It ends with focus on
    // the plain field, so the first enter() is a true entry.
    Host()
    {
        resize(300, 100);
        // The control is parented to the window and sized 100 by 19 pixels. box() reaches the line
        // edit inside it through the control's focus proxy.
        field = createControl(QStringLiteral("Ordalis.Dat_"), this);
        field->setGeometry(10, 10, 100, 19);
        other = new QLineEdit(this);
        other->setGeometry(10, 40, 200, 22);
        // ControllaSave reports saveOn, while AccendiSave and SetSave log themselves in calls and
        // set saveOn. saveConvention reads both the flag and the log after leaving.
        SaveHost h;
        h.ControllaSave = [this] { return saveOn; };
        h.AccendiSave = [this] {
            calls << QStringLiteral("AccendiSave");
            saveOn = true;
        };
        h.SetSave = [this](bool b) {
            calls << QStringLiteral("SetSave %1").arg(b);
            saveOn = b;
        };
        h.showPrompt = [](const QString&) {};
        bindSaveConvention(field, this, h);
        // Each Change event reads the default (unnamed) property as it is at that moment. changes
        // therefore holds the text seen at every notification, and hotKeys compares it row by row.
        dispConnect(field, QStringLiteral("Change"), this,
                    [this](const QVariantList&) { changes << dispGet(field, QString()).toString(); });
        // KeyDown is connected by reference so the handler can rewrite the key code in place. With
        // swallow set it writes 0, which hostSwallowsTheKey expects to stop the control acting on
        // the key at all.
        dispConnectRef(field, QStringLiteral("KeyDown"), this, [this](QVariantList& a) {
            events << QStringLiteral("KeyDown:%1").arg(a[0].toInt());
            if (swallow) a[0] = 0;
        });
        dispConnect(field, QStringLiteral("KeyPress"), this, [this](const QVariantList& a) {
            events << QStringLiteral("KeyPress:%1").arg(a[0].toInt());
        });
        dispConnect(field, QStringLiteral("KeyUp"), this, [this](const QVariantList& a) {
            events << QStringLiteral("KeyUp:%1").arg(a[0].toInt());
        });
        show();
        activateWindow();
        // Focus events only arrive in an active window. This only warns, so a later focus or
        // colour comparison is what fails.
        if (!QTest::qWaitForWindowActive(this)) qWarning("host window not active");
        other->setFocus();
    }
    QLineEdit* box() const { return qobject_cast<QLineEdit*>(field->focusProxy()); }
    // Entry goes through the control's own SetFocus method, as a host would call it, rather than
    // focusing the box directly.
    void enter() { dispInvoke(field, QStringLiteral("SetFocus")); }
    // Tab focus to the other field is an ordinary exit, which repairs the date and restores
    // colours. windowComingBackIsNoEntry shows that a focus change for ActiveWindowFocusReason is
    // not treated the same way.
    void leave() { other->setFocus(Qt::TabFocusReason); }
    // displayText shows the prompt characters, so an empty field reads "__/__/____". stringA()
    // reads the property the host sees.
    QString editText() const { return box()->displayText(); }
    QString stringA() const { return dispGet(field, QStringLiteral("StringA")).toString(); }
    // Code sets the field before the user comes: the window starts with nothing to save.
    void setDate(const QString& t)
    {
        QVERIFY(dispPut(field, QStringLiteral("StringA"), t));
        saveOn = false;
        // Clearing the log leaves only what entering and leaving record, which is what
        // saveConvention checks.
        calls.clear();
    }
    // Base and Text are the palette roles the control changes on entry and restores on leaving.
    QColor back() const { return box()->palette().color(QPalette::Base); }
    QColor fore() const { return box()->palette().color(QPalette::Text); }

    QWidget* field = nullptr;
    QLineEdit* other = nullptr;
    bool saveOn = false;
    // Read by the KeyDown handler on every key: while true, each key code reaching the host is
    // replaced by 0.
    bool swallow = false;
    QStringList calls;
    QStringList changes;
    QStringList events;
};

// vb is laid out as 0x00BBGGRR: the low byte is red, the next is green and the third is blue, and
// any top byte is dropped. For example 0x80FFFF gives red 255, green 255, blue 128, and 0x000080
// gives red 128 only.
QColor rgb(quint32 vb)
{
    return QColor(int(vb & 0xFF), int((vb >> 8) & 0xFF), int((vb >> 16) & 0xFF));
}

// An unparented control that is never shown unless the test shows it. The unique_ptr owns it and
// deletes it when the test ends.
std::unique_ptr<QWidget> make()
{
    return std::unique_ptr<QWidget>(createControl(QStringLiteral("Ordalis.Dat_")));
}

// Runs step and returns the PropertyChanged names in the order they were emitted. The lambda
// captures names by reference, so the connection is dropped before names goes out of scope.
QStringList notifications(QWidget* c, const std::function<void()>& step)
{
    QStringList names;
    auto conn = QObject::connect(qobject_cast<OrdalisControl*>(c), &OrdalisControl::PropertyChanged,
                                 [&names](const QString& n) { names << n; });
    step();
    QObject::disconnect(conn);
    return names;
}

} // namespace

class TstDat : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    // A fresh environment for each test keeps the dialog log per test: helpBoxes expects exactly
    // one box and hostSwallowsTheKey expects none. acceptOkBoxes answers message boxes so a help
    // key does not block the test.
    void init()
    {
        env_ = std::make_unique<TestEnv>(); // today: Thursday 10/12/2026
        env_->dialogs().acceptOkBoxes = true;
    }
    void cleanup() { env_.reset(); }
    void leaving_data();
    void leaving();
    void typedWithSlashes_data();
    void typedWithSlashes();
    void hotKeys_data();
    void hotKeys();
    void hotKeyGoesNoFurther();
    void hostSwallowsTheKey();
    void lettersRefusedByTheMask();
    void digitsComeBackAscii_data();
    void digitsComeBackAscii();
    void helpBoxes_data();
    void helpBoxes();
    void windowComingBackIsNoEntry();
    void focusColours_data();
    void focusColours();
    void saveConvention_data();
    void saveConvention();
    void notificationNames_data();
    void notificationNames();
    void sizes();
    void sizesReadBackAsPut_data();
    void sizesReadBackAsPut();
    void fontSize();
    void newInstance();
    void refusedPuts_data();
    void refusedPuts();
    void persistenceOfANewInstance();
    void persistenceRoundTrip();
    void restoredEnabledLeavesTheBox();
    void badBagValuesGiveDefaults();

  private:
    std::unique_ptr<TestEnv> env_;
};

// Each row is put directly, then the field is entered and left. The expected text follows these
// rules. A day past the month's end drops to its last day (31/04 gives 30/04). February follows
// the leap rule, so 1900 and 2100 give 28 and 2000 gives 29. Month 13 gives 12. Month 0 and a
// missing year take today's. Day 0 gives 01. Two year digits 29 give 2029, but 30 gives 1930. A
// three-digit year gains 1000 (202 gives 1202).
void TstDat::leaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("modified");
    QTest::newRow("empty date") << "__/__/____"
                                << "__/__/____" << false;
    QTest::newRow("31 April") << "31/04/2024"
                              << "30/04/2024" << true;
    QTest::newRow("31 Feb 2023") << "31/02/2023"
                                 << "28/02/2023" << true;
    QTest::newRow("31 Feb 2024") << "31/02/2024"
                                 << "29/02/2024" << true;
    QTest::newRow("31 Feb 1900, no leap year") << "31/02/1900"
                                               << "28/02/1900" << true;
    QTest::newRow("31 Feb 2000") << "31/02/2000"
                                 << "29/02/2000" << true;
    QTest::newRow("31 Feb 2100, no leap year") << "31/02/2100"
                                               << "28/02/2100" << true;
    QTest::newRow("month 13") << "15/13/2024"
                              << "15/12/2024" << true;
    QTest::newRow("month 0 takes this month") << "15/00/2024"
                                              << "15/12/2024" << true;
    QTest::newRow("day 0") << "00/05/2024"
                           << "01/05/2024" << true;
    QTest::newRow("29__") << "01/01/29__"
                          << "01/01/2029" << true;
    QTest::newRow("30__") << "01/01/30__"
                          << "01/01/1930" << true;
    QTest::newRow("no year takes this year") << "01/01/____"
                                             << "01/01/2026" << true;
    QTest::newRow("year 0000") << "01/01/0000"
                               << "01/01/2000" << true;
    QTest::newRow("202_") << "01/01/202_"
                          << "01/01/1202" << true;
    QTest::newRow("5_ is day 5, written out") << "5_/03/2024"
                                              << "05/03/2024" << true;
    QTest::newRow("2_ is month 2, written out") << "15/2_/2024"
                                                << "15/02/2024" << true;
    QTest::newRow("_5 is day 0") << "_5/03/2024"
                                 << "01/03/2024" << true;
    QTest::newRow("valid date") << "29/02/2024"
                                << "29/02/2024" << false;
}

// The put keeps the text exactly as given, with no repair, as the first comparison shows. Only
// entering and then leaving repairs it. MskModified is true only when that repair changed the
// text.
void TstDat::leaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(bool, modified);
    Host h;
    h.setDate(typed);
    QCOMPARE(h.editText(), typed);
    h.enter();
    h.leave();
    QCOMPARE(h.editText(), left);
    QCOMPARE(h.stringA(), left);
    QCOMPARE(dispGet(h.field, QStringLiteral("MskModified")).toBool(), modified);
}

// "1/022024" shows that after a slash moves on to the month, digits go on filling month and year
// without further slashes.
void TstDat::typedWithSlashes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("day and month of one digit") << "1/2/2024"
                                                << "01/02/2024";
    QTest::newRow("month of one digit") << "15/2/2024"
                                        << "15/02/2024";
    QTest::newRow("day of one digit") << "1/022024"
                                      << "01/02/2024";
}

// The "/" key moves on to the next part: the date typed as it is written by hand
// leaves the field as a whole date.
void TstDat::typedWithSlashes()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    Host h;
    h.setDate(QString());
    h.enter();
    // Entering selects the whole text. home(false) drops the selection and puts the caret at
    // position 0, so the keys fill from the first day digit.
    h.box()->home(false);
    QTest::keyClicks(h.box(), typed);
    h.leave();
    QCOMPARE(h.editText(), left);
    QCOMPARE(h.stringA(), left);
    QVERIFY(dispGet(h.field, QStringLiteral("MskModified")).toBool());
}

// result is the text after one key. changes lists the text read at each Change event the key
// raises, so its length counts the notifications. The week runs Monday to Sunday: W on Sunday
// 03/03/2024 gives Monday 26/02, and E on Monday 04/03 gives Sunday 10/03. Most P and L rows
// expect the start text before the new date.
void TstDat::hotKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("changes");
    using L = QStringList;
    QTest::newRow("N 15/02/2024") << "15/02/2024" << int(Qt::Key_N) << false << "29/02/2024"
                                  << L{"29/02/2024", "29/02/2024"};
    QTest::newRow("N 31/01/2024 stays")
        << "31/01/2024" << int(Qt::Key_N) << false << "31/01/2024" << L{"31/01/2024"};
    QTest::newRow("P 01/03/2024") << "01/03/2024" << int(Qt::Key_P) << false << "29/02/2024"
                                  << L{"01/03/2024", "29/02/2024", "29/02/2024"};
    QTest::newRow("L 31/12/2024") << "31/12/2024" << int(Qt::Key_L) << false << "01/01/2025"
                                  << L{"31/12/2024", "01/01/2025", "01/01/2025"};
    QTest::newRow("W Sunday") << "03/03/2024" << int(Qt::Key_W) << false << "26/02/2024"
                              << L{"26/02/2024", "26/02/2024"};
    QTest::newRow("E Monday") << "04/03/2024" << int(Qt::Key_E) << false << "10/03/2024"
                              << L{"10/03/2024", "10/03/2024"};
    QTest::newRow("W Monday stays") << "04/03/2024" << int(Qt::Key_W) << false << "04/03/2024"
                                    << L{"04/03/2024"};
    QTest::newRow("Y 15/02/2024") << "15/02/2024" << int(Qt::Key_Y) << false << "01/01/2024"
                                  << L{"01/01/2024", "01/01/2024"};
    QTest::newRow("Y with Shift") << "15/02/2024" << int(Qt::Key_Y) << true << "01/01/2024"
                                  << L{"01/01/2024", "01/01/2024"};
    QTest::newRow("U 15/02/2024") << "15/02/2024" << int(Qt::Key_U) << false << "31/12/2024"
                                  << L{"31/12/2024", "31/12/2024"};
    QTest::newRow("M 15/02/2024") << "15/02/2024" << int(Qt::Key_M) << false << "01/02/2024"
                                  << L{"01/02/2024", "01/02/2024"};
    QTest::newRow("D 15/02/2024") << "15/02/2024" << int(Qt::Key_D) << false << "10/12/2026"
                                  << L{"10/12/2026", "10/12/2026"};
    QTest::newRow("D with Shift") << "15/02/2024" << int(Qt::Key_D) << true << "10/12/2026"
                                  << L{"10/12/2026", "10/12/2026"};
    // A complete text that is no date counts as leaving would repair it; Y, U, M edit the text.
    QTest::newRow("P 31/04/2024") << "31/04/2024" << int(Qt::Key_P) << false << "29/04/2024"
                                  << L{"31/04/2024", "29/04/2024", "29/04/2024"};
    // 31/04/2024 counts as 30/04/2024, which is already the month's end, so N gives it unchanged
    // while P above steps back to 29/04.
    QTest::newRow("N 31/04/2024") << "31/04/2024" << int(Qt::Key_N) << false << "30/04/2024"
                                  << L{"30/04/2024", "30/04/2024"};
    QTest::newRow("E 15/13/2024") << "15/13/2024" << int(Qt::Key_E) << false << "15/12/2024"
                                  << L{"15/12/2024", "15/12/2024"};
    // Worked through: leaving would turn day 00 into 01, month 00 into this month (12) and year
    // 0000 into 2000, giving 01/12/2000. L then adds one day: 02/12/2000.
    QTest::newRow("L 00/00/0000") << "00/00/0000" << int(Qt::Key_L) << false << "02/12/2000"
                                  << L{"00/00/0000", "02/12/2000", "02/12/2000"};
    // Y and M keep the typed year and month and replace the rest, so no repair is needed:
    // 31/04/2024 gives 01/01/2024 and 01/04/2024.
    QTest::newRow("Y 31/04/2024") << "31/04/2024" << int(Qt::Key_Y) << false << "01/01/2024"
                                  << L{"01/01/2024", "01/01/2024"};
    QTest::newRow("M 31/04/2024") << "31/04/2024" << int(Qt::Key_M) << false << "01/04/2024"
                                  << L{"01/04/2024", "01/04/2024"};
    // The mask's last day is as far as a step goes.
    QTest::newRow("L 31/12/9999 stays") << "31/12/9999" << int(Qt::Key_L) << false << "31/12/9999"
                                        << L{"31/12/9999", "31/12/9999"};
    // This week's end would fall past 31/12/9999, so the result stops at that day.
    QTest::newRow("E in the last week of 9999") << "27/12/9999" << int(Qt::Key_E) << false << "31/12/9999"
                                                << L{"31/12/9999", "31/12/9999"};
    QTest::newRow("N December 9999") << "15/12/9999" << int(Qt::Key_N) << false << "31/12/9999"
                                     << L{"31/12/9999", "31/12/9999"};
    // And its first: leaving would take a year 0999 to 1999.
    QTest::newRow("P 01/01/1000 stays") << "01/01/1000" << int(Qt::Key_P) << false << "01/01/1000"
                                        << L{"01/01/1000", "01/01/1000"};
    // This week's start would fall before 01/01/1000, so the result stops at that day.
    QTest::newRow("W in the first week of 1000") << "03/01/1000" << int(Qt::Key_W) << false << "01/01/1000"
                                                 << L{"01/01/1000", "01/01/1000"};
    // A year of three digits counts as leaving makes it (0100 is 1100).
    QTest::newRow("P 01/01/0100") << "01/01/0100" << int(Qt::Key_P) << false << "31/12/1099"
                                  << L{"01/01/0100", "31/12/1099", "31/12/1099"};
    // 0500 counts as 1500, so the next day is 16/06/1500.
    QTest::newRow("L 15/06/0500") << "15/06/0500" << int(Qt::Key_L) << false << "16/06/1500"
                                  << L{"15/06/0500", "16/06/1500", "16/06/1500"};
    // An incomplete text works from today.
    const QString part = QStringLiteral("12/0_/____");
    // With month 0_ and no year the text is incomplete, so each key works from today, 10/12/2026,
    // a Thursday. W gives Monday 07/12, E gives Sunday 13/12, P gives 09/12 and L gives 11/12. The
    // shifted N and E rows show that Shift changes nothing.
    QTest::newRow("D incomplete") << part << int(Qt::Key_D) << false << "10/12/2026"
                                  << L{"10/12/2026", "10/12/2026"};
    QTest::newRow("Y incomplete") << part << int(Qt::Key_Y) << false << "01/01/2026"
                                  << L{"01/01/2026", "01/01/2026"};
    QTest::newRow("U incomplete") << part << int(Qt::Key_U) << false << "31/12/2026"
                                  << L{"31/12/2026", "31/12/2026"};
    QTest::newRow("M incomplete") << part << int(Qt::Key_M) << false << "01/12/2026"
                                  << L{"01/12/2026", "01/12/2026"};
    QTest::newRow("N incomplete") << part << int(Qt::Key_N) << true << "31/12/2026"
                                  << L{"31/12/2026", "31/12/2026"};
    QTest::newRow("P incomplete") << part << int(Qt::Key_P) << false << "09/12/2026"
                                  << L{part, "09/12/2026", "09/12/2026"};
    QTest::newRow("L incomplete") << part << int(Qt::Key_L) << false << "11/12/2026"
                                  << L{part, "11/12/2026", "11/12/2026"};
    QTest::newRow("W incomplete") << part << int(Qt::Key_W) << false << "07/12/2026"
                                  << L{"07/12/2026", "07/12/2026"};
    QTest::newRow("E incomplete") << part << int(Qt::Key_E) << true << "13/12/2026"
                                  << L{"13/12/2026", "13/12/2026"};
}

void TstDat::hotKeys()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(QString, result);
    QFETCH(QStringList, changes);
    Host h;
    h.setDate(start);
    h.enter();
    // Entry may raise Change events of its own; clearing here keeps only those from the key.
    h.changes.clear();
    // The key column is stored as int so the data table can hold it, and is cast back to Qt::Key
    // here.
    QTest::keyClick(h.box(), Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(h.editText(), result);
    QCOMPARE(h.stringA(), result);
    QCOMPARE(h.changes, changes);
    // Only D marks the field modified at once.
    QCOMPARE(dispGet(h.field, QStringLiteral("MskModified")).toBool(), key == Qt::Key_D);
    // What a key gives is a date that leaving keeps.
    h.leave();
    QCOMPARE(h.editText(), result);
}

// A hot key with Ctrl yields KeyDown and KeyUp for both keys but no KeyPress, so the host never
// receives a character for it. A plain digit yields all three events.
void TstDat::hotKeyGoesNoFurther()
{
    Host h;
    h.setDate(QStringLiteral("15/02/2024"));
    h.enter();
    h.events.clear();
    // Ctrl+E would move the caret in a line edit; here it is the week's end.
    QTest::keyClick(h.box(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(h.editText(), QStringLiteral("18/02/2024"));
    QCOMPARE(h.events, (QStringList{"KeyDown:17", "KeyDown:69", "KeyUp:69", "KeyUp:17"}));
    // A digit reaches the box and the host's KeyPress.
    h.box()->setCursorPosition(0);
    h.events.clear();
    QTest::keyClick(h.box(), Qt::Key_2);
    QCOMPARE(h.events, (QStringList{"KeyDown:50", "KeyPress:50", "KeyUp:50"}));
    QCOMPARE(h.editText(), QStringLiteral("28/02/2024"));
}

// With every KeyDown code set to 0 by the host, D and P do not step the date, A opens no help box
// and 3 types nothing. No Change is raised for any of them.
void TstDat::hostSwallowsTheKey()
{
    Host h;
    h.setDate(QStringLiteral("15/02/2024"));
    h.enter();
    h.changes.clear();
    h.swallow = true;
    for (auto k : {Qt::Key_D, Qt::Key_P, Qt::Key_A, Qt::Key_3}) {
        QTest::keyClick(h.box(), k);
        QCOMPARE(h.editText(), QStringLiteral("15/02/2024"));
    }
    QCOMPARE(h.changes, QStringList());
    QCOMPARE(env_->dialogs().calls.size(), 0);
}

// The mask refuses "x" and "-", so only 1 and 5 land, filling the day. Leaving then takes this
// month and this year, giving 15/12/2026.
void TstDat::lettersRefusedByTheMask()
{
    Host h;
    h.setDate(QString());
    h.enter();
    h.box()->setCursorPosition(0);
    QTest::keyClicks(h.box(), QStringLiteral("x1-5"));
    QCOMPARE(h.editText(), QStringLiteral("15/__/____"));
    h.leave();
    QCOMPARE(h.editText(), QStringLiteral("15/12/2026"));
}

// Texts and titles are compared character for character, including the CR/LF sequences. The Ctrl+A
// row shows that Ctrl does not turn A into the line edit's select-all.
void TstDat::helpBoxes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    const QString it = QStringLiteral("D = DATA DI OGGI\r\n\r\n"
                                      "P = Giorno prima       L = Giorno dopo\r\n"
                                      "W = Inizio settimana   E = Fine settimana\r\n"
                                      "M = Inizio Mese        N = Fine Mese\r\n"
                                      "Y = Inizio Anno        U = Fine Anno\r\n\r"
                                      "H = Help !\r\nA = Aiuto !\r\n\r\n"
                                      "Assistenza: ordalis@example.com");
    const QString en = QStringLiteral("D = DATE OF TODAY\r\n\r\n"
                                      "P = Previous Day  L = Next Day\r\n"
                                      "W = Week  Begin   E = Week  End\r\n"
                                      "M = Month Begin   N = Month End\r\n"
                                      "Y = Year Begin    U = Year End\r\n\r"
                                      "H = Help !\r\nA = Aiuto !\r\n\r\n"
                                      "Assistenza: ordalis@example.com");
    QTest::newRow("A") << int(Qt::Key_A) << 0 << it << "Tasti utili nel campo data";
    QTest::newRow("Shift+A") << int(Qt::Key_A) << int(Qt::ShiftModifier) << it
                             << "Tasti utili nel campo data";
    QTest::newRow("Ctrl+A is no select-all")
        << int(Qt::Key_A) << int(Qt::ControlModifier) << it << "Tasti utili nel campo data";
    QTest::newRow("H") << int(Qt::Key_H) << 0 << en << "Useful Keys in Data Filed";
}

// Starting from 31/04/2024 shows that the help box neither repairs the text nor counts as leaving.
// Only the real leave afterwards gives 30/04/2024.
void TstDat::helpBoxes()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(QString, text);
    QFETCH(QString, title);
    Host h;
    h.setDate(QStringLiteral("31/04/2024"));
    h.enter();
    const QColor focusBack = h.back();
    QTest::keyClick(h.box(), Qt::Key(key), Qt::KeyboardModifiers(mods));
    QCOMPARE(env_->dialogs().calls.size(), 1);
    const auto& call = env_->dialogs().calls[0];
    QCOMPARE(call.text, text);
    QCOMPARE(call.title, title);
    // The icon and buttons are compared against the vb enum values for an information box with an
    // OK button.
    QCOMPARE(call.icon(), int(vb::Information));
    QCOMPARE(call.buttons(), int(vb::OKOnly));
    // The box is no exit: nothing repaired, nothing recoloured.
    QCOMPARE(h.editText(), QStringLiteral("31/04/2024"));
    QCOMPARE(h.back(), focusBack);
    QCOMPARE(QApplication::focusWidget(), h.box());
    h.leave();
    QCOMPARE(h.editText(), QStringLiteral("30/04/2024"));
}

// Entry selects all 10 characters, and moving the caret to 3 drops that selection. A focus-out and
// focus-in for ActiveWindowFocusReason must then neither reselect, nor repair 31/04, nor restore
// the normal colour: the focus colour stays.
void TstDat::windowComingBackIsNoEntry()
{
    Host h;
    h.setDate(QStringLiteral("31/04/2024"));
    h.enter();
    QCOMPARE(h.box()->selectedText().size(), 10);
    h.box()->setCursorPosition(3);
    // A message box over the window takes the keyboard and gives it back.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(h.box(), &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(h.box(), &in);
    QVERIFY(!h.box()->hasSelectedText());
    QCOMPARE(h.editText(), QStringLiteral("31/04/2024"));
    QCOMPARE(h.back(), rgb(0x80FFFF));
}

// backColor uses the same 0x00BBGGRR layout as rgb(). White gives the standard focus colour. Other
// colours keep their own background on entry with a contrasting text: white on 0x000080, black on
// 0xFFFF80.
void TstDat::focusColours_data()
{
    QTest::addColumn<qint64>("backColor");
    QTest::addColumn<QColor>("focusBack");
    QTest::addColumn<QColor>("focusFore");
    QTest::newRow("standard focus colour") << qint64(0xFFFFFF) << rgb(0x80FFFF) << rgb(0);
    QTest::newRow("dark red, white text") << qint64(0x000080) << rgb(0x000080) << rgb(0xFFFFFF);
    QTest::newRow("light cyan, black text") << qint64(0xFFFF80) << rgb(0xFFFF80) << rgb(0);
}

void TstDat::focusColours()
{
    QFETCH(qint64, backColor);
    QFETCH(QColor, focusBack);
    QFETCH(QColor, focusFore);
    Host h;
    QVERIFY(dispPut(h.field, QStringLiteral("BackColor"), backColor));
    QCOMPARE(dispGet(h.field, QStringLiteral("BackColor")).toLongLong(), backColor);
    const QColor before = h.fore();
    h.enter();
    QCOMPARE(h.back(), focusBack);
    if (backColor != 0xFFFFFF)
        QCOMPARE(h.fore(), focusFore);
    else
        QCOMPARE(h.fore(), before); // the standard colour leaves the text colour alone
    // The whole text is selected on entry.
    QCOMPARE(h.box()->selectedText().size(), 10);
    h.leave();
    // In every row, leaving restores the application palette's base for the box and black text,
    // whatever BackColor was put.
    QCOMPARE(h.back(), QApplication::palette(h.box()).color(QPalette::Base));
    QCOMPARE(h.fore(), rgb(0));
}

// hostHasChanges is the host's save flag before entry. An empty typed value means only entering
// and leaving. D and P are hot keys, and "2" is typed at the caret.
void TstDat::saveConvention_data()
{
    QTest::addColumn<bool>("hostHasChanges");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saveAfter");
    QTest::newRow("no change, nothing to save") << false << "" << false;
    QTest::newRow("no change keeps host's changes") << true << "" << true;
    QTest::newRow("typed digit") << false << "2" << true;
    QTest::newRow("D") << false << "D" << true;
    QTest::newRow("P") << false << "P" << true;
}

// Entering copies the host's save flag into MskModified. D sets MskModified at once, while P
// leaves it as it was. Leaving calls SetSave with the outcome, and AccendiSave is logged only in
// the rows where a key was pressed.
void TstDat::saveConvention()
{
    QFETCH(bool, hostHasChanges);
    QFETCH(QString, typed);
    QFETCH(bool, saveAfter);
    Host h;
    h.setDate(QStringLiteral("15/02/2024"));
    h.saveOn = hostHasChanges;
    h.enter();
    QCOMPARE(dispGet(h.field, QStringLiteral("MskModified")).toBool(), hostHasChanges);
    if (typed == QLatin1String("D")) {
        QTest::keyClick(h.box(), Qt::Key_D);
        QCOMPARE(dispGet(h.field, QStringLiteral("MskModified")).toBool(), true);
    } else if (typed == QLatin1String("P")) {
        QTest::keyClick(h.box(), Qt::Key_P);
        QCOMPARE(dispGet(h.field, QStringLiteral("MskModified")).toBool(), hostHasChanges);
    } else if (!typed.isEmpty()) {
        h.box()->setCursorPosition(0);
        QTest::keyClicks(h.box(), typed);
    }
    h.leave();
    QCOMPARE(h.saveOn, saveAfter);
    // SetSave is always the last call after leaving, carrying the final state.
    QCOMPARE(h.calls.last(), QStringLiteral("SetSave %1").arg(saveAfter));
    QCOMPARE(h.calls.contains(QStringLiteral("AccendiSave")), !typed.isEmpty());
}

// own() adds a row whose single expected notification bears the property's own name. Only StringA
// is expected to notify twice.
void TstDat::notificationNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("names");
    auto own = [](const char* n, const QVariant& v) {
        QTest::newRow(n) << QString::fromLatin1(n) << v << QStringList{QString::fromLatin1(n)};
    };
    own("BackColor", 0x000080);
    own("ForeColor", 0x0000FF);
    own("Enabled", true);
    own("Font", QFont(QStringLiteral("DejaVu Sans")));
    own("BackStyle", 1);
    own("BorderStyle", 1);
    own("Format", QStringLiteral("dd/mm/yy"));
    own("hWnd", 77);
    own("Mask", QStringLiteral("99/99/9999"));
    own("Prompt", QStringLiteral("Data"));
    own("SelLength", 2);
    own("SelStart", 3);
    own("SelText", QStringLiteral("x"));
    own("PromptChar", QStringLiteral("#"));
    own("ClipMode", 1);
    own("AllowPrompt", true);
    own("PromptInclude", false);
    own("AltString", QStringLiteral("alt"));
    own("ToolTipText", QStringLiteral("suggerimento"));
    own("MskModified", true);
    own("Heig", 300);
    own("Wide", 1500);
    own("FntSize", 12.0);
    own("TagZ", QStringLiteral("tag"));
    // The box reports its new text, then the Let itself.
    QTest::newRow("StringA") << "StringA" << QVariant(QStringLiteral("15/02/2024"))
                             << QStringList{"StringA", "StringA"};
}

void TstDat::notificationNames()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QStringList, names);
    auto c = make();
    const QStringList seen = notifications(c.get(), [&] { QVERIFY(dispPut(c.get(), name, value)); });
    QCOMPARE(seen, names);
    // Font is not compared as text here; fontSize checks the font it reads back.
    if (name != QLatin1String("Font")) QCOMPARE(dispGet(c.get(), name).toString(), value.toString());
}

// Sizes are in twips at 15 per pixel: Heig 300 gives 20 pixels and Wide 1500 gives 100. The box
// fills the control from its origin. A resize to 150 by 30 reads back as Wide 2250 and Heig 450,
// notifying Heig before Wide.
void TstDat::sizes()
{
    Host h;
    QVERIFY(dispPut(h.field, QStringLiteral("Heig"), 300));
    QVERIFY(dispPut(h.field, QStringLiteral("Wide"), 1500));
    QCOMPARE(h.field->size(), QSize(100, 20));
    QCOMPARE(h.box()->geometry(), QRect(0, 0, 100, 20));
    QCOMPARE(dispGet(h.field, QStringLiteral("Heig")).toInt(), 300);
    QCOMPARE(dispGet(h.field, QStringLiteral("Wide")).toInt(), 1500);
    // A resize by the container sizes the box and takes the new size.
    const QStringList seen = notifications(h.field, [&] { h.field->resize(150, 30); });
    QCOMPARE(h.box()->geometry(), QRect(0, 0, 150, 30));
    QCOMPARE(dispGet(h.field, QStringLiteral("Heig")).toInt(), 450);
    QCOMPARE(dispGet(h.field, QStringLiteral("Wide")).toInt(), 2250);
    QCOMPARE(seen, (QStringList{"Heig", "Wide"}));
    // 0 leaves the size as drawn.
    QVERIFY(dispPut(h.field, QStringLiteral("Wide"), 0));
    QVERIFY(dispPut(h.field, QStringLiteral("Heig"), 0));
    QCOMPARE(h.field->size(), QSize(150, 30));
}

// Worked through at 15 twips per pixel: 1500 and 300 are whole pixels (100, 20). 2000 gives 133.3,
// shown as 133 pixels, and 200 gives 13. 1656 gives 110.4, so 110, and 324 gives 21.6, so 22.
void TstDat::sizesReadBackAsPut_data()
{
    QTest::addColumn<int>("wide");
    QTest::addColumn<int>("heig");
    QTest::newRow("whole pixels") << 1500 << 300;
    QTest::newRow("between pixels") << 2000 << 200;
    QTest::newRow("the date page's size for 12 points") << 1656 << 324;
}

// Twips between two pixels read back as they were put, whether the control is shown
// then, shown later or never.
void TstDat::sizesReadBackAsPut()
{
    QFETCH(int, wide);
    QFETCH(int, heig);
    const QSize px(qRound(wide / 15.0), qRound(heig / 15.0));
    Host h;
    auto later = make();
    // The same puts go to a control already shown in a window and to one not yet shown.
    for (QWidget* c : {h.field, later.get()}) {
        QVERIFY(dispPut(c, QStringLiteral("Wide"), wide));
        QVERIFY(dispPut(c, QStringLiteral("Heig"), heig));
        QCOMPARE(c->size(), px);
        QCOMPARE(dispGet(c, QStringLiteral("Wide")).toInt(), wide);
        QCOMPARE(dispGet(c, QStringLiteral("Heig")).toInt(), heig);
    }
    later->show();
    QVERIFY(QTest::qWaitForWindowExposed(later.get()));
    // Reading back 2000 rather than 133 × 15 = 1995 after showing proves the put value is kept
    // across the control being shown.
    QCOMPARE(later->size(), px);
    QCOMPARE(dispGet(later.get(), QStringLiteral("Wide")).toInt(), wide);
    QCOMPARE(dispGet(later.get(), QStringLiteral("Heig")).toInt(), heig);
}

// The box starts at 8.25 points. FntSize sets the box's point size, while Font sets the control's
// own font and leaves the box's family and size as they were.
void TstDat::fontSize()
{
    auto c = make();
    auto* box = qobject_cast<QLineEdit*>(c->focusProxy());
    const QString family = box->font().family();
    QCOMPARE(box->font().pointSizeF(), 8.25);
    QVERIFY(dispPut(c.get(), QStringLiteral("FntSize"), 12));
    QCOMPARE(box->font().pointSizeF(), 12.0);
    QCOMPARE(dispGet(c.get(), QStringLiteral("FntSize")).toFloat(), 12.0f);
    // Font names the control's own surface; the box keeps its font.
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPointSize(20);
    QVERIFY(dispPut(c.get(), QStringLiteral("Font"), f));
    QCOMPARE(box->font().family(), family);
    QCOMPARE(box->font().pointSizeF(), 12.0);
    QCOMPARE(c->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(dispGet(c.get(), QStringLiteral("Font")).value<QFont>(), f);
}

// Checks the defaults of a new control. The Enabled property reads false while the box itself is
// enabled. Heig 285 is 19 pixels at 15 twips, Wide is 0, and the unnamed property reads the same
// text as the box. showsFixedPitch checks that the box's font really draws in fixed pitch.
void TstDat::newInstance()
{
    auto c = make();
    auto* box = qobject_cast<QLineEdit*>(c->focusProxy());
    QCOMPARE(box->objectName(), QStringLiteral("Msk_Padre"));
    QCOMPARE(dispGet(c.get(), QStringLiteral("Enabled")).toBool(), false);
    QVERIFY(box->isEnabled());
    QCOMPARE(box->displayText(), QStringLiteral("__/__/____"));
    QCOMPARE(dispGet(c.get(), QString()).toString(), QStringLiteral("__/__/____"));
    QCOMPARE(dispGet(c.get(), QStringLiteral("ToolTipText")).toString(), QStringLiteral("H=Help/A=Aiuto"));
    QCOMPARE(box->font().family(), QStringLiteral("Lucida Console"));
    QVERIFY(showsFixedPitch(box->font()));
    QCOMPARE(dispGet(c.get(), QStringLiteral("Mask")).toString(), QStringLiteral("##/##/####"));
    QCOMPARE(dispGet(c.get(), QStringLiteral("Format")).toString(), QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(dispGet(c.get(), QStringLiteral("Heig")).toInt(), 285);
    QCOMPARE(dispGet(c.get(), QStringLiteral("Wide")).toInt(), 0);
    QCOMPARE(dispGet(c.get(), QStringLiteral("FntSize")).toFloat(), 8.0f);
    QCOMPARE(dispGet(c.get(), QStringLiteral("BackColor")).toInt(), 0xFFFFFF);
    QCOMPARE(dispGet(c.get(), QStringLiteral("PromptInclude")).toBool(), true);
    // Enabled reaches the box.
    QVERIFY(dispPut(c.get(), QStringLiteral("Enabled"), false));
    QVERIFY(!box->isEnabled());
    QVERIFY(dispPut(c.get(), QStringLiteral("Enabled"), true));
    QVERIFY(box->isEnabled());
    // "" is the empty date.
    QVERIFY(dispPut(c.get(), QStringLiteral("StringA"), QStringLiteral("15/02/2024")));
    // An empty string is accepted and clears the field to the empty mask.
    QVERIFY(dispPut(c.get(), QStringLiteral("StringA"), QString()));
    QCOMPARE(box->displayText(), QStringLiteral("__/__/____"));
}

// StringA takes only a full dd/mm/yyyy text with slashes. Negative sizes are refused, while 0 is
// accepted, as sizes shows. A BackColor above 0xFFFFFF is refused, including the value with its
// top bit set.
void TstDat::refusedPuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("StringA letters") << "StringA" << QVariant(QStringLiteral("abc"));
    QTest::newRow("StringA short date") << "StringA" << QVariant(QStringLiteral("1/2/2024"));
    QTest::newRow("StringA wrong marks") << "StringA" << QVariant(QStringLiteral("01-02-2024"));
    QTest::newRow("FntSize 0") << "FntSize" << QVariant(0);
    QTest::newRow("FntSize negative") << "FntSize" << QVariant(-3.5);
    QTest::newRow("Heig negative") << "Heig" << QVariant(-15);
    QTest::newRow("Wide negative") << "Wide" << QVariant(-15);
    QTest::newRow("BackColor system colour") << "BackColor" << QVariant(qint64(0x8000000F));
    QTest::newRow("BackColor beyond white") << "BackColor" << QVariant(0x1000000);
}

// Each refused put returns false, leaves an error text and keeps the old value. It also raises no
// notification and leaves the box's text alone.
void TstDat::refusedPuts()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    auto c = make();
    // A real date is put first, so the check that the text survives compares against a non-empty
    // value.
    QVERIFY(dispPut(c.get(), QStringLiteral("StringA"), QStringLiteral("15/02/2024")));
    const QVariant before = dispGet(c.get(), name);
    QStringList seen;
    seen = notifications(c.get(), [&] { QVERIFY(!dispPut(c.get(), name, value)); });
    QVERIFY(!dispError(c.get()).isEmpty());
    QCOMPARE(dispGet(c.get(), name), before);
    QCOMPARE(seen, QStringList());
    QCOMPARE(qobject_cast<QLineEdit*>(c->focusProxy())->displayText(), QStringLiteral("15/02/2024"));
}

// A new control writes only Text and ToolTipText to the bag, both at their defaults.
void TstDat::persistenceOfANewInstance()
{
    auto c = make();
    PropertyBag bag;
    writeProperties(c.get(), bag);
    QCOMPARE(bag.names(), (QStringList{"Text", "ToolTipText"}));
    QCOMPARE(bag.ReadProperty(QStringLiteral("Text")).toString(), QStringLiteral("__/__/____"));
    QCOMPARE(bag.ReadProperty(QStringLiteral("ToolTipText")).toString(), QStringLiteral("H=Help/A=Aiuto"));
}

// Every property put here except TagZ is read back by a fresh control. TagZ is not written, so the
// fresh control reads it empty.
void TstDat::persistenceRoundTrip()
{
    auto c = make();
    QVERIFY(dispPut(c.get(), QStringLiteral("StringA"), QStringLiteral("15/02/2024")));
    QVERIFY(dispPut(c.get(), QStringLiteral("FntSize"), 12));
    QVERIFY(dispPut(c.get(), QStringLiteral("Prompt"), QStringLiteral("Data del documento")));
    QVERIFY(dispPut(c.get(), QStringLiteral("ToolTipText"), QStringLiteral("gg/mm/aaaa")));
    QVERIFY(dispPut(c.get(), QStringLiteral("TagZ"), QStringLiteral("non salvato")));
    QVERIFY(dispPut(c.get(), QStringLiteral("BackColor"), 0x000080));
    QVERIFY(dispPut(c.get(), QStringLiteral("Heig"), 300));
    PropertyBag bag;
    writeProperties(c.get(), bag);
    // Text is written three times; the first stored value stays.
    QCOMPARE(bag.ReadProperty(QStringLiteral("Text")).toString(), QStringLiteral("15/02/2024"));
    QVERIFY(!bag.contains(QStringLiteral("TagZ")));
    auto d = make();
    readProperties(d.get(), bag);
    auto* box = qobject_cast<QLineEdit*>(d->focusProxy());
    QCOMPARE(box->displayText(), QStringLiteral("15/02/2024"));
    QCOMPARE(dispGet(d.get(), QString()).toString(), QStringLiteral("15/02/2024"));
    QCOMPARE(dispGet(d.get(), QStringLiteral("FntSize")).toFloat(), 12.0f);
    QCOMPARE(box->font().pointSizeF(), 12.0);
    QCOMPARE(dispGet(d.get(), QStringLiteral("Prompt")).toString(), QStringLiteral("Data del documento"));
    QCOMPARE(dispGet(d.get(), QStringLiteral("ToolTipText")).toString(), QStringLiteral("gg/mm/aaaa"));
    QCOMPARE(dispGet(d.get(), QStringLiteral("TagZ")).toString(), QString());
    QCOMPARE(dispGet(d.get(), QStringLiteral("BackColor")).toInt(), 0x000080);
    QCOMPARE(dispGet(d.get(), QStringLiteral("Heig")).toInt(), 300);
}

void TstDat::digitsComeBackAscii_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("composed"); // by the input method rather than by keys
    QTest::newRow("ASCII") << "15032024" << false;
    QTest::newRow("Arabic-Indic") << QStringLiteral("\u0661\u0665\u0660\u0663\u0662\u0660\u0662\u0664") << false;
    QTest::newRow("Persian") << QStringLiteral("\u06F1\u06F5\u06F0\u06F3\u06F2\u06F0\u06F2\u06F4") << false;
    QTest::newRow("full-width") << QStringLiteral("\uFF11\uFF15\uFF10\uFF13\uFF12\uFF10\uFF12\uFF14") << false;
    QTest::newRow("Devanagari and ASCII") << QStringLiteral("\u0967\u096B03\u0968\u0966\u0968\u096A") << false;
    QTest::newRow("full-width, composed") << QStringLiteral("\uFF11\uFF15\uFF10\uFF13\uFF12\uFF10\uFF12\uFF14")
                                          << true;
    // Other number characters are no digits: AltGr+2 and AltGr+3 of an Italian keyboard
    // give superscripts; circled digits, Roman numerals and fractions come by paste or IME.
    const QString others = QStringLiteral("1\u00B25\u00B303\u2460\u21652\u00BD024");
    QTest::newRow("superscripts, circled, Roman, fractions") << others << false;
    QTest::newRow("superscripts, circled, Roman, fractions, composed") << others << true;
}

// Whatever digits the user types, the field holds, reports and stores ASCII, and
// what it reports it takes back.
void TstDat::digitsComeBackAscii()
{
    QFETCH(QString, typed);
    QFETCH(bool, composed);
    const QString date = QStringLiteral("15/03/2024");
    Host h;
    h.setDate(QString());
    h.enter();
    h.box()->setCursorPosition(0);
    // Each character goes in as its own event: either a key press with an unknown key code and the
    // character as text, or an input method commit. Characters that are not decimal digits are
    // refused, so both rows of other number characters still end at 15/03/2024.
    for (const QChar c : typed) {
        if (composed) {
            QInputMethodEvent e;
            e.setCommitString(QString(c));
            QApplication::sendEvent(h.box(), &e);
        } else {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(h.box(), &e);
        }
    }
    QCOMPARE(h.editText(), date);
    QCOMPARE(h.stringA(), date);
    h.leave();
    QCOMPARE(h.stringA(), date);
    // Putting back the text the field reported must succeed, so what it reports is accepted as
    // input.
    QVERIFY(dispPut(h.field, QStringLiteral("StringA"), h.stringA()));
    PropertyBag bag;
    writeProperties(h.field, bag);
    auto d = make();
    readProperties(d.get(), bag);
    QCOMPARE(qobject_cast<QLineEdit*>(d->focusProxy())->displayText(), date);
    QCOMPARE(dispGet(d.get(), QStringLiteral("StringA")).toString(), date);
    // A text put by a host in other digits is taken in ASCII too.
    QVERIFY(dispPut(d.get(), QStringLiteral("StringA"), QStringLiteral("\u0663\u0661/12/2024")));
    QCOMPARE(dispGet(d.get(), QStringLiteral("StringA")).toString(), QStringLiteral("31/12/2024"));
}

// A bag's Enabled sets only the property. After the box is disabled, reading true again leaves the
// box disabled, and an empty bag gives the default false.
void TstDat::restoredEnabledLeavesTheBox()
{
    auto c = make();
    auto* box = qobject_cast<QLineEdit*>(c->focusProxy());
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Enabled"), true, false);
    readProperties(c.get(), bag);
    QCOMPARE(dispGet(c.get(), QStringLiteral("Enabled")).toBool(), true);
    QVERIFY(box->isEnabled());
    QVERIFY(dispPut(c.get(), QStringLiteral("Enabled"), false));
    readProperties(c.get(), bag);
    QCOMPARE(dispGet(c.get(), QStringLiteral("Enabled")).toBool(), true);
    QVERIFY(!box->isEnabled()); // the stored flag does not touch the box
    readProperties(c.get(), PropertyBag());
    QCOMPARE(dispGet(c.get(), QStringLiteral("Enabled")).toBool(), false);
}

// Each unreadable bag value gives the default rather than an error. A text that is no date, and a
// StringA holding non-digits, give the empty mask. A non-number FntSize gives 8, the colour above
// white gives 0xFFFFFF, and fonts given for Heig and Prompt give 285 and an empty prompt.
void TstDat::badBagValuesGiveDefaults()
{
    auto c = make();
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Text"), QStringLiteral("31 aprile"));
    bag.WriteProperty(QStringLiteral("FntSize"), QStringLiteral("grande"));
    bag.WriteProperty(QStringLiteral("BackColor"), qint64(0x8000000F));
    bag.WriteProperty(QStringLiteral("Heig"), QFont());
    bag.WriteProperty(QStringLiteral("Prompt"), QFont());
    // What an older version let in: superscripts typed with AltGr.
    bag.WriteProperty(QStringLiteral("StringA"), QStringLiteral("1\u00B2/0\u00B3/2024"));
    readProperties(c.get(), bag);
    QCOMPARE(qobject_cast<QLineEdit*>(c->focusProxy())->displayText(), QStringLiteral("__/__/____"));
    QCOMPARE(dispGet(c.get(), QStringLiteral("FntSize")).toFloat(), 8.0f);
    QCOMPARE(dispGet(c.get(), QStringLiteral("BackColor")).toInt(), 0xFFFFFF);
    QCOMPARE(dispGet(c.get(), QStringLiteral("Heig")).toInt(), 285);
    QCOMPARE(dispGet(c.get(), QStringLiteral("Prompt")).toString(), QString());
    QCOMPARE(dispGet(c.get(), QStringLiteral("StringA")).toString(), QStringLiteral("__/__/____"));
    // The default text read back must be accepted when put again.
    QVERIFY(dispPut(c.get(), QStringLiteral("StringA"), dispGet(c.get(), QStringLiteral("StringA"))));
}

QTEST_MAIN(TstDat)
#include "tst_dat.moc"
