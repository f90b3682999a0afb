#pragma once
// Puts a folder's files out of reach while its names can still be read: at once (r--), or in
// the middle of a run once a condition holds (---, through ChmodWhen). Use with a
// PermissionsBind alive, or the change does not count for root. The folder is given back to
// its owner (rwx) by reopen(), and at the latest when the object goes, so that a failed
// check leaves no folder closed behind it.
#include "support/ChmodWhen.h"
#include "support/PermissionsBind.h"

#include <QFile>
#include <QString>

#include <functional>
#include <optional>

class OutOfReach
{
  public:
    explicit OutOfReach(const QString& folder) : folder_(folder) {}
    ~OutOfReach() { reopen(); }
    OutOfReach(const OutOfReach&) = delete;
    OutOfReach& operator=(const OutOfReach&) = delete;

    // Closes the folder now to r--. False, with the folder opened again, when the file probe
    // in it can still be reached here: the test skips.
    bool closeNow(const QString& probe)
    {
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (PermissionsBind::reachRefused(probe)) return true;
        reopen();
        return false;
    }
    // Closes the folder to --- once when() holds, in the middle of a run.
    void closeWhen(std::function<bool()> when) { cut_.emplace(folder_, QFileDevice::Permissions(), std::move(when)); }
    // With closeWhen: the condition came and the folder was closed. Always true for closeNow.
    bool closed() const { return !cut_ || cut_->done(); }

    void reopen()
    {
        QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

  private:
    QString folder_;
    std::optional<ChmodWhen> cut_;
};
