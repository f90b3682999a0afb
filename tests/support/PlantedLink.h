#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// A symbolic link that someone with write access to a shared folder put at a name the
// program writes, pointing at a file of the clerk's outside that folder. Read with the
// system's own calls, never through the program's helpers: after the road that writes the
// name, the outside file must be byte for byte as it was, and the name must hold a regular
// file of the program's own.
class PlantedLink
{
  public:
    // outsideFolder gets the target file, holding "content"; an empty content with
    // dangling = true leaves the target missing (a link that points nowhere yet).
    PlantedLink(const QString& name, const QString& outsideFolder,
                const QByteArray& content = "#!/bin/sh\necho mine\n", bool dangling = false)
        : name_(name),
          outside_(QDir(outsideFolder).filePath(QStringLiteral("target-of-") + QFileInfo(name).fileName())),
          before_(content), dangling_(dangling)
    {
        QDir().mkpath(outsideFolder);
        QDir().mkpath(QFileInfo(name).absolutePath());
        if (!dangling) {
            QFile f(outside_);
            if (f.open(QIODevice::WriteOnly)) f.write(content);
        }
        QFile::remove(name);
        made_ = ::symlink(QFile::encodeName(outside_).constData(), QFile::encodeName(name).constData()) == 0;
    }

    bool made() const { return made_; }
    QString outside() const { return outside_; }

    // The outside file as it was: same bytes, or still missing when the link pointed nowhere.
    bool outsideUnchanged() const
    {
        if (dangling_) return !QFileInfo::exists(outside_);
        return read(outside_) == before_;
    }
    // What the outside file holds now.
    QByteArray outsideNow() const { return read(outside_); }

    // The name holds a regular file (no link, no pipe) with exactly these bytes.
    bool ownFileHolds(const QByteArray& bytes) const { return regular(name_) && read(name_) == bytes; }
    // The name holds a regular file whose bytes contain these.
    bool ownFileContains(const QByteArray& bytes) const
    {
        return regular(name_) && read(name_).contains(bytes);
    }
    // The link is still there.
    bool linkKept() const
    {
        struct stat st;
        return ::lstat(QFile::encodeName(name_).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    static bool regular(const QString& path)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private:
    QString name_;
    QString outside_;
    QByteArray before_;
    bool dangling_ = false;
    bool made_ = false;
};
