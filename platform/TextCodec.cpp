/*
 * Turns the bytes of text files into QString: UTF-8 where the bytes are valid, else Windows-1252,
 * with a leading UTF-8 byte-order mark dropped. decode() judges the whole buffer, decodeLines()
 * each line on its own through splitLines() and decodeLine(), and decodeHead() first cuts a
 * sequence left unfinished at the end. fromAnsi() and ansiCode() map single characters both ways
 * through the table for 0x80..0x9F, and decode1252 builds on fromAnsi(). oneLine() blanks control
 * and separator characters.
 */
#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Plicora PLICORA_SHARED {

namespace {

// Windows-1252 positions 0x80..0x9F; the rest of the code page is Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QByteArray withoutBom(const QByteArray& bytes)
{
    // Only the three-byte UTF-8 mark is recognised; any other leading bytes stay.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    return bytes;
}

QString decode1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    // One character per byte, so the text is as long as the buffer.
    for (char ch : bytes)
        out.append(TextCodec::fromAnsi(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

namespace TextCodec {

bool isValidUtf8(const QByteArray& bytes)
{
    return bytes.isValidUtf8();
}

QString decode(const QByteArray& raw)
{
    const QByteArray bytes = withoutBom(raw);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = dec.decode(bytes);
    // Any invalid sequence anywhere sends the whole buffer, mark already dropped, to Windows-1252.
    if (!dec.hasError())
        return text;
    return decode1252(bytes);
}

QString decodeLine(const QByteArray& bytes)
{
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decode1252(bytes);
}

QList<RawLine> splitLines(const QByteArray& bytes)
{
    QList<RawLine> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        qsizetype end = from;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        // A CR followed by LF is one end, but LF then CR is two: "a\n\rb" splits into "a"+"\n",
        // ""+"\r" and "b" with no end.
        if (next < bytes.size() && bytes[next] == '\r') ++next;
        if (next < bytes.size() && bytes[next] == '\n') ++next;
        lines.append({bytes.mid(from, end - from), bytes.mid(end, next - end)});
        from = next;
    }
    return lines;
}

QString decodeLines(const QByteArray& raw)
{
    const QByteArray bytes = withoutBom(raw);
    QString out;
    out.reserve(bytes.size());
    for (const RawLine& l : splitLines(bytes))
        out += decodeLine(l.bytes) + QString::fromLatin1(l.end);
    return out;
}

QString decodeHead(const QByteArray& raw)
{
    QByteArray bytes = withoutBom(raw);
    // Drop an incomplete UTF-8 sequence at the very end (at most 3 bytes).
    int cut = 0;
    // Bytes ending E2 82: the 82 is a continuation, E2 needs 3 bytes but only 2 are there, so cut
    // is 2. Ending E2 82 AC, the lead needs 3 and 3 are there, so nothing is cut.
    for (int i = 1; i <= 3 && i <= bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - i]);
        if ((c & 0xC0) == 0x80)
            continue; // continuation byte, keep looking for the lead
        if (c >= 0xC0) {
            const int need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (need > i)
                cut = i;
        }
        break;
    }
    const QByteArray body = bytes.left(bytes.size() - cut);
    if (isValidUtf8(body))
        return QString::fromUtf8(body);
    // The fallback decodes all the bytes, including those the cut left out.
    return decode1252(bytes);
}

int ansiCode(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII and 0xA0..0xFF have the same code in Unicode and in the code page.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u && u != 0xFFFD)
            return 0x80 + i;
    if (u >= 0x80 && u < 0xA0)
        return u; // C1 controls map to themselves where 1252 leaves the slot empty
    // Anything else, for example U+4E00, gives 63.
    return 63;
}

QChar fromAnsi(int code)
{
    // Only the low byte counts: 0x141 is read as 0x41, "A".
    code &= 0xFF;
    if (code >= 0x80 && code < 0xA0 && kCp1252High[code - 0x80] != 0xFFFD)
        return QChar(kCp1252High[code - 0x80]);
    return QChar(static_cast<char16_t>(code));
}

QString oneLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace TextCodec

} // namespace Plicora
