#include "IniFile.h"

#include "FileWrite.h"
#include "Folders.h"
#include "TextCodec.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <functional>

namespace Plicora PLICORA_SHARED {

namespace
{

// The watches of the calling thread, innermost last: a refused write is noted in the
// innermost one.
thread_local QList<IniFile::Watch*> watches;

bool refused(const QString& path, const QString& section, const QString& key, const QString& why)
{
    if (!watches.isEmpty())
        watches.back()->note(path, section, key, why);
    return false;
}

// A line as read, so that a save writes back the lines it did not change byte for byte: a
// comment typed in the old code page stays in it, a line keeps its own line end.
struct Line {
    Line(const QString& t = {}) : text(t) {}
    QString text;
    QByteArray raw;    // the bytes read, line end excluded; written back while `kept`
    QByteArray end;    // the line end read: "\r\n", "\n", "\r", or none on a last line
    bool kept = false; // false once the line is new or changed: it is written in UTF-8
};

struct Doc {
    QList<Line> lines;
    QByteArray bom;          // a UTF-8 byte-order mark the file starts with
    QByteArray end = "\r\n"; // line end of new lines: the file's first one
};

QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return {};
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return {};
    return t.mid(1, close - 1).trimmed();
}

bool isSectionLine(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'));
}

bool isComment(const QString& t)
{
    return t.startsWith(QLatin1Char(';'));
}

// Key of a "key=value" line, or a null string when the line holds none.
QString keyOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || isComment(t) || isSectionLine(line)) return {};
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return {};
    return t.left(eq).trimmed();
}

QString valueOf(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    QString v = line.mid(eq + 1).trimmed();
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q) v = v.mid(1, v.size() - 2);
    }
    return v;
}

// ok is false when the file is there but cannot be read whole ("no file" is an empty
// file): a writer must then leave it alone rather than replace it with its one key.
Doc load(const QString& path, bool* ok = nullptr)
{
    Doc d;
    if (ok) *ok = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
        return d;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return d;
    if (ok) *ok = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        d.bom = bytes.left(3);
        bytes.remove(0, 3);
    }
    // Each line in its own code page: a file written in UTF-8 may hold a line added by hand
    // in Windows-1252, and reading the whole file in that code page would garble every other
    // accented value, and the next save would store the garbled text.
    bool endSeen = false;
    for (const TextCodec::RawLine& raw : TextCodec::splitLines(bytes)) {
        Line l;
        l.raw = raw.bytes;
        l.text = TextCodec::decodeLine(raw.bytes);
        l.end = raw.end;
        l.kept = true;
        if (!endSeen && !l.end.isEmpty()) {
            d.end = l.end;
            endSeen = true;
        }
        d.lines.append(l);
    }
    return d;
}

// A file with a password key (the SQL login's "UserPwd", the mail's "Passwd") is its
// owner's alone, however it was made before: each save writes a new file anyway.
bool holdsPassword(const Doc& d)
{
    for (const Line& l : d.lines) {
        const QString k = keyOf(l.text);
        if (k.contains(QLatin1String("pwd"), Qt::CaseInsensitive) ||
            k.contains(QLatin1String("passw"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

FileWrite::Outcome save(const QString& path, const Doc& d)
{
    // Lines read and left alone go back as they were read; new and changed ones in UTF-8.
    QByteArray out = d.bom;
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const Line& l = d.lines[i];
        out += l.kept ? l.raw : l.text.toUtf8();
        if (!l.end.isEmpty())
            out += l.end;
        else if (!l.kept || i + 1 < d.lines.size())
            out += d.end;
    }
    // The password mode is set on the new file before anything is written to it, so the
    // password is never readable by others, not even for a moment. Settings follow a link at
    // their name: a user who links them to a file kept elsewhere does so on purpose.
    return FileWrite::replaceSettings(path, out,
                                      holdsPassword(d) ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       : QFileDevice::Permissions());
}

// Range [begin, end) of the lines of the first section with that name; begin is the header line.
bool findSection(const Doc& d, const QString& section, int& begin, int& end)
{
    for (int i = 0; i < d.lines.size(); ++i) {
        if (isSectionLine(d.lines[i].text) &&
            sectionName(d.lines[i].text).compare(section, Qt::CaseInsensitive) == 0) {
            begin = i;
            end = i + 1;
            while (end < d.lines.size() && !isSectionLine(d.lines[end].text))
                ++end;
            return true;
        }
    }
    return false;
}

int findKey(const Doc& d, int begin, int end, const QString& key)
{
    for (int i = begin + 1; i < end; ++i)
        if (keyOf(d.lines[i].text).compare(key, Qt::CaseInsensitive) == 0 && !keyOf(d.lines[i].text).isNull())
            return i;
    return -1;
}

// Index after the last non-blank line of the section, where new keys go.
int insertPoint(const Doc& d, int begin, int end)
{
    int at = end;
    while (at - 1 > begin && d.lines[at - 1].text.trimmed().isEmpty())
        --at;
    return at;
}

bool othersMayRead(const QString& path)
{
    return QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther);
}

// `path` is the file's resolved path (Folders::resolveIniPath).
bool modify(const QString& path, const QString& section, const QString& key,
            const std::function<bool(Doc&)>& change)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString lockPath = path + QStringLiteral(".lck");
    QLockFile lock(lockPath);
    lock.setStaleLockTime(10000);
    errno = 0;
    bool locked = lock.tryLock(0);
    if (!locked && lock.error() == QLockFile::LockFailedError &&
        QFileInfo(lockPath).lastModified().msecsTo(QDateTime::currentDateTime()) > 10000) {
        // A lock file older than any lock, left by a program that ended, which the folder does
        // not let go (it takes no change now): the folder is the cause, told at once rather
        // than after the wait for a lock at every key (a window's close writes many).
        errno = 0;
        if (!QFile::remove(lockPath)) {
            const int kept = errno;
            if (QFileInfo::exists(lockPath))
                return refused(path, section, key, FileWrite::folderFault(folder, kept).why());
        }
    }
    errno = 0;
    if (!locked) locked = lock.tryLock(10000);
    if (!locked) {
        // Only a lock held by someone else is one; otherwise the lock file itself could not be
        // made, and the user is told why (the folder takes no new file, the disk is full).
        const int code = errno;
        if (lock.error() == QLockFile::LockFailedError)
            return refused(path, section, key, QStringLiteral("file bloccato da un altro programma"));
        return refused(path, section, key, FileWrite::folderFault(folder, code).why());
    }
    bool ok = false;
    Doc d = load(path, &ok);
    if (!ok) return refused(path, section, key, QStringLiteral("file non leggibile"));
    // A password file left open to others (by an older install) is closed at any write,
    // even one that changes nothing.
    if (!change(d) && !(holdsPassword(d) && othersMayRead(path))) return true;
    const FileWrite::Outcome written = save(path, d);
    return written.ok() || refused(path, section, key, written.why());
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Names and values that would write lines or headers of their own are refused: a value
// "x\n[MailXML]\n..." must never plant a section. Callers keep line breaks as "§".
// A name is also refused when its line could never be found again: blanks around it
// are trimmed on reading, a key line starting with ";" is a comment and one starting
// with "[" may be a header. Readers apply the same rules, so what one side refuses the
// other never finds.
bool sectionOk(const QString& section)
{
    return !hasLineBreak(section) && !section.contains(QLatin1Char(']')) && section == section.trimmed();
}

bool keyOk(const QString& key)
{
    return !key.isEmpty() && !hasLineBreak(key) && !key.contains(QLatin1Char('=')) && key == key.trimmed() &&
           !key.startsWith(QLatin1Char(';')) && !key.startsWith(QLatin1Char('['));
}

bool namesOk(const QString& path, const QString& section, const QString& key)
{
    if (sectionOk(section) && keyOk(key)) return true;
    return refused(path, section, key, QStringLiteral("nome non valido"));
}

} // namespace

namespace IniFile
{

QString read(const QString& file, const QString& section, const QString& key, const QString& def)
{
    if (!sectionOk(section) || !keyOk(key)) return def;
    const Doc d = load(Folders::resolveIniPath(file));
    int b, e;
    if (!findSection(d, section, b, e)) return def;
    const int k = findKey(d, b, e, key);
    return k < 0 ? def : valueOf(d.lines[k].text);
}

bool hasKey(const QString& file, const QString& section, const QString& key)
{
    if (!sectionOk(section) || !keyOk(key)) return false;
    const Doc d = load(Folders::resolveIniPath(file));
    int b, e;
    return findSection(d, section, b, e) && findKey(d, b, e, key) >= 0;
}

int readInt(const QString& file, const QString& section, const QString& key, int def)
{
    if (!hasKey(file, section, key)) return def;
    const QString v = read(file, section, key);
    int i = 0;
    QString digits;
    if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+'))) digits += v[i++];
    while (i < v.size() && v[i].isDigit())
        digits += v[i++];
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

QStringList readSection(const QString& file, const QString& section)
{
    QStringList out;
    if (!sectionOk(section)) return out;
    const Doc d = load(Folders::resolveIniPath(file));
    int b, e;
    if (!findSection(d, section, b, e)) return out;
    for (int i = b + 1; i < e; ++i) {
        const QString t = d.lines[i].text.trimmed();
        if (!t.isEmpty() && !isComment(t)) out << t;
    }
    return out;
}

QStringList keys(const QString& file, const QString& section)
{
    QStringList out;
    if (!sectionOk(section)) return out;
    const Doc d = load(Folders::resolveIniPath(file));
    int b, e;
    if (!findSection(d, section, b, e)) return out;
    for (int i = b + 1; i < e; ++i) {
        const QString k = keyOf(d.lines[i].text);
        if (!k.isNull() && !out.contains(k, Qt::CaseInsensitive)) out << k;
    }
    return out;
}

QStringList sections(const QString& file)
{
    const Doc d = load(Folders::resolveIniPath(file));
    QStringList out;
    for (const Line& l : d.lines)
        if (isSectionLine(l.text)) out << sectionName(l.text);
    return out;
}

bool write(const QString& file, const QString& section, const QString& key, const QString& value)
{
    const QString path = Folders::resolveIniPath(file);
    if (!namesOk(path, section, key)) return false;
    if (hasLineBreak(value)) return refused(path, section, key, QStringLiteral("il testo va a capo"));
    return modify(path, section, key, [&](Doc& d) {
        const QString line = key + QLatin1Char('=') + value;
        int b, e;
        if (!findSection(d, section, b, e)) {
            d.lines << QString(QLatin1Char('[') + section + QLatin1Char(']')) << line;
            return true;
        }
        const int k = findKey(d, b, e, key);
        if (k >= 0) {
            if (d.lines[k].text == line) return false;
            // Written anew in UTF-8; the line keeps its line end.
            d.lines[k].text = line;
            d.lines[k].kept = false;
        } else {
            d.lines.insert(insertPoint(d, b, e), line);
        }
        return true;
    });
}

bool removeKey(const QString& file, const QString& section, const QString& key)
{
    const QString path = Folders::resolveIniPath(file);
    if (!namesOk(path, section, key)) return false;
    return modify(path, section, key, [&](Doc& d) {
        int b, e;
        if (!findSection(d, section, b, e)) return false;
        const int k = findKey(d, b, e, key);
        if (k < 0) return false;
        d.lines.removeAt(k);
        return true;
    });
}

bool removeSection(const QString& file, const QString& section)
{
    const QString path = Folders::resolveIniPath(file);
    if (!sectionOk(section)) return refused(path, section, QString(), QStringLiteral("nome non valido"));
    return modify(path, section, QString(), [&](Doc& d) {
        int b, e;
        if (!findSection(d, section, b, e)) return false;
        d.lines.erase(d.lines.begin() + b, d.lines.begin() + e);
        return true;
    });
}

bool writeSection(const QString& file, const QString& section, const QStringList& lines)
{
    const QString path = Folders::resolveIniPath(file);
    if (!sectionOk(section)) return refused(path, section, QString(), QStringLiteral("nome non valido"));
    for (const QString& l : lines) {
        // Each line must come back as the key it names.
        const QString t = l.trimmed();
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        const QString k = eq < 0 ? QString() : t.left(eq).trimmed();
        if (hasLineBreak(l) || t.startsWith(QLatin1Char('[')) || (eq >= 0 && !keyOk(k)))
            return refused(path, section, k, QStringLiteral("riga non valida"));
    }
    return modify(path, section, QString(), [&](Doc& d) {
        int b, e;
        if (!findSection(d, section, b, e)) {
            d.lines << QString(QLatin1Char('[') + section + QLatin1Char(']'));
            for (const QString& l : lines)
                d.lines << l;
            return true;
        }
        const int keep = insertPoint(d, b, e);
        d.lines.erase(d.lines.begin() + b + 1, d.lines.begin() + keep);
        for (int i = 0; i < lines.size(); ++i)
            d.lines.insert(b + 1 + i, lines[i]);
        return true;
    });
}

Watch::Watch() : outer_(watches.isEmpty() ? nullptr : watches.back())
{
    watches.append(this);
}

Watch::~Watch()
{
    watches.removeOne(this);
    if (defers()) outer_->failures_ += failures_;
}

bool Watch::defers() const
{
    return outer_ && !outer_->taken_;
}

QStringList Watch::take()
{
    const QStringList out = failures();
    failures_.clear();
    taken_ = true;
    return out;
}

void Watch::note(const QString& file, const QString& section, const QString& key, const QString& why)
{
    failures_.append({file, section, key, why});
}

QStringList Watch::failures() const
{
    // "File : path" once, then "[section] key, key : why" for the keys refused alike.
    QStringList out;
    QString file;
    for (qsizetype i = 0; i < failures_.size(); ++i) {
        const Failure& f = failures_[i];
        bool seen = false;
        for (qsizetype j = 0; j < i && !seen; ++j)
            seen = failures_[j].file == f.file && failures_[j].section == f.section && failures_[j].why == f.why;
        if (seen) continue;
        if (f.file != file) {
            file = f.file;
            out << QStringLiteral("File : ") + file;
        }
        QStringList keys;
        for (qsizetype j = i; j < failures_.size(); ++j) {
            const Failure& g = failures_[j];
            if (g.file == f.file && g.section == f.section && g.why == f.why && !g.key.isEmpty() &&
                !keys.contains(g.key))
                keys << g.key;
        }
        out << QLatin1Char('[') + f.section + QStringLiteral("] ") +
                   (keys.isEmpty() ? QString() : keys.join(QStringLiteral(", ")) + QLatin1Char(' ')) +
                   QStringLiteral(": ") + f.why;
    }
    return out;
}

} // namespace IniFile

} // namespace Plicora
