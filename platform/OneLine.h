#pragma once
#include "platform/Shared.h"

class QLineEdit;

namespace Plicora PLICORA_SHARED {

// A one-line box takes what the user puts in (a paste, a drop) as one line, as the input
// controls do: a line break ends what is taken and other control characters are left
// out. A copied whole line ("addr@x.it" and its line end) comes in as the line alone;
// without this the box shows the line end as a blank and holds a text that a settings
// file cannot keep.
void OneLine_Install(QLineEdit* box);

} // namespace Plicora

using Plicora::OneLine_Install;
