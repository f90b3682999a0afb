#pragma once
#include "platform/Shared.h"
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace Plicora PLICORA_SHARED
{

// Replacing a file in one step: the new content goes to a temporary file beside it, which takes
// the file's name only once every byte is on the disk. Any failure on the way (a full disk, a
// folder that takes no new file, a file that may not be replaced) leaves the old file as it was,
// byte for byte, and is answered as a failure with its cause.
namespace FileWrite
{

enum class Fault {
    None,
    FolderNotWritable, // no new file can be made in the folder
    DiskFull,          // no room (or no quota) left for the content
    FileNotWritable,   // the file itself may not be replaced (read-only, immutable)
    Other,
};

struct Outcome {
    Fault fault = Fault::None;
    int code = 0;   // the system's error number, 0 when none is known
    QString system; // the system's own words for it
    bool ok() const { return fault == Fault::None; }
    // The cause in the words shown to the user: "disco pieno", "cartella non scrivibile", ...
    QString why() const;
    // The message of a file that could not be written, with its path and cause.
    QString cannotWrite(const QString& path) const;
};

// Writes bytes as the whole new content of path, a file the program makes as its output (an
// attachment, a list, a backup). Whatever stands at the name is replaced by a file of the
// program's own and never written through: a link goes and its target is left as it was, and
// so does a pipe, a socket or a device. permissions, when given, are set on the new file before
// any byte is written to it (a file holding a password is never readable by others, not even
// for a moment); otherwise a regular file's permissions are kept, and a new file gets what the
// umask leaves.
Outcome replace(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {});

// The same for a settings file (an INI file, a registry hive), which follows a link at its
// name: the user who links the settings to a file kept elsewhere wants them saved there.
Outcome replaceSettings(const QString& path, const QByteArray& bytes,
                        QFileDevice::Permissions permissions = {});

// Puts a finished file (written whole and synced by whoever made it, in the same folder) in
// place of whatever stands at path, a link replaced and never followed; the failure's cause as
// replace gives it. For an output another program writes, such as an archive made by a packer
// in a folder of the program's own beside the name.
Outcome renameOver(const QString& finished, const QString& path);

// The cause of a failed attempt to make a file (a lock, a temporary file) in folder, from the
// system's error number: a full disk, a folder that takes no new file, or the system's words.
Outcome folderFault(const QString& folder, int code);

} // namespace FileWrite

} // namespace PLICORA_SHARED

namespace FileWrite = Plicora::FileWrite;
