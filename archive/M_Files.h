#pragma once
#include "M_XML.h"
#include "XML_Stru.h"
#include "platform/ado/Ado.h"

#include <QString>

// Single rows of the archive: one FILES row per invoice file, and the path of an archived
// folder from its key. Each call opens and closes its own recordset on the caller's open
// connection; none traps errors (an ado::Error goes to the caller).

// The key of a folder, and the only place one is computed: Str_CheckSum over the folder
// as PathSlash writes it (blanks trimmed, one closing "/"), so a folder written with or
// without its closing "/" has one key. It is cod_firma of DIRBASE, DIRSUB and FILES, the
// suffix of the settings keys "LastZIP_", "AttPass_", "Rif_" and "Trv_", the remembered
// "DirID" and the key the main window carries in its tool tip. A file's PathFolder gives
// the key of the folder it was listed from. "" gives 0.
qint32 MDB_FolderKey(const QString& folder);

// How FILES finds a file by its name: exactly, letter case included, so "A.xml" and
// "a.xml" are two files although the archive's text columns compare without case. A
// condition with one parameter, the name; an index serves it.
QString MDB_NameIs();
// The rowid of the row that records a folder's file: the first one of that exact name and
// that length under the folder key, so an earlier file of the name (another length, its
// own row) is never taken for it. A sub-query with three parameters: key, name, length.
QString MDB_FolderFileRow();
// Sets dat_send of that row of the file (Null clears it); false when no row records it.
bool MDB_SetDatSend(ado::Connection& Conn, double FolderKey, const QString& Name, double Length,
                    const QVariant& When);

// The "*.xml" files of a folder (any letter case): regular files or links to anything
// but a folder, no hidden names, sorted by name without regard to case, as Qt's folder
// listing gives them; a name whose file cannot be looked at (a folder at r--) is kept, for
// the reader to count. Names that are not valid UTF-8 are left out of it; with Undecodable
// given, those of regular files ending in ".xml" go there, read as Windows-1252 and sorted.
// A folder that cannot be listed (not there, no right to read it, a listing broken off)
// gives what was read, and with Error given the system's reason there ("" when listed whole).
QStringList MDB_XmlFiles(const QString& folder, QStringList* Undecodable = nullptr, QString* Error = nullptr);
// Why a folder could not be listed, or a file of its listing reached, from the system's
// errno: "accesso negato", "cartella non trovata", ... in the user's words.
QString MDB_SysReason(int err);
// The cause of a file's read error in those words: its errno when it has one, else its text.
QString MDB_ReadFault(const XML_ReadError& e);
// Writes to the debug log the names of the folder that MDB_XmlFiles left out.
void MDB_LogUndecodable(const QString& folder, const QStringList& Undecodable);

// Adds the file's FILES row the first time the file (same name, length and folder) is
// seen. True when the row was there before; Sent then tells whether its dat_send is later
// than 01/01/2000 00:00. An existing row is never changed.
bool MDB_FilesSave(ado::Connection& Conn, const XML_Stru& Invoice, bool& Sent);

// Brings FILES up to date with the "*.xml" files (any letter case) of the base folder
// of that key, in one transaction on the caller's connection: a row for each file not
// recorded yet (same name, length and folder key), the four name columns of a row that
// has none filled once from the invoice. Answers the rows added; 0 when the key has no
// DIRBASE row. F_MSG shows the progress while it runs, and the maintenance window's
// Lbl_XMLFile the file in hand when that window is loaded.
// Names that are not valid UTF-8 are skipped, written to the debug log and counted in
// Skipped when given.
// A folder that is not there or cannot be listed, or a file of its listing that cannot be
// looked at or read (one locked, or all of them once the folder lets its names be read but
// not its files reached), throws XML_ReadError naming it and logs it with its cause, a
// database error its own; the rows stored before the error stay, and Added, when given,
// counts them however the call ends.
qint32 MDB_UpdFiles(ado::Connection& Conn, double FolderKey, int* Skipped = nullptr, qint32* Added = nullptr);

// The file's send date in the general date form, "" when Null or no row. With a folder
// key > 0 the row is found by name and folder (the row of the file's own length first,
// the one a send date is given to; else the first of the name), otherwise by name and
// length.
QString MDB_FilesGetDatSend(ado::Connection& Conn, const XML_Stru& Invoice, double FolderKey);

// MDB_FilesSave followed by MDB_FilesGetDatSend with that folder key, in one look at the
// table when the key is the file's own folder's: the same row written (or not), the same
// answer and Sent, and in SendDate what MDB_FilesGetDatSend would give after the save.
bool MDB_FilesSaveGetDatSend(ado::Connection& Conn, const XML_Stru& Invoice, double FolderKey, bool& Sent,
                             QString& SendDate);

// The path of a base folder (DIRBASE) or, with SubFolder, of a linked sub-folder (DIRSUB)
// by its own key, trimmed; "" when no row has that key.
QString MDB_LoadFolders(ado::Connection& Conn, double FolderKey, bool SubFolder);
