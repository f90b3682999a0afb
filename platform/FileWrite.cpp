#include "FileWrite.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Plicora PLICORA_SHARED
{

namespace FileWrite
{

namespace
{

Outcome outcome(Fault fault, int code)
{
    Outcome o;
    o.fault = fault;
    o.code = code;
    if (code != 0) o.system = qt_error_string(code);
    return o;
}

bool noRoom(int code)
{
    return code == ENOSPC || code == EDQUOT;
}

// A folder whose file system has no free block or no free file entry left for this user.
bool full(const QString& folder)
{
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return false;
    return fs.f_bavail == 0 || (fs.f_files > 0 && fs.f_favail == 0);
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The cause of an error met while the new content went to the temporary file.
Outcome writeFault(const QString& path, int code)
{
    if (noRoom(code)) return outcome(Fault::DiskFull, code);
    return folderFault(folderOf(path), code);
}

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) m |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) m |= S_IWUSR;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser)) m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
    if (p & QFileDevice::ReadOther) m |= S_IROTH;
    if (p & QFileDevice::WriteOther) m |= S_IWOTH;
    if (p & QFileDevice::ExeOther) m |= S_IXOTH;
    return m;
}

// A new file of the folder under a name nobody else holds, made where nothing stood (no
// link is followed): "<name>.XXXXXX" beside the file. -1 with errno on failure.
int makeTemp(const QString& path, QByteArray& tempName, mode_t mode)
{
    for (int tries = 0; tries < 100; ++tries) {
        tempName = QFile::encodeName(path) + '.' +
                   QByteArray::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFull, 36);
        int fd;
        do {
            fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

QString Outcome::why() const
{
    switch (fault) {
    case Fault::None:
        return {};
    case Fault::FolderNotWritable:
        return QStringLiteral("cartella non scrivibile");
    case Fault::DiskFull:
        return QStringLiteral("disco pieno");
    case Fault::FileNotWritable:
        return QStringLiteral("file non scrivibile");
    case Fault::Other:
        break;
    }
    return system.isEmpty() ? QStringLiteral("errore di scrittura")
                            : QStringLiteral("errore di scrittura (") + system + QLatin1Char(')');
}

QString Outcome::cannotWrite(const QString& path) const
{
    return QStringLiteral("IMPOSSIBILE SCRIVERE IL FILE !!\r\n") + path + QStringLiteral("\r\n( ") + why() +
           QStringLiteral(" )");
}

Outcome folderFault(const QString& folder, int code)
{
    if (noRoom(code)) return outcome(Fault::DiskFull, code);
    const QByteArray name = QFile::encodeName(folder);
    if (code == EROFS || code == EACCES || code == EPERM) return outcome(Fault::FolderNotWritable, code);
    if (::access(name.constData(), W_OK) != 0) return outcome(Fault::FolderNotWritable, errno);
    // A failure that came with no useful number (a short write of a lock file) on a full disk.
    if (full(folder)) return outcome(Fault::DiskFull, code ? code : ENOSPC);
    return outcome(Fault::Other, code);
}

Outcome replaceSettings(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    // QSaveFile writes a link's target: a user who keeps the settings elsewhere and links
    // them here on purpose finds them saved there.
    QSaveFile f(path);
    // The bytes go straight to the temporary file's descriptor, each write checked: QSaveFile's
    // own buffer is flushed inside commit(), which (Qt 6.4) renames even when that flush failed,
    // and so put an empty file in place of the old one on a full disk.
    errno = 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int code = errno;
        const QString folder = folderOf(path);
        const QFileInfo existing(path);
        // QSaveFile refuses a file it may not replace before it makes anything in the folder.
        if (!noRoom(code) && code != EROFS && ::access(QFile::encodeName(folder).constData(), W_OK) == 0 &&
            existing.exists() && !existing.isWritable())
            return outcome(Fault::FileNotWritable, EACCES);
        return folderFault(folder, code);
    }
    if (permissions && !f.setPermissions(permissions)) {
        const int code = errno;
        f.cancelWriting();
        return outcome(Fault::Other, code);
    }
    const int fd = f.handle();
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            f.cancelWriting();
            return writeFault(path, code);
        }
        p += n;
        left -= n;
    }
    // Some file systems tell of a full disk only when the data goes out; one that cannot sync
    // this file at all (EINVAL) has nothing to report.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        const int code = errno;
        f.cancelWriting();
        return writeFault(path, code);
    }
    errno = 0;
    if (!f.commit()) {
        // Only the rename is left: the old file is what refuses (read-only, immutable).
        const int code = errno;
        if (noRoom(code)) return outcome(Fault::DiskFull, code);
        if (code == EROFS) return outcome(Fault::FolderNotWritable, code);
        Outcome o = outcome(Fault::FileNotWritable, code);
        if (o.system.isEmpty()) o.system = f.errorString();
        return o;
    }
    return {};
}

Outcome replace(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    const QString folder = folderOf(path);
    const QByteArray name = QFile::encodeName(path);
    // What stands at the name is looked at, never written through: a regular file is
    // replaced (keeping its permissions unless others are asked for); a link, a pipe or a
    // device is replaced by the program's own file, its target left as it was.
    struct stat st;
    const bool there = ::lstat(name.constData(), &st) == 0;
    const bool regular = there && S_ISREG(st.st_mode);
    // A folder in the file's place takes no file.
    if (there && S_ISDIR(st.st_mode)) return outcome(Fault::Other, 0);
    // A file that may not be replaced (read-only, immutable) is refused before anything is
    // made in the folder.
    if (regular && ::access(name.constData(), W_OK) != 0) {
        const int code = errno;
        if (code == EROFS) return outcome(Fault::FolderNotWritable, code);
        if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
            return outcome(Fault::FileNotWritable, EACCES);
    }
    mode_t mode = 0666; // a new file: what the user's umask leaves of it
    const bool fixed = permissions || regular;
    if (permissions)
        mode = modeOf(permissions);
    else if (regular)
        mode = st.st_mode & 0777;
    QByteArray tempName;
    // The temporary file is the user's alone until it has its final permissions.
    errno = 0;
    const int fd = makeTemp(path, tempName, fixed ? (S_IRUSR | S_IWUSR) : 0666);
    if (fd < 0) return folderFault(folder, errno);
    auto fail = [&](const Outcome& o) {
        ::close(fd);
        ::unlink(tempName.constData());
        return o;
    };
    if (fixed && ::fchmod(fd, mode) != 0) return fail(outcome(Fault::Other, errno));
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(writeFault(path, n < 0 ? errno : ENOSPC));
        p += n;
        left -= n;
    }
    // Some file systems tell of a full disk only when the data goes out; one that cannot sync
    // this file at all (EINVAL) has nothing to report.
    if (::fsync(fd) != 0 && errno != EINVAL) return fail(writeFault(path, errno));
    if (::close(fd) != 0 && errno != EINTR) {
        const int code = errno;
        ::unlink(tempName.constData());
        return writeFault(path, code);
    }
    const Outcome placed = renameOver(QFile::decodeName(tempName), path);
    if (!placed.ok()) ::unlink(tempName.constData());
    return placed;
}

Outcome renameOver(const QString& finished, const QString& path)
{
    // rename() puts the file in place of whatever entry holds the name, a link included.
    if (::rename(QFile::encodeName(finished).constData(), QFile::encodeName(path).constData()) == 0)
        return {};
    const int code = errno;
    if (noRoom(code)) return outcome(Fault::DiskFull, code);
    if (code == EROFS) return outcome(Fault::FolderNotWritable, code);
    if (code == EISDIR) return outcome(Fault::Other, 0);
    return outcome(Fault::FileNotWritable, code);
}

} // namespace FileWrite

} // namespace PLICORA_SHARED
