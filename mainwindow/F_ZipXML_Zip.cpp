// ZIP creation.
#include "F_ZipXML.h"

#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "archive/M_XML.h"
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "foundation/Proc_Qor_Files.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "qor/Cl_QOR.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <filesystem>

#include <sys/stat.h>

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

bool isZipFile(const QString& path)
{
    // A named pipe under the name would keep a plain open waiting for a writer.
    QFile f;
    if (!XML_OpenRegular(path, f)) return false;
    return f.read(2) == "PK";
}

// The file a path names now: device, inode, length and time of last modification, after links.
struct FileStamp {
    bool ok = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const FileStamp& o) const
    {
        return ok && o.ok && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileStamp fileStamp(const QString& path)
{
    FileStamp s;
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.ok = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    return s;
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
QString ZipXML_ChangedSinceListed(const QString& listedRow, int layout, const QString& path, qint64 length,
                                  bool* unreadable)
{
    *unreadable = false;
    XML_Stru rec;
    try {
        if (XML_ReadRecord(path, rec) != XML_Found::Invoice) return QStringLiteral("non è più un file");
    } catch (const XML_ReadError& e) {
        *unreadable = true;
        return e.Description;
    }
    if (static_cast<qint64>(rec.LenFile()) != length) return QStringLiteral("lunghezza cambiata");
    if (QFileInfo(path).isSymLink() &&
        (rec.NumDoc().trimmed().isEmpty() || rec.TipoDoc().trimmed().isEmpty()))
        return QStringLiteral("collegamento a un file che non è una fattura");
    const QString built = rec.ToPipe(XmlList::PipeCode(layout), QStringLiteral("|"));
    if (withoutSendDate(listedRow, layout, built.size()) != withoutSendDate(built, layout, built.size()))
        return QStringLiteral("contenuto cambiato");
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
    // Only an archive is replaced: a typed name may point at any file.
    if (QFileInfo::exists(zipPath) && !isZipFile(zipPath)) {
        MsgBox(QStringLiteral("IL FILE ESISTE E NON E' UNO ZIP !!") + kCrLf + zipPath, stop, title);
        Beep();
        return;
    }

    // Each file is looked at before 7z starts: one that is no longer what the list showed
    // stops the run before anything is packed, and nothing is marked.
    const int layout = Lst_XMLRows->Layout();
    const auto stillListed = [&](const Counted& c) {
        bool unreadable = false;
        const QString why = ZipXML_ChangedSinceListed(c.row, layout, c.path, c.length, &unreadable);
        if (why.isEmpty()) return true;
        logLine(QStringLiteral("---XML-ZIP CAMBIATO : ") + c.path + QStringLiteral(" : ") + why);
        MsgBox((unreadable ? why
                           : QStringLiteral("Il file ") + c.path +
                                 QStringLiteral(" è cambiato dopo l'elenco: rileggere la cartella.")) +
                   kCrLf + QStringLiteral("File ZIP NON creato."),
               stop, title);
        Beep();
        return false;
    };
    bool packed = true;
    for (const Counted& c : counted) {
        if (!stillListed(c)) {
            packed = false;
            break;
        }
    }

    // 7-Zip writes beside the final name and the archive takes that name, in place of an
    // earlier one, only when every file is in: a failed run leaves the earlier archive as it
    // was. The ".zip" ending keeps 7-Zip from adding its own.
    const QString tmpPath = zipPath + QStringLiteral(".tmp.zip");
    QFile::remove(tmpPath);
    const QString program = SevenZip_Path();
    // "-l": a listed file that is a symbolic link goes in with the bytes it points to, under
    // its listed name, not as the link.
    const QStringList prefix{QStringLiteral("a"),
                             QStringLiteral("-tzip"),
                             QStringLiteral("-y"),
                             QStringLiteral("-bd"),
                             QStringLiteral("-spd"),
                             QStringLiteral("-l"),
                             QStringLiteral("--"),
                             tmpPath};
    // A run stopped by the check above starts no 7z, and its log says none.
    if (packed) logLine(QStringLiteral("XML-ZIP Shell-00 : ") + commandText(program, prefix));

    for (const Counted& c : counted) {
        if (!packed) break;
        // Once more right before its own 7z: the runs before it took their time.
        if (!stillListed(c)) {
            packed = false;
            QFile::remove(tmpPath);
            break;
        }
        const QStringList args = prefix + QStringList{c.path};
        logLine(QStringLiteral("---XML-ZIP T_Cmd : ") + commandText(program, args));
        const Launcher::Result r = ShellAndWait(program, args, 2, QStringLiteral("Comp.XML"));
        if (r.started && r.exitCode == 0) continue;
        packed = false;
        // The cause may be the ZIP folder or the disk, not the file: 7z's own words say which.
        QString cause = r.started ? errorLine(r.output) : r.error;
        // 7z writes nowhere but the ZIP folder: no room is that folder's disk, which its
        // English words do not name.
        if (r.started && cause.contains(QStringLiteral("errno=28 ")))
            cause += kCrLf + QStringLiteral("Disco pieno nella cartella dello ZIP : ") + zipFolder;
        logLine(QStringLiteral("---XML-ZIP ERRORE : ") + QString::number(r.exitCode) + QStringLiteral(" : ") +
                cause);
        QFile::remove(tmpPath);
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
    if (packed) {
        // One step that replaces an earlier archive: there is never a moment without one.
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(tmpPath).constData(),
                                QFile::encodeName(zipPath).constData(), ec);
        if (ec) {
            packed = false;
            QFile::remove(tmpPath);
            MsgBox(QStringLiteral("ERRORE nella creazione del File ZIP !!") + kCrLf + zipPath + kCrLf +
                       QString::fromLocal8Bit(ec.message()),
                   stop, title);
            Beep();
        }
    }

    bool mailFlag = false;
    bool mailSent = false;
    // The archive made here, as it lies under its name: the mail takes only this one.
    const FileStamp made = packed ? fileStamp(zipPath) : FileStamp{};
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
            // file under its name (a pipe would keep the mail client waiting) never goes.
            if (QFileInfo::exists(zipPath) && !(fileStamp(zipPath) == made)) {
                logLine(QStringLiteral("---XML-ZIP CAMBIATO PRIMA DELLA MAIL : ") + zipPath);
                MsgBox(QStringLiteral("IL FILE ZIP E' CAMBIATO DOPO LA CREAZIONE !!") + kCrLf + zipPath, stop,
                       title);
                Beep();
            } else if (QFileInfo::exists(zipPath)) {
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
