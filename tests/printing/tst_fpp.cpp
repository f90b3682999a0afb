/*
 * Drives the print-destination window FPP_ inside a fake environment and checks three things: what
 * the window shows, what it hands back through G_DestStampa, and what it writes as Dest and View
 * under [Stampa] in QOR_PLCR.INI. Each test builds a Rig, which writes a two-printer QOR_PRT.INI
 * and selects Ufficio; its destructor unloads FPP_, FormPRT and F_DbP and clears G_DestStampa, so
 * no window or proposal carries into the next test. Rig::ask shows the window modally through
 * setModalRunner and runs the test's body while it is up. Rig::open shows it modelessly. Dialog
 * answers are queued on the fake environment before the action that asks, and its recorded calls
 * are checked afterwards.
 */
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "platform/IniFile.h"
#include "platform/printers/FakePrinterCatalog.h"
#include "platform/printers/PrinterObject.h"
#include "printing/FPP_.h"
#include "printing/F_DbP.h"
#include "printing/FormPRT.h"
#include "printing/PRT_Globals.h"
#include "printing/PRT_InitPrinter.h"
#include "support/PrinterRig.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

namespace
{

// Settings file, read and written under the test environment's windows folder.
const QString Plcr = QStringLiteral("QOR_PLCR.INI");
const QString Sec = QStringLiteral("Stampa");

// Builds one section with CRLF lines: the header, then the caller's lines, then the keys every
// printer shares. For example, printerSection("Grande,LPT2:", "Lunghezza=72\r\n...") gives
// "[Grande,LPT2:]\r\nLunghezza=72\r\n...Colore=1\r\n...".
QByteArray printerSection(const QByteArray& name, const QByteArray& lines)
{
    return "[" + name + "]\r\n" + lines +
           "Colore=1\r\nTop=2\r\nBottom=2\r\nLandscape=0\r\nFontNorm=Courier New\r\nFontNSiz=12\r\n"
           "FontComp=Courier New\r\nFontCSiz=7\r\nFontSComp=Courier New\r\nFontSCSiz=6\r\n";
}

// Two installed printers, Ufficio the default.
QByteArray printersIni()
{
    // Default points at Ufficio,LPT1:, the key that Rig passes to PRT_InitPrinter. Grande,LPT2: is
    // the second printer, which comingBack picks in FormPRT.
    return "[System]\r\nPrinter=Ufficio,HP LaserJet,LPT1:\r\n" +
           printerSection("Default", "Printer=Ufficio,LPT1:\r\nLunghezza=66\r\nLarghezza=80\r\n") +
           printerSection("Ufficio,LPT1:", "Lunghezza=66\r\nLarghezza=80\r\n") +
           printerSection("Grande,LPT2:", "Lunghezza=72\r\nLarghezza=132\r\n");
}

// Destroys objects queued by deleteLater, so the isLoaded and visibility checks see the state
// after a window's unload has taken effect.
void flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Rig : PrinterRig {
    explicit Rig(bool printers = true) : PrinterRig(printers)
    {
        // The printers file is written before PRT_InitPrinter is called. Rig(false) skips both,
        // which leaves the printer field empty in noPrinter.
        if (printers) {
            env.writeFile(env.winDir() + QStringLiteral("QOR_PRT.INI"), printersIni());
            PRT_InitPrinter(QStringLiteral("Ufficio,LPT1:"));
        }
        // A proposal left over from earlier code would otherwise reach the next load.
        G_DestStampa.clear();
    }
    ~Rig()
    {
        // Unloads the printer set-up, the print-to-disk window and the destination window,
        // whichever are loaded.
        FormPRT::unloadInstance();
        F_DbP::unloadInstance();
        FPP_::unloadInstance();
        G_DestStampa.clear();
    }
    void settings(const QByteArray& body) const
    {
        // An empty body writes no file at all, which is the "no settings" case. Otherwise the body
        // goes under a [Stampa] header.
        if (!body.isEmpty()) env.writeFile(env.winDir() + Plcr, "[Stampa]\r\n" + body);
    }
    // The key's value as the file holds it, blanks included.
    QString raw(const QString& key) const
    {
        const QString all = QString::fromUtf8(TestEnv::readFile(env.winDir() + Plcr));
        // MultilineOption lets ^ and $ match at each line. The \r before $ is needed because the
        // file uses CRLF and $ stops before the \n. The captured text keeps leading blanks, so "
        // 1" and "1" stay distinct.
        const QRegularExpression re(QStringLiteral("^") + key + QStringLiteral("=(.*)\r$"),
                                    QRegularExpression::MultilineOption);
        const auto m = re.match(all);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("<none>");
    }
    // Shown as its caller shows it: the proposal in G_DestStampa, then modally, body
    // driving it while it is up. Answers what the caller reads back.
    QString ask(const QString& proposal, const std::function<void(FPP_&)>& body)
    {
        G_DestStampa = proposal;
        // The runner captures body by reference. This is valid only because ShowModal returns
        // before ask does. The body is skipped when activation has already unloaded the window.
        setModalRunner([&body](VbForm& w) {
            w.show();
            w.Activate();
            if (!w.isUnloaded()) body(static_cast<FPP_&>(w));
        });
        FPP_::instance().ShowModal();
        // Cleared so that a later modal window is not driven by this body. The flush then lets the
        // unload finish before the caller's value is read.
        setModalRunner({});
        flush();
        return G_DestStampa;
    }
    FPP_& open(const QString& proposal)
    {
        // Modeless: the test gets the instance back and drives it directly, with no runner.
        G_DestStampa = proposal;
        FPP_& f = FPP_::instance();
        f.Show();
        return f;
    }
};

// Types text into w key by key, as the keyboard sends it (letters outside ASCII too).
void type(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        // ASCII letters send the upper-case key code with the original text. For example, 'a'
        // sends Key_A with text "a". Anything at 128 or above, such as 'é', sends Key_unknown with
        // its own text.
        const int key = c.toUpper().unicode() < 128 ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

int optionOf(const FPP_& f)
{
    // 0 for the printer option, 1 for the file option, -1 if neither is checked.
    return f.Opt_PRT[0]->isChecked() ? 0 : f.Opt_PRT[1]->isChecked() ? 1 : -1;
}

} // namespace

class TstFPP : public QObject
{
    Q_OBJECT
  private slots:
    // Checks the fixed geometry, texts, tooltips, status panels and tab order of the window.
    void layout()
    {
        Rig rig;
        FPP_& f = FPP_::instance();
        // Loaded, not yet active: the printer name as the record holds it, blank-filled.
        QCOMPARE(f.Txt_PRT->text(), QStringLiteral("Ufficio,LPT1:").leftJustified(80));
        QVERIFY(!f.Txt_PRT->isEnabled());
        f.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("Stampa"));
        QCOMPARE(f.size(), QSize(387, 310));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        struct Place {
            QWidget* w;
            QWidget* parent;
            QRect at;
            QString text;
            QString tip;
        };
        const QList<Place> places{
            {f.Frm_Bottom, &f, {0, 152, 385, 137}, {}, {}},
            {f.Frame2, f.Frm_Bottom, {8, 0, 369, 78}, "Destinazione", {}},
            {f.Opt_PRT[0], f.Frame2, {7, 21, 78, 15}, "Stampante", {}},
            {f.Txt_PRT, f.Frame2, {88, 21, 273, 19}, "Ufficio,LPT1:",
             "Doppio-Click per Cambio/Parametri Stampante"},
            {f.Opt_PRT[1], f.Frame2, {7, 49, 43, 15}, "File", {}},
            {f.Txt_FIL, f.Frame2, {88, 48, 271, 19}, {}, {}},
            {f.Cmd_PRT, f.Frm_Bottom, {33, 92, 78, 36}, "Stampa", {}},
            {f.Cmd_View, f.Frm_Bottom, {129, 92, 78, 36}, "Vedi file", "Click Destro per Stampe su Disco"},
            {f.Chk_View, f.Frm_Bottom, {209, 100, 17, 17}, {}, "Visualizza file al termine della stampa !!"},
            {f.Chk_Quit, f.Frm_Bottom, {273, 92, 78, 36}, "Abbandona", "ESC per Abbandonare la Stampa."},
        };
        // Each entry is checked for parent, geometry, its text (button text, line-edit text or
        // group title, by widget kind) and tooltip.
        for (const Place& p : places) {
            QCOMPARE(p.w->parentWidget(), p.parent);
            QCOMPARE(p.w->geometry(), p.at);
            QString text;
            if (auto* b = qobject_cast<QAbstractButton*>(p.w)) text = b->text();
            if (auto* e = qobject_cast<QLineEdit*>(p.w)) text = e->text();
            if (auto* g = qobject_cast<QGroupBox*>(p.w)) text = g->title();
            QCOMPARE(text, p.text);
            QCOMPARE(p.w->toolTip(), p.tip);
        }
        QVERIFY(f.Txt_PRT->isReadOnly());
        QCOMPARE(f.Txt_PRT->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(f.Cmd_PRT->isDefault());
        QVERIFY(!f.Chk_View->isChecked());
        QCOMPARE(f.Chk_View->text(), QString());
        // The status bar: message, three empty indicators, time and date of the clock.
        QCOMPARE(f.St_Status->geometry().bottom(), f.height() - 1);
        const QList<QLabel*> panels = f.St_Status->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        // Direct children only, in creation order: the message panel, three indicator panels, then
        // time and date.
        QCOMPARE(panels, (QList<QLabel*>{f.Pan_Msg, f.Pan_Num, f.Pan_Caps, f.Pan_Ins, f.Pan_Time, f.Pan_Date}));
        for (QLabel* l : {f.Pan_Msg, f.Pan_Num, f.Pan_Caps, f.Pan_Ins})
            QCOMPARE(l->text(), QString());
        // The expected clock text is constant, so the test environment's clock must be fixed for
        // these two checks to hold.
        QCOMPARE(f.Pan_Time->text(), QStringLiteral("09:00"));
        QCOMPARE(f.Pan_Date->text(), QStringLiteral("10/12/2026"));

        // Tab order, the file field's focus colour (the file option must be on for it).
        f.Opt_PRT[1]->click();
        f.Txt_FIL->setFocus();
        QTRY_VERIFY(f.Txt_FIL->hasFocus());
        // Focus turns the field's base light yellow. Tab restores white as focus moves on.
        QCOMPARE(f.Txt_FIL->palette().color(QPalette::Base), QColor(255, 255, 128));
        QTest::keyClick(f.Txt_FIL, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), f.Cmd_PRT);
        QCOMPARE(f.Txt_FIL->palette().color(QPalette::Base), QColor(Qt::white));
        // The tab order after the file field is Stampa, Abbandona, the view tick, then Vedi file.
        // Each step tabs from whatever holds focus now.
        for (QWidget* w : {static_cast<QWidget*>(f.Chk_Quit), static_cast<QWidget*>(f.Chk_View),
                           static_cast<QWidget*>(f.Cmd_View)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), w);
        }
        // A picture saved into the build folder. Nothing in the test reads it back.
        f.grab().save(QStringLiteral(PLICORA_BUILD_DIR "/FPP_.png"));
    }

    // What activation shows from the stored keys, and the proposal taken at load.
    void activation_data()
    {
        // stored is the [Stampa] body; option is the expected radio (0 printer, 1 file); ticked is
        // the expected view tick.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("no settings") << QByteArray() << 0 << false;
        // Dest 1 selects the file. Per the next rows, Dest 7 also does, while -3 and a non-number
        // select the printer.
        QTest::newRow("file, view") << QByteArray("Dest=1\r\nView=1\r\n") << 1 << true;
        QTest::newRow("Dest 7 is the file") << QByteArray("Dest=7\r\n") << 1 << false;
        // View with a leading blank still ticks, while View 2 and View x leave it unticked.
        QTest::newRow("Dest -3 is the printer") << QByteArray("Dest=-3\r\nView= 1\r\n") << 0 << true;
        QTest::newRow("Dest x is the printer") << QByteArray("Dest=x\r\nView=x\r\n") << 0 << false;
        QTest::newRow("View 2 leaves it unticked") << QByteArray("Dest=1\r\nView=2\r\n") << 1 << false;
    }
    void activation()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, option);
        QFETCH(bool, ticked);
        Rig rig;
        rig.settings(stored);
        FPP_& f = rig.open(QStringLiteral("LISTA.DBP"));
        // Loading takes the proposal and empties the caller's variable. G_IniRet ends up equal to
        // the option shown.
        QCOMPARE(G_DestStampa, QString());
        QCOMPARE(G_IniRet, option);
        QCOMPARE(optionOf(f), option);
        // Only the field of the chosen option is enabled.
        QCOMPARE(f.Txt_FIL->isEnabled(), option == 1);
        QCOMPARE(f.Txt_PRT->isEnabled(), option == 0);
        QCOMPARE(f.Chk_View->isChecked(), ticked);
        QCOMPARE(f.Txt_PRT->text(), QStringLiteral("Ufficio,LPT1:"));
        QCOMPARE(f.Txt_FIL->text(), QStringLiteral("LISTA.DBP"));
        // The option rule follows a click.
        f.Opt_PRT[1 - option]->click();
        QCOMPARE(f.Txt_FIL->isEnabled(), option == 0);
        QCOMPARE(f.Txt_PRT->isEnabled(), option == 1);
    }

    // Every way out: what the caller reads back and what the keys hold.
    void closing_data()
    {
        // road is the way out; option and tick are what the body sets; expected is what the caller
        // reads back; dest and view are the raw saved keys.
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("view");
        // Every road saves the keys, abandons included. View is written with a leading blank and
        // Dest without one. The result is empty unless printing is confirmed.
        QTest::newRow("Abbandona") << "quit" << 1 << true << "" << "1" << " 1";
        QTest::newRow("Esc") << "esc" << 0 << true << "" << "0" << " 1";
        QTest::newRow("close box") << "close" << 1 << false << "" << "1" << " 0";
        QTest::newRow("Stampa No") << "no" << 1 << true << "" << "1" << " 1";
        // A confirmed print answers "printer" for the printer option, or the file field's text for
        // the file option.
        QTest::newRow("Stampa Yes, printer") << "yes" << 0 << false << "printer" << "0" << " 0";
        QTest::newRow("Stampa Yes, file") << "yes" << 1 << true << "ALTRO NOME.TXT" << "1" << " 1";
        // Return in the file field acts like Stampa, confirmation question included.
        QTest::newRow("Enter in the file field") << "enter" << 1 << false << "ALTRO NOME.TXT" << "1" << " 0";
        // Return on a focused Abbandona abandons instead of triggering the default Stampa button.
        QTest::newRow("Enter on Abbandona") << "enter on quit" << 1 << true << "" << "1" << " 1";
    }
    void closing()
    {
        QFETCH(QString, road);
        QFETCH(int, option);
        QFETCH(bool, tick);
        QFETCH(QString, expected);
        QFETCH(QString, dest);
        QFETCH(QString, view);
        Rig rig;
        // The stored keys are the opposite of what the body sets (Dest 1-option, View inverted
        // from tick), so the saved values prove a write took place.
        rig.settings("Dest=" + QByteArray::number(1 - option) + "\r\nView=" + (tick ? "0" : "1") + "\r\n");
        G_Risp = 0;
        const QString got = rig.ask(QStringLiteral("LISTA.DBP"), [&](FPP_& f) {
            f.Opt_PRT[option]->click();
            f.Chk_View->setChecked(tick);
            // A file name held by the field whatever the option (the printer ignores it).
            f.Txt_FIL->setText(QStringLiteral("ALTRO NOME.TXT"));
            if (road == QLatin1String("quit")) {
                f.Chk_Quit->click();
            } else if (road == QLatin1String("esc")) {
                QTest::keyClick(f.Opt_PRT[option], Qt::Key_Escape);
            } else if (road == QLatin1String("close")) {
                f.close();
            } else if (road == QLatin1String("enter on quit")) {
                f.Chk_Quit->setFocus();
                QTest::keyClick(f.Chk_Quit, Qt::Key_Return);
            } else {
                // Queued before the click because the question is asked inside it. "No" still
                // closes the window, with an empty result.
                rig.env.dialogs().answer(road == QLatin1String("no") ? vb::No : vb::Yes);
                if (road == QLatin1String("enter"))
                    QTest::keyClick(f.Txt_FIL, Qt::Key_Return);
                else
                    f.Cmd_PRT->click();
            }
        });
        QCOMPARE(got, expected);
        QVERIFY(!FPP_::isLoaded());
        QCOMPARE(rig.raw(QStringLiteral("Dest")), dest);
        QCOMPARE(rig.raw(QStringLiteral("View")), view);
        const auto& calls = rig.env.dialogs().calls;
        // Only the roads that try to print ask, once each, with a Yes/No question icon. G_Risp
        // then holds the answer.
        const bool asked = road == QLatin1String("yes") || road == QLatin1String("no") ||
                           road == QLatin1String("enter");
        QCOMPARE(calls.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(calls.at(0).text, QStringLiteral("Confermi stampa?"));
            QCOMPARE(calls.at(0).title, QStringLiteral("Stampa"));
            QCOMPARE(calls.at(0).buttons(), int(vb::YesNo));
            QCOMPARE(calls.at(0).icon(), int(vb::Question));
            QCOMPARE(G_Risp, road == QLatin1String("no") ? int(vb::No) : int(vb::Yes));
        }
    }

    // The settings file turned into a folder while the window is up: each road that closes it
    // asks whether to close all the same, and "No" keeps it open with the clerk's choice. No
    // print goes on afterwards unless the clerk asks again: closing it then by its close box,
    // once the folder is gone, is an abandon, and saves the choice.
    void closingRefused_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Abbandona") << "quit";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
        QTest::newRow("Stampa Yes") << "print";
    }
    void closingRefused()
    {
        QFETCH(QString, road);
        Rig rig;
        // Stored values opposite to the body's choice (file option, ticked), so the final save can
        // be told apart.
        rig.settings("Dest=0\r\nView= 0\r\n");
        const QString path = rig.env.winDir() + Plcr;
        const QString got = rig.ask(QStringLiteral("LISTA.DBP"), [&](FPP_& f) {
            f.Opt_PRT[1]->click();
            f.Chk_View->setChecked(true);
            // Replacing the file with a directory of the same path makes saving the settings fail.
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            // The print road first answers Yes to "Confermi stampa?"; every road then answers No
            // to closing anyway.
            if (road == QLatin1String("print")) rig.env.dialogs().answer(vb::Yes);
            rig.env.dialogs().answer(vb::No);
            if (road == QLatin1String("quit"))
                f.Chk_Quit->click();
            else if (road == QLatin1String("esc"))
                QTest::keyClick(f.Opt_PRT[1], Qt::Key_Escape);
            else if (road == QLatin1String("close"))
                f.close();
            else
                f.Cmd_PRT->click();
            // Lets any queued deletion happen, so that a wrongful unload would show in the checks
            // below.
            flush();
            const auto& calls = rig.env.dialogs().calls;
            QVERIFY(rig.env.dialogs().allAnswered());
            QVERIFY2(calls.last().text.contains(
                         QStringLiteral("Chiudo comunque la finestra, perdendo le impostazioni ?")),
                     qPrintable(calls.last().text));
            QVERIFY(FPP_::isLoaded());
            QVERIFY(f.isVisible());
            QVERIFY(f.Opt_PRT[1]->isChecked());
            QVERIFY(f.Chk_View->isChecked());

            // The folder goes, so the close box can save. The result stays empty, as an abandon,
            // and the keys hold the choice kept after the refusal.
            QVERIFY(QDir(path).removeRecursively());
            f.close();
        });
        QCOMPARE(got, QString());
        QVERIFY(!FPP_::isLoaded());
        QCOMPARE(rig.raw(QStringLiteral("Dest")), QStringLiteral("1"));
        QCOMPARE(rig.raw(QStringLiteral("View")), QStringLiteral(" 1"));
    }

    // Typing in the file field: upper case, the typing limit, a long proposal kept whole.
    void typing_data()
    {
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The field takes at most 35 characters by typing. A longer proposal such as n40 is still
        // shown whole.
        const QString n35 = QStringLiteral("A").repeated(35);
        const QString n40 = QStringLiteral("B").repeated(40);
        QTest::newRow("lower case") << "" << "abc" << "ABC";
        // Letters are upper-cased; digits, punctuation and 'é' come out unchanged.
        QTest::newRow("other keys unchanged") << "" << "z1-é.Txt" << "Z1-é.TXT";
        QTest::newRow("a 36th character refused") << n35 << "x" << n35;
        // 33 plus "xyz": X and Y bring it to 35, and Z is refused.
        QTest::newRow("up to 35") << QStringLiteral("C").repeated(33) << "xyz"
                                  << QStringLiteral("C").repeated(33) + QStringLiteral("XY");
        QTest::newRow("40-character proposal kept") << n40 << "q" << n40;
    }
    void typing()
    {
        QFETCH(QString, proposal);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Rig rig;
        // Dest=1 selects the file option, so the field is enabled and takes keys.
        rig.settings("Dest=1\r\n");
        const QString got = rig.ask(proposal, [&](FPP_& f) {
            QCOMPARE(f.Txt_FIL->text(), proposal);
            f.Txt_FIL->setFocus();
            // Caret at the end without a selection, so typed characters append to the proposal.
            f.Txt_FIL->end(false);
            type(f.Txt_FIL, typed);
            QCOMPARE(f.Txt_FIL->text(), expected);
            rig.env.dialogs().answer(vb::Yes);
            f.Cmd_PRT->click();
        });
        // The confirmed print hands back the field exactly as edited.
        QCOMPARE(got, expected);
    }

    // A paste in the file field obeys the same rules as typing.
    void paste_data()
    {
        QTest::addColumn<QString>("proposal");
        // caret is end, all (with the proposal selected) or start.
        QTest::addColumn<QString>("caret"); // end, all (selected) or start
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("expected");
        const QString n40 = QStringLiteral("B").repeated(40);
        QTest::newRow("lower case") << "" << "end" << "lista.dbp"
                                    << "LISTA.DBP";
        // A 40-character clip is cut to the 35 that fit.
        QTest::newRow("cut at 35") << "" << "end" << QStringLiteral("x").repeated(40)
                                   << QStringLiteral("X").repeated(35);
        QTest::newRow("after a proposal, up to 35")
            << QStringLiteral("C").repeated(33) << "end" << "xyz" << QStringLiteral("C").repeated(33) + "XY";
        QTest::newRow("40-character proposal: refused, kept whole") << n40 << "end" << "q" << n40;
        // Selecting the 40-character proposal lets the paste replace it, bringing the text back
        // under the limit.
        QTest::newRow("over the selected proposal") << n40 << "all" << "abc"
                                                    << "ABC";
        // Newlines in the clip are removed, not kept or turned into blanks.
        QTest::newRow("line breaks dropped") << "" << "end" << "ab\ncd"
                                             << "ABCD";
        // The caret says where a letter that the text already holds was put.
        QTest::newRow("before the same letter") << "lista.dbp" << "start" << "l" << "Llista.dbp";
    }
    void paste()
    {
        QFETCH(QString, proposal);
        QFETCH(QString, caret);
        QFETCH(QString, clip);
        QFETCH(QString, expected);
        Rig rig;
        rig.settings("Dest=1\r\n");
        // Set before the window opens, so Ctrl+V inside the body reads it.
        QGuiApplication::clipboard()->setText(clip);
        const QString got = rig.ask(proposal, [&](FPP_& f) {
            f.Txt_FIL->setFocus();
            if (caret == QLatin1String("all"))
                f.Txt_FIL->selectAll();
            else if (caret == QLatin1String("start"))
                f.Txt_FIL->home(false);
            else
                f.Txt_FIL->end(false);
            QTest::keyClick(f.Txt_FIL, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(f.Txt_FIL->text(), expected);
            rig.env.dialogs().answer(vb::Yes);
            f.Cmd_PRT->click();
        });
        QCOMPARE(got, expected);
    }

    // With the printer option the file field takes no keys.
    void printerOptionLocksTheFileName()
    {
        Rig rig;
        // No settings means the printer option, as in the activation rows, so the file field
        // refuses the typing.
        const QString got = rig.ask(QStringLiteral("LISTA.DBP"), [&](FPP_& f) {
            type(f.Txt_FIL, QStringLiteral("abc"));
            QCOMPARE(f.Txt_FIL->text(), QStringLiteral("LISTA.DBP"));
            rig.env.dialogs().answer(vb::Yes);
            // Return on the printer option prints like Stampa, once the queued Yes confirms it.
            QTest::keyClick(f.Opt_PRT[0], Qt::Key_Return);
        });
        QCOMPARE(got, QStringLiteral("printer"));
    }

    // Back from the printer set-up or the print-to-disk files, activation runs again.
    void comingBack_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("printer");
        QTest::newRow("FormPRT, another printer") << "FormPRT" << "Grande,LPT2:";
        QTest::newRow("F_DbP") << "F_DbP" << "Ufficio,LPT1:";
    }
    void comingBack()
    {
        QFETCH(QString, road);
        QFETCH(QString, printer);
        Rig rig;
        // Stored as file option with view ticked. The changes made below differ from these in
        // every field.
        rig.settings("Dest=1\r\nView=1\r\n");
        FPP_& f = rig.open(QStringLiteral("LISTA.DBP"));
        // The user changes everything, then leaves for the other window.
        f.Opt_PRT[0]->click();
        f.Chk_View->setChecked(false);
        f.Txt_FIL->setText(QStringLiteral("CAMBIATO.TXT"));
        bool shown = false;
        // The runner drives the child window. In FormPRT it picks Grande and confirms; F_DbP it
        // simply unloads.
        setModalRunner([&](VbForm& w) {
            w.show();
            w.Activate();
            shown = true;
            if (auto* prt = qobject_cast<FormPRT*>(&w)) {
                prt->Cmb_Prt->setCurrentIndex(prt->Cmb_Prt->findText(QStringLiteral("Grande,LPT2:")));
                prt->Cmd_OK->click();
            } else {
                QVERIFY(qobject_cast<F_DbP*>(&w));
                w.Unload();
            }
        });
        if (road == QLatin1String("FormPRT")) {
            // Double-click on the printer field, enabled here because the printer option is on,
            // opens FormPRT.
            QTest::mouseDClick(f.Txt_PRT, Qt::LeftButton);
        } else {
            // A right-button release on Vedi file opens F_DbP.
            QTest::mouseRelease(f.Cmd_View, Qt::RightButton);
        }
        setModalRunner({});
        flush();
        QVERIFY(shown);
        QVERIFY(FPP_::isLoaded());
        QVERIFY(!FormPRT::isLoaded() && !F_DbP::isLoaded());
        // On return, activation has reloaded everything. The printer field shows FormPRT's choice.
        // Option, tick and file name go back to the stored keys and the name taken at load, so the
        // unsaved changes are lost. No dialog is asked.
        QCOMPARE(f.Txt_PRT->text(), printer);
        QCOMPARE(f.Txt_FIL->text(), QStringLiteral("LISTA.DBP"));
        QCOMPARE(optionOf(f), 1);
        QVERIFY(f.Txt_FIL->isEnabled());
        QVERIFY(!f.Txt_PRT->isEnabled());
        QVERIFY(f.Chk_View->isChecked());
        QCOMPARE(rig.env.dialogs().calls.size(), 0);
    }

    // "Vedi file": one question titled with the name, the viewer with the name as one argument;
    // a file it could not show, or a viewer that does not start, is told with the path.
    void viewing_data()
    {
        // name is relative to the work folder; there says whether the file is created; answer
        // replies to the question; startsSucceed sets the fake launcher.
        QTest::addColumn<QString>("name"); // under the test's folder
        QTest::addColumn<bool>("there");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("startsSucceed");
        QTest::addColumn<QString>("message"); // after the question; <f> is the path
        // The blank in the name checks that the path reaches the viewer as a single argument.
        QTest::newRow("Yes, a name with blanks") << "stampe/LISTA FATTURE.DBP" << true << int(vb::Yes) << true << "";
        QTest::newRow("No") << "stampe/LISTA.DBP" << true << int(vb::No) << true << "";
        QTest::newRow("Yes, the viewer does not start")
            << "LISTA.DBP" << true << int(vb::Yes) << false
            << "Impossibile avviare il programma :\r\n/usr/bin/vedi\r\nper il file :\r\n<f>";
        QTest::newRow("Yes, no such file") << "LISTA.DBP" << false << int(vb::Yes) << true
                                           << "File da visualizzare : <f>\r\nINESISTENTE !!\r\n\r\n";
    }
    void viewing()
    {
        QFETCH(QString, name);
        QFETCH(bool, there);
        QFETCH(int, answer);
        QFETCH(bool, startsSucceed);
        QFETCH(QString, message);
        Rig rig;
        rig.settings("Dest=1\r\n");
        rig.env.launcher().startsSucceed = startsSucceed;
        const QString file = rig.env.work() + name;
        if (there) rig.env.writeFile(file, "riga\r\n");
        FPP_& f = rig.open(file);
        G_Risp = 42;
        rig.env.dialogs().answer(answer);
        // An error message needs its own queued OK.
        if (!message.isEmpty()) rig.env.dialogs().answer(vb::OK);
        f.Cmd_View->click();
        const auto& calls = rig.env.dialogs().calls;
        QCOMPARE(calls.at(0).text, QStringLiteral("Confermi visualizzazione ?"));
        QCOMPARE(calls.at(0).title, file);
        QCOMPARE(calls.at(0).buttons(), int(vb::YesNo));
        QCOMPARE(calls.at(0).icon(), int(vb::Question));
        QCOMPARE(G_Risp, 42);
        const auto& starts = rig.env.launcher().starts;
        // The viewer starts only when the answer is Yes and the file exists. It starts detached,
        // with the path as its only argument.
        QCOMPARE(starts.size(), answer == vb::Yes && there ? 1 : 0);
        if (!starts.isEmpty()) {
            QCOMPARE(starts.at(0).kind, QStringLiteral("detached"));
            QCOMPARE(starts.at(0).program, QStringLiteral("/usr/bin/vedi"));
            QCOMPARE(starts.at(0).args, QStringList{file});
        }
        QCOMPARE(calls.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty()) {
            QCOMPARE(calls.at(1).text, QString(message).replace(QLatin1String("<f>"), file));
            // An error is shown with the critical icon and one beep. In every case the window
            // stays loaded.
            QCOMPARE(calls.at(1).icon(), int(vb::Critical));
            QCOMPARE(rig.env.dialogs().beeps, 1);
        }
        QVERIFY(FPP_::isLoaded());
    }

    // The save-state members change nothing: fields, keys, the caller's value.
    void saveMembersWithoutEffect()
    {
        Rig rig;
        rig.settings("Dest=1\r\nView=1\r\n");
        // A file option, ticked view, typed name and caller value are set up, so any change by the
        // four members would show.
        FPP_& f = rig.open(QStringLiteral("LISTA.DBP"));
        f.Txt_FIL->setText(QStringLiteral("SCRITTO.TXT"));
        G_DestStampa = QStringLiteral("invariato");
        const QByteArray before = TestEnv::readFile(rig.env.winDir() + Plcr);
        // Each member is called, SetSave with both values. The file's bytes are compared whole
        // afterwards.
        f.AccendiSave();
        f.SetSave(true);
        f.SetSave(false);
        f.SpegniSave();
        QCOMPARE(f.Txt_FIL->text(), QStringLiteral("SCRITTO.TXT"));
        QCOMPARE(optionOf(f), 1);
        QVERIFY(f.Chk_View->isChecked());
        QCOMPARE(f.Pan_Msg->text(), QString());
        QCOMPARE(G_DestStampa, QStringLiteral("invariato"));
        QCOMPARE(TestEnv::readFile(rig.env.winDir() + Plcr), before);
        QVERIFY(FPP_::isLoaded());
        QCOMPARE(rig.env.dialogs().calls.size(), 0);
    }

    // No printer at all: the window still answers.
    void noPrinter()
    {
        // No printers file and no PRT_InitPrinter call, so the printer field is empty.
        Rig rig(false);
        const QString got = rig.ask(QStringLiteral("LISTA.DBP"), [&](FPP_& f) {
            QCOMPARE(f.Txt_PRT->text(), QString());
            rig.env.dialogs().answer(vb::Yes);
            f.Cmd_PRT->click();
        });
        // With no settings the printer option is chosen. It still prints and saves Dest=0.
        QCOMPARE(got, QStringLiteral("printer"));
        QCOMPARE(rig.raw(QStringLiteral("Dest")), QStringLiteral("0"));
    }
};

// QTEST_MAIN supplies main with the QApplication the widgets need. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstFPP)
#include "tst_fpp.moc"
