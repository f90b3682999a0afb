#pragma once
#include "platform/Shared.h"
#include <QString>
#include <QStringView>

namespace Plicora PLICORA_SHARED {

// What one change of a one-line text box put in, as a validator sees it: the text
// before, the text after and the caret, which stands right after what was put in.
// Around it lie the unchanged start (head) and end (tail) of the text. Typing, a
// paste, a drop and an input method's commit all come this way.
struct Inserted
{
    Inserted(QStringView before, QStringView after, qsizetype caret);

    // The text after the change with `take` in place of what was put in; the caret
    // goes right after it.
    QString with(QStringView after, QStringView take, int& caret) const;

    qsizetype head = 0;
    qsizetype tail = 0;
    QString text; // empty when the change only took something away
};

} // namespace Plicora

using Plicora::Inserted;
