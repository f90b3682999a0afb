/*
 * Mounts a small tmpfs on a test folder inside a private mount namespace, so a test can use up its
 * space, remount it read-only or flag one file immutable. Without a successful prepare() the
 * constructor mounts nothing, and fill and readOnly then return false.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
bool& prepared()
{
    // Shared by prepare() and every SmallDisk: a second prepare() returns true without unsharing
    // again.
    static bool p = false;
    return p;
}
} // namespace

bool SmallDisk::prepare()
{
    if (prepared()) return true;
    if (::unshare(CLONE_NEWNS) != 0) return false;
    // Mounts made from here on stay in this namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    prepared() = true;
    return true;
}

SmallDisk::SmallDisk(const QString& folder, int kilobytes) : folder_(folder)
{
    if (!prepared()) return;
    QDir().mkpath(folder_);
    // With the default 256 this reads "size=256k,mode=0777", so any user may write on the disk.
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // A detached unmount goes through even while files on the disk are still open.
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::fill(int blocks)
{
    if (!mounted_) return false;
    const QByteArray name = QFile::encodeName(folder_ + QStringLiteral("/.filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray chunk(4096, 'x');
    // Whole 4096-byte chunks first, then single bytes, so the last partial space is taken too.
    while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
    }
    while (::write(fd, "x", 1) > 0) {
    }
    // Then give back exactly the blocks asked for.
    struct statvfs fs;
    bool ok = ::fstatvfs(fd, &fs) == 0;
    if (ok && blocks > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        const off_t page = off_t(fs.f_bsize);
        // E.g. a 262144-byte file with 4096-byte blocks is 64 pages; blocks 2 cuts it to 62 pages.
        // Success is then judged by the free count the system reports.
        ok = ::ftruncate(fd, (size / page - blocks) * page) == 0;
    }
    ::close(fd);
    return ok && freeBlocks() == blocks;
}

qint64 SmallDisk::freeBlocks() const
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder_).constData(), &fs) != 0) return -1;
    return qint64(fs.f_bavail);
}

bool SmallDisk::readOnly()
{
    return mounted_ && ::mount("tmpfs", QFile::encodeName(folder_).constData(), nullptr,
                               MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool SmallDisk::immutable(const QString& file, bool on)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
