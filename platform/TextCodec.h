#pragma once
#include "platform/Shared.h"
#include <QByteArray>
#include <QList>
#include <QString>

namespace Plicora PLICORA_SHARED {

namespace TextCodec {

// Text files are written in UTF-8; a file whose bytes are not valid UTF-8 is read
// as Windows-1252, the code page of settings files written on Windows. A byte-order
// mark is skipped.
QString decode(const QByteArray& bytes);
// Same, but a UTF-8 sequence cut at the end of the buffer does not make the whole
// buffer fall back to Windows-1252 (for reads of a fixed-size head of a file).
QString decodeHead(const QByteArray& bytes);
// Same, line by line: each line is read as UTF-8 where its own bytes are valid UTF-8, else as
// Windows-1252, so one line typed in the old code page does not turn the accents of every
// other line into pairs of wrong characters. Line ends are kept as they are.
QString decodeLines(const QByteArray& bytes);
// One line's bytes (no line end, no byte-order mark), by the rule above.
QString decodeLine(const QByteArray& bytes);
// The lines of a file's bytes as they stand, each with its own line end: "\r\n", "\n", "\r",
// or none on a last line without one. CR and LF are line ends in both code pages.
struct RawLine {
    QByteArray bytes;
    QByteArray end;
};
QList<RawLine> splitLines(const QByteArray& bytes);
bool isValidUtf8(const QByteArray& bytes);

// Code of a character in Windows-1252 (0..255); 63 ("?") when it has none.
int ansiCode(QChar c);
// The character of a Windows-1252 code (0..255).
QChar fromAnsi(int code);

// The text as one line: control, format and line-separator characters become blanks, so no
// line break starts a mail header of its own and no direction mark reorders what is shown.
QString oneLine(const QString& text);

} // namespace TextCodec

} // namespace Plicora

namespace TextCodec = Plicora::TextCodec;
