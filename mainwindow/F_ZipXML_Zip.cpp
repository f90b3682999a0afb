// ZIP creation.
#include "F_ZipXML.h"

#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "archive/M_XML.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "foundation/Proc_Qor_Files.h"
#include "foundation/StartSettings.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileWrite.h"
#include "qor/Cl_QOR.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kSec = QStringLiteral("ParamXML");
const QString kCrLf = QStringLiteral("\r\n");

void logLine(const QString& text)
{
    Qor().WriteLog(text, 0, Pth_DebugLog, true);
}

// Lines of the list file, no time in front; false when one did not go in (the folder or
// the disk refused it), and then the clerk is told with the file's path.
bool listLines(const QStringList& lines, const QString& listPath, const QString& title)
{
    bool written = true;
    for (const QString& text : lines)
        written = Qor().WriteLog(text, 0, listPath, false) && written;
    if (!written) {
        MsgBox(QStringLiteral("ERRORE nella scrittura del File :\r\n") + listPath, vb::OKOnly | vb::Critical,
               title);
        Beep();
    }
    return written;
}

// One argument as a reader of the log would type it: in double quotes when it holds
// blanks or quotes.
QString shown(const QString& arg)
{
    if (!arg.contains(QLatin1Char(' ')) && !arg.contains(QLatin1Char('"')) &&
        !arg.contains(QLatin1Char('\'')))
        return arg;
    QString q = arg;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString commandText(const QString& program, const QStringList& args)
{
    QStringList parts{shown(program)};
    for (const QString& a : args)
        parts << shown(a);
    return parts.join(QLatin1Char(' '));
}

// What 7z's output says went wrong: the last system error ("errno=28 : No space left on
// device") with the path it concerns, else its last line.
QString errorLine(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(
        QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    // 7z names the path it could not open either on the errno line ("path : errno=2 ...") or
    // on the line before it ("cannot open file", path, "errno=20 ..."); a heading such as
    // "System ERROR:" before a repeated errno line names nothing.
    QString bare;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = lines[i].trimmed();
        const qsizetype at = line.indexOf(QStringLiteral("errno="));
        if (at < 0) continue;
        if (bare.isEmpty()) bare = line;
        const QString before = line.left(at).trimmed();
        if (!before.isEmpty() && !before.endsWith(u':')) return line;
        const QString prev = i > 0 ? lines[i - 1].trimmed() : QString();
        if (before.isEmpty() && !prev.isEmpty() && !prev.endsWith(u':') && !prev.contains(QStringLiteral("errno=")))
            return prev + QStringLiteral("\r\n") + line;
    }
    if (!bare.isEmpty()) return bare;
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// What lies under the ZIP's name may be replaced by the new archive: nothing, an earlier
// archive, or a symbolic link (the link goes, whatever it points at is left as it is). A
// named pipe, a folder or any other file is not the clerk's archive and is never touched.
bool mayTakeZipName(const QString& path)
{
    struct stat st;
    // Nothing there, or a folder on the way that is none: what the archive's own write
    // meets is told then.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return true;
    if (S_ISLNK(st.st_mode)) return true;
    // A named pipe under the name would keep a plain open waiting for a writer.
    QFile f;
    if (!XML_OpenRegular(path, f)) return false;
    return f.read(2) == "PK";
}

// Two looks at one file found it unchanged. The change time is set by every write and by
// setting the modification time, and cannot be set back.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Reads what the descriptor holds from its start, in large pieces handed to take (false
// from take stops the read). 0, or the read's error number.
template <typename Take>
int readPieces(int fd, Take take)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), size_t(buffer.size()), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0 || !take(buffer.constData(), qsizetype(n))) return 0;
        at += n;
    }
}

// Copies what the descriptor holds from its start; readErr or writeErr tells which side
// failed.
bool copyBytes(int from, int to, int* readErr, int* writeErr)
{
    *writeErr = 0;
    *readErr = readPieces(from, [&](const char* p, qsizetype left) {
        while (left > 0) {
            const ssize_t n = ::write(to, p, size_t(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                *writeErr = n < 0 ? errno : ENOSPC;
                return false;
            }
            p += n;
            left -= n;
        }
        return true;
    });
    return *readErr == 0 && *writeErr == 0;
}

// A digest of the file's bytes. BLAKE2b: as sound as SHA-256 and, in Qt's own code, about
// five times as fast, which shows on an archive of some hundred megabytes.
QByteArray digestOf(int fd, bool* ok)
{
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    const int err = readPieces(fd, [&](const char* p, qsizetype n) {
        hash.addData(QByteArrayView(p, n));
        return true;
    });
    *ok = err == 0;
    if (!*ok) errno = err;
    return *ok ? hash.result() : QByteArray();
}

// A listed file held open while it is packed: what was checked, copied and packed are the
// bytes of this one open, whatever the name comes to hold meanwhile.
struct Held {
    int fd = -1;
    bool link = false; // a symbolic link, as listed, to the file held
    struct stat st {
    }; // at the open
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the listed file once. A regular file is opened without following a link, so a link
// put under its name since the check is refused; a link (the check accepts one to an
// invoice) is followed, and what it reaches is checked as read. "" when held, else why not;
// unreadable: a file that is there and cannot be read, the cause in its own words.
QString holdListed(const QString& path, Held& h, bool* unreadable)
{
    *unreadable = false;
    struct stat lst;
    h.link = ::lstat(QFile::encodeName(path).constData(), &lst) == 0 && S_ISLNK(lst.st_mode);
    int refused = 0;
    h.fd = XML_OpenRegularFd(path, h.st, refused, h.link);
    if (h.fd >= 0) return {};
    if (refused == 0) return QStringLiteral("non è più un file");
    // Still there, out of reach (its folder closed to us) or refusing to open.
    *unreadable = true;
    return QStringLiteral("Impossibile leggere il file %1 (%2)").arg(path, qt_error_string(refused));
}

// The held file is still the one under its name, unchanged since it was opened.
QString stillHeld(const QString& path, const Held& h)
{
    struct stat now;
    if (::fstat(h.fd, &now) != 0 || !sameFile(now, h.st))
        return QStringLiteral("cambiato durante la lettura");
    const QByteArray name = QFile::encodeName(path);
    struct stat lst, st;
    if (::lstat(name.constData(), &lst) != 0 || bool(S_ISLNK(lst.st_mode)) != h.link ||
        ::stat(name.constData(), &st) != 0 || st.st_dev != h.st.st_dev || st.st_ino != h.st.st_ino)
        return QStringLiteral("sostituito durante la lettura");
    return {};
}

// The archive as it was made: the file under its name and a digest of its bytes, taken
// through one open. The mail carries it only when both are still so.
struct ZipMade {
    bool ok = false;
    struct stat st {
    };
    QByteArray digest;
};

enum class ZipNow { Same, Changed, Missing };

ZipNow zipNow(const QString& path, const ZipMade& made)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat lst;
    if (::lstat(name.constData(), &lst) != 0) return errno == ENOENT ? ZipNow::Missing : ZipNow::Changed;
    if (!made.ok) return ZipNow::Changed;
    // Never through a link, never waiting on a pipe.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return ZipNow::Changed;
    struct stat st;
    bool read = false;
    const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && sameFile(st, made.st) &&
                      digestOf(fd, &read) == made.digest && read;
    ::close(fd);
    return same ? ZipNow::Same : ZipNow::Changed;
}

// The archive could not be put under its name, for the reason code gives.
void tellZipNotWritten(const QString& zipPath, const QString& zipFolder, int code, const QString& title)
{
    const FileWrite::Outcome fault = FileWrite::folderFault(zipFolder, code);
    logLine(QStringLiteral("---XML-ZIP ERRORE : ") + zipPath + QStringLiteral(" : ") + qt_error_string(code));
    MsgBox(QStringLiteral("ERRORE nella creazione del File ZIP !!") + kCrLf + zipPath + kCrLf +
               QStringLiteral("( ") + fault.why() + QStringLiteral(" )") +
               (fault.fault == FileWrite::Fault::DiskFull
                    ? kCrLf + QStringLiteral("Disco pieno nella cartella dello ZIP : ") + zipFolder
                    : QString()),
           vb::OKOnly | vb::Critical, title);
    Beep();
}

// The archive built in the run's folder, beside the ZIP's name, takes that name by one
// rename: a link, a pipe or an earlier archive under the name is replaced, never written
// through. The digest is of the bytes that took the name; not ok (and the clerk told) when
// they could not.
ZipMade installZip(const QString& tmpZip, const QString& zipPath, const QString& zipFolder,
                   const QString& title)
{
    ZipMade made;
    int code = 0;
    const int in = ::open(QFile::encodeName(tmpZip).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        code = errno;
    } else {
        bool read = false;
        made.digest = digestOf(in, &read);
        if (!read || ::rename(QFile::encodeName(tmpZip).constData(), QFile::encodeName(zipPath).constData()) != 0)
            code = errno;
        // The change time after the rename: the one that stays while no one touches the file.
        else if (::fstat(in, &made.st) == 0)
            made.ok = true;
        else
            code = errno;
        ::close(in);
    }
    if (!made.ok) tellZipNotWritten(zipPath, zipFolder, code == 0 ? EIO : code, title);
    return made;
}

// A counted row, taken once: what is packed, listed and stamped comes from here.
struct Counted {
    QString row;
    QString path;
    QString name;
    qint64 length = -1;
    bool sent = false;
};

// A row with its send date (where its layout shows one) taken out, to compare the rows of
// one file built at two moments.
QString withoutSendDate(const QString& row, int layout, qsizetype builtSize)
{
    const QString sep = QStringLiteral("|");
    if (layout == 0) return Qor().SetField(row, 10, QString(), sep);
    if (layout == 5) return Qor().SetField(row, 1, QString(), sep);
    if (layout == 2) return row.left(builtSize); // the date goes after the built row
    return row;
}

} // namespace

// What the list showed of a file is what would be packed: a regular file (a link only to
// one) of the length it was listed with, whose row built now is the listed one (the send
// date aside), and, for a link, one that reads as an invoice. Between the list and the ZIP
// the file may have become a folder (7z would pack the folder), a named pipe (7z would
// wait on it without end) or another file under the same name. "" when it is still the
// listed file, else why not, for the debug log; a read error in its own words.
// The bytes are read at readPath, which is path itself or a copy of it made through one
// open (link tells whether path was a link then).
static QString changedSince(const QString& listedRow, int layout, const QString& readPath,
                            const QString& path, bool link, qint64 length, bool* unreadable)
{
    *unreadable = false;
    XML_Stru rec;
    try {
        if (XML_ReadRecord(readPath, rec) != XML_Found::Invoice) return QStringLiteral("non è più un file");
    } catch (const XML_ReadError& e) {
        *unreadable = true;
        return e.Description;
    }
    if (readPath != path) rec.setNomeFile(path);
    if (static_cast<qint64>(rec.LenFile()) != length) return QStringLiteral("lunghezza cambiata");
    if (link && (rec.NumDoc().trimmed().isEmpty() || rec.TipoDoc().trimmed().isEmpty()))
        return QStringLiteral("collegamento a un file che non è una fattura");
    const QString built = rec.ToPipe(XmlList::PipeCode(layout), QStringLiteral("|"));
    if (withoutSendDate(listedRow, layout, built.size()) != withoutSendDate(built, layout, built.size()))
        return QStringLiteral("contenuto cambiato");
    return {};
}

QString ZipXML_ChangedSinceListed(const QString& listedRow, int layout, const QString& path, qint64 length,
                                  bool* unreadable)
{
    return changedSince(listedRow, layout, path, path, QFileInfo(path).isSymLink(), length, unreadable);
}

QString ZipXML_ReadListed(const QString& listedRow, int layout, const QString& path, qint64 length,
                          QByteArray* bytes, bool* unreadable)
{
    Held held;
    QString why = holdListed(path, held, unreadable);
    if (why.isEmpty()) why = changedSince(listedRow, layout, path, path, held.link, length, unreadable);
    if (!why.isEmpty()) return why;
    QByteArray all;
    all.reserve(qsizetype(held.st.st_size));
    if (const int err = readPieces(held.fd, [&](const char* p, qsizetype n) {
            all.append(p, n);
            return true;
        })) {
        *unreadable = true;
        return QStringLiteral("Errore leggendo il file %1 (%2)").arg(path, qt_error_string(err));
    }
    // The check read the name while it led to the file held, unchanged (a file moved away
    // and back has a new change time): the bytes read are those of the file checked.
    why = stillHeld(path, held);
    if (!why.isEmpty()) return why;
    *bytes = std::move(all);
    return {};
}

Launcher::Result F_ZipXML::ShellAndWait(const QString& program, const QStringList& args, int, const QString&)
{
    if (program.isEmpty()) return Launcher::Result{};
    return launcher().runAndWait(program, args);
}

void F_ZipXML::Cmd_ZipSel_Click()
{
    const QString title = windowTitle();
    const int stop = vb::OKOnly | vb::Critical;
    if (!Lbl_RAR->isHidden()) {
        MsgBox(QStringLiteral("IMPOSSIBILI COMPATTARE !!") + kCrLf +
                   QStringLiteral("Manca il file 7Z.EXE !!"),
               stop, title);
        Beep();
        return;
    }
    if (Lst_XMLRows->ListCount() == 0) {
        MsgBox(QStringLiteral("Elenco vuoto !!"), stop, title);
        Beep();
        return;
    }
    if (Lst_XMLRows->SelCount() == 0) {
        MsgBox(QStringLiteral("Nessun elemento Selezionato !!"), stop, title);
        Beep();
        return;
    }

    // Disabled, the button passes the focus on to "Invia Mail", where the next Space would
    // tick it: the focus comes back with the button.
    const bool hadFocus = focusWidget() == Cmd_ZipSel;
    Cmd_ZipSel->setEnabled(false);
    // Every way out gives both controls back.
    struct GiveBack {
        F_ZipXML* w;
        bool focus;
        void now()
        {
            w->Cmd_ZipSel->setEnabled(true);
            w->Cmb_FoldXML->setEnabled(true);
            if (focus && !w->isUnloaded()) w->Cmd_ZipSel->setFocus(Qt::OtherFocusReason);
        }
        ~GiveBack() { now(); }
    } giveBack{this, hadFocus};

    const QString folder = Cmb_FoldXML->currentText();
    const qint32 folderKey = MDB_FolderKey(folder);

    ado::Connection cn;
    const bool haveArchive = Qor().FileExists(Pth_DirTmpMDB);
    try {
        if (haveArchive) {
            cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
            ado::Recordset rs;
            rs.Open(QStringLiteral("SELECT * FROM DIRBASE WHERE cod_firma=?"), cn, ado::adOpenStatic,
                    ado::adLockReadOnly, QVariantList{folderKey});
            const bool found = !(rs.BOF() && rs.EOF_());
            rs.Close();
            if (!found && MsgBox(QStringLiteral("Cartella non trovata tra quelle Base.") + kCrLf +
                                     QStringLiteral("Proseguo ugiualmente ?"),
                                 vb::YesNo | vb::Question, App_Title()) == vb::No) {
                cn.Close();
                return;
            }
        }
    } catch (const ado::Error& e) {
        RunError(e.Description(), title);
        return;
    }

    const bool doMail = Chk_DoMail.ticked();
    const bool reSend = Chk_ReSend.ticked();

    QList<Counted> counted;
    QString datePart, lastDocDate, rowsBlock;
    for (int i = 0; i < Lst_XMLRows->ListCount(); ++i) {
        if (!Lst_XMLRows->Selected(i) || Lst_XMLRows->FilePath(i).isEmpty()) continue;
        const bool sent = !Lst_XMLRows->Field(i, 10).isEmpty();
        if (sent && !reSend) continue;
        const QString row = Lst_XMLRows->List(i);
        const QString doc = Qor().TrChars(Lst_XMLRows->Field(i, 6), QStringLiteral("-"), QString());
        if (doc > lastDocDate) lastDocDate = doc;
        const QString received = Qor().GetField(row, 1, QStringLiteral(" "), true);
        if (received > datePart) datePart = received;
        counted << Counted{row, Lst_XMLRows->FilePath(i), Lst_XMLRows->FileName(i),
                           Lst_XMLRows->FileLength(i), sent};
        rowsBlock += row + kCrLf;
    }
    if (counted.isEmpty()) {
        MsgBox(QStringLiteral("NESSUN file Selezionato deve essere ancora Spedito !!"), stop, title);
        Beep();
        return;
    }

    // A malformed document date (no month 01..12) gives the text without month and year.
    QString mailText;
    bool okMonth = false;
    const int month = lastDocDate.mid(4, 2).toInt(&okMonth);
    if (lastDocDate.size() >= 6 && okMonth && month >= 1 && month <= 12)
        mailText = Qor().MonthName(month) + QLatin1Char(' ') + lastDocDate.left(4);
    mailText += kCrLf + kCrLf + QStringLiteral("- N. ") + QString::number(counted.size()) +
                QStringLiteral(" Documenti inviati in allegato.");

    const QString dirZip = Txt_DirZIP.Text().trimmed();
    const QString zipFolder = Qor().PathSlash(dirZip.isEmpty() ? G_DirApp : dirZip);
    QString refPart = Txt_Rif.Text().trimmed();
    const QString find = Qor().TrChars(Txt_Find.Text().trimmed(), QStringLiteral("/ "), QStringLiteral("-"));
    if (Chk_UseSel.ticked() && !find.isEmpty()) refPart += QLatin1Char('_') + find;
    logLine(QStringLiteral("  T_Zip 0 : ") + refPart);
    const QString keyText = FolderKey();
    const QString stem = datePart + QLatin1Char('_') + refPart + QLatin1Char('_') + keyText;
    QString zipName = stem + QStringLiteral("_XML.ZIP");
    const QString listName = stem + QStringLiteral("_ZIPLIST.TXT");
    logLine(QStringLiteral("  T_Pth 1 : ") + zipFolder);
    logLine(QStringLiteral("  T_Zip 1 : ") + zipName);

    const int answer = MsgBox(QStringLiteral("Confermi la generazione del file :") + kCrLf + zipName + kCrLf +
                                  kCrLf + QStringLiteral("( ") + QString::number(Lst_XMLRows->SelCount()) +
                                  QStringLiteral(" Documenti Selezionati )") + kCrLf + kCrLf +
                                  QStringLiteral("SI     :  Genera ed Invia") + kCrLf +
                                  QStringLiteral("NO  :  Cambia Nome File ed invia") + kCrLf +
                                  QStringLiteral("ANNULLA : Rinuncia all'Invio"),
                              vb::YesNoCancel | vb::Question, title);
    if (answer == vb::Cancel) {
        Beep();
        return;
    }
    if (answer == vb::No) {
        for (;;) {
            const QString typed = dialogs().inputBox(QStringLiteral("Nuovo nome File :") + kCrLf +
                                                         QStringLiteral("(Vuoto per Abbandonare !!)"),
                                                     QStringLiteral("Nuovo nome File Allegato"), zipName);
            if (typed.isEmpty()) {
                MsgBox(QStringLiteral("ABBANDONO Invio File !!"), stop, title);
                Beep();
                return;
            }
            if (MsgBox(QStringLiteral("Confermi nuovo nome ?") + kCrLf + typed, vb::YesNo | vb::Question,
                       title) == vb::Yes) {
                zipName = typed;
                break;
            }
        }
    }

    setStatus(QStringLiteral("Compilazione File ZIP in corso ... ") + zipName);
    QCoreApplication::processEvents();
    const QString zipPath = zipFolder + zipName;
    const QString listPath = zipFolder + listName;
    // Only an archive is replaced: a typed name may point at any file. A link there is
    // replaced by the archive, never written through.
    if (!mayTakeZipName(zipPath)) {
        MsgBox(QStringLiteral("IL FILE ESISTE E NON E' UNO ZIP !!") + kCrLf + zipPath, stop, title);
        Beep();
        return;
    }

    // Each file is looked at before 7z starts: one that is no longer what the list showed
    // stops the run before anything is packed, and nothing is marked.
    const int layout = Lst_XMLRows->Layout();
    const auto tellChanged = [&](const QString& path, const QString& why, bool unreadable) {
        logLine(QStringLiteral("---XML-ZIP CAMBIATO : ") + path + QStringLiteral(" : ") + why);
        MsgBox((unreadable ? why
                           : QStringLiteral("Il file ") + path +
                                 QStringLiteral(" è cambiato dopo l'elenco: rileggere la cartella.")) +
                   kCrLf + QStringLiteral("File ZIP NON creato."),
               stop, title);
        Beep();
    };
    bool packed = true;
    // The archive is built elsewhere and only then put in the ZIP folder: a folder that can
    // take no file is told before the packing.
    if (const QByteArray dir = QFile::encodeName(QFileInfo(zipPath).path());
        ::access(dir.constData(), W_OK | X_OK) != 0) {
        tellZipNotWritten(zipPath, zipFolder, errno, title);
        packed = false;
    }
    for (const Counted& c : counted) {
        if (!packed) break;
        bool unreadable = false;
        const QString why = ZipXML_ChangedSinceListed(c.row, layout, c.path, c.length, &unreadable);
        if (why.isEmpty()) continue;
        tellChanged(c.path, why, unreadable);
        packed = false;
        break;
    }

    // 7-Zip reads and writes only in folders of this run's own, which no one else may enter
    // (nor, in a shared folder, rename): the archive it builds and the copies it packs lie
    // where no one can put a link or another file under their names. The archive is built in
    // the ZIP folder, so that it takes its name there in one rename and its size costs room
    // only on the ZIP's own disk; the copies, one at a time, go to the temporary folder. The
    // archive takes its name, in place of an earlier one, only when every file is in: a failed
    // run leaves the earlier archive as it was. The ".zip" ending keeps 7-Zip from adding its own.
    const QString tempFolder = QDir::tempPath();
    const auto tempFault = [&](const QString& head, int code) {
        const FileWrite::Outcome fault = FileWrite::folderFault(tempFolder, code);
        MsgBox(QStringLiteral("ERRORE nella creazione del File ZIP !!") + kCrLf + head + kCrLf +
                   QStringLiteral("( ") + fault.why() + QStringLiteral(" )") +
                   (fault.fault == FileWrite::Fault::DiskFull
                        ? kCrLf + QStringLiteral("Disco pieno nella cartella temporanea : ") + tempFolder
                        : QString()),
               stop, title);
        Beep();
    };
    std::optional<QTemporaryDir> building, work;
    QString tmpZip, copies;
    if (packed) {
        building.emplace(QFileInfo(zipPath).path() + QStringLiteral("/.Plicora-ZIP-XXXXXX"));
        if (!building->isValid()) {
            packed = false;
            tellZipNotWritten(zipPath, zipFolder, errno, title);
        } else {
            tmpZip = building->path() + QLatin1Char('/') + QFileInfo(zipPath).fileName() +
                     QStringLiteral(".tmp.zip");
        }
    }
    if (packed) {
        work.emplace(tempFolder + QStringLiteral("/Plicora-ZIP-XXXXXX"));
        if (!work->isValid()) {
            packed = false;
            tempFault(QStringLiteral("Cartella temporanea : ") + tempFolder, errno);
        } else {
            copies = work->path() + QLatin1Char('/');
        }
    }
    const QString program = SevenZip_Path();
    const QStringList prefix{QStringLiteral("a"),
                             QStringLiteral("-tzip"),
                             QStringLiteral("-y"),
                             QStringLiteral("-bd"),
                             QStringLiteral("-spd"),
                             QStringLiteral("--"),
                             tmpZip};
    // A run stopped by the check above starts no 7z, and its log says none.
    if (packed) logLine(QStringLiteral("XML-ZIP Shell-00 : ") + commandText(program, prefix));

    for (const Counted& c : counted) {
        if (!packed) break;
        // One open of the file, which does not follow a link put under its name since the
        // check: its bytes are copied, the copy is checked and packed under the file's own
        // name, and the run stops when the file changed while it was read or packed. What
        // the ZIP holds is what was checked.
        Held held;
        bool unreadable = false;
        QString why = holdListed(c.path, held, &unreadable);
        const QString copy = copies + QFileInfo(c.path).fileName();
        if (why.isEmpty()) {
            const int out = ::open(QFile::encodeName(copy).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            int readErr = 0, writeErr = out < 0 ? errno : 0;
            if (out >= 0) {
                if (copyBytes(held.fd, out, &readErr, &writeErr)) {
                    // The entry keeps the file's own time and permissions.
                    const timespec times[2] = {held.st.st_atim, held.st.st_mtim};
                    ::fchmod(out, (held.st.st_mode & 0777) | S_IRUSR);
                    ::futimens(out, times);
                }
                if (::close(out) != 0 && readErr == 0 && writeErr == 0) writeErr = errno;
            }
            if (writeErr != 0) {
                packed = false;
                logLine(QStringLiteral("---XML-ZIP ERRORE : copia di ") + c.path + QStringLiteral(" : ") +
                        qt_error_string(writeErr));
                tempFault(QStringLiteral("File non compattato : ") + c.path, writeErr);
                break;
            }
            if (readErr != 0) {
                unreadable = true;
                why = QStringLiteral("Errore leggendo il file %1 (%2)").arg(c.path, qt_error_string(readErr));
            } else {
                why = stillHeld(c.path, held);
            }
            if (why.isEmpty())
                why = changedSince(c.row, layout, copy, c.path, held.link, c.length, &unreadable);
        }
        if (!why.isEmpty()) {
            packed = false;
            tellChanged(c.path, why, unreadable);
            break;
        }
        const QStringList args = prefix + QStringList{copy};
        logLine(QStringLiteral("---XML-ZIP T_Cmd : ") + commandText(program, args));
        const Launcher::Result r = ShellAndWait(program, args, 2, QStringLiteral("Comp.XML"));
        QFile::remove(copy);
        if (r.started && r.exitCode == 0) {
            // What 7z read was the copy; the file must not have changed meanwhile either.
            why = stillHeld(c.path, held);
            if (why.isEmpty()) continue;
            packed = false;
            tellChanged(c.path, why, false);
            break;
        }
        packed = false;
        // The cause may be the temporary folder or its disk, not the file: 7z's own words say which.
        QString cause = r.started ? errorLine(r.output) : r.error;
        // 7z writes nowhere but the run's folder in the ZIP folder: no room is that folder's
        // disk, which its English words do not name.
        if (r.started && cause.contains(QStringLiteral("errno=28 ")))
            cause += kCrLf + QStringLiteral("Disco pieno nella cartella dello ZIP : ") + zipFolder;
        logLine(QStringLiteral("---XML-ZIP ERRORE : ") + QString::number(r.exitCode) + QStringLiteral(" : ") +
                cause);
        MsgBox(QStringLiteral("ERRORE nella creazione del File ZIP !!") + kCrLf +
                   QStringLiteral("File non compattato : ") + c.path + kCrLf +
                   (r.started ? QStringLiteral("( 7z : codice ") + QString::number(r.exitCode) +
                                    QStringLiteral(" )")
                              : QStringLiteral("( 7z non avviato )")) +
                   (cause.isEmpty() ? QString() : kCrLf + cause),
               stop, title);
        Beep();
        break;
    }

    // The archive made, taken once: its digest and the file that takes the ZIP's name.
    ZipMade made;
    if (packed) made = installZip(tmpZip, zipPath, zipFolder, title);
    packed = packed && made.ok;
    // The copies and whatever 7z left go with the run's folders.
    work.reset();
    building.reset();

    bool mailFlag = false;
    bool mailSent = false;
    if (packed) {
        setStatus(QStringLiteral("TERMINE Creazione File ZIP con XML selezionati !!"));
        Beep();
        const QString now = appClock().now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (B_Develop && !rowsBlock.isEmpty()) {
            const QString hed = Lbl_Hed->text();
            if (listLines({QStringLiteral("=====   Files inviati il ") + now + QStringLiteral(" ====="),
                           Qor().Replicate(50, QStringLiteral("=")), hed,
                           Qor().Replicate(static_cast<int>(hed.size()), QStringLiteral("-")), rowsBlock,
                           Qor().Replicate(50, QStringLiteral("="))},
                          listPath, title))
                Shell_ViewFile(G_PgmVisualizzatore, listPath);
        }

        if (MsgBox(QStringLiteral("Definitiva ?"), vb::YesNo | vb::Question, title) == vb::Yes) {
            // The send dates go first, in one transaction; the list file and the folder's last
            // ZIP date tell of a sending only once the archive holds it, so a failed commit
            // writes neither.
            bool stamped = true;
            QStringList notRecorded;
            if (haveArchive) {
                // The row that records the packed file: its folder, its name and its length.
                const QDateTime today(appClock().now().date(), QTime(0, 0));
                try {
                    cn.BeginTrans();
                    for (const Counted& c : counted) {
                        if (c.sent) continue;
                        if (!MDB_SetDatSend(cn, folderKey, c.name, double(c.length), today))
                            notRecorded << c.name;
                    }
                    cn.CommitTrans();
                } catch (const ado::Error& e) {
                    notRecorded.clear();
                    stamped = false;
                    try {
                        cn.RollbackTrans();
                    } catch (const ado::Error&) {
                    }
                    RunError(e.Description(), title);
                }
            }
            TellNotRecorded(notRecorded, title);

            if (stamped && !rowsBlock.isEmpty()) {
                if (listLines({QStringLiteral("=====   Files inviati il ") + now,
                               Qor().Replicate(40, QStringLiteral("=")), rowsBlock,
                               Qor().Replicate(40, QStringLiteral("="))},
                              listPath, title))
                    Shell_ViewFile(G_PgmVisualizzatore, listPath);
            }

            // The folder's last ZIP date only moves forward.
            const QString dateText = datePart.left(4) + QLatin1Char('/') + datePart.mid(4, 2) +
                                     QLatin1Char('/') + datePart.mid(6, 2);
            const QDate zipDate = QDate::fromString(datePart, QStringLiteral("yyyyMMdd"));
            const QDateTime shownDate = Qor().TextToDate(Lbl_LastDo->text().trimmed());
            if (stamped && !(shownDate.isValid() && zipDate.isValid() && shownDate.date() > zipDate)) {
                Lbl_LastDo->setText(dateText);
                const QString key = QStringLiteral("LastZIP_") + QString::number(folderKey);
                IniFile::Watch watch;
                Qor().IniWrite(kSec, key, Lbl_LastDo->text(), kIni);
                Qor().IniWriteVar(kSec, key, Lbl_LastDo->text(), kIni);
                SettingsSaved(watch, windowTitle());
            }
            if (cn.State() == ado::adStateOpen) cn.Close();
            Cmd_ListNew_Click();
            // The archive refused the send dates: nothing was sent, so no mail goes either.
            mailFlag = stamped;
        } else if (doMail) {
            mailFlag = MsgBox(QStringLiteral("Invio ugualmente la Mail ?"), vb::YesNo | vb::Question,
                              title) == vb::Yes;
        }

        if (!zipName.isEmpty() && mailFlag && doMail) {
            // The questions and the viewer left time to remove or replace the archive: another
            // file under its name (a pipe would keep the mail client waiting), or this one
            // written over with its time put back, never goes.
            const ZipNow now = zipNow(zipPath, made);
            if (now == ZipNow::Changed) {
                logLine(QStringLiteral("---XML-ZIP CAMBIATO PRIMA DELLA MAIL : ") + zipPath);
                MsgBox(QStringLiteral("IL FILE ZIP E' CAMBIATO DOPO LA CREAZIONE !!") + kCrLf + zipPath, stop,
                       title);
                Beep();
            } else if (now == ZipNow::Same) {
                setStatus(QStringLiteral("Invio Mail  File ZIP in corso ... (") + zipPath +
                          QStringLiteral(")"));
                QCoreApplication::processEvents();
                logLine(QStringLiteral("File Allegato : ") + zipPath);
                mailSent = Do_InviaMail(zipPath, mailText, QString());
            } else {
                MsgBox(QStringLiteral(" File INESISTENTE !!") + kCrLf + zipPath, stop, title);
                Beep();
            }
        }
    }
    if (cn.State() == ado::adStateOpen) cn.Close();

    giveBack.now(); // before the last message: leaving "Invia Mail" clears panel 1
    setStatus(QStringLiteral("Termine generazione File ZIP. - Mail ") +
              (mailSent ? QString() : QStringLiteral("NON ")) + QStringLiteral("Inviata."));
    if (!mailSent && doMail) MsgBox(QStringLiteral("Mail NON Inviata !!"), vb::OKOnly, App_Title());
}

void F_ZipXML::Cmd_ZipSel_MouseUp(int button, int, int, int)
{
    if (button != 2) return;
    const QString title = windowTitle();
    const int stop = vb::OKOnly | vb::Critical;
    if (Lst_XMLRows->ListCount() == 0) {
        MsgBox(QStringLiteral("NESSUN file in Elenco !!"), stop, title);
        Beep();
        return;
    }
    if (Lst_XMLRows->SelCount() == 0) {
        MsgBox(QStringLiteral("NESSUN file Selezionato !!"), stop, title);
        Beep();
        return;
    }
    QDateTime when = Qor().TextToDate(Qor().GetField(Lbl_LastDo->text(), 1, QStringLiteral(" "), true));
    if (!when.isValid()) {
        if (MsgBox(QStringLiteral("Considero la data di oggi ?"), vb::YesNo | vb::Question, title) !=
            vb::Yes) {
            MsgBox(QStringLiteral("Abbandono la procedura !!"), stop, title);
            Beep();
            return;
        }
        when = QDateTime(appClock().now().date(), QTime(0, 0));
    }
    const qint32 folderKey = MDB_FolderKey(Cmb_FoldXML->currentText());
    if (Qor().FileExists(Pth_DirTmpMDB)) {
        ado::Connection cn;
        QStringList notRecorded;
        try {
            cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
            cn.BeginTrans();
            // The row of the listed file: its name and the length it was listed with.
            for (int i = 0; i < Lst_XMLRows->ListCount(); ++i) {
                const QString name = Lst_XMLRows->FileName(i);
                if (!Lst_XMLRows->Selected(i) || name.isEmpty()) continue;
                if (!MDB_SetDatSend(cn, folderKey, name, double(Lst_XMLRows->FileLength(i)), when))
                    notRecorded << name;
            }
            cn.CommitTrans();
            cn.Close();
        } catch (const ado::Error& e) {
            RunError(e.Description(), title);
            return;
        }
        TellNotRecorded(notRecorded, title);
    }
    QCoreApplication::processEvents();
    Cmd_ListNew_Click();
    QCoreApplication::processEvents();
}
