// The printing windows' read-only boxes under a real keyboard (an X server with a window
// manager and the Italian layout, see tests/e2e/readonly_boxes.sh): the dead keys on AltGr
// and a letter reach the focused box as the accented letter the desktop's compose makes.
// A locked box keeps what the settings file or the font dialog put in it, and the window
// saves that; an open one takes the letter as ever. Offscreen there is no keymap.
#include "platform/IniFile.h"
#include "printing/FPP_.h"
#include "printing/FormPRT.h"
#include "printing/PRT_InitPrinter.h"
#include "ReadOnlyRig.h"
#include "support/XdoKeys.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace
{

using namespace ReadOnlyRigData;
using Rig = ReadOnlyRig;

// The user reaches the box with Tab (its whole text selected), types the keys (as xdotool
// names them) and leaves it with Tab.
void typeThenLeave(QWidget& window, QLineEdit* box, const QStringList& keys)
{
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(box->hasSelectedText() || box->text().isEmpty());
    xdoKeysThenTab(keys);
    QTRY_VERIFY(!box->hasFocus());
}

} // namespace

class TstReadOnlyDesktop : public QObject
{
    Q_OBJECT
  private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a desktop with a keyboard map (tests/e2e/readonly_boxes.sh)");
    }

    void printerSetUp_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("key");    // the box's key in the printer's section
        QTest::addColumn<QString>("result"); // shown, then saved by OK
        QTest::newRow("locked lines, dead acute and e")
            << "Txt_H" << QStringList{"dead_acute", "e"} << "Lunghezza"
            << "66";
        QTest::newRow("locked font, End, dead grave and a")
            << "Txt_Nor" << QStringList{"End", "dead_grave", "a"} << "FontNorm"
            << "Courier New";
        QTest::newRow("locked size, dead acute and E")
            << "Txt_DComp" << QStringList{"dead_acute", "E"} << "FontCSiz"
            << "7";
        // The keys do reach the window: an open box takes the letter.
        QTest::newRow("open top lines, End, dead acute and e")
            << "Txt_RTop" << QStringList{"End", "dead_acute", "e"} << "Top" << QString::fromUtf8("2é");
    }

    // "Parametri Stampante": a locked box keeps the file's value and OK saves that in the
    // printer's section (closing then loads the printer from it).
    void printerSetUp()
    {
        QFETCH(QString, box);
        QFETCH(QStringList, keys);
        QFETCH(QString, key);
        QFETCH(QString, result);
        Rig rig;
        FormPRT& f = FormPRT::instance();
        f.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* edit = f.findChild<QLineEdit*>(box);
        QVERIFY(edit);
        typeThenLeave(f, edit, keys);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(edit->text(), result);
        f.Cmd_OK->click();
        QVERIFY(!FormPRT::isLoaded());
        QCOMPARE(IniFile::read(Prt, PrinterSection, key, QStringLiteral("<none>")), result);
    }

    // The print destination's printer box shows the current printer, whatever is typed.
    void printDestination()
    {
        Rig rig;
        FPP_& f = FPP_::instance();
        f.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.Txt_PRT->isEnabled());
        const QString shown = f.Txt_PRT->text();
        QVERIFY(shown.startsWith(QLatin1String("Ufficio")));
        typeThenLeave(f, f.Txt_PRT, QStringList{QStringLiteral("dead_acute"), QStringLiteral("e")});
        if (QTest::currentTestFailed()) return;
        QCOMPARE(f.Txt_PRT->text(), shown);
    }
};

QTEST_MAIN(TstReadOnlyDesktop)
#include "tst_readonly_desktop.moc"
