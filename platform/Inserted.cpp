#include "platform/Inserted.h"

#include <QtGlobal>

// The attribute again: clang takes the visibility from the definition's namespace.
namespace Plicora PLICORA_SHARED {

Inserted::Inserted(QStringView before, QStringView after, qsizetype caret)
{
    // The end is matched first, from the caret on: where the same character comes
    // twice ("AB" + "B"), the caret says which one is new.
    tail = qBound<qsizetype>(0, after.size() - caret, before.size());
    while (tail > 0 && after.right(tail) != before.right(tail))
        --tail;
    const qsizetype headMax = qMin(after.size(), before.size()) - tail;
    while (head < headMax && after.at(head) == before.at(head))
        ++head;
    text = after.mid(head, after.size() - head - tail).toString();
}

QString Inserted::with(QStringView after, QStringView take, int& caret) const
{
    caret = int(head + take.size());
    QString t;
    t.reserve(head + take.size() + tail);
    t += after.left(head);
    t += take;
    t += after.right(tail);
    return t;
}

} // namespace Plicora
