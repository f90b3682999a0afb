#include "platform/FileWrite.h"
#include "platform/registry/Registry.h"
#include "support/PlantedLink.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A file replaced in one step is replaced only once its whole new content is on the disk;
// otherwise the old file stays byte for byte and the write says why. Each case runs on a small
// disk of the test's own, filled or locked as the case asks.
class TstFileWrite : public QObject
{
    Q_OBJECT
  private slots:
    void replaceWholeOrNothing_data();
    void replaceWholeOrNothing();
    void registryHiveKeptOnFullDisk_data();
    void registryHiveKeptOnFullDisk();
    void whatStandsAtTheName_data();
    void whatStandsAtTheName();
};

void TstFileWrite::replaceWholeOrNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("size");  // bytes of the new content
    QTest::addColumn<int>("fault"); // FileWrite::Fault
    QTest::addColumn<QString>("why");
    QTest::newRow("room enough") << "" << 5000 << int(FileWrite::Fault::None) << "";
    QTest::newRow("one block left, content of two")
        << "last block" << 5000 << int(FileWrite::Fault::DiskFull) << "disco pieno";
    QTest::newRow("disk full, a few bytes")
        << "full" << 10 << int(FileWrite::Fault::DiskFull) << "disco pieno";
    QTest::newRow("read-only disk") << "read-only" << 10 << int(FileWrite::Fault::FolderNotWritable)
                                    << "cartella non scrivibile";
    QTest::newRow("immutable file") << "immutable" << 10 << int(FileWrite::Fault::FileNotWritable)
                                    << "file non scrivibile";
}

void TstFileWrite::replaceWholeOrNothing()
{
    QFETCH(QString, how);
    QFETCH(int, size);
    QFETCH(int, fault);
    QFETCH(QString, why);
    TestEnv env;
    const QString folder = env.work() + QStringLiteral("disk/");
    SmallDisk disk(folder);
    if (!disk.mounted()) QSKIP("no file system can be mounted here");
    const QByteArray before = "[Login]\r\nServer=sql01\r\n";
    const QString path = env.writeFile(folder + QStringLiteral("MARVO_Z.INI"), before);
    if (how == QLatin1String("last block")) QVERIFY(disk.fill(1));
    if (how == QLatin1String("full")) QVERIFY(disk.fill(0));
    if (how == QLatin1String("read-only")) QVERIFY(disk.readOnly());
    if (how == QLatin1String("immutable") && !SmallDisk::immutable(path, true))
        QSKIP("this file system keeps no immutable files");
    const QByteArray bytes(size, 'n');
    const FileWrite::Outcome out =
        FileWrite::replace(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (how == QLatin1String("immutable")) SmallDisk::immutable(path, false);
    QCOMPARE(int(out.fault), fault);
    QCOMPARE(out.ok(), fault == int(FileWrite::Fault::None));
    QCOMPARE(out.why(), why);
    QCOMPARE(TestEnv::readFile(path), out.ok() ? bytes : before);
    if (out.ok())
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No temporary file left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("MARVO_Z.INI")});
}

void TstFileWrite::registryHiveKeptOnFullDisk_data()
{
    QTest::addColumn<int>("blocks"); // left free
    QTest::newRow("one block left, taken by the lock") << 1;
    QTest::newRow("disk full") << 0;
}

void TstFileWrite::registryHiveKeptOnFullDisk()
{
    QFETCH(int, blocks);
    TestEnv env;
    SmallDisk disk(env.regDir());
    if (!disk.mounted()) QSKIP("no file system can be mounted here");
    const qint32 root = Registry::HKEY_CURRENT_USER;
    Registry::Value v;
    v.text = QStringLiteral("Ditta 01");
    QVERIFY(Registry::setValue(root, QStringLiteral("Software\\Gestalo\\Setup"), QStringLiteral("Ditta"), v));
    const QString hive = Registry::hiveFile(root);
    const QByteArray before = TestEnv::readFile(hive);
    QVERIFY(before.contains("Ditta 01"));
    QVERIFY(disk.fill(blocks));
    v.text = QString(5000, QLatin1Char('x'));
    QVERIFY(!Registry::setValue(root, QStringLiteral("Software\\Gestalo\\Setup"), QStringLiteral("Note"), v));
    QCOMPARE(TestEnv::readFile(hive), before);
    QCOMPARE(Registry::value(root, QStringLiteral("Software\\Gestalo\\Setup"), QStringLiteral("Ditta"))->text,
             QStringLiteral("Ditta 01"));
}

// An output replaces whatever stands at its name by a file of its own: a link goes and its
// target stays as it was, a pipe is never written to (nor waited on). A settings file that
// is a link is written where the link points, as the user who linked it wants.
void TstFileWrite::whatStandsAtTheName_data()
{
    QTest::addColumn<QString>("at"); // what stands at the name before the write
    QTest::addColumn<bool>("settings");
    QTest::newRow("output, nothing") << "nothing" << false;
    QTest::newRow("output, a file of mode 640 keeps its mode") << "file 640" << false;
    QTest::newRow("output, a link to a file outside") << "link" << false;
    QTest::newRow("output, a link to a missing file outside") << "dangling link" << false;
    QTest::newRow("output, a link to a read-only file outside") << "link to read-only" << false;
    QTest::newRow("output, a named pipe") << "pipe" << false;
    QTest::newRow("settings, a link to a file outside") << "link" << true;
    QTest::newRow("settings, a named pipe") << "pipe" << true;
}

void TstFileWrite::whatStandsAtTheName()
{
    QFETCH(QString, at);
    QFETCH(bool, settings);
    TestEnv env;
    const QString folder = env.work() + QStringLiteral("shared/");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("_ALLEGATO.TXT");
    const QByteArray bytes = "bytes chosen by an invoice's sender\r\n";
    std::optional<PlantedLink> link;
    int pipeReader = -1;
    if (at == QLatin1String("file 640")) {
        env.writeFile(path, "earlier");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    } else if (at.contains(QLatin1String("link"))) {
        link.emplace(path, env.homeDir(), "#!/bin/sh\necho mine\n", at == QLatin1String("dangling link"));
        QVERIFY(link->made());
        if (at == QLatin1String("link to read-only"))
            QVERIFY(::chmod(QFile::encodeName(link->outside()).constData(), 0444) == 0);
    } else if (at == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0);
        // A reader keeps a writer that opens the pipe from waiting, so a write through it
        // shows here instead of hanging the test.
        pipeReader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(pipeReader >= 0);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);

    const FileWrite::Outcome out =
        settings ? FileWrite::replaceSettings(path, bytes) : FileWrite::replace(path, bytes);

    QVERIFY2(out.ok(), qPrintable(out.why()));
    if (pipeReader >= 0) {
        char got[64];
        const ssize_t n = ::read(pipeReader, got, sizeof got);
        ::close(pipeReader);
        QCOMPARE(n <= 0, true);
    }
    if (settings && link) {
        QVERIFY(link->linkKept());
        QCOMPARE(link->outsideNow(), bytes);
        return;
    }
    if (link) QVERIFY(link->outsideUnchanged());
    QVERIFY(PlantedLink::regular(path));
    QCOMPARE(TestEnv::readFile(path), bytes);
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0);
    if (!settings)
        QCOMPARE(st.st_mode & 07777, at == QLatin1String("file 640") ? mode_t(0640) : (0666 & ~mask));
    QStringList left =
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{QStringLiteral("_ALLEGATO.TXT")});
}

int main(int argc, char** argv)
{
    SmallDisk::prepare();
    QCoreApplication app(argc, argv);
    TstFileWrite t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_filewrite.moc"
