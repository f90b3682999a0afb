// Read-only boxes under an input method: a composed character (a dead key and a letter)
// comes as the input method's commit, which Qt's boxes put in even while read-only.
#include "platform/ReadOnly.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace
{

std::unique_ptr<QWidget> makeBox(const QString& kind)
{
    if (kind == QLatin1String("QLineEdit")) return std::make_unique<QLineEdit>(QStringLiteral("AB"));
    if (kind == QLatin1String("QTextEdit")) {
        auto box = std::make_unique<QTextEdit>();
        box->setPlainText(QStringLiteral("AB"));
        return box;
    }
    return std::make_unique<QPlainTextEdit>(QStringLiteral("AB"));
}

QString textOf(QWidget* box)
{
    if (auto* l = qobject_cast<QLineEdit*>(box)) return l->text();
    if (auto* t = qobject_cast<QTextEdit*>(box)) return t->toPlainText();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

// The caret at the end, as after End, or the whole text selected, as after Tab; then what
// the input method sends.
void send(QWidget* box, const QString& road, bool selected)
{
    if (auto* l = qobject_cast<QLineEdit*>(box)) selected ? l->selectAll() : l->end(false);
    if (auto* t = qobject_cast<QTextEdit*>(box)) selected ? t->selectAll() : t->moveCursor(QTextCursor::End);
    if (auto* p = qobject_cast<QPlainTextEdit*>(box))
        selected ? p->selectAll() : p->moveCursor(QTextCursor::End);
    // A dead key being composed comes as a preedit; the composed character as a commit.
    QInputMethodEvent e(road == QLatin1String("preedit") ? QString::fromUtf8("´") : QString(), {});
    if (road == QLatin1String("commit")) e.setCommitString(QString::fromUtf8("é"));
    // The character before the caret replaced by the composed one.
    if (road == QLatin1String("replacement")) e.setCommitString(QString::fromUtf8("é"), -1, 1);
    QApplication::sendEvent(box, &e);
}

} // namespace

class TstReadOnly : public QObject
{
    Q_OBJECT
  private slots:
    void inputMethod_data();
    void inputMethod();
};

void TstReadOnly::inputMethod_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("opened"); // the text an open box ends with
    for (const char* kind : {"QLineEdit", "QTextEdit", "QPlainTextEdit"}) {
        QTest::addRow("%s, commit", kind) << kind << "commit" << false << QString::fromUtf8("ABé");
        QTest::addRow("%s, replacement", kind) << kind << "replacement" << false << QString::fromUtf8("Aé");
        // Tab selects the whole text of a line edit: what is composed takes its place.
        QTest::addRow("%s, commit over the selected text", kind)
            << kind << "commit" << true << QString::fromUtf8("é");
        // A dead key being composed is shown, not yet put in; it removes the selection first.
        QTest::addRow("%s, preedit over the selected text", kind) << kind << "preedit" << true << "";
    }
}

// Locked, the box keeps its text whatever the input method sends; opened again, it takes
// the same event as it always did.
void TstReadOnly::inputMethod()
{
    QFETCH(QString, kind);
    QFETCH(QString, road);
    QFETCH(bool, selected);
    QFETCH(QString, opened);
    const std::unique_ptr<QWidget> box = makeBox(kind);
    box->setProperty("readOnly", true);
    ReadOnly_Install(box.get());
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    send(box.get(), road, selected);
    QCOMPARE(textOf(box.get()), QStringLiteral("AB"));
    box->setProperty("readOnly", false);
    send(box.get(), road, selected);
    QCOMPARE(textOf(box.get()), opened);
}

QTEST_MAIN(TstReadOnly)
#include "tst_readonly.moc"
