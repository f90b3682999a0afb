// One-line boxes: what is pasted comes in as one line, wherever the caret stands.
#include "platform/OneLine.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

// Each row of paste_data runs through paste, which builds a QLineEdit, installs the one-line
// handling with OneLine_Install, pastes with Ctrl+V and checks both the text and where the caret
// lands.
class TstOneLine : public QObject
{
    Q_OBJECT
  private slots:
    void paste_data();
    void paste();
};

void TstOneLine::paste_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("from"); // selection start, or the caret
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caret");
    QTest::newRow("whole line over all") << "vecchio@x.it" << 0 << 12 << "nuovo@y.it\n"
                                         << "nuovo@y.it" << 10;
    QTest::newRow("CR LF over all") << "vecchio" << 0 << 7 << "nuovo\r\n"
                                    << "nuovo" << 5;
    QTest::newRow("two lines: the first") << "" << 0 << 0 << "uno\r\ndue"
                                          << "uno" << 3;
    // The caret stands between "a" and "b"; only "X" goes in, before the line break, so the text
    // becomes "aXb" and the caret moves from 1 to 2.
    QTest::newRow("in the middle, the rest kept") << "ab" << 1 << 0 << "X\nY"
                                                  << "aXb" << 2;
    QTest::newRow("lone CR") << "" << 0 << 0 << "a\rb"
                             << "a" << 1;
    QTest::newRow("tab and control characters left out") << "" << 0 << 0 << "a\tb\x01" "c"
                                                         << "abc" << 3;
    // The paste holds nothing before its line end, so the text stays "abc" and the caret stays at
    // 3.
    QTest::newRow("only a line end changes nothing") << "abc" << 3 << 0 << "\r\n"
                                                     << "abc" << 3;
    QTest::newRow("plain text as it is") << "" << 0 << 0 << "Fatture marzo"
                                         << "Fatture marzo" << 13;
}

void TstOneLine::paste()
{
    QFETCH(QString, before);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(int, caret);
    QLineEdit box;
    OneLine_Install(&box);
    box.setText(before);
    // A length of 0 means no selection, and the caret is put at "from" instead.
    if (length > 0)
        box.setSelection(from, length);
    else
        box.setCursorPosition(from);
    QGuiApplication::clipboard()->setText(pasted);
    // The paste goes through the key press, as a user's would, taking the clipboard text set just
    // above.
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), after);
    QCOMPARE(box.cursorPosition(), caret);
    // A text set by code that holds no line break stays whole.
    box.setText(QStringLiteral("a;b c"));
    QCOMPARE(box.text(), QStringLiteral("a;b c"));
}

QTEST_MAIN(TstOneLine)
#include "tst_oneline.moc"
