/*
 * Guards an archive against compaction while connections use it, through flock on a lock file
 * beside it named by ArchiveLockPath. Each process keeps one map entry per lock path:
 * SharedArchiveLock counts its connections on one descriptor holding LOCK_SH, and
 * ExclusiveArchiveLock takes LOCK_EX only when no entry for that path exists. Shared locks wait
 * for another process's exclusive lock and throw on timeout; the exclusive lock never waits and
 * leaves its refusal in reason_. Closing the descriptor when the last holder goes releases the
 * file lock.
 */
#include "ArchiveLock.h"

#include "Ado.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ado
{
namespace
{

struct Entry {
    int fd = -1;     // -1: no lock file could be made
    int shared = 0;  // connections of this process holding it
    bool exclusive = false;
};

// Map from lock path to entry for the whole process; flock belongs to the open descriptor, so
// connections of one process share one descriptor here instead of locking again.
QHash<QString, Entry>& entries()
{
    static QHash<QString, Entry> e;
    return e;
}

int& waitMs()
{
    // How long a shared lock keeps retrying against another process's exclusive lock: 5000 ms at
    // 20 ms per retry is about 250 tries.
    static int ms = 5000;
    return ms;
}

// The lock file is the archive's own regular file: a link put under its name (which would
// make a file wherever it points) goes and a new file takes its place; a pipe is not waited on.
int openLockFile(const QString& path)
{
    const QByteArray n = QFile::encodeName(path);
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(n.constData(), O_RDWR | O_CREAT | flags, 0666);
    // ELOOP under O_NOFOLLOW means the name is a symbolic link, so it is removed and the file is
    // made anew with O_EXCL.
    if (fd < 0 && errno == ELOOP && ::unlink(n.constData()) == 0) {
        fd = ::open(n.constData(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
        // Another copy made it first: that one is the lock.
        if (fd < 0 && errno == EEXIST) fd = ::open(n.constData(), O_RDWR | flags);
    }
    // flock works on a read-only descriptor, so a lock file that cannot be opened for writing
    // still serves.
    if (fd < 0 && errno != ELOOP) fd = ::open(n.constData(), O_RDONLY | flags);
    struct stat st;
    // O_NONBLOCK kept the open of a FIFO from hanging; anything but a regular file is refused
    // here.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Never blocks and retries only on EINTR, so on false errno comes from flock, EWOULDBLOCK when
// another holder conflicts.
bool tryLock(int fd, int op)
{
    int rc;
    do {
        rc = ::flock(fd, op | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

// The canonical path is empty while the archive does not exist, so the absolute path is used
// instead; /data/a.mdb gives /data/a.mdb.lock, and a symbolic link to it resolves to the same
// lock.
QString ArchiveLockPath(const QString& archive)
{
    const QFileInfo fi(archive);
    const QString real = fi.canonicalFilePath();
    return (real.isEmpty() ? fi.absoluteFilePath() : real) + QStringLiteral(".lock");
}

SharedArchiveLock::SharedArchiveLock(const QString& archive)
{
    // An in-memory database has no file; key_ stays empty, so the destructor does nothing.
    if (archive == QLatin1String(":memory:")) return;
    const QString key = ArchiveLockPath(archive);
    auto& all = entries();
    auto it = all.find(key);
    if (it != all.end()) {
        // A compaction running in this same process fails at once instead of waiting.
        if (it->exclusive)
            throw Error(E_FAIL, QStringLiteral("Archivio '%1' in fase di compattamento.").arg(archive));
        ++it->shared;
        key_ = key;
        return;
    }
    Entry e;
    e.fd = openLockFile(key);
    // When no lock file can be opened the entry still counts the connection, with fd -1 and no
    // file lock.
    if (e.fd >= 0) {
        QElapsedTimer t;
        t.start();
        while (!tryLock(e.fd, LOCK_SH)) {
            // Any flock error other than a conflict fails at once; a conflict fails once waitMs
            // has passed.
            if (errno != EWOULDBLOCK || t.elapsed() >= waitMs()) {
                ::close(e.fd);
                throw Error(E_FAIL, QStringLiteral("Archivio '%1' in fase di compattamento da parte di un "
                                                   "altro programma: riprovare più tardi.")
                                        .arg(archive));
            }
            QThread::msleep(20);
        }
    }
    e.shared = 1;
    all.insert(key, e);
    key_ = key;
}

SharedArchiveLock::~SharedArchiveLock()
{
    if (key_.isEmpty()) return;
    auto& all = entries();
    auto it = all.find(key_);
    if (it == all.end() || --it->shared > 0) return;
    if (it->fd >= 0) ::close(it->fd); // gives the lock back
    all.erase(it);
}

ExclusiveArchiveLock::ExclusiveArchiveLock(const QString& archive)
{
    const QString key = ArchiveLockPath(archive);
    auto& all = entries();
    // Any connection of this process, or another exclusive lock, refuses compaction.
    if (all.contains(key)) {
        reason_ = QStringLiteral("connessione aperta su ") + archive;
        return;
    }
    const int fd = openLockFile(key);
    if (fd < 0) {
        reason_ = QStringLiteral("impossibile aprire ") + key + QStringLiteral(" (") +
                  QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
        return;
    }
    if (!tryLock(fd, LOCK_EX)) {
        const int err = errno;
        ::close(fd);
        reason_ = err == EWOULDBLOCK ? QStringLiteral("archivio in uso da un altro programma: ") + archive
                                     : QStringLiteral("impossibile bloccare ") + key + QStringLiteral(" (") +
                                           QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char(')');
        return;
    }
    Entry e;
    e.fd = fd;
    e.exclusive = true;
    all.insert(key, e);
    key_ = key;
}

ExclusiveArchiveLock::~ExclusiveArchiveLock()
{
    if (key_.isEmpty()) return;
    auto& all = entries();
    auto it = all.find(key_);
    if (it == all.end()) return;
    ::close(it->fd);
    all.erase(it);
}

void SetArchiveLockWaitForTests(int milliseconds)
{
    waitMs() = milliseconds;
}

} // namespace ado
