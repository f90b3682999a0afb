#include "ReadOnly.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QWidget>

namespace Plicora PLICORA_SHARED {

namespace
{

class ReadOnlyGuard final : public QObject
{
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::InputMethod) return false;
        // Each of the boxes has the property; it is read at the event, so a box opened
        // again takes the input method's text.
        if (!watched->property("readOnly").toBool()) return false;
        return InputMethod_PutsText(*static_cast<QInputMethodEvent*>(e));
    }
};

} // namespace

bool InputMethod_PutsText(const QInputMethodEvent& e)
{
    return !e.commitString().isEmpty() || !e.preeditString().isEmpty() || e.replacementLength() != 0;
}

void ReadOnly_Install(QWidget* box)
{
    box->installEventFilter(new ReadOnlyGuard(box));
}

} // namespace Plicora
