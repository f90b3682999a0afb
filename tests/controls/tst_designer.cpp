// A form made in the designer, loaded at run time, its controls reached only by name.
#include "controls/Ordalis.h"

#include "support/TestEnv.h"
#include "ui_F_Layouts.h"
#include "ui_F_Standard.h"

#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <QtDesigner/QFormBuilder>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <memory>

// Each slot is one Qt Test case. init loads a fresh F_Prova form before every case and cleanup
// destroys it afterwards, so Text, Value, focus and connections set by one case never reach the
// next. Each `_data` slot feeds rows to the slot of the same name without the suffix.
class TstDesigner : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void pluginWidgets_data();
    void pluginWidgets();
    void propertyTypesDesignerSaves_data();
    void propertyTypesDesignerSaves();
    void propertyRoundTrip_data();
    void propertyRoundTrip();
    void dateFieldFromTheForm();
    void formMakesRealControlsWithItsProperties();
    void textFieldDrivenByName();
    void checkBoxDrivenByName();
    void focusAndKeyEventsReachTheHost();
    void rightReleaseOnCheckBoxReachesTheHost();
    void saveConventionAcrossFields();
    void standardPropertiesAgreeOnEveryRoad_data();
    void standardPropertiesAgreeOnEveryRoad();
    void laidOutControlsHaveTheirSize_data();
    void laidOutControlsHaveTheirSize();

  private:
    // Made anew in init and destroyed in cleanup only after the form, so every control of the form
    // lives inside it.
    std::unique_ptr<TestEnv> env_;
    // The form loaded by init. It owns the widgets that txt_, chk_ and other_ point to, so those
    // pointers are valid only while it lives.
    std::unique_ptr<QWidget> form_;
    QWidget* txt_ = nullptr;
    QWidget* chk_ = nullptr;
    // A plain QLineEdit of the form, used as a neutral place for focus, so that entering and
    // leaving a control are real focus changes that fire GotFocus and LostFocus.
    QLineEdit* other_ = nullptr;
    void showActive();
};

// The collection the loader holds, loaded from the build's plugin folder.
static QObjectList loadedPlugins()
{
    // Static, so the library is loaded once per run and stays loaded while the cases hold widgets
    // made by its collection. If the file cannot be loaded, instance() returns null and the list
    // is empty, leaving only the static plugins to search.
    static QPluginLoader pl(QStringLiteral(ORDALIS_DESIGNER_DIR "/libOrdalisDesigner.so"));
    QObject* o = pl.instance();
    return o ? QObjectList{o} : QObjectList{};
}

// One QUiLoader shared by every case, made on first use and never deleted. Callers print its
// errorString after a failed load, so the message always describes the most recent load made
// through it.
static QUiLoader* loader()
{
    static QUiLoader* l = [] {
        auto* u = new QUiLoader;
        // This path is how the loader finds the controls' plugin. Without it the controls' classes
        // would be unknown to the loader, which formMakesRealControlsWithItsProperties rules out.
        u->addPluginPath(QStringLiteral(ORDALIS_DESIGNER_DIR));
        return u;
    }();
    return l;
}

// A form of the tests' folder, compiled by uic or loaded by QUiLoader.
template <class Ui>
static std::unique_ptr<QWidget> formOf(bool compiled, const char* file)
{
    // Compiled road: setupUi builds the form's children on a new widget, and that widget owns
    // them. The static Ui, one per form type, only keeps pointers into the most recently built
    // form.
    if (compiled) {
        static Ui ui;
        auto form = std::make_unique<QWidget>();
        ui.setupUi(form.get());
        return form;
    }
    // Loaded road: a file that cannot be opened gives nullptr, and so does a failed load. Callers
    // then report loader()->errorString().
    QFile f(QStringLiteral(ORDALIS_FORMS "/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return std::unique_ptr<QWidget>(loader()->load(&f));
}

void TstDesigner::init()
{
    env_ = std::make_unique<TestEnv>();
    // The same file is loaded anew before every case, so no property put or signal connection from
    // an earlier case survives.
    QFile f(QStringLiteral(ORDALIS_FORMS "/F_Prova.ui"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    form_.reset(loader()->load(&f));
    QVERIFY2(form_, qPrintable(loader()->errorString()));
    // findChild searches all descendants, so the controls may sit inside containers of the form. A
    // missing name gives null, and the QVERIFY below stops the case before any use.
    txt_ = form_->findChild<QWidget*>(QStringLiteral("Txt_Pwd"));
    chk_ = form_->findChild<QWidget*>(QStringLiteral("Chk_DoMail"));
    other_ = form_->findChild<QLineEdit*>(QStringLiteral("Altro"));
    QVERIFY(txt_ && chk_ && other_);
}

void TstDesigner::cleanup()
{
    // The form goes first, so its controls are destroyed while the environment still exists.
    form_.reset();
    env_.reset();
}

void TstDesigner::showActive()
{
    // Showing and activating the window, then waiting for it, comes first because focus changes
    // and key clicks reach only the widgets of an active window.
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // Focus is parked on the plain line edit, so a later SetFocus on a control is a real change
    // from a known widget.
    other_->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), other_);
}

void TstDesigner::pluginWidgets_data()
{
    // Rows use the class names with "::", as the plugin's collection names its widgets.
    // propertyTypesDesignerSaves uses the dotted ProgIDs instead.
    QTest::addColumn<QString>("className");
    for (const char* c : {"Ordalis::Txt_", "Ordalis::Chk_", "Ordalis::Dat_"})
        QTest::newRow(c) << c;
}

// What Designer checks on every drag, and what uic writes into the form's code.
void TstDesigner::pluginWidgets()
{
    QFETCH(QString, className);
    QDesignerCustomWidgetInterface* w = nullptr;
    // Both the static plugins and the one loaded from the build folder are searched. The last
    // interface whose name matches wins, and w stays null if none does.
    for (QObject* o : QPluginLoader::staticInstances() + loadedPlugins())
        if (auto* coll = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(o))
            for (QDesignerCustomWidgetInterface* i : coll->customWidgets())
                if (i->name() == className) w = i;
    QVERIFY2(w, qPrintable(className));
    QWidget parent;
    // The new widget is parented to the stack widget, so it is freed when the case ends.
    QWidget* made = w->createWidget(&parent);
    QVERIFY(made);
    // The widget the plugin makes must report the very class it is registered under, or a form
    // saved with it would name a different class.
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), w->name());
    QXmlStreamReader xml(w->domXml());
    QString domClass;
    // readNextStartElement walks the start elements from the root down. The loop stops at the
    // first "widget" element, whose class attribute must again be the plugin's name.
    while (xml.readNextStartElement() && domClass.isEmpty()) {
        if (xml.name() == QLatin1String("widget"))
            domClass = xml.attributes().value(QLatin1String("class")).toString();
    }
    QVERIFY(!xml.hasError());
    QCOMPARE(domClass, w->name());
    // mid(9) drops the nine characters of "Ordalis::", so "Ordalis::Txt_" expects the include file
    // "Ordalis/Txt_.h".
    QCOMPARE(w->includeFile(), QStringLiteral("Ordalis/") + className.mid(9) + QStringLiteral(".h"));
    // actualSize never returns more than the icon holds, so asking for 64×64 and getting 16×15
    // checks the icon's own pixmap size.
    QCOMPARE(w->icon().actualSize(QSize(64, 64)), QSize(16, 15));
    // The shared loader must list the class too, which holds only if its plugin path reached the
    // collection.
    QVERIFY(loader()->availableWidgets().contains(className));
}

void TstDesigner::propertyTypesDesignerSaves_data()
{
    QTest::addColumn<QString>("progId");
    for (const char* p : {"Ordalis.Txt_", "Ordalis.Chk_", "Ordalis.Dat_"})
        QTest::newRow(p) << p;
}

// Designer has an editor, and a .ui element, only for these types (and enums); a
// property of any other type warns on every drag and is never saved.
void TstDesigner::propertyTypesDesignerSaves()
{
    QFETCH(QString, progId);
    // Metatype ids, compared with each property's metaType().id() in the loop below.
    static const QList<int> saved{
        QMetaType::Bool,       QMetaType::Int,    QMetaType::UInt,        QMetaType::LongLong,
        QMetaType::ULongLong,  QMetaType::Double, QMetaType::QString,     QMetaType::QStringList,
        QMetaType::QByteArray, QMetaType::QChar,  QMetaType::QColor,      QMetaType::QFont,
        QMetaType::QPixmap,    QMetaType::QIcon,  QMetaType::QPalette,    QMetaType::QCursor,
        QMetaType::QSize,      QMetaType::QSizeF, QMetaType::QPoint,      QMetaType::QPointF,
        QMetaType::QRect,      QMetaType::QRectF, QMetaType::QSizePolicy, QMetaType::QKeySequence,
        QMetaType::QLocale,    QMetaType::QDate,  QMetaType::QTime,       QMetaType::QDateTime,
        QMetaType::QUrl,       QMetaType::QBrush};
    // createControl takes a dotted ProgID. The control has no parent, and the unique_ptr frees it.
    std::unique_ptr<QWidget> c(Ordalis::createControl(progId));
    QVERIFY(c);
    const QMetaObject* mo = c->metaObject();
    QStringList unsaved;
    // The loop starts at index 0, so the properties the control inherits from QObject and QWidget
    // are checked along with its own.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        // Read-only and non-designable properties never reach a .ui file, and enums are saved by
        // name, so all three kinds are skipped.
        if (!p.isWritable() || !p.isDesignable() || p.isEnumType()) continue;
        // Every property that fails is collected as "name (type)", so one failure lists all of
        // them instead of stopping at the first.
        if (!saved.contains(p.metaType().id()))
            unsaved << QStringLiteral("%1 (%2)").arg(QLatin1String(p.name()), QLatin1String(p.typeName()));
    }
    QVERIFY2(unsaved.isEmpty(), qPrintable(unsaved.join(QStringLiteral(", "))));
}

void TstDesigner::propertyRoundTrip_data()
{
    QTest::addColumn<QString>("progId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    // One font, shared by the Font rows of all three controls.
    const QFont font(QStringLiteral("DejaVu Serif"), 11);
    struct Row {
        const char* progId;
        const char* name;
        QVariant value;
    };
    // One changed value for every property the controls store; MaskPicture is left
    // out: a form keeps a picture as a file or resource path, not by value.
    const QList<Row> rows{
        {"Ordalis.Txt_", "BackColor", 0x80FFFF},
        {"Ordalis.Txt_", "Enabled", false},
        {"Ordalis.Txt_", "Font", font},
        {"Ordalis.Txt_", "Alignment", 1},
        {"Ordalis.Txt_", "Locked", true},
        {"Ordalis.Txt_", "MaxLength", 12},
        {"Ordalis.Txt_", "MousePointer", 2},
        {"Ordalis.Txt_", "PasswordChar", QStringLiteral("*")},
        {"Ordalis.Txt_", "Text", QStringLiteral("ABC123")},
        {"Ordalis.Txt_", "ToolTipText", QStringLiteral("Codice")},
        {"Ordalis.Txt_", "Prompt", QStringLiteral("Codice articolo")},
        {"Ordalis.Txt_", "TagZ", QStringLiteral("N2")},
        {"Ordalis.Txt_", "BckColor", 128},
        {"Ordalis.Txt_", "IsNum", true},
        {"Ordalis.Txt_", "DecimalPlace", 3},
        {"Ordalis.Txt_", "Heig", 330},
        {"Ordalis.Txt_", "Wide", 3000},
        {"Ordalis.Txt_", "AllowLoCase", true},
        {"Ordalis.Txt_", "MskModified", true},
        {"Ordalis.Chk_", "BackColor", 255},
        {"Ordalis.Chk_", "BackStyle", 1},
        {"Ordalis.Chk_", "BorderStyle", 1},
        {"Ordalis.Chk_", "AutoRedraw", true},
        {"Ordalis.Chk_", "CurrentY", 12.5},
        {"Ordalis.Chk_", "ForeColor", 255},
        {"Ordalis.Chk_", "Enabled", false},
        {"Ordalis.Chk_", "CurrentX", 7.25},
        {"Ordalis.Chk_", "Font", font},
        {"Ordalis.Chk_", "Caption", QStringLiteral("Confermato")},
        {"Ordalis.Chk_", "Value", 1},
        {"Ordalis.Chk_", "Alignment", 1},
        {"Ordalis.Chk_", "ToolTipText", QStringLiteral("Spunta")},
        {"Ordalis.Chk_", "Prompt", QStringLiteral("Conferma")},
        {"Ordalis.Chk_", "MskModified", true},
        {"Ordalis.Chk_", "TagZ", QStringLiteral("ok")},
        {"Ordalis.Dat_", "BackColor", 128},
        {"Ordalis.Dat_", "ForeColor", 255},
        {"Ordalis.Dat_", "Enabled", true},
        {"Ordalis.Dat_", "Font", font},
        {"Ordalis.Dat_", "BackStyle", 1},
        {"Ordalis.Dat_", "BorderStyle", 1},
        {"Ordalis.Dat_", "Format", QStringLiteral("dd/mm/yy")},
        {"Ordalis.Dat_", "hWnd", 42},
        {"Ordalis.Dat_", "Mask", QStringLiteral("99/99/9999")},
        {"Ordalis.Dat_", "Prompt", QStringLiteral("Data del documento")},
        {"Ordalis.Dat_", "SelLength", 3},
        {"Ordalis.Dat_", "SelStart", 2},
        {"Ordalis.Dat_", "SelText", QStringLiteral("02")},
        {"Ordalis.Dat_", "PromptChar", QStringLiteral("#")},
        {"Ordalis.Dat_", "ClipMode", 1},
        {"Ordalis.Dat_", "AllowPrompt", true},
        {"Ordalis.Dat_", "PromptInclude", false},
        {"Ordalis.Dat_", "AltString", QStringLiteral("alternativa")},
        {"Ordalis.Dat_", "ToolTipText", QStringLiteral("gg/mm/aaaa")},
        {"Ordalis.Dat_", "StringA", QStringLiteral("15/02/2024")},
        {"Ordalis.Dat_", "MskModified", true},
        {"Ordalis.Dat_", "Heig", 450},
        {"Ordalis.Dat_", "Wide", 1800},
        {"Ordalis.Dat_", "FntSize", 12.0},
        {"Ordalis.Dat_", "TagZ", QStringLiteral("data")},
    };
    // progId + 8 skips the eight characters of "Ordalis.", so the row for Txt_'s BackColor is
    // named "Txt_.BackColor".
    for (const Row& r : rows)
        QTest::addRow("%s.%s", r.progId + 8, r.name) << r.progId << r.name << r.value;
}

// A value set on a control comes back from a saved form, as a host's loader reads it.
void TstDesigner::propertyRoundTrip()
{
    QFETCH(QString, progId);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    // QObject's property and setProperty take the name as a char string.
    const QByteArray n = name.toLatin1();
    QWidget form;
    form.setObjectName(QStringLiteral("F_Giro"));
    QWidget* c = Ordalis::createControl(progId, &form);
    QVERIFY(c);
    c->setObjectName(QStringLiteral("C"));
    // A fixed geometry, compared again on the last line of the case, so a save or load that moves
    // or resizes the control fails the case.
    c->setGeometry(10, 10, 110, 22);
    // Shown, as on a designer's form: the date field takes its size drawn.
    form.show();
    // If the row's value were already the control's default, a property lost on save would still
    // compare equal, so each row must change something.
    QVERIFY(c->property(n) != value); // a real change
    // QObject::setProperty returns false for a name the class does not declare, so this also
    // checks that the row names a real property.
    QVERIFY(c->setProperty(n, value));
    // The value read back, not the row's value, becomes the reference, so the comparison after the
    // round trip uses whatever form of the value the control kept.
    const QVariant set = c->property(n);
    QBuffer ui;
    QVERIFY(ui.open(QIODevice::ReadWrite));
    // The builder writes QWidget's own enums with a warning; none may name this property.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("property %1\\b").arg(name)));
    // QFormBuilder writes the form, its children and their designable properties into the
    // in-memory buffer.
    QFormBuilder().save(&ui, &form);
    // Rewind, so the loader reads the XML from its start.
    ui.seek(0);
    std::unique_ptr<QWidget> back(loader()->load(&ui));
    QVERIFY2(back, qPrintable(loader()->errorString()));
    QWidget* got = back->findChild<QWidget*>(QStringLiteral("C"));
    QVERIFY(got);
    // The ProgID shows that the loader made the library's control again, not a plain widget.
    QCOMPARE(Ordalis::progIdOf(got), progId);
    // Only the family and the point size, the two parts the row set, are compared for a font. The
    // other parts of the font read back are not checked.
    if (value.typeId() == QMetaType::QFont) {
        const QFont f = got->property(n).value<QFont>();
        QCOMPARE(f.family(), value.value<QFont>().family());
        QCOMPARE(f.pointSizeF(), value.value<QFont>().pointSizeF());
    } else {
        QCOMPARE(got->property(n), set);
    }
    QCOMPARE(got->geometry(), c->geometry());
}

void TstDesigner::dateFieldFromTheForm()
{
    QWidget* dat = form_->findChild<QWidget*>(QStringLiteral("Dat_Invio"));
    QVERIFY(dat);
    QCOMPARE(Ordalis::progIdOf(dat), QStringLiteral("Ordalis.Dat_"));
    // An empty name reads the default member, which for Dat_ is StringA, as defaultMember in
    // tst_frame checks.
    QCOMPARE(Ordalis::dispGet(dat, QString()).toString(), QStringLiteral("15/02/2024"));
    QCOMPARE(Ordalis::dispGet(dat, QStringLiteral("Prompt")).toString(), QStringLiteral("Data di invio"));
    QCOMPARE(Ordalis::dispGet(dat, QStringLiteral("FntSize")).toFloat(), 10.0f);
    // The inner line edit is the control's focus proxy. Its text and font show that the stored
    // value and FntSize reached the box.
    auto* inner = qobject_cast<QLineEdit*>(dat->focusProxy());
    QVERIFY(inner);
    QCOMPARE(inner->displayText(), QStringLiteral("15/02/2024"));
    QCOMPARE(inner->font().pointSizeF(), 10.0);
}

void TstDesigner::formMakesRealControlsWithItsProperties()
{
    // A class the loader does not know ends as a plain widget; these are the controls.
    QCOMPARE(Ordalis::progIdOf(txt_), QStringLiteral("Ordalis.Txt_"));
    // A plain widget has no ProgID, so these two comparisons fail if the loader fell back to plain
    // widgets.
    QCOMPARE(Ordalis::progIdOf(chk_), QStringLiteral("Ordalis.Chk_"));
    // The values stored in F_Prova.ui, read back through the dispatch names.
    QCOMPARE(Ordalis::dispGet(txt_, QStringLiteral("Text")).toString(), QStringLiteral("segreto"));
    QCOMPARE(Ordalis::dispGet(txt_, QStringLiteral("Prompt")).toString(),
             QStringLiteral("Password di accesso"));
    QCOMPARE(Ordalis::dispGet(txt_, QStringLiteral("MaxLength")).toInt(), 20);
    QCOMPARE(Ordalis::dispGet(txt_, QStringLiteral("PasswordChar")).toString(), QStringLiteral("*"));
    QCOMPARE(Ordalis::dispGet(chk_, QStringLiteral("Caption")).toString(), QStringLiteral("Invia Mail"));
    QCOMPARE(Ordalis::dispGet(chk_, QStringLiteral("Value")).toInt(), 1);
    QCOMPARE(Ordalis::dispGet(chk_, QStringLiteral("Prompt")).toString(),
             QStringLiteral("Spedisce lo ZIP per posta"));
    // The inner box shows the password character, not the text.
    auto* inner = qobject_cast<QLineEdit*>(txt_->focusProxy());
    QVERIFY(inner);
    // "segreto" has seven characters, so with PasswordChar "*" the box displays seven stars.
    QCOMPARE(inner->displayText(), QString(7, QLatin1Char('*')));
    // The geometry the form stores, read before the form is shown.
    QCOMPARE(txt_->geometry(), QRect(10, 10, 200, 22));
    // The inner box fills the control once it is shown.
    form_->show();
    QCOMPARE(inner->geometry(), QRect(0, 0, 200, 22));
}

void TstDesigner::textFieldDrivenByName()
{
    int changes = 0;
    // dispConnect returns whether the event name was accepted. The lambda captures changes by
    // reference, so it counts every Change fired while the case runs.
    QVERIFY(
        Ordalis::dispConnect(txt_, QStringLiteral("Change"), this, [&](const QVariantList&) { ++changes; }));
    // A new text fires Change exactly once.
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("Text"), QStringLiteral("nuova")));
    QCOMPARE(changes, 1);
    // The default member is Text, by an empty name and by identifier 0.
    QCOMPARE(Ordalis::dispGet(txt_, QString()).toString(), QStringLiteral("nuova"));
    // 0 is the dispatch identifier of Text, as the members table in tst_frame lists it.
    QCOMPARE(Ordalis::dispGet(txt_, 0).toString(), QStringLiteral("nuova"));
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("Text"), QStringLiteral("nuova")));
    QCOMPARE(changes, 1); // the same text is no change

    // An empty PasswordChar makes the box show the text itself.
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("PasswordChar"), QString()));
    auto* inner = qobject_cast<QLineEdit*>(txt_->focusProxy());
    QCOMPARE(inner->displayText(), QStringLiteral("nuova"));
    // Member names are case-insensitive. "nuova" has five characters, so "#" gives five hashes.
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("passwordchar"), QStringLiteral("#")));
    QCOMPARE(inner->displayText(), QStringLiteral("#####"));

    // Enabled put on the control must reach the inner box.
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("Enabled"), false));
    QVERIFY(!inner->isEnabled());
    // 0x680300EA is Txt_'s Enabled identifier in tst_frame's table, so the read by number reaches
    // the same member.
    QCOMPARE(Ordalis::dispGet(txt_, qint32(0x680300EA)).toBool(), false);
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("Enabled"), true));

    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("MskModified"), true));
    QCOMPARE(Ordalis::dispGet(txt_, QStringLiteral("MskModified")).toBool(), true);
    // A name string in hex form is taken as an identifier, and 0x680300D5 is Txt_'s MskModified.
    QCOMPARE(Ordalis::dispGet(txt_, QStringLiteral("0x680300D5")).toBool(), true);

    // An unknown name is refused by a put and gives an invalid variant on a get.
    QVERIFY(!Ordalis::dispPut(txt_, QStringLiteral("NonEsiste"), 1));
    QVERIFY(!Ordalis::dispGet(txt_, QStringLiteral("NonEsiste")).isValid());
}

void TstDesigner::checkBoxDrivenByName()
{
    int clicks = 0;
    QVERIFY(
        Ordalis::dispConnect(chk_, QStringLiteral("Click"), this, [&](const QVariantList&) { ++clicks; }));
    // F_Prova stores Value 1, so putting 0 is a real change and fires Click once.
    QVERIFY(Ordalis::dispPut(chk_, QStringLiteral("Value"), 0));
    QCOMPARE(clicks, 1);
    // An empty name reads Value, Chk_'s default member.
    QCOMPARE(Ordalis::dispGet(chk_, QString()).toInt(), 0);
    QVERIFY(Ordalis::dispPut(chk_, QStringLiteral("Caption"), QStringLiteral("Rispedisci")));
    // 0x68030083 is Chk_'s Caption identifier, so the read by number sees the new caption.
    QCOMPARE(Ordalis::dispGet(chk_, qint32(0x68030083)).toString(), QStringLiteral("Rispedisci"));
    // Visible put by name hides the control, and a get of Visible reads it back.
    QVERIFY(Ordalis::dispPut(chk_, QStringLiteral("Visible"), false));
    QVERIFY(chk_->isHidden());
    QCOMPARE(Ordalis::dispGet(chk_, QStringLiteral("Visible")).toBool(), false);
}

void TstDesigner::focusAndKeyEventsReachTheHost()
{
    // The window must be active, with focus on other_, before SetFocus and key clicks can produce
    // focus events.
    showActive();
    QStringList seen;
    QVariantList keyArgs;
    // Each handler appends to seen, so the final join records the order in which the events
    // arrive.
    QVERIFY(Ordalis::dispConnect(txt_, QStringLiteral("GotFocus"), this,
                                 [&](const QVariantList&) { seen << "Got"; }));
    QVERIFY(Ordalis::dispConnect(txt_, QStringLiteral("LostFocus"), this,
                                 [&](const QVariantList&) { seen << "Lost"; }));
    // keyArgs keeps only the arguments of the last KeyDown, the one for K.
    QVERIFY(Ordalis::dispConnect(txt_, QStringLiteral("KeyDown"), this, [&](const QVariantList& a) {
        seen << QStringLiteral("KeyDown:%1").arg(a.value(0).toInt());
        keyArgs = a;
    }));
    QVERIFY(Ordalis::dispConnect(txt_, QStringLiteral("Change"), this,
                                 [&](const QVariantList&) { seen << "Change"; }));
    // Paint is not among Txt_'s events, so the connection is refused.
    QVERIFY(!Ordalis::dispConnect(txt_, QStringLiteral("Paint"), this, [&](const QVariantList&) {}));

    // The password character and the text are cleared so that typing K leaves the text exactly "K"
    // and shows it.
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("PasswordChar"), QString()));
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("Text"), QString()));
    // Cleared after the puts, because the Text put may itself fire Change.
    seen.clear();
    Ordalis::dispInvoke(txt_, QStringLiteral("SetFocus"));
    QCOMPARE(seen, QStringList{"Got"});
    // focusWidget is the inner box that SetFocus gave focus to. keyClick with Shift sends the
    // Shift press before K, so two KeyDowns arrive.
    QTest::keyClick(QApplication::focusWidget(), 'K', Qt::ShiftModifier);
    QCOMPARE(keyArgs, (QVariantList{75, 1})); // after the Shift key's own KeyDown
    QCOMPARE(Ordalis::dispGet(txt_, QStringLiteral("Text")).toString(), QStringLiteral("K"));
    other_->setFocus(Qt::TabFocusReason);
    // Expected order: Got on entry, KeyDown 16 for the Shift press, KeyDown 75 for K, Change once
    // the text becomes "K", and Lost when focus moves to other_.
    QCOMPARE(seen.join(QLatin1Char(' ')), QStringLiteral("Got KeyDown:16 KeyDown:75 Change Lost"));
}

void TstDesigner::rightReleaseOnCheckBoxReachesTheHost()
{
    showActive();
    QVariantList up;
    int clicks = 0;
    // up keeps the arguments of the last MouseUp. The click counter shows whether the release also
    // ticked the box.
    QVERIFY(
        Ordalis::dispConnect(chk_, QStringLiteral("MouseUp"), this, [&](const QVariantList& a) { up = a; }));
    QVERIFY(
        Ordalis::dispConnect(chk_, QStringLiteral("Click"), this, [&](const QVariantList&) { ++clicks; }));
    // A right click on the inner check box, 4 pixels from its left and 5 from its top.
    QTest::mouseClick(chk_->focusProxy(), Qt::RightButton, Qt::NoModifier, QPoint(4, 5));
    QCOMPARE(up.size(), 4);
    QCOMPARE(up[0].toInt(), 2); // right button
    QCOMPARE(up[1].toInt(), 0);
    // The position is given in twips: 4 pixels become 60 and 5 become 75, 15 twips per pixel as
    // this case expects.
    QCOMPARE(up[2].toFloat(), 60.0f); // twips
    QCOMPARE(up[3].toFloat(), 75.0f);
    QCOMPARE(clicks, 0); // a right click does not tick the box
    QCOMPARE(Ordalis::dispGet(chk_, QStringLiteral("Value")).toInt(), 1);
}

void TstDesigner::saveConventionAcrossFields()
{
    showActive();
    // saveOn plays the host's save command and panel1 its status panel. The panel starts as "-",
    // so both the first prompt shown and its clearing are visible.
    bool saveOn = false;
    QString panel1 = QStringLiteral("-");
    QStringList calls;
    // The four callbacks write into these locals. calls records AccendiSave and SetSave in the
    // order they arrive, with SetSave's flag formatted by arg as 0 or 1.
    Ordalis::SaveHost host;
    host.ControllaSave = [&] { return saveOn; };
    host.AccendiSave = [&] {
        calls << QStringLiteral("AccendiSave");
        saveOn = true;
    };
    host.SetSave = [&](bool b) {
        calls << QStringLiteral("SetSave %1").arg(b);
        saveOn = b;
    };
    host.showPrompt = [&](const QString& p) { panel1 = p; };
    // Binding succeeds for the library's two controls. It is refused for the plain QLineEdit,
    // which has no such convention.
    QVERIFY(Ordalis::bindSaveConvention(txt_, form_.get(), host));
    QVERIFY(Ordalis::bindSaveConvention(chk_, form_.get(), host));
    QVERIFY(!Ordalis::bindSaveConvention(other_, form_.get(), host));
    QVERIFY(Ordalis::dispPut(txt_, QStringLiteral("PasswordChar"), QString()));

    // A field entered and left alone leaves the save command as it was.
    Ordalis::dispInvoke(txt_, QStringLiteral("SetFocus"));
    // Entering a field shows its Prompt in panel1, and leaving clears it.
    QCOMPARE(panel1, QStringLiteral("Password di accesso"));
    other_->setFocus(Qt::TabFocusReason);
    QCOMPARE(panel1, QString());
    QCOMPARE(saveOn, false);
    // A changed value switches it on, and leaving keeps it on.
    Ordalis::dispInvoke(chk_, QStringLiteral("SetFocus"));
    QCOMPARE(panel1, QStringLiteral("Spedisce lo ZIP per posta"));
    // Space toggles the check box, a change, so saveOn is switched on.
    QTest::keyClick(chk_->focusProxy(), Qt::Key_Space);
    QCOMPARE(saveOn, true);
    other_->setFocus(Qt::TabFocusReason);
    QCOMPARE(saveOn, true);
    // Changes made before the field was entered are not lost by leaving it unchanged.
    Ordalis::dispInvoke(txt_, QStringLiteral("SetFocus"));
    QCOMPARE(Ordalis::dispGet(txt_, QStringLiteral("MskModified")).toBool(), true);
    other_->setFocus(Qt::TabFocusReason);
    QCOMPARE(saveOn, true);
    // After a save, a value changed and changed back is no change.
    saveOn = false;
    calls.clear();
    Ordalis::dispInvoke(chk_, QStringLiteral("SetFocus"));
    QTest::keyClick(chk_->focusProxy(), Qt::Key_Space);
    QTest::keyClick(chk_->focusProxy(), Qt::Key_Space);
    other_->setFocus(Qt::TabFocusReason);
    // Each of the two toggles calls AccendiSave. Leaving with the box back at its value on entry
    // calls SetSave(false).
    QCOMPARE(calls, (QStringList{"AccendiSave", "AccendiSave", "SetSave 0"}));
    QCOMPARE(saveOn, false);
}

void TstDesigner::standardPropertiesAgreeOnEveryRoad_data()
{
    // Each control of F_Standard gives two rows: one built by the uic-compiled Ui, one loaded by
    // QUiLoader. Both must read the same.
    QTest::addColumn<bool>("compiled");
    QTest::addColumn<QString>("control");
    for (const char* c : {"Txt_Std", "Chk_Std", "Dat_Std"}) {
        QTest::addRow("uic %s", c) << true << c;
        QTest::addRow("QUiLoader %s", c) << false << c;
    }
}

// The form sets QWidget's own "font" (16 pt alone) and "enabled" (false); uic calls
// the controls' setters, QUiLoader sets the properties by name: the same reading.
void TstDesigner::standardPropertiesAgreeOnEveryRoad()
{
    QFETCH(bool, compiled);
    QFETCH(QString, control);
    // formOf returns null only on the QUiLoader road, and then the loader's error is printed.
    std::unique_ptr<QWidget> form = formOf<Ui::F_Standard>(compiled, "F_Standard.ui");
    QVERIFY2(form, qPrintable(loader()->errorString()));
    QWidget* c = form->findChild<QWidget*>(control);
    QVERIFY(c);
    QWidget* box = c->focusProxy();
    QVERIFY(box);
    const bool isDate = control.startsWith(QLatin1String("Dat_"));

    // QWidget's own "font" property and the dispatch Font must name the same font.
    const QFont font = c->property("font").value<QFont>();
    QCOMPARE(Ordalis::dispGet(c, QStringLiteral("Font")).value<QFont>(), font);
    QCOMPARE(font.pointSize(), 16);
    if (isDate) {
        // The date box's size is FntSize's; Font names the control's own surface.
        QCOMPARE(box->font().pointSizeF(), 8.25);
    } else {
        QCOMPARE(box->font(), font);
        // The control's own face stays: the form changed the size alone.
        if (control.startsWith(QLatin1String("Txt_")))
            QCOMPARE(font.family(), QStringLiteral("Lucida Console"));
    }

    // Enabled is checked three ways: QWidget's "enabled", the dispatch member and the inner box.
    QCOMPARE(c->property("enabled").toBool(), false);
    QCOMPARE(Ordalis::dispGet(c, QStringLiteral("Enabled")).toBool(), false);
    QVERIFY(!box->isEnabled());
    // A put of Enabled turns on both the box and QWidget's enabled.
    QVERIFY(Ordalis::dispPut(c, QStringLiteral("Enabled"), true));
    QVERIFY(box->isEnabled());
    QCOMPARE(c->property("enabled").toBool(), true);
    // A host that switches the control as a plain QWidget is read back the same.
    c->setEnabled(false);
    QCOMPARE(Ordalis::dispGet(c, QStringLiteral("Enabled")).toBool(), false);
    QVERIFY(!box->isEnabled());
    c->setEnabled(true);
    QCOMPARE(Ordalis::dispGet(c, QStringLiteral("Enabled")).toBool(), true);
    // In a disabled container the field stays off: the put says so.
    form->setEnabled(false);
    // With the form disabled the box cannot be on, so the put returns false and leaves a message
    // in dispError.
    QVERIFY(!Ordalis::dispPut(c, QStringLiteral("Enabled"), true));
    QVERIFY(!Ordalis::dispError(c).isEmpty());
    QVERIFY(!box->isEnabled());
    form->setEnabled(true);
    // Enabling the form again turns the box on, because the control's own Enabled is still true.
    QVERIFY(box->isEnabled());
}

void TstDesigner::laidOutControlsHaveTheirSize_data()
{
    QTest::addColumn<bool>("compiled");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("wide"); // what the form stores; -1: the control has none
    QTest::addColumn<int>("heig");
    const struct {
        const char* name;
        int wide, heig;
    } controls[] = {{"Txt_V", 0, 0},   {"Chk_V", -1, -1},  {"Dat_V", 1500, 285},
                    {"Txt_F", 3000, 330}, {"Chk_F", -1, -1}, {"Dat_F", 0, 285}};
    for (const auto& c : controls) {
        QTest::addRow("uic %s", c.name) << true << c.name << c.wide << c.heig;
        QTest::addRow("QUiLoader %s", c.name) << false << c.name << c.wide << c.heig;
    }
}

// A vertical layout and a form layout size the controls by what they show, as they
// size a QLineEdit or a QCheckBox, even with the window at its smallest; the size the
// layout gives is not written into Wide and Heig.
void TstDesigner::laidOutControlsHaveTheirSize()
{
    QFETCH(bool, compiled);
    QFETCH(QString, control);
    QFETCH(int, wide);
    QFETCH(int, heig);
    std::unique_ptr<QWidget> form = formOf<Ui::F_Layouts>(compiled, "F_Layouts.ui");
    QVERIFY2(form, qPrintable(loader()->errorString()));
    form->show();
    // Waiting until the window is exposed lets the layouts run before the form is shrunk.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The layout raises the size back to its minimum later, so QTRY_VERIFY polls until the width
    // is above 1.
    form->resize(1, 1); // the layout keeps the window at its minimum
    QTRY_VERIFY(form->width() > 1);
    QWidget* c = form->findChild<QWidget*>(control);
    QVERIFY(c);
    QWidget* box = c->focusProxy();
    QVERIFY(box);
    // The height must fit the inner box's preferred height and the width its minimum width, even
    // at the smallest window size.
    QVERIFY2(c->height() >= box->sizeHint().height(),
             qPrintable(QStringLiteral("%1 < %2").arg(c->height()).arg(box->sizeHint().height())));
    QVERIFY2(c->width() >= box->minimumSizeHint().width(),
             qPrintable(QStringLiteral("%1 < %2").arg(c->width()).arg(box->minimumSizeHint().width())));
    // The inner box fills the control exactly.
    QCOMPARE(box->geometry(), c->rect());
    // Nothing overlaps.
    for (QWidget* other : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != c) QVERIFY2(!other->geometry().intersects(c->geometry()), qPrintable(other->objectName()));
    // Only controls with Wide and Heig (wide >= 0) read the stored numbers back, showing that the
    // layout's size was not written into them.
    if (wide >= 0) {
        QCOMPARE(Ordalis::dispGet(c, QStringLiteral("Wide")).toInt(), wide);
        QCOMPARE(Ordalis::dispGet(c, QStringLiteral("Heig")).toInt(), heig);
        // A put by the host is kept; the layout goes on placing the control.
        const QRect placed = c->geometry();
        // Puts of 600 and 150 change the stored numbers but not the geometry the layout gave.
        QVERIFY(Ordalis::dispPut(c, QStringLiteral("Wide"), 600));
        QVERIFY(Ordalis::dispPut(c, QStringLiteral("Heig"), 150));
        QCOMPARE(c->geometry(), placed);
        QCOMPARE(Ordalis::dispGet(c, QStringLiteral("Wide")).toInt(), 600);
        QCOMPARE(Ordalis::dispGet(c, QStringLiteral("Heig")).toInt(), 150);
    }
}

QTEST_MAIN(TstDesigner)
#include "tst_designer.moc"
