/*
 * Holds one process-wide Clock behind appClock(), built as a system clock on first use; setClock
 * swaps it, and a null argument puts a fresh system clock back.
 */
#include "Clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace Plicora PLICORA_SHARED {

namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { timer_.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 nowMsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    // Milliseconds since this clock was made, so a newly installed system clock starts again from
    // zero.
    qint64 monotonicMs() const override { return timer_.elapsed(); }
    void sleepMs(qint64 ms) override
    {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }

private:
    QElapsedTimer timer_;
};

std::unique_ptr<Clock>& slot()
{
    static std::unique_ptr<Clock> s = std::make_unique<SystemClock>();
    return s;
}

} // namespace

Clock& appClock()
{
    return *slot();
}

void setClock(std::unique_ptr<Clock> c)
{
    slot() = c ? std::move(c) : std::make_unique<SystemClock>();
}

} // namespace Plicora
