// The folder chooser and the about box, driven through the modal runner.
#include "foundation/F_CpRt.h"
#include "foundation/F_Fold.h"
#include "platform/IniFile.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>

namespace
{
const QString kIni = QStringLiteral("QOR_PLCR.INI");

// Runs the chooser for a key with the given script in place of the user.
bool choose(const QString& key, const std::function<void(F_Fold&)>& script)
{
    // The runner stands in for the modal loop: the form is shown and activated so its widgets take
    // input, then the script plays the user. The script has to end with Quit or OK, because that
    // is what unloads the form.
    setModalRunner([&](VbForm& form) {
        form.show();
        form.Activate();
        script(static_cast<F_Fold&>(form));
    });
    // Choose is called while the runner is installed, so the script runs within this call.
    const bool ok = F_Fold::Choose(key);
    // The empty runner puts the default back, so later tests in the same process do not replay
    // this script.
    setModalRunner({});
    // Flushes deferred deletes so the unloaded chooser is really destroyed before the caller
    // checks isLoaded or opens another one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

// Sends a real mouse press and release to the widget's centre, so the click goes through the
// widget's own signal path, as a user's would.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}
} // namespace

// Each test builds its own TestEnv, so the settings file and dialog records start empty in every
// test and every data row.
class TestSmallWindows : public QObject
{
    Q_OBJECT
  private slots:
    void foldFirstUseStartsAtRoot_data();
    void foldFirstUseStartsAtRoot();
    void foldCancelKeepsEverything();
    void foldOkStoresChoice_data();
    void foldOkStoresChoice();
    void foldOkRefusedStaysOpen();
    void foldNewSubfolder_data();
    void foldNewSubfolder();
    void foldDrivesAreMountRoots();
    void aboutTitle_data();
    void aboutTitle();
    void aboutClicksClose_data();
    void aboutClicksClose();
};

// Three starting states that must all open on "/": a key never stored, a stored drive-letter path,
// and a stored folder that no longer exists.
void TestSmallWindows::foldFirstUseStartsAtRoot_data()
{
    QTest::addColumn<QString>("storedDrive");
    QTest::addColumn<QString>("storedFolder");
    QTest::newRow("new key") << QString() << QString();
    QTest::newRow("old drive-letter entry") << QStringLiteral("C:") << QStringLiteral("C:\\_CAB");
    QTest::newRow("folder gone") << QStringLiteral("/") << QStringLiteral("/non/esiste/piu");
}

void TestSmallWindows::foldFirstUseStartsAtRoot()
{
    QFETCH(QString, storedDrive);
    QFETCH(QString, storedFolder);
    TestEnv env;
    // The "new key" row writes nothing, so NEWKEY is absent from both sections.
    if (!storedFolder.isEmpty()) {
        IniFile::write(kIni, QStringLiteral("Fold_Drive"), QStringLiteral("NEWKEY"), storedDrive);
        IniFile::write(kIni, QStringLiteral("Fold_Folders"), QStringLiteral("NEWKEY"), storedFolder);
    }
    QString drive, dir;
    choose(QStringLiteral("NEWKEY"), [&](F_Fold& f) {
        // DrivePart drops any label from the combo text, so the check is made on the mount root
        // alone.
        drive = F_Fold::DrivePart(f.Drive1->currentText());
        dir = f.dirPath();
        f.Cmd_Quit_Click();
    });
    QCOMPARE(drive, QStringLiteral("/"));
    QCOMPARE(dir, QStringLiteral("/"));
}

void TestSmallWindows::foldCancelKeepsEverything()
{
    TestEnv env;
    IniFile::write(kIni, QStringLiteral("Fold_Folders"), QStringLiteral("XML"), env.work());
    // A snapshot of the three sections the chooser writes. A cancelled choice must leave them all
    // equal.
    auto folds = [] {
        QStringList all;
        for (const char* sec : {"Fold_Drive", "Fold_Folders", "Fold_File"})
            all << IniFile::readSection(kIni, QString::fromLatin1(sec));
        return all;
    };
    const QStringList before = folds();
    // work() is joined without a separator, so it already ends with one. The same holds in the
    // other tests below.
    const QString other = env.work() + QStringLiteral("altra");
    QDir().mkpath(other);
    const bool ok = choose(QStringLiteral("XML"), [&](F_Fold& f) {
        // The chooser opens on the stored folder. QDir comparison ignores a trailing separator.
        QCOMPARE(QDir(f.dirPath()), QDir(env.work()));
        // The folder is moved before Quit, so any store made on leaving would show up in the
        // sections.
        f.setDirPath(other);
        click(f.Cmd_Quit);
    });
    QVERIFY(!ok);
    QCOMPARE(folds(), before);
    QVERIFY(!F_Fold::isLoaded());
}

// The empty tag falls back to the key CL_FOLD. Only the third row opens the file list and picks
// the file, so only there does Fd_File end in a file name.
void TestSmallWindows::foldOkStoresChoice_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("pickFile");
    QTest::newRow("caller key, no file") << QStringLiteral("PCLR") << QStringLiteral("PCLR") << false;
    QTest::newRow("empty tag") << QString() << QStringLiteral("CL_FOLD") << false;
    QTest::newRow("file chosen") << QStringLiteral("DirBase") << QStringLiteral("DirBase") << true;
}

void TestSmallWindows::foldOkStoresChoice()
{
    QFETCH(QString, tag);
    QFETCH(QString, key);
    QFETCH(bool, pickFile);
    TestEnv env;
    const QString folder = env.work() + QStringLiteral("Fatture Emesse");
    env.writeFile(folder + QStringLiteral("/IT01_A.xml"), "<x/>");
    QString fdFile;
    const bool ok = choose(tag, [&](F_Fold& f) {
        QCOMPARE(f.callerKey(), key);
        f.setDirPath(folder);
        // The one XML written above is the folder's only file, so the list has exactly one row.
        QCOMPARE(f.File1->count(), 1);
        if (pickFile) {
            // View shows the file list and turns its own caption into "<--". The row can only be
            // selected once the list is visible.
            f.Cmd_View_Click();
            QVERIFY(f.File1->isVisible());
            QCOMPARE(f.Cmd_View->text(), QStringLiteral("<--"));
            f.File1->setCurrentRow(0);
        }
        f.Cmd_OK_Click();
        // Fd_File is read inside the script, after OK but before the deferred delete, while the
        // form object still exists.
        fdFile = f.Fd_File();
    });
    QVERIFY(ok);
    // With no file picked, the stored file is the folder plus a trailing "/". For example,
    // "…/Fatture Emesse/".
    const QString expectFile =
        folder + QStringLiteral("/") + (pickFile ? QStringLiteral("IT01_A.xml") : QString());
    QCOMPARE(fdFile, expectFile);
    QCOMPARE(IniFile::read(kIni, QStringLiteral("Fold_Folders"), key), folder);
    QCOMPARE(IniFile::read(kIni, QStringLiteral("Fold_File"), key), expectFile);
    // The drive is stored as the folder's mount root, passed through the same DrivePart used for
    // the combo.
    QCOMPARE(IniFile::read(kIni, QStringLiteral("Fold_Drive"), key),
             F_Fold::DrivePart(QStorageInfo(folder).rootPath()));
    // The next showing starts where this one ended.
    choose(tag, [&](F_Fold& f) {
        // A second showing with the same tag opens on the folder stored by the first.
        QCOMPARE(f.dirPath(), folder);
        f.Cmd_Quit_Click();
    });
}

// "OK" while the settings file cannot be read: told, the chooser stays with the folder
// chosen; once the file is back, "OK" stores it.
void TestSmallWindows::foldOkRefusedStaysOpen()
{
    TestEnv env;
    const QString folder = env.work() + QStringLiteral("Fatture");
    QVERIFY(QDir().mkpath(folder));
    const QString path = env.winDir() + kIni;
    // A minimal file in which PCLR already holds "/". After the refusal, the key must end up
    // holding the new folder.
    env.writeFile(path, "[Fold_Folders]\r\nPCLR=/\r\n");
    bool stayed = false;
    const bool ok = choose(QStringLiteral("PCLR"), [&](F_Fold& f) {
        f.setDirPath(folder);
        // The bytes are kept so the file can be written back later for the second OK.
        const QByteArray before = TestEnv::readFile(path);
        QFile::remove(path);
        // unreadableFile recreates the path so that it cannot be read. It returns empty when that
        // cannot be done here, and then the test skips.
        if (TestEnv::unreadableFile(path, before).isEmpty()) QSKIP("no unreadable file can be made here");
        // The refusal message box is answered OK in advance, because it is raised inside
        // Cmd_OK_Click.
        env.dialogs().answer(vb::OK);
        f.Cmd_OK_Click();
        // This is checked inside the script, because after the second OK the form is gone.
        stayed = F_Fold::isLoaded() && f.isVisible() && f.dirPath() == folder;
        QFile::remove(path);
        // Putting back the original bytes is what lets the second OK read the file and store the
        // folder.
        env.writeFile(path, before);
        f.Cmd_OK_Click();
    });
    QVERIFY(stayed);
    QVERIFY(ok);
    // Only one dialog is recorded: the second OK succeeds without any message.
    QCOMPARE(env.dialogs().calls.size(), 1);
    QCOMPARE(env.dialogs().calls[0].icon(), int(vb::Critical));
    // The message names the first section and key that could not be read, which is [Fold_Drive].
    QVERIFY(env.dialogs().calls[0].text.contains(QStringLiteral("[Fold_Drive] PCLR : file non leggibile")));
    QCOMPARE(IniFile::read(kIni, QStringLiteral("Fold_Folders"), QStringLiteral("PCLR")), folder);
}

void TestSmallWindows::foldNewSubfolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("created");
    QTest::newRow("new") << QStringLiteral("Nuova") << QString() << true;
    QTest::newRow("exists") << QStringLiteral("Esiste") << QStringLiteral("Cartella o file già esistente !")
                            << false;
    QTest::newRow("file of that name")
        << QStringLiteral("file.txt") << QStringLiteral("Cartella o file già esistente !") << false;
    // The empty answer creates nothing and shows no message, but still beeps, because created is
    // false for this row.
    QTest::newRow("empty answer") << QString() << QString() << false;
}

void TestSmallWindows::foldNewSubfolder()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(bool, created);
    TestEnv env;
    // This folder and the file below collide with the "exists" and "file of that name" rows.
    QDir().mkpath(env.work() + QStringLiteral("Esiste"));
    // The path is relative; the "file of that name" row relies on it landing in work(), where the
    // chooser looks.
    env.writeFile(QStringLiteral("file.txt"), "x");
    // The input answer is queued before the chooser opens, because the input box is raised inside
    // Cmd_NewDir_Click.
    env.dialogs().answerInput(answer);
    // Only the rows that expect the "already exists" message queue an OK for its box.
    if (!message.isEmpty()) env.dialogs().answer(vb::OK);
    choose(QStringLiteral("XML"), [&](F_Fold& f) {
        f.setDirPath(env.work());
        const int beeps = env.dialogs().beeps;
        f.Cmd_NewDir_Click();
        // The input box is titled with the current folder after cleanPath, so the trailing
        // separator is gone.
        QCOMPARE(env.dialogs().calls.first().title, QDir::cleanPath(env.work()));
        // A beep is expected on every outcome that creates nothing, including the empty answer.
        QCOMPARE(env.dialogs().beeps > beeps, !created);
        if (created) {
            bool listed = false;
            // Dir1 keeps each entry's full path in UserRole, and a new folder has to appear there
            // while the chooser is still open.
            for (int i = 0; i < f.Dir1->count(); ++i)
                listed |= f.Dir1->item(i)->data(Qt::UserRole).toString() == env.work() + answer;
            QVERIFY(listed);
        }
        f.Cmd_Quit_Click();
    });
    const QStringList msgs = env.dialogs().messages();
    // messages() holds only message-box texts, so the input box itself does not count here.
    QCOMPARE(msgs, message.isEmpty() ? QStringList() : QStringList{message});
    if (created) QVERIFY(QFileInfo(env.work() + answer).isDir());
}

void TestSmallWindows::foldDrivesAreMountRoots()
{
    // The first entry of DriveEntries is the root mount.
    const QStringList drives = F_Fold::DriveEntries();
    QVERIFY(!drives.isEmpty());
    QCOMPARE(F_Fold::DrivePart(drives.first()), QStringLiteral("/"));
    // DrivePart cuts a label in square brackets, and the space before it, from a mount path.
    QCOMPARE(F_Fold::DrivePart(QStringLiteral("/media/u/CHIAVE [CHIAVE]")),
             QStringLiteral("/media/u/CHIAVE"));
}

void TestSmallWindows::aboutTitle_data()
{
    // The title ends in a year range, worked from the rows: 2018 gives " - 2018", 2019 gives " -
    // 2019", 2026 gives " - 2019/2026".
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("2019") << 2019 << QStringLiteral(" - 2019");
    QTest::newRow("2018") << 2018 << QStringLiteral(" - 2018");
    QTest::newRow("2026") << 2026 << QStringLiteral(" - 2019/2026");
}

void TestSmallWindows::aboutTitle()
{
    QFETCH(int, year);
    QFETCH(QString, suffix);
    TestEnv env;
    // The test clock is set before instance() builds the form, since the title is computed from
    // it.
    env.clock().set(QDateTime(QDate(year, 6, 1), QTime(10, 0)));
    F_CpRt& about = F_CpRt::instance();
    QVERIFY(about.windowTitle().endsWith(suffix));
    // This rules out a range whose end merely matches the suffix, such as "2019/2019".
    QVERIFY(!about.windowTitle().endsWith(QStringLiteral("/") + suffix));
    // The machine name is not a number: the value and its caption are hidden.
    QVERIFY(about.Lbl_IP->text().isEmpty());
    QVERIFY(about.Lbl_IndirIP->isHidden());
    // Unloading and flushing lets the next row build a fresh instance that reads its own clock.
    about.Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every click closes the box. Only the web and partner labels also start a URL, and the partner
// label uses its tooltip when one is set, otherwise the default address.
void TestSmallWindows::aboutClicksClose_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("opened");
    QTest::newRow("form") << QString() << QString() << QString();
    QTest::newRow("picture") << QStringLiteral("Image1") << QString() << QString();
    QTest::newRow("plain label") << QStringLiteral("Label4") << QString() << QString();
    QTest::newRow("web") << QStringLiteral("Lbl_Web") << QString() << F_CpRt::MakerWebAddress();
    QTest::newRow("partner, no tip") << QStringLiteral("Lbl_Parner") << QString()
                                     << F_CpRt::PartnerDefaultAddress();
    QTest::newRow("partner, tip") << QStringLiteral("Lbl_Parner") << QStringLiteral("https://p.example/x")
                                  << QStringLiteral("https://p.example/x");
}

void TestSmallWindows::aboutClicksClose()
{
    QFETCH(QString, part);
    QFETCH(QString, tip);
    QFETCH(QString, opened);
    TestEnv env;
    F_CpRt& about = F_CpRt::instance();
    // The partner label is given text so it has an area to click. Its tooltip comes from the row.
    about.Lbl_Parner->setText(QStringLiteral("Partner"));
    about.Lbl_Parner->setToolTip(tip);
    about.show();
    QWidget* target = part.isEmpty() ? static_cast<QWidget*>(&about) : about.findChild<QWidget*>(part);
    QVERIFY(target);
    // The form itself is clicked near its corner, clear of its child widgets.
    if (part.isEmpty())
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
    else
        click(target);
    QVERIFY(!F_CpRt::isLoaded());
    // The launcher records each start rather than opening anything, so the test can check both the
    // kind and the target.
    const auto& starts = env.launcher().starts;
    if (opened.isEmpty()) {
        QVERIFY(starts.isEmpty());
    } else {
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().kind, QStringLiteral("url"));
        QCOMPARE(starts.first().program, opened);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TestSmallWindows)
#include "tst_small_windows.moc"
