/*
 * List window: Form_Load empties the rows, so a caller fills the ListaRows model afterwards, names
 * the list in G_NomeLista and reads the chosen row back from G_RigaLista, plus G_ItemLista after a
 * double-click. ListaRows keeps row texts and numeric item data in two parallel lists and owns the
 * selection model the view uses, so index, selection and data come from one place. The bottom
 * frame searches, keeps only matching rows, cuts rows before or after the selection, changes the
 * font size, saves the rows or opens them in a viewer. Layout and search text are stored per list
 * name in QOR_PLCR.INI on unload and read back on activation.
 */
#include "F_List.h"

#include "List_Pos.h"
#include "foundation/StartSettings.h"
#include "foundation/ListFont.h"
#include "foundation/ListRowDelegate.h"
#include "foundation/PosFinestre.h"
#include "foundation/Proc_Qor_Files.h"
#include "platform/Dialogs.h"
#include "platform/FileWrite.h"
#include "platform/Launcher.h"
#include "platform/OneLine.h"
#include "printing/F_DbP.h"
#include "qor/Cl_QOR.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Shared with callers. G_NomeLista keys the stored layout and search text. G_RigaLista returns the
// chosen row, empty on cancel. G_ItemLista returns a double-clicked row's item data. B_Rs2List,
// when set, skips ListAdjust.
QString G_NomeLista;
QString G_RigaLista;
QString G_ItemLista;
bool B_Rs2List = false;

namespace
{

const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// ---------------------------------------------------------------- rows

ListaRows::ListaRows(QObject* parent) : QAbstractListModel(parent), selection_(this) {}

// Appends at the end and records the new row in newIndex_; the begin/end pair lets the view insert
// just that row.
int ListaRows::AddItem(const QString& row, qint64 item)
{
    const int at = ListCount();
    beginInsertRows({}, at, at);
    rows_.append(row);
    items_.append(item);
    endInsertRows();
    newIndex_ = at;
    return at;
}

// The selection is cleared after the reset, and newIndex_ goes back to -1.
void ListaRows::Clear()
{
    beginResetModel();
    rows_.clear();
    items_.clear();
    newIndex_ = -1;
    endResetModel();
    selection_.clear();
}

void ListaRows::RemoveItem(int index)
{
    RemoveRange(index, 1);
}

// A negative or past-the-end start, or a count of zero or less, does nothing; a count running past
// the end is cut, so with 10 rows RemoveRange(8, 5) removes rows 8 and 9.
void ListaRows::RemoveRange(int first, int count)
{
    if (first < 0 || count <= 0 || first >= ListCount()) return;
    count = qMin(count, ListCount() - first);
    beginRemoveRows({}, first, first + count - 1);
    rows_.remove(first, count);
    items_.remove(first, count);
    endRemoveRows();
}

// Compacts both lists in one pass, moving kept rows down over dropped ones; rows past the end of
// drop are kept. Rows A B C D with drop {false, true, true} leave A and D. A full reset is
// signalled and the selection cleared, since row numbers change.
void ListaRows::RemoveFlagged(const QList<bool>& drop)
{
    beginResetModel();
    qsizetype w = 0;
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        if (r < drop.size() && drop.at(r)) continue;
        if (w != r) {
            rows_[w] = std::move(rows_[r]);
            items_[w] = items_[r];
        }
        ++w;
    }
    rows_.resize(w);
    items_.resize(w);
    endResetModel();
    selection_.clear();
}

// First selected row in the shared selection model, or -1 when none is selected.
int ListaRows::ListIndex() const
{
    const QModelIndexList sel = selection_.selectedIndexes();
    return sel.isEmpty() ? -1 : sel.first().row();
}

// An index outside 0..ListCount()-1 only clears the selection; a valid one becomes both the
// current and the only selected row.
void ListaRows::setListIndex(int index)
{
    if (index < 0 || index >= ListCount()) {
        selection_.clearSelection();
        return;
    }
    selection_.setCurrentIndex(this->index(index, 0), QItemSelectionModel::ClearAndSelect);
}

int ListaRows::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : ListCount();
}

// The display and edit roles give the row text and Qt::UserRole gives the item data; any other
// role or row gives an empty QVariant.
QVariant ListaRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= ListCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return rows_.at(index.row());
    if (role == Qt::UserRole) return items_.at(index.row());
    return {};
}

// ---------------------------------------------------------------- window

namespace
{

// With autoDefault off, a focused button does not act on Enter itself; Form_KeyDown clicks it
// instead, so it runs once.
QPushButton* button(const QString& name, const QString& caption, const QString& tip, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!tip.isEmpty()) b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

} // namespace

F_List::F_List()
{
    setObjectName(QStringLiteral("F_List"));
    setWindowTitle(QStringLiteral("Lista"));
    setFont(listFont(0));
    // client area 8925 x 4440 twips
    resize(8925 / TwipsPerPixel, 4440 / TwipsPerPixel);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(3, 1, 3, 3);
    root->setSpacing(2);
    Lbl_Head = new QLabel(this);
    Lbl_Head->setObjectName(QStringLiteral("Lbl_Head"));
    Lbl_Head->setFont(listFont(8.25));
    Lbl_Head->setTextFormat(Qt::PlainText);
    // Lets the layout shrink the header below its text width, so a long header does not hold the
    // window wide.
    Lbl_Head->setMinimumWidth(1);
    root->addWidget(Lbl_Head);

    Lst_Lista = new ListaRows(this);
    Lst_ListaView = new QListView(this);
    Lst_ListaView->setObjectName(QStringLiteral("Lst_Lista"));
    Lst_ListaView->setFont(listFont(8.25));
    Lst_ListaView->setSelectionMode(QAbstractItemView::SingleSelection);
    Lst_ListaView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lst_ListaView->setUniformItemSizes(true);
    Lst_ListaView->setItemDelegate(new ListRowDelegate(Lst_ListaView));
    Lst_ListaView->setModel(Lst_Lista);
    // The view's own selection model is deleted and the model's put in its place, so ListIndex and
    // setListIndex work on what the view shows. This has to follow setModel, which installs a
    // fresh one.
    delete Lst_ListaView->selectionModel();
    Lst_ListaView->setSelectionModel(Lst_Lista->selection());
    // Through this filter, eventFilter swallows right presses on the rows.
    Lst_ListaView->viewport()->installEventFilter(this);
    root->addWidget(Lst_ListaView, 1);

    Frm_But = new QFrame(this);
    Frm_But->setObjectName(QStringLiteral("Frm_But"));
    auto* grid = new QGridLayout(Frm_But);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    Lbl_Qta = new QLabel(Frm_But);
    Lbl_Qta->setObjectName(QStringLiteral("Lbl_Qta"));
    Lbl_Qta->setToolTip(QStringLiteral("Click Destro per salvare la lista !"));
    Lbl_Qta->setMinimumWidth(90);
    Cmd_Big = button(QStringLiteral("Cmd_Big"), QStringLiteral("A+"), QStringLiteral("Aumenta il Carattere"),
                     Frm_But);
    Cmd_Litt = button(QStringLiteral("Cmd_Litt"), QStringLiteral("A-"), QStringLiteral("Riduce il Carattere"),
                      Frm_But);
    for (QPushButton* b : {Cmd_Big, Cmd_Litt}) {
        b->setFixedSize(375 / TwipsPerPixel, 375 / TwipsPerPixel);
        // Hover events let eventFilter refresh the A+ and A- tooltips as the mouse moves over
        // them.
        b->setAttribute(Qt::WA_Hover);
        b->installEventFilter(this);
    }
    Txt_Cerca = new QLineEdit(Frm_But);
    Txt_Cerca->setObjectName(QStringLiteral("Txt_Cerca"));
    OneLine_Install(Txt_Cerca);
    Txt_Cerca->setToolTip(QStringLiteral("Inserire il testo da cercare."));
    // The cap matches the 254 characters kept when the stored search text is read back.
    Txt_Cerca->setMaxLength(254);
    Txt_Cerca->installEventFilter(this);
    Cmd_Cerca = button(QStringLiteral("Cmd_Cerca"), QStringLiteral("Cerca (F6)"),
                       QStringLiteral("Click-Dx per cambio testo da cercare."), Frm_But);
    Cmd_Lascia = button(QStringLiteral("Cmd_Lascia"), QStringLiteral("Affina (F7)"), QString(), Frm_But);
    Cmd_View = button(QStringLiteral("Cmd_View"), QStringLiteral("Visualizza"),
                      QStringLiteral("Visualizza la lista come file anche stampabile."), Frm_But);
    Cmd_OK = button(QStringLiteral("Cmd_OK"), QStringLiteral("OK (Invio)"), QString(), Frm_But);
    Cmd_Cancel = button(QStringLiteral("Cmd_Cancel"), QStringLiteral("Cancel (ESC)"), QString(), Frm_But);
    Cmd_Before = button(QStringLiteral("Cmd_Before"), QStringLiteral("Elimina righe prima"),
                        QStringLiteral("Visualizza la lista come file anche stampabile."), Frm_But);
    Cmd_After = button(QStringLiteral("Cmd_After"), QStringLiteral("Elimina righe dopo"),
                       QStringLiteral("Visualizza la lista come file anche stampabile."), Frm_But);
    grid->addWidget(Lbl_Qta, 0, 0, 1, 2);
    grid->addWidget(Cmd_Big, 1, 0);
    grid->addWidget(Cmd_Litt, 1, 1);
    grid->addWidget(Txt_Cerca, 0, 2, 1, 2);
    grid->addWidget(Cmd_Cerca, 1, 2);
    grid->addWidget(Cmd_Lascia, 1, 3);
    grid->addWidget(Cmd_View, 0, 4);
    grid->addWidget(Cmd_Before, 1, 4);
    grid->addWidget(Cmd_After, 1, 5);
    grid->addWidget(Cmd_OK, 0, 6);
    grid->addWidget(Cmd_Cancel, 1, 6);
    // Column 2, holding the search box and Cerca, takes the spare width.
    grid->setColumnStretch(2, 1);
    root->addWidget(Frm_But);
    setKeyPreview(true);

    // run wraps a member handler in Guard under the given name; up does the same for mouse-release
    // handlers.
    auto run = [this](const char* name, void (F_List::*fn)()) {
        return [this, name, fn] { Guard(QLatin1String(name), [this, fn] { (this->*fn)(); }); };
    };
    auto up = [this](QWidget* w, const char* name, void (F_List::*fn)(int, int, int, int)) {
        onMouseUp(w, [this, name, fn](int b, int s, int x, int y) {
            Guard(QLatin1String(name), [&] { (this->*fn)(b, s, x, y); });
        });
    };
    connect(Cmd_Cerca, &QPushButton::clicked, this, run("Cmd_Cerca_Click", &F_List::Cmd_Cerca_Click));
    up(Cmd_Cerca, "Cmd_Cerca_MouseUp", &F_List::Cmd_Cerca_MouseUp);
    connect(Cmd_Lascia, &QPushButton::clicked, this, run("Cmd_Lascia_Click", &F_List::Cmd_Lascia_Click));
    connect(Cmd_After, &QPushButton::clicked, this, run("Cmd_After_Click", &F_List::Cmd_After_Click));
    connect(Cmd_Before, &QPushButton::clicked, this, run("Cmd_Before_Click", &F_List::Cmd_Before_Click));
    connect(Cmd_Big, &QPushButton::clicked, this, run("Cmd_Big_Click", &F_List::Cmd_Big_Click));
    connect(Cmd_Litt, &QPushButton::clicked, this, run("Cmd_Litt_Click", &F_List::Cmd_Litt_Click));
    connect(Cmd_View, &QPushButton::clicked, this, run("Cmd_View_Click", &F_List::Cmd_View_Click));
    up(Cmd_View, "Cmd_View_MouseUp", &F_List::Cmd_View_MouseUp);
    up(Lbl_Qta, "Lbl_Qta_MouseUp", &F_List::Lbl_Qta_MouseUp);
    up(Lst_ListaView->viewport(), "Lst_Lista_MouseUp", &F_List::Lst_Lista_MouseUp);
    connect(Lst_ListaView, &QListView::doubleClicked, this,
            run("Lst_Lista_DblClick", &F_List::Lst_Lista_DblClick));
    connect(Cmd_OK, &QPushButton::clicked, this, run("Cmd_OK_Click", &F_List::Cmd_OK_Click));
    connect(Cmd_Cancel, &QPushButton::clicked, this, run("Cmd_Cancel_Click", &F_List::Cmd_Cancel_Click));
}

double F_List::fontSize() const
{
    return Lst_ListaView->font().pointSizeF();
}

void F_List::setListFontSize(double size)
{
    // Only the list and the header take the new size; sizes of zero or less are ignored.
    if (size <= 0) return;
    QFont f = Lst_ListaView->font();
    f.setPointSizeF(size);
    Lst_ListaView->setFont(f);
    QFont h = Lbl_Head->font();
    h.setPointSizeF(size);
    Lbl_Head->setFont(h);
}

void F_List::Form_Load()
{
    // The smallest size is the one laid out: the design size may be narrower than the
    // buttons in this font, and a window kept at it would cut them.
    resize(size().expandedTo(minimumSizeHint()));
    // With s_aHelpIni set, the stored position for G_NomeLista is loaded now and placedFor_ is
    // recorded, so Form_Activate does not load it again. Otherwise the current size, in twips,
    // becomes the minimum Layout enforces.
    if (!s_aHelpIni.isEmpty()) {
        s_frame = Qor().FrameExtra() ? 200 : 0;
        List_LoadPos(this, G_NomeLista, s_minHeight, s_minWidth);
        placedFor_ = G_NomeLista;
    } else {
        s_minWidth = width() * TwipsPerPixel;
        s_minHeight = height() * TwipsPerPixel;
        s_frame = Qor().FrameExtra() ? 200 : 0;
    }
    // The rows and the last result are emptied on every load.
    Lst_Lista->Clear();
    G_RigaLista.clear();
    Lbl_Head->setText(QString());
    Txt_Cerca->setFont(Lst_ListaView->font());
    Txt_Cerca->clear();
    Lbl_Qta->setText(QString());
}

void F_List::Form_Activate()
{
    // The stored layout is taken once per list name shown, not at every activation: coming
    // back from the print viewer or a message it undid what the user had moved, sized or set
    // the font to meanwhile (and closing then stored that). The caller names the list after
    // the load, so the first activation still takes that list's layout.
    if (placedFor_ != G_NomeLista) {
        List_LoadPos(this, G_NomeLista, s_minHeight, s_minWidth);
        placedFor_ = G_NomeLista;
    }
    // An empty search box takes the text stored under PosHelp with the key list name plus "C"; a
    // stored "Txt_Cerca" counts as none, and a box that already has text keeps it.
    if (Txt_Cerca->text().isEmpty()) {
        QString stored =
            Qor().IniRead(QStringLiteral("PosHelp"), G_NomeLista + QStringLiteral("C"), QString(), kIni);
        stored = stored.left(254);
        if (stored == QStringLiteral("Txt_Cerca")) stored.clear();
        Txt_Cerca->setText(stored);
    }
    ContaRighe();
    Layout();
    // Layout runs the event loop, which may close the window; in that case the rest is skipped.
    if (isUnloaded()) return;
    const int count = Lst_Lista->ListCount();
    // The first row starting with s_aHelpRow, case-sensitive, is selected; with no such row, row 0
    // is.
    if (count > 0 && !s_aHelpRow.isEmpty()) {
        int found = 0;
        for (int i = 0; i < count; ++i) {
            if (Lst_Lista->List(i).startsWith(s_aHelpRow, Qt::CaseSensitive)) {
                found = i;
                break;
            }
        }
        Lst_Lista->setListIndex(found);
    }
    QPointer<F_List> self(this);
    QCoreApplication::processEvents();
    if (!self || isUnloaded()) return;
    // After pending events the view is adjusted to the last row, unless B_Rs2List is set.
    if (Lst_Lista->ListCount() > 0 && !B_Rs2List) Qor().ListAdjust(Lst_ListaView, Lst_Lista->ListCount() - 1);
}

void F_List::ContaRighe()
{
    // Selects row 0 and shows the count, "1 riga." or "3 righe."; an empty list leaves the label
    // and selection as they were.
    const int count = Lst_Lista->ListCount();
    if (count <= 0) return;
    Lst_Lista->setListIndex(0);
    Lbl_Qta->setText(QString::number(count) +
                     (count == 1 ? QStringLiteral(" riga.") : QStringLiteral(" righe.")));
}

void F_List::Layout()
{
    // The Qt layouts keep the frame at the bottom and give the list the rest; only the
    // smallest size is enforced here.
    if (!isMaximized()) {
        // The minimum is kept in twips and converted here; a smaller window is grown first, and a
        // maximized one is left alone.
        const int minW = s_minWidth / TwipsPerPixel;
        const int minH = s_minHeight / TwipsPerPixel;
        if (width() < minW || height() < minH) resize(qMax(width(), minW), qMax(height(), minH));
        setMinimumSize(minW, minH);
    }
    // The event loop may close and delete the window, so the QPointer is checked before the window
    // is used again.
    QPointer<F_List> self(this);
    QCoreApplication::processEvents();
    if (!self || isUnloaded()) return;
    if (!B_Rs2List) Qor().ListAdjust(Lst_ListaView, 0);
    QCoreApplication::processEvents();
}

void F_List::Cmd_Cerca_Click()
{
    QPointer<F_List> self(this);
    Layout();
    if (!self || isUnloaded()) return;
    // A search by click or F6 clears the flag that the search box sets when it gets the focus.
    searchFlag_ = false;
    // Upper-casing both sides makes the substring test case-insensitive.
    const QString s = Txt_Cerca->text().trimmed().toUpper();
    const int count = Lst_Lista->ListCount();
    if (count == 0 || s.isEmpty()) {
        Beep();
        return;
    }
    const int start = Lst_Lista->ListIndex();
    auto scan = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            if (Lst_Lista->List(i).toUpper().contains(s)) return i;
        return -1;
    };
    // The scan starts after the selected row and wraps to the top, never testing the selected row
    // itself. With 5 rows, row 3 selected and a match only in row 1, row 4 and then rows 0 to 2
    // are tried, and row 1 is found. With nothing selected (start -1), the first scan covers every
    // row and the wrap is skipped.
    int found = -1;
    if (start < count - 1) found = scan(start + 1, count - 1);
    if (found < 0 && start > 0) found = scan(0, start - 1);
    if (found < 0) {
        Beep();
        return;
    }
    Lst_Lista->setListIndex(found);
    Lst_ListaView->scrollTo(Lst_Lista->index(found, 0));
}

void F_List::Cmd_Cerca_MouseUp(int button, int, int, int)
{
    if (button == 2) Txt_Cerca->setFocus();
}

void F_List::Cmd_Lascia_Click()
{
    const QString s = Txt_Cerca->text().trimmed().toUpper();
    if (s.isEmpty() || Lst_Lista->ListCount() == 0) {
        Beep();
        return;
    }
    QPointer<F_List> self(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Lst_ListaView->setVisible(false);
    // Removals between two progress stops go in as one change, so the pass stays linear;
    // at each stop the list holds exactly the rows the one-by-one removal would leave.
    int i = 0;
    QList<bool> drop;
    int dropped = 0;
    // i counts kept rows, which never move, and dropped counts rows flagged since the last flush,
    // so i + dropped is the current row's index in the unflushed list; after a flush the next row
    // sits at i.
    while (i + dropped < Lst_Lista->ListCount()) {
        const int row = i + dropped;
        if (Lst_Lista->List(row).toUpper().contains(s)) {
            ++i;
            continue;
        }
        // drop grows to the list size only when needed, with new entries false.
        if (drop.size() < Lst_Lista->ListCount()) drop.resize(Lst_Lista->ListCount(), false);
        drop[row] = true;
        ++dropped;
        const int remaining = Lst_Lista->ListCount() - dropped;
        // remaining is the count a one-by-one removal would show now. Each time it reaches a
        // multiple of 250, 0 included, the flagged rows go at once and the count is shown; with
        // 1000 rows, the first flush comes when remaining reaches 750.
        if (remaining % 250 == 0) {
            Lst_Lista->RemoveFlagged(drop);
            drop.clear();
            dropped = 0;
            Lbl_Qta->setText(QString::number(remaining));
            QCoreApplication::processEvents();
            // If the window was closed meanwhile, only the cursor is restored.
            if (!self || isUnloaded()) {
                QApplication::restoreOverrideCursor();
                return;
            }
        }
    }
    // Rows flagged after the last flush go here; ContaRighe then selects row 0 and recounts.
    if (dropped > 0) Lst_Lista->RemoveFlagged(drop);
    Lst_ListaView->setVisible(true);
    ContaRighe();
    QApplication::restoreOverrideCursor();
}

void F_List::Cmd_After_Click()
{
    const int count = Lst_Lista->ListCount();
    const int sel = Lst_Lista->ListIndex();
    // Needs at least two rows and a selected row that is not the last; otherwise it beeps.
    if (count < 2 || sel < 0 || sel > count - 2) {
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral("Confermi eliminazione righe SUCCESSIVE ?"), vb::YesNo | vb::Question,
               windowTitle()) != vb::Yes) {
        Beep();
        return;
    }
    QPointer<F_List> self(this);
    Lst_ListaView->setVisible(false);
    QCoreApplication::processEvents();
    if (!self || isUnloaded()) return;
    // The selection is read again after the event loop, falling back to the earlier one if it was
    // cleared; with 10 rows and row 3 selected, rows 4 to 9 go.
    const int now = Lst_Lista->ListIndex() < 0 ? sel : Lst_Lista->ListIndex();
    Lst_Lista->RemoveRange(now + 1, Lst_Lista->ListCount() - now - 1);
    Lst_ListaView->setVisible(true);
}

void F_List::Cmd_Before_Click()
{
    const int count = Lst_Lista->ListCount();
    const int sel = Lst_Lista->ListIndex();
    // With row 0 selected or nothing selected there is nothing before it, so it beeps.
    if (count < 2 || sel < 1) {
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral("Confermi eliminazione righe PRECEDENTI ?"), vb::YesNo | vb::Question,
               windowTitle()) != vb::Yes) {
        Beep();
        return;
    }
    QPointer<F_List> self(this);
    Lst_ListaView->setVisible(false);
    QCoreApplication::processEvents();
    if (!self || isUnloaded()) return;
    const int now = Lst_Lista->ListIndex() < 0 ? sel : Lst_Lista->ListIndex();
    // Rows 0 to now-1 go and the selected row becomes the first: row 3 of 10 leaves 7 rows.
    Lst_Lista->RemoveRange(0, qMin(now, Lst_Lista->ListCount()));
    Lst_ListaView->setVisible(true);
}

void F_List::Cmd_Big_Click()
{
    const double size = fontSize() + 1;
    // The new size must stay below 15: from 8.25 the steps run 9.25 up to 14.25, and 15.25 is
    // refused.
    if (!(size < 15)) {
        Beep();
        return;
    }
    setListFontSize(size);
    Qor().ListAdjust(Lst_ListaView, Lst_Lista->ListCount() - 1);
    QPointer<F_List> self(this);
    QCoreApplication::processEvents();
    if (!self || isUnloaded()) return;
    Layout();
}

void F_List::Cmd_Litt_Click()
{
    const double size = fontSize() - 1;
    // The new size must stay above 5: from 8.25, 5.25 is the last accepted step and 4.25 is
    // refused.
    if (!(size > 5)) {
        Beep();
        return;
    }
    setListFontSize(size);
    Qor().ListAdjust(Lst_ListaView, Lst_Lista->ListCount() - 1);
    QPointer<F_List> self(this);
    QCoreApplication::processEvents();
    if (!self || isUnloaded()) return;
    Layout();
}

void F_List::Cmd_Big_MouseMove()
{
    // Shows the current size and the size a click would give.
    const double cur = fontSize();
    Cmd_Big->setToolTip(QStringLiteral("Aumenta il Carattere :") + List_NumText(cur) + QStringLiteral("->") +
                        List_NumText(cur + 1));
}

void F_List::Cmd_Litt_MouseMove()
{
    const double cur = fontSize();
    Cmd_Litt->setToolTip(QStringLiteral("Riduce il Carattere :") + List_NumText(cur) + QStringLiteral("->") +
                         List_NumText(cur - 1));
}

// Joins the lines as UTF-8 with CR LF between them, plus one after the last when finalBreak is
// set: {"a","b"} gives "a\r\nb" or "a\r\nb\r\n". The file is replaced through FileWrite; a failure
// shows a message, beeps and returns false.
bool F_List::writeLines(const QString& path, const QStringList& lines, bool finalBreak)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        bytes += lines.at(i).toUtf8();
        if (finalBreak || i + 1 < lines.size()) bytes += "\r\n";
    }
    const FileWrite::Outcome written = FileWrite::replace(path, bytes);
    const bool ok = written.ok();
    if (!ok) {
        MsgBox(written.cannotWrite(path), vb::OKOnly | vb::Critical, windowTitle());
        Beep();
    }
    return ok;
}

void F_List::Cmd_View_Click()
{
    const int count = Lst_Lista->ListCount();
    if (count == 0) return;
    // Named after the window title with spaces as underscores, so "Lista Clienti" gives
    // Lista_Clienti.DBP in the current directory, written again on each use.
    const QString name =
        Qor().TrChars(windowTitle(), QStringLiteral(" "), QStringLiteral("_")) + QStringLiteral(".DBP");
    const QString path = QDir::current().absoluteFilePath(name);
    const QString head = Lbl_Head->text();
    // The dash rule is as wide as the longer of the header and the first row, at most 129: a
    // 40-character header over a 60-character first row gives 60 dashes.
    const int n = static_cast<int>(Qor().MinOf(Qor().MaxOf(head.size(), Lst_Lista->List(0).size()), 129));
    QStringList lines{head, Qor().Replicate(n, QStringLiteral("-"))};
    for (int i = 0; i < count; ++i) {
        // A first row equal to the header is skipped, so the header is not written twice.
        if (i == 0 && Lst_Lista->List(0) == head) continue;
        lines << Lst_Lista->List(i);
    }
    if (!writeLines(path, lines)) return;
    if (!G_PgmVisualizzatore.isEmpty()) {
        ViewFile(G_PgmVisualizzatore, path, windowTitle());
    } else {
        // No viewer set: the desktop's own program for the file.
        if (!launcher().openUrl(QUrl::fromLocalFile(path).toString())) {
            MsgBox(QStringLiteral("Impossibile avviare il programma :") + kCrLf +
                       QStringLiteral("NOTEPAD.EXE"),
                   vb::OKOnly | vb::Critical, windowTitle());
        }
        Beep();
    }
}

void F_List::Cmd_View_MouseUp(int button, int, int, int)
{
    // A right click opens the F_DbP window modally over this one; any exception from it ends in a
    // beep.
    if (button != 2) return;
    try {
        F_DbP::instance().ShowModal(this);
    } catch (...) {
        Beep();
    }
}

void F_List::Lbl_Qta_MouseUp(int button, int, int, int)
{
    // A right click asks to save every row to RS_<list name>.TXT in G_DirApp, or to RS_F_LIST.TXT
    // for an unnamed list, and afterwards offers to open the file in G_PgmVisualizzatore.
    if (button != 2) return;
    QString path, title;
    if (G_NomeLista.isEmpty()) {
        path = G_DirApp + QStringLiteral("RS_F_LIST.TXT");
        title = QStringLiteral("F_LIST");
    } else {
        path = G_DirApp + QStringLiteral("RS_") + G_NomeLista + QStringLiteral(".TXT");
        title = G_NomeLista;
    }
    const QString cr = QStringLiteral("\r");
    if (MsgBox(QStringLiteral("Salvo le righe sul file :") + cr + cr + path + QStringLiteral(" ?"), vb::YesNo,
               title) != vb::Yes)
        return;
    QStringList lines;
    lines.reserve(Lst_Lista->ListCount());
    for (int i = 0; i < Lst_Lista->ListCount(); ++i)
        lines << Lst_Lista->List(i);
    if (!writeLines(path, lines)) return;
    Beep();
    if (MsgBox(QStringLiteral("SALVATAGGIO RIGHE SU FILE: ") + cr + path + cr +
                   QStringLiteral(" COMPLETATO !!") + cr + cr + QStringLiteral("Visualizzo il file ?"),
               vb::YesNo, QStringLiteral("LIST SAVE")) == vb::Yes)
        ViewFile(G_PgmVisualizzatore, path, windowTitle());
}

void F_List::Lst_Lista_MouseUp(int button, int, int, int)
{
    // A right click shows the selected row split on "|", one field per line, in the viewer; the
    // question defaults to No.
    if (button != 2) return;
    const int sel = Lst_Lista->ListIndex();
    const QString r = sel >= 0 ? Lst_Lista->List(sel) : QString();
    const QString title = windowTitle();
    if (MsgBox(QStringLiteral("Vedi riga con PIPE ?"), vb::YesNo | vb::DefaultButton2, title) != vb::Yes)
        return;
    // The text opens with the title, underlined by as many "=" as the title has characters.
    QString t = title + kCrLf + Qor().Replicate(static_cast<int>(title.size()), QStringLiteral("=")) + kCrLf;
    const QString sep = QStringLiteral("|");
    QString h;
    // Field names come from the header, with "!" turned into "|"; Cmd_View's Tag property replaces
    // them when it contains "|" and has as many fields as the row.
    if (!Lbl_Head->text().isEmpty()) h = Qor().Replace(Lbl_Head->text(), QStringLiteral("!"), sep);
    const QString tag = Cmd_View->property("Tag").toString().trimmed();
    const int fields = Qor().FieldCount(r, sep);
    if (!tag.isEmpty() && tag.contains(sep) && Qor().FieldCount(tag, sep) == fields) h = tag;
    // Each line holds the field number from FormatNum(i, 4, 0), the name padded to 25 by PadStr,
    // and the value, followed by "<" so trailing spaces can be seen.
    for (int i = 1; i <= fields; ++i)
        t += Qor().FormatNum(i, 4, 0) + sep + Qor().PadStr(Qor().GetField(h, i, sep, true), 25) + sep +
             Qor().GetField(r, i, sep, false) + QStringLiteral("<") + kCrLf;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("PIPE.TMP"));
    // The text is one element, written with a final CR LF to PIPE.TMP in the current directory.
    if (!writeLines(path, {t}, true)) return;
    ViewFile(G_PgmVisualizzatore, path, windowTitle());
}

void F_List::Lst_Lista_DblClick()
{
    // Does nothing without a selection; item data of 0 or less is returned as "0".
    const int sel = Lst_Lista->ListIndex();
    if (sel < 0) return;
    G_RigaLista = Lst_Lista->List(sel);
    const qint64 item = Lst_Lista->ItemData(sel);
    G_ItemLista = item > 0 ? QString::number(item) : QStringLiteral("0");
    setModalResult(Accepted);
    Unload();
}

void F_List::Cmd_OK_Click()
{
    // OK returns the selected row, or an empty one when none is selected, and leaves G_ItemLista
    // unchanged.
    const int sel = Lst_Lista->ListIndex();
    G_RigaLista = sel >= 0 ? Lst_Lista->List(sel) : QString();
    setModalResult(Accepted);
    Unload();
}

void F_List::Cmd_Cancel_Click()
{
    // Cancel empties G_RigaLista and unloads without setting the Accepted result.
    G_RigaLista.clear();
    Unload();
}

void F_List::Txt_Cerca_GotFocus()
{
    // searchFlag_ is true while the search box has the focus, until a first F6 there clears it;
    // while it is set, Form_KeyDown ignores F6 and F7.
    searchFlag_ = true;
    Txt_Cerca->setStyleSheet(QStringLiteral("QLineEdit { background-color: #FFFF80; }"));
}

void F_List::Txt_Cerca_LostFocus()
{
    searchFlag_ = false;
    Txt_Cerca->setStyleSheet(QString());
}

void F_List::Form_KeyDown(int keyCode, int shift)
{
    if (keyCode == 117) { // F6
        // F6 with any modifier moves to the search box with its text selected.
        if (shift != 0) {
            Txt_Cerca->setFocus();
            Txt_Cerca->selectAll();
            return;
        }
        // In the box, the box's own handling of the key clears the flag (see eventFilter).
        if (!searchFlag_) Cmd_Cerca_Click();
    } else if (keyCode == 118) { // F7
        // Inside a freshly focused search box, F7 does nothing until an F6 there has cleared the
        // flag.
        if (!searchFlag_) Cmd_Lascia_Click();
    } else if (keyCode == 13 && shift == 0) {
        // Enter clicks this window's focused button, or runs OK when the focus is elsewhere or on
        // OK itself; Enter with a modifier is not handled here.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (focused && focused->window() == this && focused != Cmd_OK)
            focused->click();
        else
            Cmd_OK_Click();
    } else if (keyCode == 27) {
        // Escape cancels.
        Cmd_Cancel_Click();
    }
}

bool F_List::eventFilter(QObject* watched, QEvent* event)
{
    // Focus changes on the search box drive searchFlag_ and the yellow highlight.
    if (watched == Txt_Cerca) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F6 &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && searchFlag_) {
            searchFlag_ = false; // a first F6 in the box only clears the flag
            return true;
        }
        if (event->type() == QEvent::FocusIn) Txt_Cerca_GotFocus();
        if (event->type() == QEvent::FocusOut) Txt_Cerca_LostFocus();
    } else if (watched == Cmd_Big || watched == Cmd_Litt) {
        if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter ||
            event->type() == QEvent::MouseMove) {
            if (watched == Cmd_Big)
                Cmd_Big_MouseMove();
            else
                Cmd_Litt_MouseMove();
        }
    } else if (watched == Lst_ListaView->viewport()) {
        // A right press does not move the selection, as a list box's did not.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
    }
    if (event->type() == QEvent::KeyRelease) lastKeyTarget_ = nullptr; // the next press is a new key
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // A key the focused control leaves goes on to its parents: search and refine run once.
        auto* ke = static_cast<QKeyEvent*>(event);
        auto* w = static_cast<QWidget*>(watched);
        // A key the focused control leaves comes back here on each parent it passes to. When the
        // event, the key and a target at or below this widget match the last record, the base
        // handler is skipped, so Form_KeyDown sees each press once.
        const bool again = event == lastKeyEvent_ && ke->key() == lastKey_ && lastKeyTarget_ &&
                           (w == lastKeyTarget_ || w->isAncestorOf(lastKeyTarget_));
        // Only presses inside this window are recorded.
        if (w->window() == this) {
            if (again) return false;
            lastKeyEvent_ = event;
            lastKey_ = ke->key();
            lastKeyTarget_ = w;
        }
    }
    return VbForm::eventFilter(watched, event);
}

void F_List::Form_Unload(int&)
{
    // Position and search text are stored only for a named list, the text under PosHelp with key
    // list name plus "C", which Form_Activate reads; the rows are emptied either way.
    if (!G_NomeLista.trimmed().isEmpty()) {
        IniFile::Watch watch;
        List_SavePos(this, G_NomeLista);
        Qor().IniWrite(QStringLiteral("PosHelp"), G_NomeLista + QStringLiteral("C"), Txt_Cerca->text(), kIni);
        SettingsSaved(watch, windowTitle());
    }
    Lst_Lista->Clear();
}
