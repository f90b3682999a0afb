// A "|"-joined list row holding right-to-left text (an Arabic name from an invoice) keeps
// every field in its place: the separators and the other fields are drawn where they are in
// a row of the same length without that text, and the row is no wider than its characters.
#include "foundation/ListFont.h"
#include "foundation/M_MV.h"
#include "foundation/StartSettings.h"
#include "mainwindow/XmlListView.h"
#include "platform/Folders.h"
#include "printing/F_List.h"
#include "qor/Cl_QOR.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QPainter>
#include <QStringListModel>
#include <QTest>

namespace
{

// The row drawn by the view's delegate as the view would draw it, on white.
QImage drawRow(QAbstractItemView* view, const QModelIndex& index, int width, QSize* hint)
{
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.font = view->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.state |= QStyle::State_Enabled;
    opt.widget = view;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.rect = QRect(0, 0, width, opt.fontMetrics.height() + 4);
    *hint = view->itemDelegate()->sizeHint(opt, index);
    QImage img(opt.rect.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    view->itemDelegate()->paint(&p, opt, index);
    return img;
}

QList<QRgb> column(const QImage& img, int x)
{
    QList<QRgb> out;
    for (int y = 0; y < img.height(); ++y)
        out << img.pixel(x, y);
    return out;
}

bool inked(const QImage& img, int x)
{
    for (int y = 0; y < img.height(); ++y)
        if (qGray(img.pixel(x, y)) < 160) return true;
    return false;
}

// The pixel columns of the reference row that carry ink, as runs [first, last].
QList<QPair<int, int>> inkRuns(const QImage& img)
{
    QList<QPair<int, int>> runs;
    for (int x = 0; x < img.width(); ++x) {
        if (!inked(img, x)) continue;
        if (!runs.isEmpty() && runs.last().second == x - 1)
            runs.last().second = x;
        else
            runs << qMakePair(x, x);
    }
    return runs;
}

const QString kArabic = QString::fromUtf8("\xd8\xb4\xd8\xb1\xd9\x83\xd8\xa9 \xd8\xa7\xd9\x84\xd9\x85\xd8\xab"
                                          "\xd8\xa7\xd9\x84 \xd9\x84\xd9\x84\xd8\xaa\xd8\xac\xd8\xa7\xd8\xb1\xd8\xa9");

} // namespace

class TestListRowsRtl : public QObject
{
    Q_OBJECT
  private slots:
    void fieldsKeepTheirPlace_data();
    void fieldsKeepTheirPlace();
};

void TestListRowsRtl::fieldsKeepTheirPlace_data()
{
    QTest::addColumn<bool>("listWindow"); // false: the main window's invoice list
    QTest::addColumn<QStringList>("fields"); // "<AR>" stands for the Arabic name
    const QStringList middle{QStringLiteral("IT01234567890_00001.xml "), QStringLiteral("<AR>"),
                             QStringLiteral("  1.234,56"), QStringLiteral("20261130"), QStringLiteral("TD01")};
    const QStringList first{QStringLiteral("<AR>"), QStringLiteral("  1.234,56"), QStringLiteral("FPR12")};
    const QStringList numbersAround{QStringLiteral("000123"), QStringLiteral("<AR>"), QStringLiteral("42")};
    for (bool listWindow : {false, true}) {
        const char* where = listWindow ? "list window" : "main list";
        QTest::addRow("%s, name between a file and an amount", where) << listWindow << middle;
        QTest::addRow("%s, name in the first field", where) << listWindow << first;
        QTest::addRow("%s, name between numbers", where) << listWindow << numbersAround;
    }
}

void TestListRowsRtl::fieldsKeepTheirPlace()
{
    QFETCH(bool, listWindow);
    QFETCH(QStringList, fields);
    TestEnv env;
    G_DirApp = Folders::appDir();
    Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
    G_NomeLista = QStringLiteral("Prova");
    const int at = int(fields.indexOf(QStringLiteral("<AR>")));
    QStringList withName = fields, blank = fields;
    withName[at] = Qor().PadStr(kArabic, 30);
    blank[at] = QString(30, QLatin1Char(' '));
    const QString row = withName.join(QLatin1Char('|')) + QLatin1Char('|');
    const QString reference = blank.join(QLatin1Char('|')) + QLatin1Char('|');
    QCOMPARE(row.size(), reference.size());

    QStringListModel model({row, reference});
    XmlListView mainList;
    mainList.setFont(listFont(8));
    mainList.setModel(&model);
    QAbstractItemView* view = &mainList;
    if (listWindow) {
        F_List& f = F_List::instance();
        f.Lst_Lista->Clear();
        f.Lst_Lista->AddItem(row);
        f.Lst_Lista->AddItem(reference);
        view = f.Lst_ListaView;
    }
    const QModelIndex rowIndex = view->model()->index(0, 0), refIndex = view->model()->index(1, 0);
    QSize rowHint, refHint;
    const QImage drawn = drawRow(view, rowIndex, 1400, &rowHint);
    const QImage expected = drawRow(view, refIndex, 1400, &refHint);
    if (listWindow) F_List::instance().Unload();
    // Scrolled fully right, the whole row shows: it is as wide as its characters.
    QCOMPARE(rowHint.width(), refHint.width());

    // The reference's ink: the separators and the other fields.
    const QList<QPair<int, int>> runs = inkRuns(expected);
    QVERIFY(!runs.isEmpty());
    // The blank name field is the widest stretch without ink in the reference.
    int before = -1, after = runs.first().first; // last column before the name, first after it
    for (qsizetype k = 1; k < runs.size(); ++k) {
        if (runs[k].first - runs[k - 1].second > after - before) {
            before = runs[k - 1].second;
            after = runs[k].first;
        }
    }
    QStringList moved;
    for (int x = 0; x < expected.width(); ++x) {
        if (x > before && x < after) continue;
        if (column(drawn, x) != column(expected, x)) moved << QString::number(x);
    }
    QVERIFY2(moved.isEmpty(), qPrintable(QStringLiteral("columns drawn elsewhere: ") + moved.join(QLatin1Char(' '))));
    bool nameShown = false;
    for (int x = before + 1; x < after && !nameShown; ++x)
        nameShown = inked(drawn, x);
    QVERIFY(nameShown);
}

QTEST_MAIN(TestListRowsRtl)
#include "tst_listrows_rtl.moc"
