/*
 * Lets the user pick a folder, and optionally a file in it, from a dialog with a combo of mounted
 * volume roots, a list of the open folder's parent chain and sub-folders, and a hideable file
 * list. Choose puts the caller's key in Tag and shows the dialog modally. Form_Load and
 * Form_Activate turn Tag into key_ and reopen the drive and folder last stored under that key in
 * kIni. Drive and folder changes both end in setDirPath, which keeps dirPath_, the process's
 * current directory and both lists in step. OK writes the choice back under the same key and
 * accepts; unloading restores the working directory saved at load.
 */
#include "F_Fold.h"

#include "M_MV.h"
#include "PosFinestre.h"
#include "platform/Dialogs.h"
#include "qor/Cl_QOR.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace
{
// Read in Form_Activate and written in Cmd_OK_Click, with every entry under key_, so each caller
// key keeps its own drive, folder and file.
const QString kIni = QStringLiteral("QOR_PLCR.INI");
// Integer division, so the width is 326 pixels, used while the file list is hidden.
constexpr int kNarrowPx = 4900 / 15;
// 9800 / 15 = 653 pixels, used while the file list is shown; Cmd_View_Click switches between the
// two widths.
constexpr int kWidePx = 9800 / 15;
} // namespace

F_Fold::F_Fold()
{
    setObjectName(QStringLiteral("F_Fold"));
    setWindowTitle(QStringLiteral("Folders"));
    setWindowFlags(Qt::Dialog);

    auto* outer = new QVBoxLayout(this);
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    // In this file the volume combo is filled only here, when the dialog is built.
    Drive1->addItems(DriveEntries());
    outer->addWidget(Drive1);

    auto* lists = new QHBoxLayout;
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    // Hidden to match the "-->" caption set below: Cmd_View_Click decides what to do from that
    // caption, so the caption and the list's visibility must change together.
    File1->setVisible(false);
    lists->addWidget(Dir1, 1);
    lists->addWidget(File1, 1);
    outer->addLayout(lists, 1);

    auto* buttons = new QHBoxLayout;
    Cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_Quit = new QPushButton(QStringLiteral("Abbandona"), this);
    Cmd_Quit->setObjectName(QStringLiteral("Cmd_Quit"));
    Cmd_NewDir = new QPushButton(QStringLiteral("Nuova Cartella"), this);
    Cmd_NewDir->setObjectName(QStringLiteral("Cmd_NewDir"));
    Cmd_View = new QPushButton(QStringLiteral("-->"), this);
    Cmd_View->setObjectName(QStringLiteral("Cmd_View"));
    buttons->addWidget(Cmd_OK);
    buttons->addWidget(Cmd_Quit);
    buttons->addWidget(Cmd_NewDir);
    buttons->addStretch(1);
    buttons->addWidget(Cmd_View);
    outer->addLayout(buttons);
    // The starting height is 4200 / 15 = 280 pixels.
    resize(kNarrowPx, 4200 / 15);

    connect(Drive1, &QComboBox::activated, this,
            [this] { Guard(QStringLiteral("Drive1_Change"), [this] { Drive1_Change(); }); });
    // Each row holds its full path in Qt::UserRole (set by refreshDirs), so activating a parent
    // row and a sub-folder row work the same way, by opening that path.
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) {
        const QString path = it->data(Qt::UserRole).toString();
        Guard(QStringLiteral("Dir1_Change"), [this, path] { setDirPath(path); });
    });
    connect(Cmd_OK, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_OK_Click"), [this] { Cmd_OK_Click(); }); });
    connect(Cmd_Quit, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_Quit_Click"), [this] { Cmd_Quit_Click(); }); });
    connect(Cmd_NewDir, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_NewDir_Click"), [this] { Cmd_NewDir_Click(); }); });
    connect(Cmd_View, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_View_Click"), [this] { Cmd_View_Click(); }); });
}

// Works on the object instance() returns, so the key stays in Tag until the next call. The result
// is true only for Accepted, which Cmd_OK_Click sets after the settings were saved.
bool F_Fold::Choose(const QString& callerKey, VbForm* opener)
{
    F_Fold& f = instance();
    f.Tag = callerKey;
    return f.ShowModal(opener) == Accepted;
}

// Builds the combo texts: each valid, ready mount root once, plus "/" if it was not listed, sorted
// by path, with the volume name in brackets when there is one, e.g. "/media/usb [DATA]".
QStringList F_Fold::DriveEntries()
{
    QStringList roots;
    QMap<QString, QString> labels;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady()) continue;
        const QString root = s.rootPath();
        // A root listed twice keeps the first entry and that entry's label.
        if (roots.contains(root)) continue;
        roots << root;
        labels.insert(root, s.name());
    }
    if (!roots.contains(QStringLiteral("/"))) roots << QStringLiteral("/");
    std::sort(roots.begin(), roots.end());
    QStringList out;
    for (const QString& r : std::as_const(roots)) {
        const QString label = labels.value(r);
        out << (label.isEmpty() ? r : r + QStringLiteral(" [") + label + QLatin1Char(']'));
    }
    return out;
}

// Undoes the label format by cutting at the first " [" and trimming, so "/media/usb [DATA]" gives
// "/media/usb" and a bare root comes back unchanged.
QString F_Fold::DrivePart(const QString& entry)
{
    const qsizetype at = entry.indexOf(QStringLiteral(" ["));
    return (at >= 0 ? entry.left(at) : entry).trimmed();
}

void F_Fold::takeKey()
{
    // Callers that pass no key all share the "CL_FOLD" entries.
    key_ = Tag.isEmpty() ? QStringLiteral("CL_FOLD") : Tag;
}

void F_Fold::Form_Load()
{
    takeKey();
    // Saved before browsing moves the current directory; Form_Unload puts it back.
    startDir_ = QDir::currentPath();
    Cmd_View->setToolTip(QStringLiteral("Click per vedere i Files"));
    PosFinestre_Load(this, minHeight_, minWidth_);
}

void F_Fold::Form_Activate()
{
    takeKey();
    // The drive comes first because setDrive may open the drive's root. setDirPath then moves on
    // to the stored folder, with "/" as the fallback for both.
    setDrive(Qor().IniRead(QStringLiteral("Fold_Drive"), key_, QStringLiteral("/"), kIni));
    setDirPath(Qor().IniRead(QStringLiteral("Fold_Folders"), key_, QStringLiteral("/"), kIni));
    QCoreApplication::processEvents();
}

// When several entries match, the last one wins. A stored path that is not in the list is mapped
// to its mount root, e.g. "/home/user/docs" to "/" when /home is not a separate mount. Failing
// that, the first entry is used.
void F_Fold::setDrive(const QString& drive)
{
    const QString want = DrivePart(drive);
    int index = -1;
    for (int i = 0; i < Drive1->count(); ++i)
        if (DrivePart(Drive1->itemText(i)) == want) index = i;
    if (index < 0) {
        // A drive that is no longer mounted: the mount root that holds the path.
        const QString root = QStorageInfo(want.isEmpty() ? QStringLiteral("/") : want).rootPath();
        for (int i = 0; i < Drive1->count(); ++i)
            if (DrivePart(Drive1->itemText(i)) == root) index = i;
    }
    if (index < 0) index = 0;
    // On the first activation dirPath_ is empty, so the drive is opened even when index 0 is
    // already selected.
    if (index != Drive1->currentIndex() || dirPath_.isEmpty()) {
        Drive1->setCurrentIndex(index);
        Drive1_Change();
    }
}

// Normalises the path, then climbs parents until it finds a folder that exists. For example
// "/data/old/sub" with only /data present gives /data/old, then /data.
void F_Fold::setDirPath(const QString& path)
{
    // A stored folder that is not a path of this machine (an old drive-letter entry) starts at the root.
    QString p = QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QStringLiteral("/");
    // A folder that has gone: its nearest existing parent.
    while (!QFileInfo(p).isDir() && p != QStringLiteral("/") && !p.isEmpty())
        p = QFileInfo(p).absolutePath();
    if (!QFileInfo(p).isDir()) p = QStringLiteral("/");
    // Same folder: only the sub-folder rows are rebuilt (e.g. after a new folder), with no beep
    // and no file refresh.
    if (p == dirPath_) {
        refreshDirs();
        return;
    }
    dirPath_ = p;
    refreshDirs();
    Dir1_Change();
}

void F_Fold::Drive1_Change()
{
    const QString drive = DrivePart(Drive1->currentText());
    Qor().WriteLog(QStringLiteral("Cambio Drive : ") + drive, 0, QString(), true);
    // If the root cannot be read, the message is shown and dirPath_ and the lists stay as they
    // were, though the combo keeps its new selection.
    if (!QFileInfo(drive).isReadable()) {
        MsgBox(QStringLiteral("Unità non leggibile : ") + drive, vb::OKOnly | vb::Critical, windowTitle());
        return;
    }
    // The current directory is set before setDirPath, which sets it again through Dir1_Change only
    // when the folder actually changes.
    QDir::setCurrent(drive);
    setDirPath(drive);
}

void F_Fold::Dir1_Change()
{
    // Every real folder change beeps and moves the current directory. The file list is rebuilt
    // even while hidden, so it is up to date when shown.
    Beep();
    QDir::setCurrent(dirPath_);
    refreshFiles();
}

void F_Fold::refreshDirs()
{
    // For "/home/user/docs" the rows are "/", "  home", "    user" and "      docs" (indents 0, 2,
    // 4, 6). The sub-folders follow at depth 4, with 8 spaces.
    Dir1->clear();
    // As a folder list shows it: the chain of parents, the open folder, then its sub-folders.
    QStringList chain;
    for (QString p = dirPath_; !p.isEmpty();) {
        chain.prepend(p);
        // The parent of "/" is "/" itself, so without this break the loop would never end.
        if (p == QStringLiteral("/")) break;
        p = QFileInfo(p).absolutePath();
    }
    int depth = 0;
    for (const QString& p : std::as_const(chain)) {
        const QString name = p == QStringLiteral("/") ? p : QFileInfo(p).fileName();
        auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, Dir1);
        it->setData(Qt::UserRole, p);
        ++depth;
    }
    // Selects the open folder, the last row of the parent chain.
    Dir1->setCurrentRow(Dir1->count() - 1);
    const QStringList subs =
        QDir(dirPath_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs) {
        auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + s, Dir1);
        // Activation uses this stored path, not the indented text.
        it->setData(Qt::UserRole, QDir(dirPath_).filePath(s));
    }
}

void F_Fold::refreshFiles()
{
    File1->clear();
    // Only files, sorted case-insensitively; QDir::Files without QDir::Hidden leaves hidden files
    // out.
    File1->addItems(QDir(dirPath_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void F_Fold::Cmd_View_Click()
{
    if (Cmd_View->text() == QStringLiteral("-->")) {
        File1->setVisible(true);
        // Only the width changes; the user's height is kept.
        resize(kWidePx, height());
        Cmd_View->setText(QStringLiteral("<--"));
        Cmd_View->setToolTip(QStringLiteral("Click per nascondere i Files"));
    } else {
        File1->setVisible(false);
        resize(kNarrowPx, height());
        Cmd_View->setText(QStringLiteral("-->"));
        Cmd_View->setToolTip(QStringLiteral("Click per vedere i Files"));
    }
}

void F_Fold::Cmd_NewDir_Click()
{
    const QString answer = dialogs().inputBox(QStringLiteral("Nuova Sottocartella :"), dirPath_, QString());
    // An empty answer just beeps, and no folder is made.
    if (answer.isEmpty()) {
        Beep();
        return;
    }
    // The name is joined to the open folder. mkdir makes a single level, so a name like "a/b"
    // fails unless "a" already exists.
    const QString path = QDir(dirPath_).filePath(answer);
    if (QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("Cartella o file già esistente !"), vb::OKOnly | vb::Critical, windowTitle());
        Beep();
        refreshDirs();
        return;
    }
    if (!QDir().mkdir(path)) {
        MsgBox(QStringLiteral("Impossibile creare la cartella :\r\n") + path, vb::OKOnly | vb::Critical,
               windowTitle());
        Beep();
    }
    // Shows the new folder in the list; the open folder stays the same.
    refreshDirs();
}

void F_Fold::Cmd_OK_Click()
{
    const QListWidgetItem* file = File1->currentItem();
    // With no file selected the name is empty, and fdFile_ is the folder as returned by PathSlash.
    const QString fileName = file ? file->text() : QString();
    fdDriv_ = Drive1->currentText();
    fdFold_ = dirPath_;
    fdFile_ = Qor().PathSlash(dirPath_) + fileName;
    // Linux paths are case-sensitive and may hold blanks: the mount root is stored as it is.
    IniFile::Watch watch;
    // fdDriv_ keeps the combo text with its label, but only the root path is stored.
    Qor().IniWrite(QStringLiteral("Fold_Drive"), key_, DrivePart(fdDriv_), kIni);
    Qor().IniWrite(QStringLiteral("Fold_Folders"), key_, fdFold_, kIni);
    Qor().IniWrite(QStringLiteral("Fold_File"), key_, fdFile_, kIni);
    if (!SettingsSaved(watch, windowTitle())) return;
    setModalResult(Accepted);
    Unload();
}

void F_Fold::Cmd_Quit_Click()
{
    // Choose then returns false, and nothing is written.
    setModalResult(Cancelled);
    Unload();
}

void F_Fold::Form_Unload(int&)
{
    // The directory is restored only if Form_Load captured it.
    if (!startDir_.isEmpty()) QDir::setCurrent(startDir_);
    PosFinestre_Save(this);
}
