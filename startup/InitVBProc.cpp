/*
 * Prepares the shared start-up state: the program folder, the printer controls and the list loader
 * for the archive layer, then the program that shows text files, the default printer description
 * and the printer settings. The viewer is chosen in turns. A stored path is kept only if its file
 * exists. Otherwise an editor found on disk is used and saved at once. Failing that, the stored
 * value or the fallback viewer is used, and the fallback replaces a stored path whose file is
 * missing. G_DirWin is set before the printer description and the printer-settings check, which
 * both read it.
 */
#include "startup/InitVBProc.h"

#include "archive/F_XMLCompact.h"
#include "foundation/StartSettings.h"
#include "foundation/ModRegistro.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Launcher.h"
#include "platform/printers/PrinterCatalog.h"
#include "printing/GeneraPrtINI.h"
#include "printing/PRT_Globals.h"
#include "printing/PRT_InitPrinter.h"
#include "printing/Rs2List.h"
#include "qor/Cl_QOR.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace
{

const QString SettingsFile = QStringLiteral("QOR_PLCR.INI");
const QString ViewerSection = QStringLiteral("Stampe su Disco");
const QString ViewerKey = QStringLiteral("PgmVisualizzatore");

// Drops one closing "/" but never empties a lone "/": "/win/" becomes "/win", "/" stays "/".
QString withoutClosingSlash(QString p)
{
    if (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

// An installed TextPad: "TextPad 5" .. "TextPad 50" under the 32-bit then the native
// program folder, then versions 5 to 7 under the folder the registry names.
QString findTextPad()
{
    const Cl_QOR& q = Qor();
    QStringList bases;
    for (const QString& b : {SysFolder(11, true), SysFolder(1, true)})
        bases << (b.size() > 1 ? b : QString()); // an unset folder is not the root folder
    // Versions form the outer loop, so a lower-numbered folder under the second base is found
    // before a higher one under the first.
    for (int n = 5; n <= 50; ++n) {
        for (const QString& b : bases) {
            if (b.isEmpty()) continue;
            const QString p =
                b + QStringLiteral("TextPad ") + QString::number(n) + QStringLiteral("/TextPad.exe");
            if (q.FileExists(p)) return p;
        }
    }
    // The folder named in the registry is tried only after every base folder and version failed,
    // and, like the bases, only if it is longer than one character.
    const QString reg = Reg_SysFolder(1, true);
    if (reg.size() > 1) {
        for (int n = 5; n <= 7; ++n) {
            const QString p =
                reg + QStringLiteral("TextPad ") + QString::number(n) + QStringLiteral("/TextPad.exe");
            if (q.FileExists(p)) return p;
        }
    }
    // Empty tells InitVBProc nothing was found.
    return {};
}

QString defaultPrinterDescription()
{
    // A win.ini in the Windows folder wins, even when its device entry is empty; otherwise the
    // system default is described as "device,driver,port".
    if (QFileInfo::exists(G_DirWin + QStringLiteral("win.ini")))
        return IniFile::read(QStringLiteral("win.ini"), QStringLiteral("windows"), QStringLiteral("device"),
                             QString());
    const std::optional<PrinterInfo> p = printerCatalog().systemDefault();
    // With no system default printer the description stays empty.
    if (!p) return {};
    return p->deviceName + QLatin1Char(',') + p->driverName + QLatin1Char(',') + p->port;
}

} // namespace

QString DefaultViewer()
{
    // With no such program found, the fixed path is returned whether or not it exists.
    const QString p = findProgram(QStringLiteral("xdg-open"));
    return p.isEmpty() ? QStringLiteral("/usr/bin/xdg-open") : p;
}

void InstallDevelopViews()
{
    // The archive layer cannot reach the list window itself, so it is handed the loader here.
    // Its callers leave the record limit and the other options empty.
    F_XMLCompact::setRs2List([](ado::Recordset& rs, const QString& listName, int maxCol) {
        qint16 mc = static_cast<qint16>(maxCol);
        qint16 numDec = 0;
        Rs2List(&rs, listName, 0, mc, false, false, numDec, false);
    });
}

void InitVBProc()
{
    const Cl_QOR& q = Qor();
    G_DirApp = Folders::appDir();
    PRT_SetControlValues();
    InstallDevelopViews();

    QString registered = q.ExtProgram(QStringLiteral(".TXT"));
    const QString winDir = Folders::windowsDir();
    // The registered command may hold the placeholder; it is replaced by the Windows folder
    // without its closing "/".
    if (registered.contains(QLatin1String("%SystemRoot%")))
        registered = q.Replace(registered, QStringLiteral("%SystemRoot%"), withoutClosingSlash(winDir));
    G_DirWin = winDir;

    QString defViewer = DefaultViewer();
    // The registered program replaces the fallback only when its file exists.
    if (!registered.isEmpty() && q.FileExists(registered)) defViewer = registered;

    G_PgmVisualizzatore = q.IniRead(ViewerSection, ViewerKey, QString(), SettingsFile);
    // A stored viewer whose file is gone is cleared, which sends it through the search below.
    if (!G_PgmVisualizzatore.isEmpty() && !q.FileExists(G_PgmVisualizzatore)) G_PgmVisualizzatore.clear();

    // Made before any write below and handed to SettingsSaved after, so it spans every write this
    // block may make.
    IniFile::Watch watch;
    if (G_PgmVisualizzatore.isEmpty()) {
        const QString textPad = findTextPad();
        if (!textPad.isEmpty()) {
            G_PgmVisualizzatore = textPad;
            q.IniWrite(ViewerSection, ViewerKey, G_PgmVisualizzatore, SettingsFile);
        } else {
            // The key may still hold a path whose file is missing; an absent key gives the
            // fallback viewer.
            G_PgmVisualizzatore = IniFile::read(SettingsFile, ViewerSection, ViewerKey, defViewer);
        }
        // Example: a stored "/old/ed" that is missing, with a different fallback, shows the
        // message and stores the fallback instead; a value equal to the fallback apart from letter
        // case is kept silently.
        if (G_PgmVisualizzatore != defViewer && !q.FileExists(G_PgmVisualizzatore) &&
            G_PgmVisualizzatore.toUpper() != defViewer.toUpper()) {
            MsgBox(QStringLiteral("Imposto Viewer con \"") + defViewer +
                       QStringLiteral("\" per assenza file :\r\n") + G_PgmVisualizzatore,
                   vb::OKOnly | vb::Critical, QStringLiteral("InitVBProc"));
            G_PgmVisualizzatore = defViewer;
            q.IniWrite(ViewerSection, ViewerKey, G_PgmVisualizzatore, SettingsFile);
        }
    }
    SettingsSaved(watch, QStringLiteral("InitVBProc"));

    G_DefPrinter = defaultPrinterDescription();

    // The printer settings file is generated only when it is absent.
    if (!q.FileExists(G_DirWin + QStringLiteral("QOR_PRT.INI"))) GeneraPrtINI(false);

    // Pending events are handled before and after printer setup.
    QCoreApplication::processEvents();
    PRT_InitPrinter(QStringLiteral("0"));
    QCoreApplication::processEvents();
}
