/*
 * Paints plain one-line list rows that contain right-to-left characters by hand, and hands every
 * other row to QStyledItemDelegate. paint and sizeHint apply the same two tests, so a row is
 * measured the way it is drawn. For hand-drawn rows the style still draws the panel and focus
 * frame, from a copy of the option with no text and a left-to-right direction. Each "|"-separated
 * field, and each bar, is then drawn at a column computed from its character index, inside the
 * rectangle the style gives for item text.
 */
#include "ListRowDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace
{
QStyle* styleOf(const QStyleOptionViewItem& opt)
{
    return opt.widget ? opt.widget->style() : QApplication::style();
}

// One field in its place; a field whose shaped text is wider than its characters' columns
// is narrowed to them, so it shows whole and the next separator keeps its column.
void drawField(QPainter* painter, const QRectF& place, const QString& field, const QFontMetricsF& fm)
{
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight | Qt::TextSingleLine;
    const qreal natural = fm.horizontalAdvance(field);
    // A field that fits, or a zero-width place (an empty field), is drawn unscaled. The rectangle
    // is widened to the text's natural width so drawText does not clip it.
    if (natural <= place.width() || place.width() <= 0) {
        painter->drawText(QRectF(place.x(), place.y(), qMax(natural, place.width()), place.height()), flags, field);
        return;
    }
    painter->save();
    painter->translate(place.x(), 0);
    // Horizontal squeeze only, about the field's left edge (hence the translate first). For
    // example, 50 px of shaped text in a 40 px place is scaled by 0.8.
    painter->scale(place.width() / natural, 1);
    painter->drawText(QRectF(0, place.y(), natural, place.height()), flags, field);
    painter->restore();
}
} // namespace

bool ListRowDelegate::plainRow(const QStyleOptionViewItem& opt)
{
    constexpr auto others = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration;
    // Rejects wrapped, checkable, iconed, edited and multi-line rows; a row must have display
    // text.
    return !(opt.features & others) && (opt.features & QStyleOptionViewItem::HasDisplay) &&
           !(opt.state & QStyle::State_Editing) && !opt.text.contains(QLatin1Char('\n'));
}

bool ListRowDelegate::hasRightToLeft(const QString& text)
{
    // Checks each UTF-16 unit. Strong right-to-left letters and the right-to-left embedding,
    // override and isolate controls all count.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

QRect ListRowDelegate::textRect(const QStyleOptionViewItem& bare)
{
    QStyle* style = styleOf(bare);
    const QRect cell = style->subElementRect(QStyle::SE_ItemViewItemText, &bare, bare.widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, bare.widget) + 1;
    return cell.adjusted(margin, 0, -margin, 0);
}

QColor ListRowDelegate::textColour(const QStyleOptionViewItem& opt)
{
    QPalette::ColorGroup cg = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // An enabled item in a window without focus takes the Inactive colours.
    if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active)) cg = QPalette::Inactive;
    return opt.palette.color(cg, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
}

void ListRowDelegate::drawPanel(QPainter* painter, const QStyleOptionViewItem& bare)
{
    QStyleOptionViewItem panel = bare;
    // Drawn without focus, so that drawFocus can draw the frame last, above the text.
    panel.state &= ~QStyle::State_HasFocus;
    styleOf(bare)->drawControl(QStyle::CE_ItemViewItem, &panel, painter, bare.widget);
}

void ListRowDelegate::drawFocus(QPainter* painter, const QStyleOptionViewItem& bare)
{
    if (!(bare.state & QStyle::State_HasFocus)) return;
    QStyle* style = styleOf(bare);
    QStyleOptionFocusRect o;
    // Copies the base QStyleOption part only; the rect is replaced just below.
    o.QStyleOption::operator=(bare);
    o.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &bare, bare.widget);
    o.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup cg = (bare.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    o.backgroundColor =
        bare.palette.color(cg, (bare.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &o, painter, bare.widget);
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!plainRow(opt) || !hasRightToLeft(opt.text)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem bare = opt;
    // No text, so the style draws only the panel. Left-to-right, so the text rectangle is placed
    // as for a left-to-right row.
    bare.text.clear();
    bare.direction = Qt::LeftToRight;
    painter->save();
    // Keeps widened or scaled text from spilling into neighbouring cells.
    painter->setClipRect(opt.rect);
    drawPanel(painter, bare);
    painter->setPen(textColour(opt));
    painter->setFont(opt.font);
    const QFontMetricsF fm(opt.font);
    // In a fixed-pitch face every character takes this width, so position = index × column. For
    // "ab|cde": "ab" at column 0 (2 wide), "|" at column 2, "cde" at column 3 (3 wide).
    const qreal column = fm.horizontalAdvance(QLatin1Char('W'));
    const QRectF room = textRect(bare);
    const QString& row = opt.text;
    // The test is "<=" so a trailing empty field (e.g. after "ab|") and an empty row still take
    // one pass; the loop ends once start passes the end.
    for (qsizetype start = 0; start <= row.size();) {
        qsizetype bar = row.indexOf(QLatin1Char('|'), start);
        if (bar < 0) bar = row.size();
        drawField(painter, QRectF(room.x() + start * column, room.y(), (bar - start) * column, room.height()),
                  row.mid(start, bar - start), fm);
        if (bar < row.size())
            drawField(painter, QRectF(room.x() + bar * column, room.y(), column, room.height()),
                      QStringLiteral("|"), fm);
        start = bar + 1;
    }
    drawFocus(painter, bare);
    painter->restore();
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!plainRow(opt) || !hasRightToLeft(opt.text)) return QStyledItemDelegate::sizeHint(option, index);
    // As wide as its characters' columns, like the drawing.
    opt.text = QString(opt.text.size(), QLatin1Char('W'));
    return styleOf(opt)->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
}
