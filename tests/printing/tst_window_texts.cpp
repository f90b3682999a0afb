// The printing windows are laid out at fixed places: every caption of their labels,
// buttons, options and check boxes must show whole in the fonts of this platform, no
// frame line may run through one, and every text box is high enough for its font. The
// same holds for the SQL login, and a message or input box is wide enough for its title.
#include "foundation/F_SQLAccess.h"
#include "foundation/VbForm.h"
#include "printing/FPP_.h"
#include "printing/F_DbP.h"
#include "printing/FormPRT.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

namespace
{

// Room a caption lacks in its control, in pixels (0 or less: it fits).
int shortfall(QWidget* w, QString* text)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        *text = l->text();
        if (l->wordWrap() || l->text().isEmpty()) return 0;
        return l->fontMetrics().horizontalAdvance(l->text()) - l->contentsRect().width();
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        *text = b->text();
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        return b->fontMetrics().horizontalAdvance(b->text()) - room.width();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) { // options and check boxes
        *text = b->text();
        if (b->text().isEmpty()) return 0;
        return b->sizeHint().width() - b->width();
    }
    return 0;
}

// The lines a plain frame draws, in the window's coordinates.
QList<QRect> frameLines(QFrame* f, QWidget* window)
{
    const QRect r(f->mapTo(window, QPoint(0, 0)), f->size());
    switch (f->frameShape()) {
    case QFrame::Box:
        return {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
                QRect(r.left(), r.top(), 1, r.height()), QRect(r.right(), r.top(), 1, r.height())};
    case QFrame::HLine:
        return {QRect(r.left(), r.center().y(), r.width(), 1)};
    case QFrame::VLine:
        return {QRect(r.center().x(), r.top(), 1, r.height())};
    default:
        return {};
    }
}

// Where a label's or a button's caption is drawn, in the window's coordinates.
QRect captionPlace(QWidget* w, QWidget* window)
{
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    if (text.isEmpty()) return {};
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QRect c = l->contentsRect().translated(r.topLeft());
        const int used = qMin(c.width(), l->fontMetrics().horizontalAdvance(text));
        return QStyle::alignedRect(l->layoutDirection(), l->alignment(), QSize(used, l->fontMetrics().height()), c);
    }
    return r;
}

void checkTexts(QWidget* window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QStringList cut;
    QList<QRect> lines;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        QString text;
        const int lack = shortfall(w, &text);
        if (lack > 0) cut << QStringLiteral("%1 \"%2\" short by %3 px").arg(w->objectName(), text).arg(lack);
        // A text box lower than its font's line within its frame cuts the descenders
        // ("Segreta" reads "Seqreta").
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
            const int room = e->height() - 2 * frame, line = e->fontMetrics().height();
            if (room < line)
                cut << QStringLiteral("%1: %2 px inside for a %3 px line").arg(w->objectName()).arg(room).arg(line);
        }
        if (w->metaObject() == &QFrame::staticMetaObject) lines << frameLines(static_cast<QFrame*>(w), window);
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        const QRect place = captionPlace(w, window);
        for (const QRect& line : std::as_const(lines))
            if (place.intersects(line)) cut << QStringLiteral("%1: a frame line runs through it").arg(w->objectName());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// The width a box needs for its title in the window manager's title bar: the title in
// bold, beside the window icon, three buttons and the margins between them (about six
// lines' height in all on openbox: at 200 px "Inizio lettura Files" shows as "Inizio …a Files").
int titleNeeds(const QWidget* box)
{
    QFont f = box->font();
    f.setBold(true);
    const QFontMetrics fm(f);
    return fm.horizontalAdvance(box->windowTitle()) + 6 * fm.height();
}

} // namespace

class TestWindowTexts : public QObject
{
    Q_OBJECT
  private slots:
    void printToDisk()
    {
        TestEnv env;
        checkTexts(&F_DbP::instance());
        F_DbP::instance().Unload();
    }
    void printerSetUp()
    {
        TestEnv env;
        checkTexts(&FormPRT::instance());
        FormPRT::instance().Unload();
    }
    void printOrView()
    {
        TestEnv env;
        checkTexts(&FPP_::instance());
        FPP_::instance().Unload();
    }
    void sqlLogin()
    {
        TestEnv env;
        F_SQLAccess& w = F_SQLAccess::instance();
        w.Txt_Server.setText(QStringLiteral("Segreta"));
        checkTexts(&w);
        w.Unload();
    }

    // The real boxes, measured while they are shown, then closed.
    void boxTitles_data()
    {
        QTest::addColumn<bool>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("message, short text") << false << "Zip Files XML Docora" << "Nessun file";
        QTest::newRow("message, no text") << false << "Conferma invio della Mail" << "";
        QTest::newRow("input") << true << "Inizio lettura Files" << "Data Inizio lettura :";
        QTest::newRow("input, long title") << true << "Asegnazione data di Invio a Commercialista"
                                           << "Data Ricezione Documento limite per Assegnazione Data :";
    }
    void boxTitles()
    {
        QFETCH(bool, input);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TestEnv env;
        setDialogService(nullptr); // the real boxes
        int width = 0, needs = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            width = box->width();
            needs = titleNeeds(box);
            box->reject();
        });
        poll.start(20);
        if (input)
            dialogs().inputBox(text, title, QString());
        else
            dialogs().msgBox(text, vb::OKOnly | vb::Information, title);
        QVERIFY(width > 0);
        QVERIFY2(width >= needs, qPrintable(QStringLiteral("%1 px wide, the title needs %2").arg(width).arg(needs)));
    }
};

QTEST_MAIN(TestWindowTexts)
#include "tst_window_texts.moc"
