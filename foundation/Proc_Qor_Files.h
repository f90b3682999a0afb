#pragma once
#include <QString>

// File and folder operations of the general module: log rotation, the viewer, the
// name-dot-extension form of a file name and the per-user VirtualStore folder.

// Moves a file larger than limitKB x 1024 bytes to folder/name_BAK.ext (one backup
// generation: an older backup is replaced). True when nothing had to be done or the
// move succeeded; false when the backup could not be made (the file is then kept).
bool File_BAK(const QString& path, double limitKB);

// Starts the viewer on the file (the file as one argument, without waiting), or shows
// what is missing or empty ("Shell_ViewFile", stop icon) and beeps. True when started.
bool Shell_ViewFile(const QString& viewer, const QString& file);

// Starts the viewer on the file as Shell_ViewFile does, with the caller's title; a
// missing or empty file, or a viewer that does not start, is told with the file's path.
bool ViewFile(const QString& viewer, const QString& file, const QString& title);

// True when the folder is there to be handed to the file manager; otherwise tells
// "Cartella inesistente :" with the folder (stop icon, the caller's title) and beeps.
bool FolderToOpen(const QString& folder, const QString& title);

// The trimmed name reduced to name "." extension, without its folder ("a" gives "a.").
QString NomeFile_Norm(const QString& name);

// $LOCALAPPDATA/VirtualStore/ when that folder exists, otherwise "".
QString VirtualStore_Dir();
// 0: its "Windows/" folder, 1: its "Program Files (x86)/" folder, 14: the folder
// itself, other codes: "". closingSep true appends "/" when missing (so "" gives "/"),
// false removes a closing "/".
QString VirtualStore_Path(int code, bool closingSep);
// Asks, then opens the VirtualStore folder in the file manager; only beeps without one.
void OpenVirtualStore();
