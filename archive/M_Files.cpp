#include "M_Files.h"

#include "F_XMLCompact.h"
#include "M_XML.h"
#include "foundation/F_MSG.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "platform/DateText.h"
#include "platform/TextCodec.h"
#include "qor/Cl_QOR.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>

#include <algorithm>
#include <optional>
#include <vector>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

using namespace ado;

qint32 MDB_FolderKey(const QString& folder)
{
    return Str_CheckSum(Qor().PathSlash(folder));
}

QString MDB_NameIs()
{
    // The column is NOCASE, as Jet compared text; the exact index serves this form.
    return QStringLiteral("des_fileonly=? COLLATE BINARY");
}

QString MDB_FolderFileRow()
{
    return QStringLiteral("SELECT rowid FROM FILES WHERE cod_firma=? AND ") + MDB_NameIs() +
           QStringLiteral(" AND val_lunfile=? ORDER BY rowid LIMIT 1");
}

bool MDB_SetDatSend(Connection& Conn, double FolderKey, const QString& Name, double Length,
                    const QVariant& When)
{
    return Conn.Execute(QStringLiteral("UPDATE FILES SET dat_send=? WHERE rowid=(") + MDB_FolderFileRow() +
                            QStringLiteral(")"),
                        {When, FolderKey, Name, Length}) > 0;
}

// Why a folder could not be listed, or a file of its listing reached, in the user's words
// for the usual causes.
QString MDB_SysReason(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return QStringLiteral("accesso negato");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("cartella non trovata");
    case EIO:
        return QStringLiteral("errore di lettura");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

QString MDB_ReadFault(const XML_ReadError& e)
{
    return e.SysError != 0 ? MDB_SysReason(e.SysError) : e.Description;
}

QStringList MDB_XmlFiles(const QString& folder, QStringList* Undecodable, QString* Error)
{
    QStringList names;
    if (Undecodable) Undecodable->clear();
    if (Error) Error->clear();
    const QByteArray dirPath = QFile::encodeName(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    DIR* dir = ::opendir(dirPath.constData());
    if (!dir) {
        // A folder that cannot be read is not an empty one: the caller is told why.
        if (Error) *Error = MDB_SysReason(errno);
        return names;
    }
    QByteArray full = dirPath;
    const auto pathOf = [&](const char* name) {
        full.truncate(dirPath.size());
        full.append(name);
        return full.constData();
    };
    const auto statOf = [&](const char* name, struct stat& st) { return ::stat(pathOf(name), &st) == 0; };
    // A name that cannot be looked at (a folder at r-- lets its names be read, not what they
    // are) may well be an invoice: it stays, and the reader counts it as a file it could not
    // read. A name that points at nothing, or only at itself, is no file.
    const auto outOfReach = [] { return errno != ENOENT && errno != ENOTDIR && errno != ELOOP; };
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            // The listing broke off (a share gone, an I/O error): what it gave is not the folder.
            if (errno != 0 && Error) *Error = MDB_SysReason(errno);
            break;
        }
        const QByteArrayView name(e->d_name);
        if (name.size() < 4 || qstrnicmp(name.last(4).data(), ".xml", 4) != 0) continue;
        struct stat st;
        if (!name.isValidUtf8()) {
            // Left out of the listing; a regular file is still named to the user.
            if (Undecodable && statOf(e->d_name, st) && S_ISREG(st.st_mode))
                *Undecodable << TextCodec::decode(name.toByteArray());
            continue;
        }
        if (name.front() == '.') continue; // hidden
        bool take = false;
        switch (e->d_type) {
        case DT_REG:
            take = true;
            break;
        case DT_LNK: // what it points to, when that exists
            take = statOf(e->d_name, st) ? !S_ISDIR(st.st_mode) : outOfReach();
            break;
        case DT_UNKNOWN: {
            if (::lstat(pathOf(e->d_name), &st) != 0) {
                take = outOfReach();
                break;
            }
            if (S_ISLNK(st.st_mode))
                take = ::stat(full.constData(), &st) == 0 ? !S_ISDIR(st.st_mode) : outOfReach();
            else
                take = S_ISREG(st.st_mode);
            break;
        }
        default: // folders, pipes, devices, sockets
            break;
        }
        if (take) names << QString::fromUtf8(name);
    }
    ::closedir(dir);
    // Qt's order: by the lower-case names, compared as they are, with the same sort
    // (names equal in lower case stay in the order the same steps give them).
    struct Item {
        QString lower, name;
    };
    std::vector<Item> items;
    items.reserve(names.size());
    for (QString& n : names)
        items.push_back({n.toLower(), std::move(n)});
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.lower < b.lower; });
    for (qsizetype k = 0; k < names.size(); ++k)
        names[k] = std::move(items[k].name);
    if (Undecodable) Undecodable->sort();
    return names;
}

void MDB_LogUndecodable(const QString& folder, const QStringList& Undecodable)
{
    for (const QString& bad : Undecodable)
        Qor().WriteLog(QStringLiteral("   *** Nome file non valido (non UTF-8), saltato : ") + folder + bad, 0,
                       Pth_DebugLog, true);
}

namespace
{
// The new row through a recordset of the table, which converts each value as the column
// keeps it.
void saveThroughRecordset(Connection& Conn, const XML_Stru& Invoice, qint32 key)
{
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM FILES WHERE 0"), Conn, adOpenKeyset, adLockOptimistic);
    rs.AddNew();
    rs["cod_firma"] = key;
    rs["des_file"] = Invoice.NomeFile();
    rs["des_fileonly"] = Invoice.NomeFileSolo();
    rs["val_lunfile"] = Invoice.LenFile();
    rs["dat_ric"] = Invoice.DataFile();
    rs["dat_send"] = Null();
    rs["des_datdoc"] = Invoice.datdoc();
    rs["des_numdoc"] = Invoice.NumDoc();
    rs["cod_tipodoc_min"] = Invoice.TipoDoc();
    rs["des_emit"] = Invoice.Emitt();
    rs["cod_emit_cf"] = Invoice.EmittCF();
    rs["cod_emit_pi"] = Invoice.EmittPI();
    rs["des_ric"] = Invoice.Destin();
    rs["cod_ric_cf"] = Invoice.DestinCF();
    rs["cod_ric_pi"] = Invoice.DestinPI();
    rs["des_allegato"] = Invoice.AttachName();
    rs["des_confronto"] = Invoice.Confronto();
    rs.Update();
    rs.Close();
}
} // namespace

namespace
{

// Whether a stored send date counts as sent: later than 01/01/2000 00:00.
bool sentAfter2000(const QVariant& sent)
{
    static const QDateTime since(QDate(2000, 1, 1), QTime(0, 0));
    return !IsNull(sent) && sent.metaType().id() == QMetaType::QDateTime && sent.toDateTime() > since;
}

// A file time as the archive keeps it: Null for a blank text; the archive's own text, made
// from the text's parts, when the quick reader decides (a local date-time costs a look at
// the system's time zone); else the parsed date, invalid when the text is no date.
QVariant archiveDate(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty()) return Null();
    const QString iso = DateText::IsoText(t);
    return iso.isNull() ? QVariant(ParseDate(text)) : QVariant(iso);
}

bool invalidDate(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QDateTime && !v.toDateTime().isValid();
}

// The new FILES row of a file not found there.
void insertFileRow(Connection& Conn, const XML_Stru& Invoice, qint32 key)
{
    // Each value as the table's recordset would keep it: the key and the length as
    // numbers, the file time as a date (none when blank), texts as they are.
    const QVariant receivedAt = archiveDate(Invoice.DataFile());
    if (invalidDate(receivedAt)) {
        // No date: the table's recordset answers it with the column's own error.
        saveThroughRecordset(Conn, Invoice, key);
        return;
    }
    Conn.Execute(QStringLiteral("INSERT INTO FILES (cod_firma, des_file, des_fileonly, val_lunfile, dat_ric, "
                                "dat_send, des_datdoc, des_numdoc, cod_tipodoc_min, des_emit, cod_emit_cf, "
                                "cod_emit_pi, des_ric, cod_ric_cf, cod_ric_pi, des_allegato, des_confronto) "
                                "VALUES (?,?,?,?,?,NULL,?,?,?,?,?,?,?,?,?,?,?)"),
                 {double(key), Invoice.NomeFile(), Invoice.NomeFileSolo(), Invoice.LenFile(), receivedAt,
                  Invoice.datdoc(), Invoice.NumDoc(), Invoice.TipoDoc(), Invoice.Emitt(), Invoice.EmittCF(),
                  Invoice.EmittPI(), Invoice.Destin(), Invoice.DestinCF(), Invoice.DestinPI(),
                  Invoice.AttachName(), Invoice.Confronto()});
}

} // namespace

bool MDB_FilesSave(Connection& Conn, const XML_Stru& Invoice, bool& Sent)
{
    Sent = false;
    const qint32 key = MDB_FolderKey(Qor().PathFolder(Invoice.NomeFile()));
    // Values go in as parameters: a name holding "'" is an ordinary name here.
    // Only the send date is read: a folder listed again finds most of its files there.
    Recordset rs;
    rs.Open(QStringLiteral("SELECT rowid, dat_send FROM FILES WHERE ") + MDB_NameIs() +
                QStringLiteral(" AND val_lunfile=? and cod_firma=?"),
            Conn, adOpenStatic, adLockReadOnly,
            QVariantList{Invoice.NomeFileSolo(), Invoice.LenFile(), qint64(key)});
    if (!rs.EOF_()) {
        Sent = sentAfter2000(rs["dat_send"].Value());
        rs.Close();
        return true;
    }
    rs.Close();
    insertFileRow(Conn, Invoice, key);
    return false;
}

namespace
{

// The progress window of one refresh run: shown at its start, hidden and closed on
// every way out. Neither step may stop the run.
class RefreshProgress
{
  public:
    RefreshProgress()
    {
        try {
            F_MSG& m = F_MSG::instance();
            m.Lbl_Head->setText(QStringLiteral("Aggiornamento files in MDB"));
            m.Lbl_Msg->setText(QString());
            m.Show();
        } catch (...) {
        }
    }
    ~RefreshProgress()
    {
        try {
            if (F_MSG::isLoaded()) {
                F_MSG& m = F_MSG::instance();
                m.hide();
                m.Unload();
            }
        } catch (...) {
        }
    }
    RefreshProgress(const RefreshProgress&) = delete;
    RefreshProgress& operator=(const RefreshProgress&) = delete;
    static void show(const QString& text)
    {
        if (F_MSG::isLoaded()) F_MSG::instance().Lbl_Msg->setText(text);
    }
};

QVariant textOrNull(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? Null() : QVariant(t);
}

QString joined(const QVariant& a, const QVariant& b)
{
    return ValueText(a) + QLatin1Char(' ') + ValueText(b);
}

// One refresh run over the files of a folder, inside the caller's transaction; added counts
// the rows stored, also when a file stops the run.
void refreshFolder(Connection& Conn, const QString& folder, qint32 key, const QStringList& names,
                   qint32& added)
{
    QString lastDate;
    QElapsedTimer sincePump;
    // The progress window and the maintenance window show the file read last whenever
    // they get to paint; texts set for every file would cost more than reading it.
    struct Shown {
        QString path, name, datdoc, issuer, recipient, last;
        bool read = false;
    };
    std::optional<Shown> due;
    const auto showDue = [&] {
        if (!due) return;
        const QString crlf = QStringLiteral("\r\n");
        if (!due->read) {
            RefreshProgress::show(due->name);
        } else {
            RefreshProgress::show(Qor().PathFolder(due->path) + crlf + due->name + crlf + due->datdoc + crlf + due->issuer + crlf +
                                  due->recipient + crlf + QStringLiteral("Ultimo: ") + due->last);
            if (F_XMLCompact::isLoaded()) F_XMLCompact::instance().Lbl_XMLFile->setText(Qor().FileBase(due->name));
        }
        due.reset();
    };
    for (const QString& name : names) {
        const QString path = folder + name;
        // A record of its own for each file: a file that vanishes before the read leaves
        // the record empty, never holding the file before it. The read gives the length
        // the lookup wants, from the same look at the file.
        XML_Stru rec;
        try {
            XML_ReadRecord(path, rec);
        } catch (const XML_ReadError& e) {
            // A file of the listing out of reach (its folder closed to us since, or never
            // searchable) stops the run as any unreadable file does: the folder was not read.
            Qor().WriteLog(QStringLiteral("   *** MDB_UpdFiles : file non leggibile : ") + path +
                               QStringLiteral(" (") + MDB_ReadFault(e) + QStringLiteral(")"),
                           0, Pth_DebugLog, true);
            throw;
        }
        if (rec.NomeFile().isEmpty()) { // gone since the folder was read
            // Unless the folder itself went (a share unmounted, a folder moved): the files
            // after it would all seem gone.
            if (!QFileInfo(folder).isDir()) {
                Qor().WriteLog(QStringLiteral("   *** MDB_UpdFiles : cartella non trovata : ") + folder, 0,
                               Pth_DebugLog, true);
                throw XML_ReadError(76, QStringLiteral("Cartella non trovata : %1").arg(folder));
            }
            due = Shown{path, name, {}, {}, {}, {}, false};
            continue;
        }
        const qint64 length = static_cast<qint64>(rec.LenFile());

        Recordset rs;
        rs.Open(QStringLiteral("SELECT rowid AS row_id, des_ric_cogn, des_ric_nome, des_emit_cogn, "
                               "des_emit_nome, des_emit, des_ric FROM FILES WHERE ") +
                    MDB_NameIs() + QStringLiteral(" AND val_lunfile=? AND cod_firma=?"),
                Conn, adOpenStatic, adLockReadOnly, QVariantList{name, length, qint64(key)});
        const bool known = !rs.EOF_();
        QVariantList row;
        if (known)
            for (int i = 0; i < 7; ++i)
                row << rs[i].Value();
        rs.Close();

        if (rec.datdoc() > lastDate) lastDate = rec.datdoc();
        due = Shown{path, name, rec.datdoc(), rec.Emitt(), rec.Destin(), lastDate, true};
        if (!sincePump.isValid() || sincePump.elapsed() >= 40) {
            showDue();
            QCoreApplication::processEvents();
            sincePump.start();
        }

        if (!known) {
            // A file time that is no date is written as none.
            QVariant receivedValue = archiveDate(rec.DataFile());
            if (invalidDate(receivedValue)) receivedValue = Null();
            Conn.Execute(QStringLiteral("INSERT INTO FILES (des_fileonly, val_lunfile, cod_firma, des_file, "
                                        "cod_tipodoc_min, des_numdoc, des_datdoc, des_emit, cod_emit_cf, "
                                        "cod_emit_pi, des_ric, cod_ric_cf, cod_ric_pi, des_allegato, "
                                        "des_confronto, dat_ric) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         {name, length, qint64(key), rec.NomeFile(), rec.TipoDoc(), rec.NumDoc(),
                          rec.datdoc(), rec.Emitt(), rec.EmittCF(), rec.EmittPI(), rec.Destin(),
                          rec.DestinCF(), rec.DestinPI(), rec.AttachName(), rec.Confronto(),
                          receivedValue});
            ++added;
            continue;
        }
        const QString names4 =
            (ValueText(row[1]) + ValueText(row[2]) + ValueText(row[3]) + ValueText(row[4])).trimmed();
        if (!names4.isEmpty()) continue;
        const QString invoice4 =
            (rec.DestinCogn() + rec.DestinNome() + rec.EmittCogn() + rec.EmittNome()).trimmed();
        if (invoice4.isEmpty()) continue;
        const QVariant ricCogn = textOrNull(rec.DestinCogn()), ricNome = textOrNull(rec.DestinNome());
        const QVariant emitCogn = textOrNull(rec.EmittCogn()), emitNome = textOrNull(rec.EmittNome());
        QVariant emitText = row[5], ricText = row[6];
        if (ValueText(emitText).isEmpty()) emitText = textOrNull(joined(emitCogn, emitNome));
        if (ValueText(ricText).isEmpty()) ricText = textOrNull(joined(ricCogn, ricNome));
        Conn.Execute(QStringLiteral("UPDATE FILES SET des_ric_cogn=?, des_ric_nome=?, des_emit_cogn=?, "
                                    "des_emit_nome=?, des_emit=?, des_ric=? WHERE rowid=?"),
                     {ricCogn, ricNome, emitCogn, emitNome, emitText, ricText, row[0]});
    }
    showDue();
    QCoreApplication::processEvents();
}

} // namespace

qint32 MDB_UpdFiles(Connection& Conn, double FolderKey, int* Skipped, qint32* Added)
{
    if (Skipped) *Skipped = 0;
    if (Added) *Added = 0;
    const QString stored = MDB_LoadFolders(Conn, FolderKey, false);
    if (stored.isEmpty()) return 0;
    // Names are joined to the folder as a file path is: a folder kept without its closing
    // "/" would otherwise list its parent's files. Its rows go under the key the list
    // gives the same files.
    const QString folder = Qor().PathSlash(stored);
    if (!QFileInfo(folder).isDir()) {
        Qor().WriteLog(QStringLiteral("   *** MDB_UpdFiles : cartella non trovata : ") + folder, 0,
                       Pth_DebugLog, true);
        // A folder that is not there (a share not mounted, a folder moved) is not one with
        // nothing new: the run is told, not closed with "no file added".
        throw XML_ReadError(76, QStringLiteral("Cartella non trovata : %1").arg(folder));
    }
    QStringList undecodable;
    QString listError;
    const QStringList names = MDB_XmlFiles(folder, &undecodable, &listError);
    if (!listError.isEmpty()) {
        // A folder without the right to read it lists nothing; its files are not "none".
        Qor().WriteLog(QStringLiteral("   *** MDB_UpdFiles : cartella non leggibile : ") + folder +
                           QStringLiteral(" (") + listError + QStringLiteral(")"),
                       0, Pth_DebugLog, true);
        throw XML_ReadError(75, QStringLiteral("Cartella non leggibile : %1 (%2)").arg(folder, listError));
    }
    MDB_LogUndecodable(folder, undecodable);
    if (Skipped) *Skipped = int(undecodable.size());
    const qint32 key = MDB_FolderKey(folder);

    RefreshProgress progress;
    // One transaction for the run; a failure keeps what was stored before it.
    Conn.BeginTrans();
    qint32 added = 0;
    try {
        refreshFolder(Conn, folder, key, names, added);
    } catch (...) {
        if (Added) *Added = added;
        try {
            Conn.CommitTrans();
        } catch (...) {
            try {
                Conn.RollbackTrans();
            } catch (...) {
            }
        }
        throw;
    }
    Conn.CommitTrans();
    if (Added) *Added = added;
    return added;
}

QString MDB_FilesGetDatSend(Connection& Conn, const XML_Stru& Invoice, double FolderKey)
{
    QString sql = QStringLiteral("SELECT dat_send FROM FILES WHERE ") + MDB_NameIs();
    QVariantList params{Invoice.NomeFileSolo()};
    if (FolderKey > 0) {
        // The row of this very file is the one its send date is given to: an earlier file
        // of the name, of another length, must not lend it its date.
        sql += QStringLiteral(" AND cod_firma=? ORDER BY val_lunfile=? DESC, rowid");
        params << FolderKey << Invoice.LenFile();
    } else {
        sql += QStringLiteral(" AND val_lunfile=?");
        params << Invoice.LenFile();
    }
    Recordset rs;
    rs.Open(sql, Conn, adOpenStatic, adLockReadOnly, params);
    QString answer;
    if (!rs.EOF_()) answer = ValueText(rs["dat_send"].Value());
    rs.Close();
    return answer;
}

bool MDB_FilesSaveGetDatSend(Connection& Conn, const XML_Stru& Invoice, double FolderKey, bool& Sent,
                             QString& SendDate)
{
    const qint32 key = MDB_FolderKey(Qor().PathFolder(Invoice.NomeFile()));
    if (!(FolderKey > 0) || double(key) != FolderKey) {
        const bool there = MDB_FilesSave(Conn, Invoice, Sent);
        SendDate = MDB_FilesGetDatSend(Conn, Invoice, FolderKey);
        return there;
    }
    Sent = false;
    // Every row of that name in the folder, in the order both lookups meet them (the same
    // index): the first of the same length is the one the save finds and the send date is
    // read from; without one this call adds the file's row, whose date is Null. The length
    // compares in SQL, as the save's own WHERE does.
    Recordset rs;
    rs.Open(QStringLiteral("SELECT dat_send, val_lunfile=? FROM FILES WHERE ") + MDB_NameIs() +
                QStringLiteral(" AND cod_firma=?"),
            Conn, adOpenStatic, adLockReadOnly, QVariantList{Invoice.LenFile(), Invoice.NomeFileSolo(), FolderKey});
    SendDate.clear();
    bool there = false;
    for (; !rs.EOF_(); rs.MoveNext()) {
        const QVariant sent = rs[0].Value();
        if (rs[1].Value().toInt() == 1) {
            Sent = sentAfter2000(sent);
            SendDate = ValueText(sent);
            there = true;
            break;
        }
    }
    rs.Close();
    if (!there) insertFileRow(Conn, Invoice, key);
    return there;
}

QString MDB_LoadFolders(Connection& Conn, double FolderKey, bool SubFolder)
{
    const QString sql = SubFolder ? QStringLiteral("SELECT * FROM DIRSUB WHERE cod_firma=?")
                                  : QStringLiteral("SELECT * FROM DIRBASE WHERE cod_firma=?");
    Recordset rs;
    rs.Open(sql, Conn, adOpenStatic, adLockReadOnly, QVariantList{FolderKey});
    QString answer;
    if (!rs.EOF_()) answer = ValueText(rs["des_cartella"].Value()).trimmed();
    rs.Close();
    return answer;
}
