#pragma once
#include "platform/Shared.h"

class QInputMethodEvent;
class QWidget;

namespace Plicora PLICORA_SHARED {

// Whether an input method's event puts text into a box, takes text out of it or shows text
// being composed in it: a commit (a dead key and a letter come as one), a preedit or a
// replacement. An event that only moves the caret or sets attributes does none of these.
bool InputMethod_PutsText(const QInputMethodEvent& e);

// A read-only box keeps the text the program put in it. Qt's read-only boxes still insert
// what an input method commits: on the desktop a dead key and a letter ("´" then "e", the
// Italian layout's AltGr keys) reach the focused box as such a commit, a read-only "AB"
// becomes "ABé" (or "é" alone over a selected text) and a window saves that with the rest.
// The box (a QLineEdit, QTextEdit or QPlainTextEdit) refuses such events while it is
// read-only and takes them as ever while it is open; it may be locked and opened again
// after this call.
void ReadOnly_Install(QWidget* box);

} // namespace Plicora

using Plicora::InputMethod_PutsText;
using Plicora::ReadOnly_Install;
