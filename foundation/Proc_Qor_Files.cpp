#include "foundation/Proc_Qor_Files.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "qor/Cl_QOR.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

bool File_BAK(const QString& path, double limitKB)
{
    const Cl_QOR& q = Qor();
    if (!q.FileExists(path) || QFileInfo(path).size() <= limitKB * 1024.0) return true;
    const QString bak = q.PathFolder(path) + q.FileBase(path) + QStringLiteral("_BAK.") + q.FileExt(path);
    // One rename moves the log to the backup name in place of whatever stood there: an older
    // backup, or a link someone put there (the link goes; what it points at is never written).
    // The log is never without a copy on the way, and needs no room for a second one.
    return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(bak).constData()) == 0;
}

namespace
{
void tell(const QString& msg, const QString& title)
{
    MsgBox(msg, vb::OKOnly | vb::Critical, title);
    Beep();
}

// What keeps the file from being shown, or "".
QString fileFault(const QString& file)
{
    // A viewer handed a missing or empty file shows nothing, or fails where nobody sees it.
    if (!Qor().FileExists(file))
        return QStringLiteral("File da visualizzare : ") + file +
               QStringLiteral("\r\nINESISTENTE !!\r\n\r\n");
    if (QFileInfo(file).size() == 0)
        return QStringLiteral("File da visualizzare : ") + file + QStringLiteral("\r\nVUOTO !!\r\n\r\n");
    return {};
}
} // namespace

bool Shell_ViewFile(const QString& viewer, const QString& file)
{
    const QString title = QStringLiteral("Shell_ViewFile");
    // A fault of the file goes before a missing viewer: ViewFile tells that one.
    if (!Qor().FileExists(viewer) && fileFault(file).isEmpty()) {
        tell(QStringLiteral("File visualizzatore : ") + viewer + QStringLiteral("\r\nINESISTENTE !!\r\n\r\n"),
             title);
        return false;
    }
    return ViewFile(viewer, file, title);
}

bool ViewFile(const QString& viewer, const QString& file, const QString& title)
{
    const QString fault = fileFault(file);
    if (!fault.isEmpty()) {
        tell(fault, title);
        return false;
    }
    if (launcher().startDetached(viewer, {file})) return true;
    tell(QStringLiteral("Impossibile avviare il programma :\r\n") + viewer +
             QStringLiteral("\r\nper il file :\r\n") + file,
         title);
    return false;
}

bool FolderToOpen(const QString& folder, const QString& title)
{
    // The file manager, handed a missing folder, fails where nobody sees it.
    if (QFileInfo(folder).isDir()) return true;
    tell(QStringLiteral("Cartella inesistente :\r\n") + folder, title);
    return false;
}

QString NomeFile_Norm(const QString& name)
{
    const Cl_QOR& q = Qor();
    const QString n = name.trimmed();
    return q.FileBase(n) + QLatin1Char('.') + q.FileExt(n);
}

QString VirtualStore_Dir()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (local.isEmpty()) return {};
    QString dir = local;
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    dir += QStringLiteral("VirtualStore");
    return QFileInfo(dir).isDir() ? dir + QLatin1Char('/') : QString();
}

QString VirtualStore_Path(int code, bool closingSep)
{
    const QString dir = VirtualStore_Dir();
    QString path;
    if (!dir.isEmpty()) {
        switch (code) {
        case 0:
            path = dir + QStringLiteral("Windows/");
            break;
        case 1:
            path = dir + QStringLiteral("Program Files (x86)/");
            break;
        case 14:
            path = dir;
            break;
        default:
            break;
        }
    }
    if (closingSep) {
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    } else if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

void OpenVirtualStore()
{
    const QString path = VirtualStore_Path(14, true);
    if (path.size() < 4) {
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral("Confermi apertura cartella :\r\n") + path, vb::YesNo | vb::Question,
               QStringLiteral("OpenVirtualStore")) == vb::No) {
        Beep();
        return;
    }
    launcher().openFolder(path);
}
