#include "FileWrite.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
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

Outcome replace(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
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

} // namespace FileWrite

} // namespace PLICORA_SHARED
