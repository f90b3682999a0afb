// The controls under a real keyboard (an X server with a window manager and an Italian
// layout, see tests/e2e/controls_keys.sh): the keys go through the desktop's keymap, so
// AltGr+2 and AltGr+3 reach the field as the superscripts they type. Offscreen there is
// no keymap to go through.
#include "controls/Ordalis.h"

#include "support/TestEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace Ordalis;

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
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field->focusProxy()->hasFocus());
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys +
                          QStringList{QStringLiteral("Tab")});
        QVERIFY(xdotool.waitForStarted());
        // The keys come back through the event loop while xdotool sends them.
        QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
        QCOMPARE(xdotool.exitCode(), 0);
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(dispGet(field, property).toString(), result);
        QVERIFY(dispPut(field, property, dispGet(field, property)));
    }
};

QTEST_MAIN(TstKeysDesktop)
#include "tst_keys_desktop.moc"
