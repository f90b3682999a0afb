/*
 * Checks TextCodec against table rows: isValidUtf8, decode and decodeHead on whole byte arrays,
 * and decodeLines, which picks an encoding for each line on its own. Each decoding row pairs the
 * bytes with the expected validity and both readings. The expected strings show the rule: bytes
 * that are not valid UTF-8 are read as Windows-1252. decodeHead differs from decode in one way: it
 * drops a character cut off at the end instead of falling back.
 */
#include "platform/TextCodec.h"

#include <QTest>

class TstTextCodec : public QObject
{
    Q_OBJECT
  private slots:
    void decoding_data();
    void decoding();
    void eachLineItsOwn_data();
    void eachLineItsOwn();
};

void TstTextCodec::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("head");
    QTest::newRow("ascii") << QByteArray("abc") << true << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("utf-8") << QByteArray("Societ\xc3\xa0") << true << QStringLiteral("Società")
                           << QStringLiteral("Società");
    // The three leading bytes are a byte-order mark, and every decoder drops them, so the expected
    // text is just "a".
    QTest::newRow("bom skipped") << QByteArray("\xef\xbb\xbf"
                                               "a")
                                 << true << QStringLiteral("a") << QStringLiteral("a");
    // This text is not valid UTF-8, so decode and decodeHead both fall back on Windows-1252, where
    // the lone \x80 becomes €.
    QTest::newRow("windows-1252") << QByteArray("Societ\xe0 \x80") << false << QStringLiteral("Società €")
                                  << QStringLiteral("Società €");
    // A head cut inside a character is still UTF-8; a whole text ending so is not.
    QTest::newRow("cut sequence") << QByteArray("Societ\xc3\xa0 \xe2\x82") << false
                                  << QStringLiteral("Societ\u00c3\u00a0 \u00e2\u201a")
                                  << QStringLiteral("Società ");
}

void TstTextCodec::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, whole);
    QFETCH(QString, head);
    // Validity is checked apart from decoding, because a row can fail the UTF-8 test and still
    // decode.
    QCOMPARE(TextCodec::isValidUtf8(bytes), valid);
    QCOMPARE(TextCodec::decode(bytes), whole);
    QCOMPARE(TextCodec::decodeHead(bytes), head);
}

// Line by line, a line typed in Windows-1252 leaves the UTF-8 of the other lines alone.
void TstTextCodec::eachLineItsOwn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The first and third lines are UTF-8 and the second is not; decodeLines keeps the third
    // line's è whole instead of reading the entire text as Windows-1252.
    QTest::newRow("UTF-8 with a Windows-1252 line")
        << QByteArray("[Param]\r\n; perch\xe9\r\nPth=/srv/zip\xc3\xa8/\r\n")
        << QStringLiteral("[Param]\r\n; perch\u00e9\r\nPth=/srv/zip\u00e8/\r\n");
    // LF, CR and CRLF each end a line and stay in the output; the last line has no ending and is
    // still decoded on its own, so \x80 gives €.
    QTest::newRow("LF, CR and a last line without end")
        << QByteArray("a=\xe8\nb=\xc3\xa8\rc=\x80") << QStringLiteral("a=\u00e8\nb=\u00e8\rc=\u20ac");
    // Only the start of the data carries the mark; the empty line after the first CRLF is kept.
    QTest::newRow("byte-order mark skipped") << QByteArray("\xef\xbb\xbf"
                                                           "a=\xc3\xa8\r\n\r\n")
                                             << QStringLiteral("a=\u00e8\r\n\r\n");
}

void TstTextCodec::eachLineItsOwn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(TextCodec::decodeLines(bytes), text);
}

QTEST_GUILESS_MAIN(TstTextCodec)
#include "tst_textcodec.moc"
