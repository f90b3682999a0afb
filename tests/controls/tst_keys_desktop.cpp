// The controls under a real keyboard (an X server with a window manager and an Italian
// layout, see tests/e2e/controls_keys.sh): the keys go through the desktop's keymap, so
// AltGr+2 and AltGr+3 reach the field as the superscripts they type, and a dead key and a
// letter as the accented letter the desktop's compose makes of them. Offscreen there is
// no keymap to go through.
#include "controls/Ordalis.h"

#include "support/TestEnv.h"
#include "support/XdoKeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Ordalis;

namespace
{

// The user types the keys (as xdotool names them) into the field of an active window, then
// leaves it with Tab for the line edit after it.
void typeThenLeave(QWidget& window, QWidget* field, QLineEdit* other, const QStringList& keys)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->focusProxy()->hasFocus());
    xdoKeysThenTab(keys);
    QTRY_VERIFY(other->hasFocus());
}

} // namespace

class TstKeysDesktop : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a desktop with a keyboard map (tests/e2e/controls_keys.sh)");
    }

    void typedOnTheDesktop_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("tagZ");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("keys"); // as xdotool names them; the field is left after them
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("result");
        const QString altGr = QStringLiteral("ISO_Level3_Shift+");
        QTest::newRow("date with AltGr+2 and AltGr+3 between its digits")
            << "Ordalis.Dat_" << "" << "" << QStringList{"Home", "1", altGr + "2", "5", altGr + "3", "0", "3", "2", "0", "2", "4"}
            << "StringA" << "15/03/2024";
        QTest::newRow("date, P on its first day")
            << "Ordalis.Dat_" << "" << "01/01/1000" << QStringList{"p"} << "StringA" << "01/01/1000";
        QTest::newRow("date typed as written by hand, 1/2/2024")
            << "Ordalis.Dat_" << "" << "" << QStringList{"Home", "1", "slash", "2", "slash", "2", "0", "2", "4"}
            << "StringA" << "01/02/2024";
        QTest::newRow("date with a dead key and a letter between its digits")
            << "Ordalis.Dat_" << "" << "" << QStringList{"Home", "1", "dead_acute", "e", "5", "0", "3", "2", "0", "2", "4"}
            << "StringA" << "15/03/2024";
        QTest::newRow("number, point typed before the minus")
            << "Ordalis.Txt_" << "N2" << "" << QStringList{"minus", "3", "Home", "period"} << "Text" << "-3,00";
    }

    // Typed into a field of a window by the desktop's keyboard, then left with Tab: the
    // field holds the expected value, and a host that puts it back is not refused.
    void typedOnTheDesktop()
    {
        QFETCH(QString, progId);
        QFETCH(QString, tagZ);
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, property);
        QFETCH(QString, result);
        TestEnv env;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Campi"));
        window.resize(320, 100);
        QWidget* field = createControl(progId, &window);
        field->setGeometry(10, 10, 200, 22);
        auto* other = new QLineEdit(&window);
        other->setGeometry(10, 50, 200, 22);
        if (!tagZ.isEmpty()) {
            QVERIFY(dispPut(field, QStringLiteral("TagZ"), tagZ));
            QVERIFY(dispPut(field, QStringLiteral("MaxLength"), 20));
        }
        QVERIFY(dispPut(field, property, start));
        typeThenLeave(window, field, other, keys);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(dispGet(field, property).toString(), result);
        QVERIFY(dispPut(field, property, dispGet(field, property)));
    }

    void deadKeysOnTheDesktop_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("keys"); // after End; the field is left after them
        QTest::addColumn<QString>("result");
        // The Italian layout has dead_acute and dead_grave on AltGr; the desktop's compose
        // makes the accented letter of the dead key and the letter after it.
        const QString start = QStringLiteral("PERCH");
        QTest::newRow("locked, dead acute and e") << true << QStringList{"dead_acute", "e"} << start;
        QTest::newRow("locked, dead grave and A") << true << QStringList{"dead_grave", "A"} << start;
        // An accented small letter stays as typed; a capital comes with Shift.
        QTest::newRow("open, dead acute and e")
            << false << QStringList{"dead_acute", "e"} << start + QString::fromUtf8("é");
        QTest::newRow("open, dead acute and E")
            << false << QStringList{"dead_acute", "E"} << start + QString::fromUtf8("É");
        QTest::newRow("open, dead grave and A")
            << false << QStringList{"dead_grave", "A"} << start + QString::fromUtf8("À");
    }

    // A text field with dead keys on the desktop: a locked one keeps its text, has no
    // change to report and leaves the window nothing to save; an open one takes the
    // composed letter as its typing rule says.
    void deadKeysOnTheDesktop()
    {
        QFETCH(bool, locked);
        QFETCH(QStringList, keys);
        QFETCH(QString, result);
        TestEnv env;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Campi"));
        window.resize(320, 100);
        QWidget* field = createControl(QStringLiteral("Ordalis.Txt_"), &window);
        field->setGeometry(10, 10, 200, 22);
        auto* other = new QLineEdit(&window);
        other->setGeometry(10, 50, 200, 22);
        QVERIFY(dispPut(field, QStringLiteral("Text"), QStringLiteral("PERCH")));
        QVERIFY(dispPut(field, QStringLiteral("Locked"), locked));
        int changes = 0;
        dispConnect(field, QStringLiteral("Change"), this, [&changes](const QVariantList&) { ++changes; });
        typeThenLeave(window, field, other, QStringList{QStringLiteral("End")} + keys);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(dispGet(field, QStringLiteral("Text")).toString(), result);
        QCOMPARE(changes, locked ? 0 : 1);
        QCOMPARE(dispGet(field, QStringLiteral("MskModified")).toBool(), !locked);
    }
};

QTEST_MAIN(TstKeysDesktop)
#include "tst_keys_desktop.moc"
