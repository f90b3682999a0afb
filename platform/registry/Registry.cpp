/*
 * Keeps a registry of keys and values in one text file per root, HKEY_CURRENT_USER or
 * HKEY_LOCAL_MACHINE, laid out like a registry export: bracketed key paths, each followed by one
 * name=value line per value, either text or dword. Every query loads and parses the whole file
 * again through load. Every change reads the file, edits it with put and writes it back whole with
 * format and save, all under a lock file. A hive file that does not exist yet is made from seed on
 * its first load. Handles from openKey stand for a root and a path in a table local to the
 * process, and the handle calls resolve them and go through the same root-and-path calls.
 */
#include "Registry.h"

#include "platform/FileWrite.h"
#include "platform/Folders.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStandardPaths>

namespace Plicora PLICORA_SHARED {

namespace Registry
{

namespace
{

// One key: its normalized path, and its values in file order, each name paired with its value.
struct Key {
    QString path;
    QList<QPair<QString, Value>> values;
};

// Keys in file order. A key exists here only if it was written or put, and its parents are not
// stored, which is why exists looks for any key below a path.
struct Hive {
    QList<Key> keys;
};

// Only these two roots have a hive; any other value gives an empty name, which every public call
// takes as an unknown root.
QString rootName(qint32 root)
{
    if (root == HKEY_CURRENT_USER) return QStringLiteral("HKEY_CURRENT_USER");
    if (root == HKEY_LOCAL_MACHINE) return QStringLiteral("HKEY_LOCAL_MACHINE");
    return {};
}

// "\a\\b\" and "a/b" name the same key as "a\b".
QString normalPath(QString path)
{
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Example: " a /b\\" splits into " a " and "b", which trim and join as a\b; a part made only
    // of spaces becomes empty when trimmed and is removed before the join.
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = p.trimmed();
    parts.removeAll(QString());
    return parts.join(QLatin1Char('\\'));
}

bool samePath(const QString& a, const QString& b)
{
    // Key paths and value names both compare without regard to case, so Software and SOFTWARE are
    // one key.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isUnder(const QString& path, const QString& parent)
{
    // An empty parent is the root, under which every path lies.
    if (parent.isEmpty()) return true;
    // The character after the prefix must be a backslash: with parent a\b, the path A\B\c is under
    // it but a\bc is not.
    return samePath(path, parent) ||
           (path.size() > parent.size() && path.at(parent.size()) == QLatin1Char('\\') &&
            samePath(path.left(parent.size()), parent));
}

QString unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// The inverse of unescape: a backslash goes before each backslash and quote, so text holding a
// quote stays one quoted field in the file.
QString escape(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (const QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Reads a quoted text starting at `at` (on the opening quote); `at` ends after the closing one.
bool readQuoted(const QString& line, int& at, QString& text)
{
    if (at >= line.size() || line[at] != QLatin1Char('"')) return false;
    int i = at + 1;
    QString raw;
    while (i < line.size() && line[i] != QLatin1Char('"')) {
        // An escaped character is copied with its backslash, so an escaped quote does not end the
        // scan; unescape removes the backslashes afterwards.
        if (line[i] == QLatin1Char('\\') && i + 1 < line.size()) raw += line[i++];
        raw += line[i++];
    }
    // With no closing quote the text is refused and at is left unchanged.
    if (i >= line.size()) return false;
    text = unescape(raw);
    at = i + 1;
    return true;
}

Hive parse(const QByteArray& bytes)
{
    Hive h;
    // Line by line: a value added by hand in Windows-1252 leaves the UTF-8 of the others alone.
    QString text = TextCodec::decodeLines(bytes);
    // Windows line ends become single newlines before the split; a stray carriage return at a
    // line's end is removed by the trim.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Key* current = nullptr;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Blank lines and lines starting with ; or # are comments, which is how the root line that
        // format writes first is skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString path = normalPath(line.mid(1, line.size() - 2));
            // A header naming a key met before merges into that key instead of making a second
            // one.
            current = nullptr;
            for (Key& k : h.keys)
                if (samePath(k.path, path)) current = &k;
            if (!current) {
                h.keys.append(Key{path, {}});
                current = &h.keys.last();
            }
            continue;
        }
        // Value lines before the first header belong to no key and are dropped.
        if (!current) continue;
        QString name;
        int at = 0;
        // @ stands for the key's default value, kept under an empty name; any other line must
        // start with a closed quoted name or it is skipped.
        if (line.startsWith(QLatin1Char('@'))) {
            at = 1;
        } else if (!readQuoted(line, at, name)) {
            continue;
        }
        while (at < line.size() && line[at].isSpace())
            ++at;
        // Anything but = after the name makes the line malformed, and it is skipped.
        if (at >= line.size() || line[at] != QLatin1Char('=')) continue;
        ++at;
        while (at < line.size() && line[at].isSpace())
            ++at;
        Value v;
        const QString rest = line.mid(at);
        // dword:ff reads as 255, in hex; a value that does not parse or does not fit an unsigned
        // int drops the line instead of storing zero.
        if (rest.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            v.type = REG_DWORD;
            v.dword = rest.mid(6).trimmed().toUInt(&ok, 16);
            if (!ok) continue;
        } else {
            int q = at;
            // Any other value must be a quoted text starting right after the =, spaces skipped;
            // whatever follows its closing quote is ignored.
            if (!readQuoted(line, q, v.text)) continue;
        }
        bool replaced = false;
        for (auto& nv : current->values) {
            if (samePath(nv.first, name)) { // the first one written wins, as in an export
                replaced = true;
                break;
            }
        }
        if (!replaced) current->values.append({name, v});
    }
    return h;
}

QByteArray format(qint32 root, const Hive& h)
{
    // The first line names the root as a comment, which parse skips; keys follow in order, each
    // after a blank line.
    QString out = QStringLiteral("; ") + rootName(root) + QStringLiteral("\r\n");
    for (const Key& k : h.keys) {
        out += QStringLiteral("\r\n[") + k.path + QStringLiteral("]\r\n");
        for (const auto& nv : k.values) {
            out += nv.first.isEmpty() ? QStringLiteral("@")
                                      : QLatin1Char('"') + escape(nv.first) + QLatin1Char('"');
            out += QLatin1Char('=');
            // Dwords are written as 8 lowercase hex digits, so 255 becomes dword:000000ff, which
            // parse reads back.
            if (nv.second.type == REG_DWORD)
                out += QStringLiteral("dword:%1").arg(nv.second.dword, 8, 16, QLatin1Char('0'));
            else
                out += QLatin1Char('"') + escape(nv.second.text) + QLatin1Char('"');
            out += QStringLiteral("\r\n");
        }
    }
    // Lines end in CR LF and the file is written as UTF-8.
    return out.toUtf8();
}

bool save(qint32 root, const Hive& h)
{
    // A hive is settings: one linked to a file kept elsewhere is saved there, as its user wants.
    return FileWrite::replaceSettings(hiveFile(root), format(root, h)).ok();
}

void put(Hive& h, const QString& subKey, const QString& name, const Value& v)
{
    // Only the key path is normalized; the name is matched as given, case aside, and an existing
    // value keeps its place and the spelling of its name.
    const QString path = normalPath(subKey);
    for (Key& k : h.keys) {
        if (!samePath(k.path, path)) continue;
        for (auto& nv : k.values) {
            if (samePath(nv.first, name)) {
                nv.second = v;
                return;
            }
        }
        k.values.append({name, v});
        return;
    }
    // A missing key is appended at the end holding this one value, so setValue creates keys as it
    // goes.
    h.keys.append(Key{path, {{name, v}}});
}

Value sz(const QString& text)
{
    // A text value: the type is left as Value sets it by default, the same type parse gives a
    // quoted text.
    Value v;
    v.text = text;
    return v;
}

QString location(QStandardPaths::StandardLocation loc, const QString& fallback)
{
    const QString p = QStandardPaths::writableLocation(loc);
    // Qt answers an empty path when it knows no such folder; the fallback under the home folder is
    // used then.
    return p.isEmpty() ? fallback : p;
}

// The Linux folders that stand for the Windows folder values a fresh hive holds.
Hive seed(qint32 root)
{
    Hive h;
    const QString cv = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion");
    if (root == HKEY_LOCAL_MACHINE) {
        // Programs installed beside the system, one folder each, as under "Program Files".
        put(h, cv, QStringLiteral("ProgramFilesDir"), sz(QStringLiteral("/opt")));
        put(h, cv, QStringLiteral("ProgramW6432Dir"), sz(QStringLiteral("/opt")));
        put(h, cv, QStringLiteral("CommonFilesDir"), sz(QStringLiteral("/usr/share")));
        put(h, cv, QStringLiteral("CommonW6432Dir"), sz(QStringLiteral("/usr/share")));
        // No 32-bit program folder on this system: "ProgramFilesDir (x86)" stays unset.
        put(h, QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\ODBC File DSN"), QStringLiteral("DefaultDSNDir"),
            sz(QStringLiteral("/etc/ODBCDataSources")));
    } else if (root == HKEY_CURRENT_USER) {
        const QString home = QDir::homePath();
        // These values are fixed when the hive file is first made; a later change to these folders
        // does not reach an existing hive.
        put(h, QStringLiteral("Environment"), QStringLiteral("Temp"), sz(QDir::tempPath()));
        const QString sf = cv + QStringLiteral("\\Explorer\\Shell Folders");
        const QString docs = location(QStandardPaths::DocumentsLocation, home + QStringLiteral("/Documents"));
        put(h, sf, QStringLiteral("Personal"), sz(docs));
        put(h, sf, QStringLiteral("Desktop"),
            sz(location(QStandardPaths::DesktopLocation, home + QStringLiteral("/Desktop"))));
        put(h, sf, QStringLiteral("Fonts"),
            sz(location(QStandardPaths::FontsLocation, home + QStringLiteral("/.local/share/fonts"))));
        put(h, QStringLiteral("Software\\Microsoft\\Internet Explorer"), QStringLiteral("Download Directory"),
            sz(location(QStandardPaths::DownloadLocation, home + QStringLiteral("/Downloads"))));
    }
    return h;
}

// ok is false when the hive file exists but cannot be read whole: such a hive is never
// written back, or every key it holds would be lost.
Hive load(qint32 root, bool* ok = nullptr)
{
    // ok starts false, so every early return below reports failure.
    if (ok) *ok = false;
    const QString path = hiveFile(root);
    if (path.isEmpty()) return {};
    QFile f(path);
    if (!f.exists()) {
        Hive h = seed(root);
        // The seeded hive is returned even if this write fails, and then the next load seeds it
        // again.
        save(root, h);
        if (ok) *ok = true;
        return h;
    }
    // A file that cannot be opened or read whole gives an empty hive with ok false, never a
    // partial one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return {};
    if (ok) *ok = true;
    return parse(bytes);
}

// The hive file holds one line per value: a line break in a name or a text would
// write lines of its own.
bool oneLine(const QString& text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

// The pointer points into h and is valid only while h lives.
const Key* findKey(const Hive& h, const QString& subKey)
{
    const QString path = normalPath(subKey);
    for (const Key& k : h.keys)
        if (samePath(k.path, path)) return &k;
    return nullptr;
}

bool exists(const Hive& h, const QString& subKey)
{
    const QString path = normalPath(subKey);
    // An empty path names the root itself, which always exists.
    if (path.isEmpty()) return true;
    for (const Key& k : h.keys)
        if (isUnder(k.path, path)) return true;
    return false;
}

struct Opened {
    qint32 root;
    QString path;
};

QHash<qint32, Opened>& handles()
{
    // Handles live only in this process, for its whole run.
    static QHash<qint32, Opened> h;
    return h;
}

bool writable(qint32 root)
{
    const QFileInfo fi(hiveFile(root));
    // A hive not yet made counts as writable when its folder is.
    return fi.exists() ? fi.isWritable() : QFileInfo(fi.absolutePath()).isWritable();
}

} // namespace

int Value::dataSize() const
{
    // One ANSI byte per character, plus the closing zero.
    return type == REG_DWORD ? 4 : int(text.size()) + 1;
}

QString hiveFile(qint32 root)
{
    const QString name = rootName(root);
    // For example, the current user's hive is HKEY_CURRENT_USER.reg in the registry folder; an
    // unknown root gives an empty path.
    return name.isEmpty() ? QString() : Folders::registryDir() + name + QStringLiteral(".reg");
}

bool keyExists(qint32 root, const QString& subKey)
{
    if (rootName(root).isEmpty()) return false;
    // Reads the file on each call, and makes the hive from seed if it is missing.
    return exists(load(root), subKey);
}

std::optional<Value> value(qint32 root, const QString& subKey, const QString& name)
{
    if (rootName(root).isEmpty()) return std::nullopt;
    const Hive h = load(root);
    const Key* k = findKey(h, subKey);
    if (!k) return std::nullopt;
    for (const auto& nv : k->values)
        if (samePath(nv.first, name)) return nv.second;
    return std::nullopt;
}

bool setValue(qint32 root, const QString& subKey, const QString& name, const Value& v)
{
    if (rootName(root).isEmpty()) return false;
    // Dword values carry no text, so only text values are checked for line breaks.
    if (!oneLine(subKey) || !oneLine(name) || (v.type != REG_DWORD && !oneLine(v.text))) return false;
    // Read, change and write under one lock, as the settings files do, so two processes
    // writing at once never lose each other's values.
    QLockFile lock(hiveFile(root) + QStringLiteral(".lck"));
    // A lock older than 10 seconds counts as left behind, and tryLock waits up to 10 seconds
    // before the change is given up with false.
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000)) return false;
    bool ok = false;
    Hive h = load(root, &ok);
    if (!ok) return false;
    put(h, subKey, name, v);
    // The lock is released when it goes out of scope, after the write.
    return save(root, h);
}

QStringList valueNames(qint32 root, const QString& subKey)
{
    QStringList out;
    if (rootName(root).isEmpty()) return out;
    const Hive h = load(root);
    if (const Key* k = findKey(h, subKey))
        for (const auto& nv : k->values)
            out << nv.first;
    return out;
}

qint32 openKey(qint32 root, const QString& subKey)
{
    QString path = normalPath(subKey);
    // A handle given as root makes subKey relative to its key: with handle 0x1000 open on
    // HKEY_CURRENT_USER Software\A, subKey B opens Software\A\B.
    if (handles().contains(root)) { // a key opened before, as RegOpenKeyEx allows
        const Opened& o = handles()[root];
        root = o.root;
        path = normalPath(o.path + QLatin1Char('\\') + path);
    }
    // 0 means failure: unknown root, no such key, or a hive that cannot be written.
    if (rootName(root).isEmpty() || !keyExists(root, path) || !writable(root)) return 0;
    // Handles count up from 0x1000 and are never reused, even after closeKey.
    static qint32 next = 0x1000;
    const qint32 h = next++;
    handles().insert(h, Opened{root, path});
    return h;
}

bool closeKey(qint32 handle)
{
    // True only when the handle was open.
    return handles().remove(handle) > 0;
}

bool isOpen(qint32 handle)
{
    return handles().contains(handle);
}

std::optional<Value> queryValue(qint32 handle, const QString& name)
{
    const auto it = handles().constFind(handle);
    if (it == handles().constEnd()) return std::nullopt;
    // The path is looked up again in the file, so a key removed since opening gives no value.
    return value(it->root, it->path, name);
}

bool setValue(qint32 handle, const QString& name, const Value& v)
{
    const auto it = handles().constFind(handle);
    if (it == handles().constEnd()) return false;
    // Writing through a handle recreates its key if it has been removed since.
    return setValue(it->root, it->path, name, v);
}

} // namespace Registry

} // namespace Plicora
