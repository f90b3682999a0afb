#include "Dialogs.h"

#include "OneLine.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>

namespace Plicora PLICORA_SHARED {

namespace
{

QPointer<QWidget>& programActive()
{
    static QPointer<QWidget> w;
    return w;
}

// The window a dialog belongs to: the active window while it is shown. No window is active
// for the window system right after a box closes or a window is shown, until the window
// manager has caught up, which the code going on (a program run to its end, a window's
// activation handler) does not wait for: the dialog then belongs to the modal window on top,
// else to the window the program activated last, else to the window the previous dialog
// belonged to. A window that is being unloaded is hidden before its deferred deletion, so
// it never owns a dialog.
QWidget* dialogParent()
{
    static QPointer<QWidget> lastOwner;
    QWidget* w = QApplication::activeWindow();
    if (w && w->isVisible()) {
        lastOwner = w;
        return w;
    }
    w = QApplication::activeModalWidget();
    if (w && w->isVisible()) return w;
    w = programActive();
    if (w && w->isVisible()) return w;
    return lastOwner && lastOwner->isVisible() ? lastOwner.data() : nullptr;
}

// The window manager draws a box's title in its title bar, beside the window icon and
// the buttons; a box sized to its text alone shows a longer title cut ("Zip F…ocora").
// The boxes set their own size from their layouts: a spacer in the layout keeps the title
// whole.
void keepTitleWhole(QDialog* box)
{
    QFont f = box->font();
    f.setBold(true);
    const QFontMetrics fm(f);
    (void)box->minimumSizeHint(); // the input box makes its layout only when first measured
    auto* room = new QSpacerItem(fm.horizontalAdvance(box->windowTitle()) + 6 * fm.height(), 0,
                                 QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    else if (box->layout())
        box->layout()->addItem(room);
    else
        delete room;
}

class QtDialogService final : public DialogService
{
  public:
    int msgBox(const QString& text, int style, const QString& title) override
    {
        // On the heap and watched: should its window be destroyed while the box waits (a
        // deferred deletion running in the box's own loop), the box goes with it cleanly.
        QPointer<QMessageBox> box = new QMessageBox(dialogParent());
        // Texts may break lines with a lone CR, as the old message boxes showed them.
        box->setText(QString(text)
                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                         .replace(QLatin1Char('\r'), QLatin1Char('\n')));
        box->setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
        switch (vb::iconOf(style)) {
        case vb::Critical:
            box->setIcon(QMessageBox::Critical);
            break;
        case vb::Question:
            box->setIcon(QMessageBox::Question);
            break;
        case vb::Exclamation:
            box->setIcon(QMessageBox::Warning);
            break;
        case vb::Information:
            box->setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        struct B {
            const char* text;
            int answer;
            QMessageBox::ButtonRole role;
        };
        QList<B> buttons;
        switch (vb::buttonsOf(style)) {
        case vb::OKCancel:
            buttons = {{"OK", vb::OK, QMessageBox::AcceptRole},
                       {"Annulla", vb::Cancel, QMessageBox::RejectRole}};
            break;
        case vb::AbortRetryIgnore:
            buttons = {{"Interrompi", vb::Abort, QMessageBox::RejectRole},
                       {"Riprova", vb::Retry, QMessageBox::AcceptRole},
                       {"Ignora", vb::Ignore, QMessageBox::AcceptRole}};
            break;
        case vb::YesNoCancel:
            buttons = {{"Sì", vb::Yes, QMessageBox::YesRole},
                       {"No", vb::No, QMessageBox::NoRole},
                       {"Annulla", vb::Cancel, QMessageBox::RejectRole}};
            break;
        case vb::YesNo:
            buttons = {{"Sì", vb::Yes, QMessageBox::YesRole}, {"No", vb::No, QMessageBox::NoRole}};
            break;
        case vb::RetryCancel:
            buttons = {{"Riprova", vb::Retry, QMessageBox::AcceptRole},
                       {"Annulla", vb::Cancel, QMessageBox::RejectRole}};
            break;
        default:
            buttons = {{"OK", vb::OK, QMessageBox::AcceptRole}};
            break;
        }
        QList<QPushButton*> made;
        for (const B& b : buttons)
            made << box->addButton(QString::fromUtf8(b.text), b.role);
        const int def = qBound(0, vb::defaultOf(style), static_cast<int>(made.size()) - 1);
        box->setDefaultButton(made[def]);
        keepTitleWhole(box);
        box->exec();
        int answer = buttons.size() == 1 ? vb::OK : buttons.back().answer; // Esc, window button, gone
        if (box) {
            for (int i = 0; i < made.size(); ++i)
                if (box->clickedButton() == made[i]) answer = buttons[i].answer;
            delete box.data();
        }
        return answer;
    }

    QString inputBox(const QString& prompt, const QString& title, const QString& def) override
    {
        QPointer<QInputDialog> box = new QInputDialog(dialogParent());
        box->setWindowTitle(title);
        box->setLabelText(prompt);
        box->setInputMode(QInputDialog::TextInput);
        box->setTextValue(def);
        // The answer is one line, whatever is pasted into it.
        if (auto* line = box->findChild<QLineEdit*>()) OneLine_Install(line);
        keepTitleWhole(box);
        const bool ok = box->exec() == QDialog::Accepted;
        if (!box) return {};
        const QString t = box->textValue();
        delete box.data();
        return ok ? t : QString();
    }

    QString openFile(const QString& title, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(dialogParent(), title, dir, filter);
    }

    QString saveFile(const QString& title, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(dialogParent(), title, dir, filter);
    }

    std::optional<QFont> chooseFont(const QFont& initial, bool fixedPitchOnly) override
    {
        bool ok = false;
        const QFontDialog::FontDialogOptions options =
            fixedPitchOnly ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions();
        const QFont f = QFontDialog::getFont(&ok, initial, dialogParent(), QString(), options);
        return ok ? std::optional<QFont>(f) : std::nullopt;
    }

    std::optional<QColor> chooseColor(const QColor& initial) override
    {
        const QColor c = QColorDialog::getColor(initial, dialogParent());
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }

    void beep() override { QApplication::beep(); }
};

std::unique_ptr<DialogService>& slot()
{
    static std::unique_ptr<DialogService> s = std::make_unique<QtDialogService>();
    return s;
}

} // namespace

DialogService& dialogs()
{
    return *slot();
}

void setProgramActiveWindow(QWidget* window)
{
    programActive() = window;
}

bool SettingsSaved(IniFile::Watch& watch, const QString& title, bool closing)
{
    if (watch.defers()) return true;
    const QStringList failures = watch.take();
    if (failures.isEmpty()) return true;
    const QString what = QStringLiteral("Impostazioni NON salvate !!\r\n\r\n") + failures.join(QStringLiteral("\r\n"));
    if (closing)
        return MsgBox(what + QStringLiteral("\r\n\r\nChiudo comunque la finestra, perdendo le impostazioni ?"),
                      vb::YesNo | vb::Exclamation | vb::DefaultButton2, title) == vb::Yes;
    MsgBox(what + QStringLiteral("\r\n\r\nCorreggere il dato o il file e riprovare."), vb::Critical, title);
    return false;
}

void setDialogService(std::unique_ptr<DialogService> d)
{
    slot() = d ? std::move(d) : std::make_unique<QtDialogService>();
}

} // namespace Plicora
