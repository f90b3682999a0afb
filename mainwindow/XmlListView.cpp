#include "XmlListView.h"

#include "foundation/ListRowDelegate.h"

#include <QApplication>
#include <QCache>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>

namespace
{
// Draws a row as the standard delegate does, but from the row's text laid out once and
// kept: the style's own text path shapes a long row several times over (size, eliding,
// drawing) on every paint. Rows that are not plain one-line left-aligned texts, whose text
// does not fit the item (the style would elide it), or that hold right-to-left text go
// the list rows' common way.
class RowDelegate final : public ListRowDelegate
{
  public:
    using ListRowDelegate::ListRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const Qt::Alignment h = opt.displayAlignment & (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
        if (!plainRow(opt) || h != Qt::AlignLeft || opt.direction != Qt::LeftToRight ||
            hasRightToLeft(opt.text)) {
            ListRowDelegate::paint(painter, option, index);
            return;
        }

        QStyleOptionViewItem bare = opt;
        bare.text.clear();
        const QRect room = textRect(bare);
        const QStaticText* text = shaped(opt.text, opt.font);
        if (text->size().width() > room.width()) {
            ListRowDelegate::paint(painter, option, index);
            return;
        }

        painter->save();
        painter->setClipRect(opt.rect);
        drawPanel(painter, bare);
        painter->setPen(textColour(opt));
        const QSize used(room.width(), int(QFontMetricsF(opt.font).height()));
        const QRect placed =
            QStyle::alignedRect(opt.direction, opt.displayAlignment & Qt::AlignVertical_Mask, used, room);
        painter->setFont(opt.font);
        painter->drawStaticText(QPointF(room.x(), placed.top()), *text);
        drawFocus(painter, bare);
        painter->restore();
    }

  private:
    // The row text laid out once in the font, kept for the rows painted lately (a scroll
    // paints the same rows again).
    const QStaticText* shaped(const QString& row, const QFont& font) const
    {
        if (font != font_) {
            cache_.clear();
            font_ = font;
        }
        if (const QStaticText* known = cache_.object(row)) return known;
        auto* text = new QStaticText(row);
        text->setTextFormat(Qt::PlainText);
        text->setPerformanceHint(QStaticText::AggressiveCaching);
        text->prepare(QTransform(), font);
        cache_.insert(row, text);
        return text;
    }

    mutable QCache<QString, QStaticText> cache_{256};
    mutable QFont font_;
};

// A right button acting alone: the left one is not held with it.
bool rightOnly(const QMouseEvent* e)
{
    return (e->button() == Qt::RightButton ||
            (e->button() == Qt::NoButton && (e->buttons() & Qt::RightButton))) &&
           !(e->buttons() & Qt::LeftButton);
}
} // namespace

XmlListView::XmlListView(QWidget* parent) : QListView(parent)
{
    setItemDelegate(new RowDelegate(this));
}

template <class Fn> void XmlListView::byUser(Fn&& handle)
{
    if (userDepth_++ == 0) changed_ = false;
    handle();
    if (--userDepth_ == 0 && changed_) {
        changed_ = false;
        emit userSelectionChanged();
    }
}

void XmlListView::mousePressEvent(QMouseEvent* e)
{
    if (rightOnly(e)) {
        e->accept(); // the release still reaches the list's MouseUp
        return;
    }
    byUser([&] { QListView::mousePressEvent(e); });
}

void XmlListView::mouseMoveEvent(QMouseEvent* e)
{
    if (rightOnly(e)) {
        e->accept();
        return;
    }
    byUser([&] { QListView::mouseMoveEvent(e); });
}

void XmlListView::mouseReleaseEvent(QMouseEvent* e)
{
    if (rightOnly(e)) {
        e->accept();
        return;
    }
    byUser([&] { QListView::mouseReleaseEvent(e); });
}

void XmlListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Only the left button double-clicks a row, as in a list box.
    if (e->button() != Qt::LeftButton) {
        e->accept();
        return;
    }
    byUser([&] { QListView::mouseDoubleClickEvent(e); });
}

void XmlListView::keyPressEvent(QKeyEvent* e)
{
    byUser([&] { QListView::keyPressEvent(e); });
}

void XmlListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (userDepth_ > 0) changed_ = true;
}
