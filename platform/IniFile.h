#pragma once
#include "platform/Shared.h"
#include <QPair>
#include <QString>
#include <QStringList>

namespace Plicora PLICORA_SHARED {

// Settings files with the semantics of the Windows profile functions:
// sections and keys are case-insensitive, the first duplicate wins, blanks around
// a value and one matching pair of quotes are dropped on reading, writing ""
// keeps the key, new sections and keys are appended and every other line
// (comments, unknown lines) is kept. A bare file name lands in the Windows folder.
// Each line is read in its own code page (UTF-8 where valid, else Windows-1252), and a
// write puts back every line it does not change byte for byte, its line end included;
// new and changed lines are UTF-8 and take the file's first line end (CR LF in a new file).
// Writes are atomic (a crash or a full disk leaves the old file) and serialised between
// processes by a lock file, so two writers never lose each other's keys.
namespace IniFile
{

// Value of the key, or def when the file, section or key is missing.
QString read(const QString& file, const QString& section, const QString& key, const QString& def = {});
// True when the key is present (even with an empty value).
bool hasKey(const QString& file, const QString& section, const QString& key);
// Integer value as GetPrivateProfileInt reads it: leading digits (with sign), def when absent.
int readInt(const QString& file, const QString& section, const QString& key, int def);
// "key=value" lines of a section in file order (GetPrivateProfileSection).
QStringList readSection(const QString& file, const QString& section);
// Key names of a section, in file order, each once.
QStringList keys(const QString& file, const QString& section);
// Section names in file order.
QStringList sections(const QString& file);

// Every write below answers false and changes nothing when the file exists but cannot be
// read, when it cannot be written (old file kept), or for a section, key or value holding
// CR or LF, a section holding "]" or a key holding "=" (they would write lines of their own),
// a name with blanks around it, an empty key or a key starting with ";" or "[" (it could
// never be found again). The readers above find nothing under such a name.
// A file holding a password key is made its owner's alone at every write, changed or not.
// Creates or replaces the key.
bool write(const QString& file, const QString& section, const QString& key, const QString& value);
bool removeKey(const QString& file, const QString& section, const QString& key);
bool removeSection(const QString& file, const QString& section);
// Replaces the whole content of a section with the given "key=value" lines (WritePrivateProfileSection).
bool writeSection(const QString& file, const QString& section, const QStringList& lines);

// Collects the writes refused while it lives (the innermost watch of the thread gets
// them), so a window that saves its settings can tell the user and stay open:
//     IniFile::Watch watch;
//     ...writes...
//     if (!SettingsSaved(watch, windowTitle())) return;   // platform/Dialogs.h
class Watch
{
  public:
    Watch();
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    void note(const QString& file, const QString& section, const QString& key, const QString& why);
    // The refused writes as lines to show: "File : path", then "[section] key, key : why".
    QStringList failures() const;
    // True while an enclosing watch has not been looked at yet: this one's failures go to
    // it when this one ends, so a window closing tells its own and its helpers' at once.
    bool defers() const;
    // The failures to show now; the watch counts as looked at.
    QStringList take();

  private:
    Watch* outer_ = nullptr;
    bool taken_ = false;
    struct Failure {
        QString file, section, key, why;
    };
    QList<Failure> failures_;
};

} // namespace IniFile

} // namespace Plicora

namespace IniFile = Plicora::IniFile;
