#pragma once
#include "XML_Stru.h"

#include <QFile>
#include <QString>

#include <stdexcept>

#include <sys/stat.h>

// A file the header scanner could not read (locked, vanished between the test and the
// read, no permission). The scanner has no handler of its own: the caller's decides.
class XML_ReadError : public std::runtime_error
{
  public:
    XML_ReadError(int number, const QString& description, int sysError = 0)
        : std::runtime_error(description.toStdString()), Number(number), Description(description),
          SysError(sysError)
    {
    }
    int Number;
    QString Description;
    int SysError; // the system's errno behind it, 0 when none
};

// Most bytes of a file the scanner looks at; tags past them are never found.
inline constexpr qint64 XML_HeadBytes = 32767;

// What XML_ReadRecord found at a path.
enum class XML_Found {
    Nothing, // empty path, no such file, or no regular file
    Other,   // a file whose extension is not XML: not read
    Invoice, // an XML file: the record was filled from it
};

// Reads the header of one FatturaPA file into a new record. A literal, case-sensitive
// search for fixed tags over the first XML_HeadBytes of the file, each search starting
// where the previous one left off; not an XML parser. The record is replaced by the
// filled one only for Invoice; otherwise it is left as it was.
// Throws XML_ReadError when the file cannot be read (the record is then left as it was):
// one that is there and refuses to be opened, and one that cannot even be looked at (its
// folder gives no right to reach it, a loop of links). Only a name that holds nothing
// (ENOENT, ENOTDIR) is Nothing.
XML_Found XML_ReadRecord(const QString& path, XML_Stru& record);

// XML_ReadRecord and the line of what it found:
// - empty path or no such file: "" and the record is left as it was;
// - extension other than XML: " <length>|<date>||" and the record is left as it was;
// - otherwise the record is replaced by the filled one and its ToPipe(0, "|") line comes back.
// Throws XML_ReadError when the file cannot be read (the record is then left as it was).
QString XML_ReadHeader(const QString& path, XML_Stru& record);

// Opens a regular file, or the one a link points to, for reading, without ever waiting on
// what lies under the name: a named pipe (whose open would wait for a writer), a folder or
// a device is refused. False when it is no such file or cannot be opened.
bool XML_OpenRegular(const QString& path, QFile& file);
// The same open as a descriptor, with the file's status in st: -1 when the name holds no
// regular file (without followLink, a link there holds none), refused then set to the error
// of a file that is there and cannot be opened or even looked at (0 otherwise).
int XML_OpenRegularFd(const QString& path, struct stat& st, int& refused, bool followLink = true);

// Whether the file holds more than one invoice body (a batch), over all of it, not only the
// head the scanner reads. A file that cannot be read counts as a batch: nothing may take
// it for a single invoice it is not.
bool XML_HoldsSeveral(const QString& path);

// Whether two files hold the same bytes; false when either cannot be read.
bool XML_SameBytes(const QString& a, const QString& b);

// Clean-up of a name: for each opener ("(", "[", "{") found in the text, the part from it
// up to its last closing character goes. Empty openers give the text unchanged.
// Decisions beyond the plain rule, kept on purpose:
// - the result is trimmed of all white space (tabs and line breaks of a name written over
//   several lines too), not only of blanks;
// - a closing character that lies before the opener closes nothing: the name is cut at the
//   opener, as when no closing character follows ("A) B (C" gives "A) B"), rather than
//   joined around it, which would repeat text.
QString XML_GetTag(const QString& text, const QString& openers);
