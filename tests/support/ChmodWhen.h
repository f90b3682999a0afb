#pragma once
// Changes a folder's permissions in the middle of a run, once a condition holds: the run
// lets events through (its progress, its pauses), and this checks the condition each time.
// So a test meets a folder whose names were read and whose files then refuse. Use with a
// PermissionsBind alive, or the change does not count for root.
#include <QFile>
#include <QString>
#include <QTimer>

#include <functional>

class ChmodWhen
{
  public:
    ChmodWhen(const QString& folder, QFileDevice::Permissions to, std::function<bool()> when)
        : folder_(folder), to_(to), when_(std::move(when))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (done_ || !when_()) return;
            done_ = QFile::setPermissions(folder_, to_);
            timer_.stop();
        });
        timer_.start();
    }
    // The change happened.
    bool done() const { return done_; }

  private:
    QString folder_;
    QFileDevice::Permissions to_;
    std::function<bool()> when_;
    QTimer timer_;
    bool done_ = false;
};
