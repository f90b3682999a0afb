#include "platform/FileWrite.h"
#include "platform/registry/Registry.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QTest>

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

int main(int argc, char** argv)
{
    SmallDisk::prepare();
    QCoreApplication app(argc, argv);
    TstFileWrite t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_filewrite.moc"
