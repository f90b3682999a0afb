#pragma once
// Makes file permissions count for the calling thread while the object lives, so that a
// test can meet a folder it may not read or write. A user other than root meets them
// anyway; root passes over them through two capabilities, which the thread lays down
// (the effective set only: they come back at the end). access() would still check a real
// root against the permitted set, so the thread also asks it to check the effective one:
// QFileInfo::exists and the like then answer as they do for a user. The code under test
// runs on the test's thread, so it meets the permissions too.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

class PermissionsBind
{
  public:
    PermissionsBind()
    {
        if (::geteuid() != 0) {
            active_ = true;
            return;
        }
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &head, saved_) != 0) return;
        __user_cap_data_struct now[2];
        std::memcpy(now, saved_, sizeof now);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            now[cap / 32].effective &= ~(1u << (cap % 32));
        const int bits = ::prctl(PR_GET_SECUREBITS);
        if (bits < 0) return;
        if (!(bits & SECBIT_NO_SETUID_FIXUP)) {
            if (::prctl(PR_SET_SECUREBITS, bits | SECBIT_NO_SETUID_FIXUP) != 0) return;
            savedBits_ = bits;
        }
        if (::syscall(SYS_capset, &head, now) == 0) {
            dropped_ = true;
            active_ = true;
        } else {
            restoreBits();
        }
    }
    ~PermissionsBind()
    {
        if (!dropped_) return;
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &head, saved_);
        restoreBits();
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

    // False when permissions cannot be made to count here: the test skips.
    bool active() const { return active_; }

    // Whether the folder's listing is really refused now (checked by listing it).
    static bool listingRefused(const QString& folder)
    {
        DIR* d = ::opendir(QFile::encodeName(folder).constData());
        if (!d) return errno == EACCES;
        ::closedir(d);
        return false;
    }
    // Whether a file can really not be reached now, its name still listed (checked by a
    // look at it): its folder gives the right to read names but not to search it.
    static bool reachRefused(const QString& file)
    {
        struct stat st;
        return ::stat(QFile::encodeName(file).constData(), &st) != 0 && errno == EACCES;
    }
    // Whether a file can really not be made in the folder now (checked by making one).
    static bool writeRefused(const QString& folder)
    {
        const QByteArray probe = QFile::encodeName(folder) + "/.permissions-probe";
        const int fd = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0) return errno == EACCES || errno == EROFS;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

  private:
    void restoreBits()
    {
        if (savedBits_ >= 0) ::prctl(PR_SET_SECUREBITS, savedBits_);
        savedBits_ = -1;
    }
    __user_cap_data_struct saved_[2]{};
    int savedBits_ = -1;
    bool dropped_ = false;
    bool active_ = false;
};
