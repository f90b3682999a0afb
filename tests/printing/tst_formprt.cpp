/*
 * Drives the printer set-up window FormPRT through its controls and checks what it leaves behind:
 * the QOR_PRT.INI bytes, the global printer record G_PrtSet, the fake catalog's current printer,
 * scripted message and font dialogs, launched programs and the debug log. Each test builds INI
 * text with section, defaults and standardIni, and writes it through a Rig. It then opens the
 * window either modelessly with open or modally with modal, whose runner runs the test body while
 * the window is shown. Rig's destructor unloads both windows, so each test starts with none
 * loaded. Most tests are data-driven, with each _data method supplying the rows its namesake
 * fetches.
 */
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "platform/IniFile.h"
#include "platform/printers/FakePrinterCatalog.h"
#include "platform/printers/PrinterObject.h"
#include "printing/FormPRT.h"
#include "printing/PRT_Globals.h"
#include "printing/PRT_InitPrinter.h"
#include "qor/Cl_QOR.h"
#include "support/PlantedLink.h"
#include "support/PrinterRig.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace
{

// The settings file's bare name: IniFile calls take it as is, while raw writes and reads put the
// test environment's Windows directory in front of it.
const QString Prt = QStringLiteral("QOR_PRT.INI");

// A printer section: the keys a generation writes, some replaced ("Top=5;Larghezza=132").
QByteArray section(const QByteArray& name, const QByteArray& changes = QByteArray())
{
    // Every key with the value a generation gives it, in the order the section is written; changes
    // overwrite these in place.
    QList<QPair<QByteArray, QByteArray>> keys{
        {"Lunghezza", "66"},        {"Larghezza", "80"}, {"Landscape", "0"},         {"Colore", "1"},
        {"Top", "2"},               {"Bottom", "2"},     {"FontNorm", "Courier New"}, {"FontNSiz", "12"},
        {"FontComp", "Courier New"}, {"FontCSiz", "7"},  {"FontSComp", "Courier New"}, {"FontSCSiz", "6"}};
    // "Top=5;Larghezza=132" yields two items; the empty item left by an empty or trailing ";" is
    // skipped.
    for (const QByteArray& c : changes.split(';')) {
        if (c.isEmpty()) continue;
        // The key is the text before the first "=".
        const QByteArray k = c.left(c.indexOf('='));
        bool found = false;
        for (auto& kv : keys)
            if (kv.first == k) {
                // The value is everything after the first "=", so a value may itself contain "=".
                kv.second = c.mid(c.indexOf('=') + 1);
                found = true;
            }
        // A key not in the list, such as Printer from defaults, is added after FontSCSiz.
        if (!found) keys.append({k, c.mid(c.indexOf('=') + 1)});
    }
    // CRLF line ends, as the file is read back split on "\r\n".
    QByteArray out = "[" + name + "]\r\n";
    for (const auto& kv : keys)
        if (kv.second != "<none>") out += kv.first + "=" + kv.second + "\r\n";
    return out;
}

// The [Default] section: the standard keys plus Printer naming the section it copies, then any
// further changes; with no changes, the trailing ";" leaves an empty item that section skips.
QByteArray defaults(const QByteArray& printer, const QByteArray& changes = QByteArray())
{
    return section("Default", "Printer=" + printer + ";" + changes);
}

// The [System] section, whose single Printer value is a comma-separated device, driver and port.
const QByteArray System = "[System]\r\nPrinter=Ufficio,HP LaserJet,LPT1:\r\n";

// [Default] on Ufficio and three printers, the last one not installed.
QByteArray standardIni()
{
    // [Default] matches Ufficio key for key; Grande differs on five keys, including Landscape=1
    // and Larghezza=132, and Vecchia differs only in Top=5, which regenerate later expects to
    // survive.
    return System + defaults("Ufficio,LPT1:") + section("Ufficio,LPT1:") +
           section("Grande,LPT2:", "Lunghezza=72;Larghezza=132;Landscape=1;Top=4;Colore=2") +
           section("Vecchia,LPT3:", "Top=5");
}

// Another window of the program: its activation deactivates the set-up window.
class F_Altra final : public VbFormOf<F_Altra>
{
  public:
    // The object name the program uses to tell this window apart from FormPRT.
    F_Altra() { setObjectName(QStringLiteral("F_Altra")); }
};

void flush()
{
    // Runs pending deleteLater requests, so a window unloaded inside a modal run is destroyed
    // before the next check or opening.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Printer fixture for one test; the flag is passed to PrinterRig, and false gives noPrinterAtAll a
// catalog with no current printer.
struct Rig : PrinterRig {
    explicit Rig(bool printers = true) : PrinterRig(printers) {}
    // Unloads both windows even when a test fails halfway, so a window left open cannot carry into
    // the next test.
    ~Rig()
    {
        FormPRT::unloadInstance();
        F_Altra::unloadInstance();
    }
    // Writes the bytes exactly as given, so encodings and blanks reach the window unchanged.
    void write(const QByteArray& ini) const { env.writeFile(env.winDir() + Prt, ini); }
    // Raw bytes of the settings file, used for byte-for-byte comparisons before and after an
    // action.
    QByteArray bytes() const { return TestEnv::readFile(env.winDir() + Prt); }
    QString prt(const QString& sec, const QString& key) const
    {
        return IniFile::read(Prt, sec, key, QStringLiteral("<none>"));
    }
    // The value as the file holds it, blanks included.
    QString raw(const QString& sec, const QString& key) const
    {
        // Unlike prt, keeps blanks around the value, which lets closing tell the window's " 1"
        // apart from "1". The section name is the text between "[" and the first "]", so
        // "[Ufficio,LPT1:]  " still matches. The first matching key in file order wins, even
        // across duplicate sections.
        bool in = false;
        for (const QString& l : QString::fromUtf8(bytes()).split(QStringLiteral("\r\n"))) {
            if (l.startsWith(QLatin1Char('['))) {
                in = l.mid(1, l.indexOf(QLatin1Char(']')) - 1) == sec;
            } else if (in && l.startsWith(key + QLatin1Char('='))) {
                return l.mid(key.size() + 1);
            }
        }
        return QStringLiteral("<none>");
    }
    // The choice recorded in QOR_PLCR.INI; the tests expect it to change only when the window is
    // closed with OK.
    QString choosed() const
    {
        return IniFile::read(QStringLiteral("QOR_PLCR.INI"), QStringLiteral("PrtOut"), QStringLiteral("Choosed"),
                             QStringLiteral("<none>"));
    }
    // Device name of the catalog's current printer, or "" when there is none, as with Rig(false).
    QString current() const { return cat->currentPrinter ? cat->currentPrinter->deviceName : QString(); }
    // Opens the window as its opener does: modally, driven by body while it is shown.
    int modal(const std::function<void(FormPRT&)>& body)
    {
        setModalRunner([&body](VbForm& w) {
            w.show();
            w.Activate();
            if (!w.isUnloaded()) body(static_cast<FormPRT&>(w));
        });
        const int r = FormPRT::ShowModalFrom();
        setModalRunner({});
        flush();
        return r;
    }
    // Modeless opening: the test keeps control and must unload the window itself or leave that to
    // the destructor.
    FormPRT& open()
    {
        FormPRT& f = FormPRT::instance();
        f.Show();
        return f;
    }
};

// The combo's texts in display order, duplicates and empty entries included.
QStringList items(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The printer name held in the fixed-length field of the global record, read back as a string.
QString recordName()
{
    return Qor().FixStr(G_PrtSet.Nome);
}

} // namespace

// Each private slot is run by QTest as one test, and each row of a matching _data slot as one run
// of it.
class TstFormPRT : public QObject
{
    Q_OBJECT
  private slots:
    // Checks the window's static look: title, size, captions, which fields are typed and which are
    // locked, cursors and focus colour. It ends by saving a screenshot.
    void layout()
    {
        Rig rig;
        rig.write(standardIni());
        FormPRT& f = rig.open();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.windowTitle(), QStringLiteral("Parametri Stampante"));
        QCOMPARE(f.size(), QSize(395, 338));
        const QList<QPair<QWidget*, QString>> texts{
            {f.Label11, "Stampante"},
            {f.Cmd_SetDef, "Set Default"},
            {f.Label12, "St. default :"},
            {f.Label7, "Dati fissi :"},
            {f.Label8, "Righe (1/6\") :"},
            {f.Label9, "Colonne (1/10\") :"},
            {f.Label10, "Modo colore :"},
            {f.Chk_Comp, "Stampa comunque compresso !"},
            {f.Label2, "Righe vuote TOP :"},
            {f.Label3, "Righe vuote BOTTOM :"},
            {f.Label1, "Font :"},
            {f.Label6, "Dimensione :"},
            {f.Label4, "NORMALE :"},
            {f.Label5, "COMPRESSO :"},
            {f.Cmd_SelNor, "Seleziona"},
            {f.Cmd_SelCom, "Seleziona"},
            {f.Cmd_SelSCom, "Seleziona"},
            {f.Chk_Land, "Gestisce il Landscape"},
            {f.Cmd_TestPRT, "Test stampa"},
            {f.Cmd_ReNew, "Rigenera File"},
            {f.Cmd_OK, "OK"},
            {f.Cmd_Quit, "Abbandona"},
        };
        // A widget that is neither a label nor a button yields "", so a wrong entry in the table
        // fails the comparison.
        for (const auto& t : texts) {
            QString shown;
            if (auto* l = qobject_cast<QLabel*>(t.first)) shown = l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(t.first)) shown = b->text();
            QCOMPARE(shown, t.second);
        }
        QCOMPARE(f.Cmd_ReNew->toolTip(), QStringLiteral("Click-Destro per file INI"));
        // Fields filled only from the file or the font dialog: read-only, with an arrow cursor
        // rather than a text cursor.
        for (QLineEdit* e : {f.Txt_H, f.Txt_W, f.Txt_Nor, f.Txt_DNor, f.Txt_Comp, f.Txt_DComp, f.Txt_SComp,
                             f.Txt_DSComp}) {
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
            QCOMPARE(e->cursor().shape(), Qt::ArrowCursor);
        }
        // The colour mode field takes typing but still shows the arrow cursor.
        QVERIFY(!f.Txt_Color->isReadOnly());
        QCOMPARE(f.Txt_Color->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!f.Txt_RTop->isReadOnly());
        QVERIFY(!f.Txt_RBot->isReadOnly());
        // Light yellow while focused, in typed and locked fields alike.
        for (QLineEdit* e : {f.Txt_RTop, f.Txt_Nor}) {
            // Focus changes go through the event loop, so QTRY_VERIFY waits for them.
            e->setFocus();
            QTRY_VERIFY(e->hasFocus());
            QCOMPARE(e->palette().color(QPalette::Base), QColor(255, 255, 128));
        }
        // Once focus moves on to Txt_Nor, Txt_RTop is back to white, so the yellow lasts only
        // while a field is focused.
        QCOMPARE(f.Txt_RTop->palette().color(QPalette::Base), QColor(Qt::white));
        // Ticked, so the super-compressed row shows too.
        f.Cmb_Prt->setCurrentIndex(1);
        // Entry 1 is Grande, whose Landscape=1 ticks the box.
        QVERIFY(f.Chk_Land->isChecked());
        QVERIFY(f.Txt_SComp->isVisible());
        f.Txt_RTop->setFocus();
        // Focus is put back in a typed field so the screenshot shows the yellow; the image goes to
        // the build directory.
        f.grab().save(QStringLiteral(PLICORA_BUILD_DIR "/FormPRT.png"));
    }

    // Rows covering how the list is filled from the file's sections and which entry the window
    // opens on. They also cover when [Default] is rewritten at once and what [Default] names after
    // Abbandona.
    void selection_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("select"); // entry chosen after opening, "" none
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("lbl");
        QTest::addColumn<bool>("setDef");
        QTest::addColumn<QString>("defPrinter"); // [Default] Printer before closing
        QTest::addColumn<QString>("defWidth");   // [Default] Larghezza before closing
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("closed"); // [Default] Printer after Abbandona
        // Neither [Default] nor [Default printer] is listed; the default Ufficio is installed, so
        // Set Default stays off.
        QTest::newRow("System, Default, two printers, [Default printer] not listed")
            << System + defaults("Ufficio,LPT1:") + section("Default printer") + section("Ufficio,LPT1:") +
                   section("Grande,LPT2:")
            << "" << QStringList{"Ufficio,LPT1:", "Grande,LPT2:"} << "Ufficio,LPT1:"
            << "Ufficio,LPT1:" << false << "Ufficio,LPT1:"
            << "80"
            << "Ufficio"
            << "Ufficio,LPT1:";
        // "Ufficio" is a prefix of the default "Ufficio,LPT1:" and comes first, so it is shown;
        // the label still names [Default]'s printer, and Set Default is on because the two differ.
        QTest::newRow("the first section naming a prefix of the default wins")
            << System + defaults("Ufficio,LPT1:") + section("Ufficio") + section("Ufficio,LPT1:") << ""
            << QStringList{"Ufficio", "Ufficio,LPT1:"} << "Ufficio"
            << "Ufficio,LPT1:" << true << "Ufficio,LPT1:"
            << "80"
            << "Ufficio"
            << "Ufficio,LPT1:";
        // Choosing Grande, installed under exactly that name, rewrites [Default] at once, taking
        // its Larghezza of 132.
        QTest::newRow("an installed printer's exact name is made default at once")
            << standardIni() << "Grande,LPT2:" << QStringList{"Ufficio,LPT1:", "Grande,LPT2:", "Vecchia,LPT3:"}
            << "Grande,LPT2:"
            << "Grande,LPT2:" << false << "Grande,LPT2:"
            << "132"
            << "Grande"
            << "Grande,LPT2:";
        // Ufficio,USB1: has the current device on another port: the catalog stays on Ufficio and
        // [Default] is not touched until closing.
        QTest::newRow("same device, other port: current, not default")
            << standardIni() + section("Ufficio,USB1:", "Larghezza=132") << "Ufficio,USB1:"
            << QStringList{"Ufficio,LPT1:", "Grande,LPT2:", "Vecchia,LPT3:", "Ufficio,USB1:"} << "Ufficio,USB1:"
            << "Ufficio,USB1:" << true << "Ufficio,LPT1:"
            << "80"
            << "Ufficio"
            << "Ufficio,USB1:";
        // Entry 0 is installed, yet the window opens on the section [Default] names, not on the
        // first entry.
        QTest::newRow("entry 0 an installed exact name, the default another section")
            << System + defaults("Ufficio,USB1:", "Larghezza=132") + section("Grande,LPT2:") +
                   section("Ufficio,USB1:", "Larghezza=132")
            << "" << QStringList{"Grande,LPT2:", "Ufficio,USB1:"} << "Ufficio,USB1:"
            << "Ufficio,USB1:" << false << "Ufficio,USB1:"
            << "132"
            << "Ufficio"
            << "Ufficio,USB1:";
        // A "[]" section is listed as "" and the duplicate Ufficio is listed twice. Blanks after
        // "]" are tolerated, and the "[senza chiusura" line, which has no "]", is not listed. The
        // single high byte of the written name is expected to read back as the character in the
        // QString literal.
        QTest::newRow("blanks after ], Windows-1252 name, empty and duplicate sections")
            << System + defaults("Ufficio,LPT1:") + "[]\r\nTop=9\r\n" + section("Ufficio,LPT1:") +
                   section("Ufficio,LPT1:", "Top=8").replace("]\r\n", "]  \r\n") + section("Societ\xe0,LPT9:") + "[senza chiusura\r\n"
            << "Societ\u00e0,LPT9:" << QStringList{"", "Ufficio,LPT1:", "Ufficio,LPT1:", "Societ\u00e0,LPT9:"}
            << "Societ\u00e0,LPT9:"
            << "Societ\u00e0,LPT9:" << true << "Ufficio,LPT1:"
            << "80"
            << "Ufficio"
            << "Societ\u00e0,LPT9:";
    }
    // Whatever the row, Abbandona unloads the window and leaves [Default] and the record on the
    // shown printer. It does not record a choice, but it still saves the window size.
    void selection()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, select);
        QFETCH(QStringList, list);
        QFETCH(QString, shown);
        QFETCH(QString, lbl);
        QFETCH(bool, setDef);
        QFETCH(QString, defPrinter);
        QFETCH(QString, defWidth);
        QFETCH(QString, current);
        QFETCH(QString, closed);
        Rig rig;
        rig.write(ini);
        rig.modal([&](FormPRT& f) {
            QCOMPARE(items(f.Cmb_Prt), list);
            // indexOf finds the first match, so with duplicates the earlier entry is chosen.
            if (!select.isEmpty()) f.Cmb_Prt->setCurrentIndex(list.indexOf(select));
            QCOMPARE(f.Cmb_Prt->currentText(), shown);
            QCOMPARE(f.Lbl_Prt->text(), lbl);
            QCOMPARE(f.Cmd_SetDef->isEnabled(), setDef);
            QCOMPARE(rig.prt(QStringLiteral("Default"), QStringLiteral("Printer")), defPrinter);
            QCOMPARE(rig.prt(QStringLiteral("Default"), QStringLiteral("Larghezza")), defWidth);
            QCOMPARE(rig.current(), current);
            f.Cmd_Quit->click();
        });
        QVERIFY(!FormPRT::isLoaded());
        QCOMPARE(rig.prt(QStringLiteral("Default"), QStringLiteral("Printer")), closed);
        QCOMPARE(recordName(), closed);
        QCOMPARE(rig.choosed(), QStringLiteral("<none>"));
        // The window's size is stored under PosFinestre in QOR_PLCR.INI even when it is abandoned.
        QVERIFY(IniFile::hasKey(QStringLiteral("QOR_PLCR.INI"), QStringLiteral("PosFinestre"),
                                QStringLiteral("FormPRT_Size")));
    }

    // Every road out ends in the printer shown becoming current with [Default] following
    // its section as stored; only OK writes the fields.
    void closing_data()
    {
        // How the window is left: OK, Abbandona, the close box, or another program window being
        // shown.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("printer");
        // Landscape as the file holds it: " 1" and " 0" as the window writes them (opening
        // on the installed default wrote its fields), "1" as PRT_InitPrinter does.
        QTest::addColumn<QString>("secLandscape");
        // Landscape as [Default] holds it afterwards; for the non-OK rows on Vecchia it keeps the
        // " 0" the window wrote at opening.
        QTest::addColumn<QString>("defLandscape");
        // Top the record holds after closing and the field shows at the next opening: 7 only when
        // OK saved the edit, otherwise the section's own value (2 for Ufficio, 5 for Vecchia).
        QTest::addColumn<QString>("reopenTop");
        const QString def = QStringLiteral("Ufficio,LPT1:");
        const QString other = QStringLiteral("Vecchia,LPT3:");
        QTest::newRow("OK on the default") << "OK" << def << " 1"
                                           << " 1"
                                           << "7";
        QTest::newRow("OK on another printer") << "OK" << other << " 1"
                                               << "1"
                                               << "7";
        QTest::newRow("Abbandona on the default") << "Abbandona" << def << " 0"
                                                  << " 0"
                                                  << "2";
        QTest::newRow("Abbandona after another selection") << "Abbandona" << other << "0"
                                                           << " 0"
                                                           << "5";
        QTest::newRow("close box") << "close" << other << "0"
                                   << " 0"
                                   << "5";
        QTest::newRow("another window activated") << "deactivate" << other << "0"
                                                  << " 0"
                                                  << "5";
    }
    // The same edits in every run: Top set to 7 and Landscape ticked, then the window is left by
    // the row's road and opened again.
    void closing()
    {
        QFETCH(QString, road);
        QFETCH(QString, printer);
        QFETCH(QString, secLandscape);
        QFETCH(QString, defLandscape);
        QFETCH(QString, reopenTop);
        Rig rig;
        rig.write(standardIni());
        const bool ok = road == QLatin1String("OK");
        const int result = rig.modal([&](FormPRT& f) {
            // Selecting Vecchia, which is not installed, does not rewrite [Default] by itself, so
            // only the way out decides what [Default] ends up holding.
            f.Cmb_Prt->setCurrentIndex(items(f.Cmb_Prt).indexOf(printer));
            f.Txt_RTop->setText(QStringLiteral("7"));
            f.Chk_Land->setChecked(true);
            if (ok)
                f.Cmd_OK->click();
            else if (road == QLatin1String("Abbandona"))
                f.Cmd_Quit->click();
            else if (road == QLatin1String("close"))
                f.close();
            else
                F_Altra::instance().Show();
        });
        QVERIFY(!FormPRT::isLoaded());
        // Only OK reports Accepted; every other road reports Cancelled.
        QCOMPARE(result, ok ? int(VbForm::Accepted) : int(VbForm::Cancelled));
        // Without OK, the raw value must equal what IniFile reads back, so the typed "7" never
        // reached the file.
        QCOMPARE(rig.raw(printer, QStringLiteral("Top")), ok ? QStringLiteral("7") : rig.prt(printer, "Top"));
        QCOMPARE(rig.raw(printer, QStringLiteral("Landscape")), secLandscape);
        QCOMPARE(rig.raw(QStringLiteral("Default"), QStringLiteral("Landscape")), defLandscape);
        QCOMPARE(rig.prt(QStringLiteral("Default"), QStringLiteral("Printer")), printer);
        QCOMPARE(recordName(), printer);
        // The closing reload fills G_PrtSet from the file, so Top there is 7 only after OK.
        QCOMPARE(G_PrtSet.Top, qint16(reopenTop.toInt()));
        // Only OK records the choice in QOR_PLCR.INI.
        QCOMPARE(rig.choosed(), ok ? printer : QStringLiteral("<none>"));
        // The next opening shows [Default]: the " 1" reads back ticked.
        rig.modal([&](FormPRT& f) {
            QCOMPARE(f.Cmb_Prt->currentText(), printer);
            QCOMPARE(f.Txt_RTop->text(), reopenTop);
            QCOMPARE(f.Chk_Land->isChecked(), ok);
            QCOMPARE(f.Txt_SComp->isHidden(), !ok);
            f.Cmd_Quit->click();
        });
    }

    // Each row queues the answers to the two questions in order: confirm the regeneration, then
    // "only the printers added". missingAppDir points the program directory at a folder that does
    // not exist, so the backup copy fails.
    void regenerate_data()
    {
        // Answers, in order, for the confirmation and then the "only added printers" question.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("oldBackup");
        QTest::addColumn<bool>("missingAppDir");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<bool>("regenerated");
        QTest::newRow("No") << QList<int>{vb::No} << false << false << 0 << false;
        // Answering No to the second question beeps once and writes nothing, leaving any old
        // backup as it was.
        QTest::newRow("Yes then No beeps, backup untouched") << QList<int>{vb::Yes, vb::No} << true << false << 1
                                                             << false;
        QTest::newRow("Yes and Yes replace an old backup")
            << QList<int>{vb::Yes, vb::Yes} << true << false << 0 << true;
        QTest::newRow("Yes and Yes, no backup yet") << QList<int>{vb::Yes, vb::Yes} << false << false << 0 << true;
        QTest::newRow("failed copy: reported, the file still regenerated")
            << QList<int>{vb::Yes, vb::Yes} << false << true << 0 << true;
    }
    // A freshly installed printer, Nuova on LPT5:, gives regeneration something to add, so its
    // Lunghezza of 66 shows whether a regeneration happened.
    void regenerate()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, oldBackup);
        QFETCH(bool, missingAppDir);
        QFETCH(int, beeps);
        QFETCH(bool, regenerated);
        Rig rig;
        rig.write(standardIni());
        // The catalog gains a printer with no section in the file.
        rig.cat->installed << FakePrinterCatalog::printer(QStringLiteral("Nuova"), QStringLiteral("LPT5:"));
        // The backup path the regeneration copies the settings file to.
        const QString backup = rig.env.appDir() + QStringLiteral("QOR_PRTk.INI");
        if (oldBackup) rig.env.writeFile(backup, "vecchio");
        // A subfolder that is never created, so the copy into it fails.
        if (missingAppDir) G_DirApp = rig.env.appDir() + QStringLiteral("manca/");
        FormPRT& f = rig.open();
        // Taken after opening, since opening may already rewrite [Default].
        const QByteArray before = rig.bytes();
        for (int a : answers)
            rig.env.dialogs().answer(a);
        // OK-only boxes are accepted without a queued answer, so only the two Yes/No answers are
        // scripted.
        rig.env.dialogs().acceptOkBoxes = true;
        f.Cmd_ReNew->click();
        const QList<ScriptedDialogs::Call>& calls = rig.env.dialogs().calls;
        QCOMPARE(calls.at(0).text, QStringLiteral("CONFERMI RIGENERAZIONE FILE PRT_INI ?"));
        QCOMPARE(calls.at(0).style, vb::YesNo | vb::Critical);
        QCOMPARE(calls.at(0).title, QStringLiteral("Parametri Stampante"));
        if (answers.size() > 1) {
            QCOMPARE(calls.at(1).text, QStringLiteral("Genero solo le stampanti aggiunte ??"));
            QCOMPARE(calls.at(1).style, vb::YesNo | vb::Question | vb::DefaultButton2);
            QCOMPARE(calls.at(1).title, QStringLiteral("Parametri Stampante"));
        }
        QCOMPARE(rig.env.dialogs().beeps, beeps);
        // G_Risp holds the last answer given.
        QCOMPARE(G_Risp, answers.last());
        // Regeneration keeps the window loaded whatever the answers.
        QVERIFY(FormPRT::isLoaded());
        QCOMPARE(rig.prt(QStringLiteral("Nuova,LPT5:"), QStringLiteral("Lunghezza")),
                 regenerated ? QStringLiteral("66") : QStringLiteral("<none>"));
        // Without regeneration, the file is byte-for-byte what it was after opening.
        if (!regenerated) QCOMPARE(rig.bytes(), before);
        // The printers already there keep their values.
        QCOMPARE(rig.prt(QStringLiteral("Vecchia,LPT3:"), QStringLiteral("Top")), QStringLiteral("5"));
        const QByteArray log = TestEnv::readFile(Pth_DebugLog);
        if (missingAppDir) {
            // Four boxes: the two questions, the copy error and the final notice.
            QCOMPARE(calls.size(), 4);
            const QString err = calls.at(2).text;
            // The error box text: digits, " : ", a message, and the step it failed before.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ : .+ \\(Prima di: Name\\)$")).match(err).hasMatch(),
                     qPrintable(err));
            QCOMPARE(calls.at(2).style, vb::OKOnly | vb::Critical);
            QCOMPARE(calls.at(2).title, QStringLiteral("FormPRT.Cmd_ReNew_Click ERR"));
            const QStringList all = QString::fromUtf8(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            // The log entry is three consecutive lines: the error with the same text as the box,
            // then the backup path under G_DirApp and the settings path.
            const int at = all.indexOf(QRegularExpression(QStringLiteral(".*FormPRT.CMD_RENEW.*")));
            // Guards the mid(at, 3) below against a log entry cut short.
            QVERIFY(at >= 0 && at + 2 < all.size());
            const QStringList lines = all.mid(at, 3);
            QVERIFY(lines.at(0).endsWith(QStringLiteral("***** FormPRT.CMD_RENEW ERROR : ") + err));
            QVERIFY(lines.at(1).endsWith(QStringLiteral("      F_PrK = ") + G_DirApp + QStringLiteral("QOR_PRTk.INI")));
            QVERIFY(lines.at(2).endsWith(QStringLiteral("      F_Prt = ") + rig.env.winDir() + Prt));
        } else {
            QVERIFY(!log.contains("CMD_RENEW"));
        }
        if (regenerated) {
            QCOMPARE(calls.last().text, QStringLiteral("RIGENERATO IL FILE 'QOR_PRT.INI' !"));
            QCOMPARE(calls.last().style, vb::OKOnly | vb::Information);
            QCOMPARE(calls.last().title, QString());
            // The backup holds the file as it was before regeneration, so the copy is made before
            // the rewrite.
            if (!missingAppDir) QCOMPARE(TestEnv::readFile(backup), before);
        } else {
            QCOMPARE(calls.size(), answers.size());
            // No regeneration leaves the backup as it was: the old content, or empty when none was
            // written.
            QCOMPARE(TestEnv::readFile(backup), oldBackup ? QByteArray("vecchio") : QByteArray());
        }
    }

    // A printer section the file refuses (a queue name with "]", which CUPS allows) is told,
    // and the regeneration is then not told as done.
    void regenerateRefusedNotToldDone()
    {
        // A queue name holding "]" cannot be written as a section header; the test checks that
        // this refusal is reported instead of the success notice.
        Rig rig;
        rig.write(standardIni());
        rig.cat->installed << FakePrinterCatalog::printer(QStringLiteral("Nuova"), QStringLiteral("LPT5:"))
                           << FakePrinterCatalog::printer(QStringLiteral("Uff[2]"), QStringLiteral("LPT6:"));
        FormPRT& f = rig.open();
        rig.env.dialogs().answer(vb::Yes).answer(vb::Yes);
        rig.env.dialogs().acceptOkBoxes = true;
        f.Cmd_ReNew->click();
        const QList<ScriptedDialogs::Call>& calls = rig.env.dialogs().calls;
        // Exactly three boxes: the two questions and the refusal, with no "RIGENERATO" notice
        // after it.
        QVERIFY2(calls.size() == 3, qPrintable(calls.last().text));
        QVERIFY2(calls.at(2).text.startsWith(QStringLiteral("Impostazioni NON salvate !!")),
                 qPrintable(calls.at(2).text));
        // The refusal names the section it could not write.
        QVERIFY2(calls.at(2).text.contains(QStringLiteral("Uff[2],LPT6:")), qPrintable(calls.at(2).text));
        QCOMPARE(calls.at(2).icon(), int(vb::Critical));
        // The printers that could be written are.
        QCOMPARE(rig.prt(QStringLiteral("Nuova,LPT5:"), QStringLiteral("Lunghezza")), QStringLiteral("66"));
    }

    // The backup is a file of the program's own: a link found at its name goes and what it
    // pointed at stays as it was. The settings file itself, linked by its user to a file kept
    // elsewhere, is regenerated there and stays a link.
    void regenerateWithLinks_data()
    {
        QTest::addColumn<bool>("backupLinked");
        QTest::newRow("a link at the backup's name") << true;
        QTest::newRow("the settings file a link to a file kept elsewhere") << false;
    }
    // Each row plants a symbolic link in one of two places: at the backup's name, or in place of
    // the settings file.
    void regenerateWithLinks()
    {
        QFETCH(bool, backupLinked);
        Rig rig;
        const QString settings = rig.env.winDir() + Prt;
        // Optional because the link is built with different arguments in each row.
        std::optional<PlantedLink> link;
        if (backupLinked) {
            rig.write(standardIni());
            // A link at the backup's name pointing into the home directory; the settings file
            // itself stays a plain file.
            link.emplace(rig.env.appDir() + QStringLiteral("QOR_PRTk.INI"), rig.env.homeDir());
        } else {
            // The settings file becomes a link to a file in the home directory holding
            // standardIni.
            link.emplace(settings, rig.env.homeDir(), standardIni());
        }
        // Without the link the row would test nothing, so failing to make it fails the test.
        QVERIFY(link->made());
        rig.cat->installed << FakePrinterCatalog::printer(QStringLiteral("Nuova"), QStringLiteral("LPT5:"));
        FormPRT& f = rig.open();
        const QByteArray before = rig.bytes();
        rig.env.dialogs().answer(vb::Yes).answer(vb::Yes);
        rig.env.dialogs().acceptOkBoxes = true;
        f.Cmd_ReNew->click();
        QCOMPARE(rig.env.dialogs().messages().last(), QStringLiteral("RIGENERATO IL FILE 'QOR_PRT.INI' !"));
        QCOMPARE(rig.prt(QStringLiteral("Nuova,LPT5:"), QStringLiteral("Lunghezza")), QStringLiteral("66"));
        if (backupLinked) {
            // The link was replaced by a plain backup holding the pre-regeneration bytes, while
            // the file it pointed at was left as it was.
            QVERIFY(link->outsideUnchanged());
            QVERIFY(link->ownFileHolds(before));
        } else {
            // The regeneration wrote through the link into the outside file, and the backup in the
            // program directory is a plain copy.
            QVERIFY(link->linkKept());
            QVERIFY(link->outsideNow().contains("[Nuova,LPT5:]"));
            QCOMPARE(TestEnv::readFile(rig.env.appDir() + QStringLiteral("QOR_PRTk.INI")), before);
        }
    }

    // A copy that fails leaves the old backup whole: it goes only when a new one replaces it.
    void failedCopyKeepsOldBackup()
    {
        // With the settings file removed after opening, the copy to the backup fails, and the old
        // backup must survive.
        Rig rig;
        rig.write(standardIni());
        const QString backup = rig.env.appDir() + QStringLiteral("QOR_PRTk.INI");
        rig.env.writeFile(backup, "vecchio");
        FormPRT& f = rig.open();
        // Removed after opening, so the window already holds its state while the copy has nothing
        // to read.
        QFile::remove(rig.env.winDir() + Prt);
        rig.env.dialogs().answer(vb::Yes).answer(vb::Yes);
        rig.env.dialogs().acceptOkBoxes = true;
        f.Cmd_ReNew->click();
        QCOMPARE(TestEnv::readFile(backup), QByteArray("vecchio"));
        const QStringList m = rig.env.dialogs().messages();
        // The two questions, the copy error, then the success notice, since the regeneration goes
        // on after the error.
        QCOMPARE(m.size(), 4);
        QVERIFY2(m.at(2).endsWith(QStringLiteral(" (Prima di: Name)")), qPrintable(m.at(2)));
        QCOMPARE(m.at(3), QStringLiteral("RIGENERATO IL FILE 'QOR_PRT.INI' !"));
        // The next step ran: the installed printers have their sections again.
        QCOMPARE(rig.prt(QStringLiteral("Grande,LPT2:"), QStringLiteral("Lunghezza")), QStringLiteral("66"));
    }

    // Which mouse button is used, whether the settings file exists, and whether the launcher's
    // start succeeds.
    void viewer_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("starts");
        QTest::newRow("right click opens the file") << Qt::RightButton << true << true;
        QTest::newRow("right click, no file: nothing") << Qt::RightButton << false << true;
        QTest::newRow("left click never opens it") << Qt::LeftButton << true << true;
        QTest::newRow("a failed start is told") << Qt::RightButton << true << false;
    }
    // A right click on Rigenera File opens the settings file in a viewer; a left click runs the
    // regeneration instead.
    void viewer()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, file);
        QFETCH(bool, starts);
        Rig rig;
        rig.write(standardIni());
        FormPRT& f = rig.open();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        if (!file) QFile::remove(rig.env.winDir() + Prt);
        rig.env.launcher().startsSucceed = starts;
        // The left click starts a regeneration, whose first question is answered No.
        if (button == Qt::LeftButton) rig.env.dialogs().answer(vb::No); // the regeneration asks
        // The box reporting a failed start is answered OK.
        if (!starts) rig.env.dialogs().answer(vb::OK);
        QTest::mouseClick(f.Cmd_ReNew, button);
        // Only a right click with the file present launches anything, and a failed start is still
        // recorded as an attempt.
        const bool opened = file && button == Qt::RightButton;
        QCOMPARE(rig.env.launcher().starts.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(rig.env.launcher().starts.at(0).kind, QStringLiteral("detached"));
            // Launched detached, with the settings file's full path as its only argument.
            QCOMPARE(rig.env.launcher().starts.at(0).program, QStringLiteral("/usr/bin/vedi"));
            QCOMPARE(rig.env.launcher().starts.at(0).args, QStringList{rig.env.winDir() + Prt});
        }
        // Every queued answer was used: the left click asked its question, and the failed start
        // showed its box.
        QVERIFY(rig.env.dialogs().allAnswered());
        if (!starts) {
            QCOMPARE(rig.env.dialogs().messages(),
                     QStringList{QStringLiteral("Impossibile avviare il programma :\r\n/usr/bin/vedi\r\nper il file :\r\n") +
                                 rig.env.winDir() + Prt});
            QCOMPARE(rig.env.dialogs().calls.at(0).style, vb::OKOnly | vb::Critical);
            // The failure box comes with one beep.
            QCOMPARE(rig.env.dialogs().beeps, 1);
        }
    }

    // Rows for the width shown for a selected section and for the Landscape tick: a width that is
    // not a number, or is missing, shows as 132; 81 is enough to show the compressed box where 80
    // is not; "1.2" ticks, while "x" and "2" do not.
    void widthAndLandscape_data()
    {
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("landscape");
        QTest::addColumn<QString>("shownWidth");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("132 shows the compressed box") << QByteArray("132") << QByteArray("1") << "132" << true
                                                      << true;
        QTest::newRow("80 leaves it hidden") << QByteArray("80") << QByteArray("0") << "80" << false << false;
        QTest::newRow("abc becomes 132") << QByteArray("abc") << QByteArray("x") << "132" << true << false;
        QTest::newRow("no width becomes 132") << QByteArray("<none>") << QByteArray("2") << "132" << true
                                              << false;
        QTest::newRow("81 and a rounded 1") << QByteArray("81") << QByteArray("1.2") << "81" << true << true;
    }
    void widthAndLandscape()
    {
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, landscape);
        QFETCH(QString, shownWidth);
        QFETCH(bool, compressed);
        QFETCH(bool, ticked);
        Rig rig;
        rig.write(standardIni() + section("Prova,LPT7:", "Larghezza=" + width + ";Landscape=" + landscape));
        FormPRT& f = rig.open();
        // Opening on Ufficio, with width 80 and Landscape 0, hides both the compressed box and the
        // super-compressed row.
        QVERIFY(f.Chk_Comp->isHidden());
        QVERIFY(f.Txt_SComp->isHidden());
        // Index 3 is Prova, after the three sections of standardIni.
        f.Cmb_Prt->setCurrentIndex(3);
        QCOMPARE(f.Txt_W->text(), shownWidth);
        QCOMPARE(f.Chk_Comp->isVisible(), compressed);
        QCOMPARE(f.Chk_Land->isChecked(), ticked);
        for (QWidget* w : {static_cast<QWidget*>(f.Txt_SComp), static_cast<QWidget*>(f.Txt_DSComp),
                           static_cast<QWidget*>(f.Cmd_SelSCom)})
            QCOMPARE(w->isVisible(), ticked);
        // The row follows the box both ways; the compressed box, once shown, stays.
        f.Chk_Land->click();
        QCOMPARE(f.Txt_SComp->isVisible(), !ticked);
        QCOMPARE(f.Cmd_SelSCom->isVisible(), !ticked);
        // Back on Ufficio the width reads 80 again, yet the compressed box keeps the visibility
        // Prova gave it.
        f.Cmb_Prt->setCurrentIndex(0);
        QCOMPARE(f.Txt_W->text(), QStringLiteral("80"));
        QCOMPARE(f.Chk_Comp->isVisible(), compressed);
    }

    // A non-number in [Default] at opening: shown as read, the width counting as 0.
    void badDefaultValues()
    {
        // A 300-character font name and non-numeric width and landscape in both [Default] and the
        // printer's section.
        Rig rig;
        const QByteArray longName(300, 'F');
        // A printer not installed, so opening does not make it default over [Default].
        rig.write(System + defaults("Vecchia,LPT3:", "Larghezza=abc;Landscape=si;FontNorm=" + longName) +
                  section("Vecchia,LPT3:", "Larghezza=abc;Landscape=si;FontNorm=" + longName));
        FormPRT& f = rig.open();
        // The field shows the raw "abc" from [Default].
        QCOMPARE(f.Txt_W->text(), QStringLiteral("abc"));
        // "si" does not tick the box.
        QVERIFY(!f.Chk_Land->isChecked());
        // The font name is cut to 254 characters when shown.
        QCOMPARE(f.Txt_Nor->text(), QString(254, QLatin1Char('F')));
        // Opening selected the printer, whose "abc" the selection made 132.
        QVERIFY(f.Chk_Comp->isVisible());
        f.Cmd_OK->click();
        // OK keeps "abc" in the file; the 132 is used only for the compressed box.
        QCOMPARE(rig.prt(QStringLiteral("Vecchia,LPT3:"), QStringLiteral("Larghezza")), QStringLiteral("abc"));
        // The stored font name is the 254-character one the field holds.
        QCOMPARE(rig.prt(QStringLiteral("Vecchia,LPT3:"), QStringLiteral("FontNorm")), QString(254, QLatin1Char('F')));
    }

    // Nothing listed: OK and Set Default write no section named "", OK still closes.
    void nothingListed_data()
    {
        // Files in which no printer section is listed, with and without [Default], and the height
        // shown at opening.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("height"); // Txt_H once open
        // The height comes from [Default].
        QTest::newRow("no printer sections") << System + defaults("Ufficio,LPT1:", "Lunghezza=61") << "61";
        // With no [Default], the height shown is the generation's 66, not the listed Ufficio
        // section's 72.
        QTest::newRow("first opening on a file without [Default]")
            << System + section("Ufficio,LPT1:", "Lunghezza=72") << "66";
    }
    void nothingListed()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, height);
        Rig rig;
        rig.write(ini);
        // With an empty list, the window must still close on OK without writing a section named
        // "".
        rig.modal([&](FormPRT& f) {
            QCOMPARE(f.Cmb_Prt->count(), 0);
            QVERIFY(!f.Cmd_SetDef->isEnabled());
            QCOMPARE(f.Txt_H->text(), height);
            // The second row has no [Default] in the file, yet after opening [Default] names
            // Ufficio,LPT1:.
            QCOMPARE(rig.prt(QStringLiteral("Default"), QStringLiteral("Printer")), QStringLiteral("Ufficio,LPT1:"));
            const QByteArray before = rig.bytes();
            // Called directly because the disabled button would ignore a click; the handler must
            // still write nothing.
            f.Cmd_SetDef_Click();
            QCOMPARE(rig.bytes(), before);
            f.Cmd_OK->click();
        });
        QVERIFY(!FormPRT::isLoaded());
        QVERIFY(!IniFile::sections(Prt).contains(QString()));
        QCOMPARE(rig.choosed(), QStringLiteral("<none>"));
        // The record keeps the [Default] printer.
        QCOMPARE(recordName(), QStringLiteral("Ufficio,LPT1:"));
    }

    // Set Default is needed only for a printer that is not installed; it copies the fields to the
    // printer's section, to [Default] and to the record.
    void setDefault()
    {
        Rig rig;
        rig.write(standardIni());
        FormPRT& f = rig.open();
        // Off at opening, since the window opens on the default printer.
        QVERIFY(!f.Cmd_SetDef->isEnabled());
        f.Cmb_Prt->setCurrentIndex(2); // Vecchia, not installed
        QVERIFY(f.Cmd_SetDef->isEnabled());
        // Vecchia is not installed, so the catalog stays on Ufficio.
        QCOMPARE(rig.current(), QStringLiteral("Ufficio"));
        // An unsaved edit that Set Default must write along with the printer's name.
        f.Txt_RBot->setText(QStringLiteral("4"));
        f.Cmd_SetDef->click();
        QVERIFY(!f.Cmd_SetDef->isEnabled());
        QCOMPARE(f.Lbl_Prt->text(), QStringLiteral("Vecchia,LPT3:"));
        QCOMPARE(rig.prt(QStringLiteral("Default"), QStringLiteral("Printer")), QStringLiteral("Vecchia,LPT3:"));
        QCOMPARE(rig.prt(QStringLiteral("Default"), QStringLiteral("Bottom")), QStringLiteral("4"));
        // Set Default stores the edited Bottom in both the printer's section and [Default].
        QCOMPARE(rig.prt(QStringLiteral("Vecchia,LPT3:"), QStringLiteral("Bottom")), QStringLiteral("4"));
        QCOMPARE(G_PrtSet.Bottom, qint16(4));
        QCOMPARE(recordName(), QStringLiteral("Vecchia,LPT3:"));
        // Back on the installed printer: made default again at once.
        f.Cmb_Prt->setCurrentIndex(0);
        QVERIFY(!f.Cmd_SetDef->isEnabled());
        QCOMPARE(rig.prt(QStringLiteral("Default"), QStringLiteral("Printer")), QStringLiteral("Ufficio,LPT1:"));
        f.Cmb_Prt->setCurrentIndex(2);
        QVERIFY(f.Cmd_SetDef->isEnabled());
    }

    // The normal, compressed and super-compressed font rows, plus a cancelled choice on the normal
    // row.
    void fonts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("normal") << 0 << false;
        QTest::newRow("compressed") << 1 << false;
        QTest::newRow("super-compressed") << 2 << false;
        QTest::newRow("cancelled") << 0 << true;
    }
    // The three arrays are indexed by row, pairing each Seleziona button with its name field and
    // size field.
    void fonts()
    {
        QFETCH(int, row);
        QFETCH(bool, cancel);
        Rig rig;
        rig.write(standardIni());
        FormPRT& f = rig.open();
        QPushButton* buttons[] = {f.Cmd_SelNor, f.Cmd_SelCom, f.Cmd_SelSCom};
        QLineEdit* names[] = {f.Txt_Nor, f.Txt_Comp, f.Txt_SComp};
        QLineEdit* sizes[] = {f.Txt_DNor, f.Txt_DComp, f.Txt_DSComp};
        const QString oldSize = sizes[row]->text();
        const QByteArray before = rig.bytes();
        QFont chosen(QStringLiteral("DejaVu Sans Mono"));
        chosen.setPointSizeF(10.5);
        // Queued in order: the chosen font answers the first dialog, and nullopt cancels the
        // second. In the cancel row, nullopt is the only answer.
        if (!cancel) rig.env.dialogs().answerFont(chosen);
        rig.env.dialogs().answerFont(std::nullopt);
        buttons[row]->click();
        // The dialog offers only fixed-pitch fonts and starts from the row's current font and
        // size.
        const ScriptedDialogs::Call c = rig.env.dialogs().calls.at(0);
        QCOMPARE(c.kind, QStringLiteral("font"));
        QVERIFY(c.fixedPitchOnly);
        QCOMPARE(c.font.family(), QStringLiteral("Courier New"));
        QCOMPARE(c.font.pointSizeF(), oldSize.toDouble());
        if (cancel) {
            QCOMPARE(names[row]->text(), QStringLiteral("Courier New"));
            QCOMPARE(sizes[row]->text(), oldSize);
            // A cancelled choice leaves the record's normal font size at the file's 12.
            QCOMPARE(G_PrtSet.FontNSiz, 12.0f);
            return;
        }
        QCOMPARE(names[row]->text(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(sizes[row]->text(), QStringLiteral("10.5"));
        // Record fields in the same row order as the buttons.
        const FixedStr<50>* recNames[] = {&G_PrtSet.FontNorm, &G_PrtSet.FontComp, &G_PrtSet.FontSComp};
        const float* recSizes[] = {&G_PrtSet.FontNSiz, &G_PrtSet.FontCSiz, &G_PrtSet.FontSCSiz};
        QCOMPARE(Qor().FixStr(*recNames[row]), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(*recSizes[row], 10.5f);
        // The file waits for OK.
        QCOMPARE(rig.bytes(), before);
        // A second choice cancelled changes nothing more.
        buttons[row]->click();
        QCOMPARE(sizes[row]->text(), QStringLiteral("10.5"));
        QCOMPARE(rig.env.dialogs().calls.at(1).font.pointSizeF(), 10.5);
        const char* keys[][2] = {{"FontNorm", "FontNSiz"}, {"FontComp", "FontCSiz"}, {"FontSComp", "FontSCSiz"}};
        f.Cmd_OK->click();
        // OK writes the chosen name and size to the printer's section, and the size to [Default]
        // too.
        QCOMPARE(rig.prt(QStringLiteral("Ufficio,LPT1:"), QLatin1String(keys[row][0])), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(rig.prt(QStringLiteral("Ufficio,LPT1:"), QLatin1String(keys[row][1])), QStringLiteral("10.5"));
        QCOMPARE(rig.prt(QStringLiteral("Default"), QLatin1String(keys[row][1])), QStringLiteral("10.5"));
    }

    // The window's own message boxes and font dialog leave it loaded with its edits;
    // another program window's activation unloads it.
    void ownDialogsKeepIt()
    {
        // Message boxes, the font dialog and a plain widget that is not a program window all leave
        // the window loaded; only another program window unloads it.
        Rig rig;
        rig.write(standardIni());
        FormPRT& f = rig.open();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.Txt_RTop->setText(QStringLiteral("9"));
        rig.env.dialogs().answerFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
        f.Cmd_SelNor->click();
        rig.env.dialogs().answer(vb::No);
        f.Cmd_ReNew->click();
        // A plain widget taking activation is not a program window, so the window stays loaded.
        QWidget plain;
        plain.show();
        plain.activateWindow();
        QCoreApplication::processEvents();
        f.activateWindow();
        QCoreApplication::processEvents();
        QVERIFY(FormPRT::isLoaded());
        QCOMPARE(f.Txt_RTop->text(), QStringLiteral("9"));
        QCOMPARE(f.Txt_Nor->text(), QStringLiteral("DejaVu Sans Mono"));
        // Showing another program window unloads FormPRT.
        F_Altra::instance().Show();
        QVERIFY(!FormPRT::isLoaded());
        // Unloading by deactivation leaves the record on the default printer, as Abbandona does.
        QCOMPARE(recordName(), QStringLiteral("Ufficio,LPT1:"));
        // The closing reload takes the file's font again: the choice was never saved.
        QCOMPARE(Qor().FixStr(G_PrtSet.FontNorm), QStringLiteral("Courier New"));
        // The typed Top of 9 was never saved.
        QCOMPARE(rig.prt(QStringLiteral("Ufficio,LPT1:"), QStringLiteral("Top")), QStringLiteral("2"));
    }

    void noPrinterAtAll()
    {
        // No installed printers: all three sections are still listed, and there is no current
        // printer.
        Rig rig(false);
        rig.write(standardIni());
        rig.modal([&](FormPRT& f) {
            QCOMPARE(f.Cmb_Prt->count(), 3);
            QCOMPARE(rig.current(), QString());
            f.Cmb_Prt->setCurrentIndex(1);
            f.Cmd_OK->click();
        });
        QVERIFY(!FormPRT::isLoaded());
        // OK on Grande makes it the record's printer and the recorded choice, even though nothing
        // is installed.
        QCOMPARE(recordName(), QStringLiteral("Grande,LPT2:"));
        QCOMPARE(rig.choosed(), QStringLiteral("Grande,LPT2:"));
    }
};

// Creates the application object and runs every private slot of TstFormPRT.
QTEST_MAIN(TstFormPRT)
#include "tst_formprt.moc"
