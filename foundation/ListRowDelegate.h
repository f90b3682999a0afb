#pragma once
#include <QStyledItemDelegate>

// Draws the "|"-joined rows of the program's lists. A row holding right-to-left text (an
// Arabic name) is drawn field by field, each at the column its characters give it in the
// fixed-pitch face, so the bidirectional ordering of the whole row cannot move the
// separators nor make the row wider than its characters; other rows are drawn the
// standard way.
class ListRowDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // True when the text holds a character written right to left.
    static bool hasRightToLeft(const QString& text);

  protected:
    // A plain one-line row of text being shown, not edited: the kind the lists show.
    static bool plainRow(const QStyleOptionViewItem& opt);
    // The cell's text rectangle as the style lays it out, less the style's text margin.
    static QRect textRect(const QStyleOptionViewItem& bare);
    // Pen colour of the row's text for its state.
    static QColor textColour(const QStyleOptionViewItem& opt);
    // The item's panel (background, selection) with no text, and its focus frame.
    static void drawPanel(QPainter* painter, const QStyleOptionViewItem& bare);
    static void drawFocus(QPainter* painter, const QStyleOptionViewItem& bare);
};
