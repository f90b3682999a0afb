/*
 * Tests the INI reader and writer. Files are named either bare, which puts them in the TestEnv
 * Windows folder, or by full path. Reads match section and key without regard to case, let the
 * first duplicate win, trim blanks and drop a matching pair of quotes. Writes keep every line they
 * do not change byte for byte. They refuse any name or value that would not read back, leave
 * owner-only rights on a file that holds a password key, and on a refused save keep the old file
 * and report the cause through IniFile::Watch. Each test builds its own TestEnv, and the
 * disk-failure cases run on a SmallDisk. The same executable also runs as a writer child for the
 * concurrency test, which main chooses by the INI_WRITER environment variable.
 */
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

// Each private slot is one test. A slot with a _data partner runs once per row of that table and
// takes its values through QFETCH.
class TstIniFile : public QObject
{
    Q_OBJECT
  private slots:
    void bareNameLandsInWindowsFolder();
    void read_data();
    void read();
    void writeKeepsLayout_data();
    void writeKeepsLayout();
    void sectionOperations();
    void windows1252FileReadRight();
    void unwritableFolderKeepsOldFile();
    void concurrentWritersLoseNoKey();
    void refusedTexts_data();
    void refusedTexts();
    void unreadableFileNeverRewritten_data();
    void unreadableFileNeverRewritten();
    void passwordFilesOwnersAlone_data();
    void passwordFilesOwnersAlone();
    void namesNeverReadBack_data();
    void namesNeverReadBack();
    void eachLineInItsOwnCodePage_data();
    void eachLineInItsOwnCodePage();
    void refusedSaveKeepsFileAndTellsCause_data();
    void refusedSaveKeepsFileAndTellsCause();
    void oldLockFileTakenOver();
};

// A name with no folder must land under env.winDir(). A missing file is created with CR LF line
// ends, its section header first and then the one key.
void TstIniFile::bareNameLandsInWindowsFolder()
{
    TestEnv env;
    QVERIFY(IniFile::write(QStringLiteral("QOR_PLCR.INI"), QStringLiteral("ParamXML"),
                           QStringLiteral("Pth_0"), QStringLiteral("/tmp/a/")));
    // The resolved path is checked against the same folder whose bytes are read next, so the
    // reader and the writer agree on where a bare name goes.
    QCOMPARE(Folders::resolveIniPath(QStringLiteral("QOR_PLCR.INI")),
             env.winDir() + QStringLiteral("QOR_PLCR.INI"));
    QCOMPARE(TestEnv::readFile(env.winDir() + QStringLiteral("QOR_PLCR.INI")),
             QByteArray("[ParamXML]\r\nPth_0=/tmp/a/\r\n"));
}

void TstIniFile::read_data()
{
    // Each row writes content as T.INI. Expected is what read() returns with "<def>" as its
    // default, and present is what hasKey() must answer.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("present");

    // This must match the default that read() passes, or the missing-key rows would compare
    // against the wrong text.
    const QString def = QStringLiteral("<def>");
    QTest::newRow("plain") << QByteArray("[A]\r\nk=v\r\n") << "A"
                           << "k"
                           << "v" << true;
    // Both names are compared without case: "PARAMXML" and "dirzip" find "[ParamXML]" and
    // "DirZIP".
    QTest::newRow("case-insensitive section and key") << QByteArray("[ParamXML]\nDirZIP=x\n") << "PARAMXML"
                                                      << "dirzip"
                                                      << "x" << true;
    QTest::newRow("first duplicate key wins") << QByteArray("[A]\nk=1\nk=2\n") << "A"
                                              << "k"
                                              << "1" << true;
    // The key j exists only in the second [A], yet the lookup gives "<def>" and present is false.
    // A later section with the same name is skipped entirely, not merged into the first.
    QTest::newRow("first duplicate section wins") << QByteArray("[A]\nk=1\n[A]\nk=2\nj=3\n") << "A"
                                                  << "j" << def << false;
    // Blanks around the key and the value are trimmed and inner blanks kept, so "  k  =   v w  "
    // gives "v w".
    QTest::newRow("blanks trimmed") << QByteArray("[A]\n  k  =   v w  \n") << "A"
                                    << "k"
                                    << "v w" << true;
    // The quotes come off only after trimming, so the blanks inside them survive and the value is
    // " v ".
    QTest::newRow("double quote pair removed") << QByteArray("[A]\nk=\" v \"\n") << "A"
                                               << "k"
                                               << " v " << true;
    QTest::newRow("single quote pair removed") << QByteArray("[A]\nk='v'\n") << "A"
                                               << "k"
                                               << "v" << true;
    // A lone opening quote is not a pair, so it stays part of the value.
    QTest::newRow("unmatched quote kept") << QByteArray("[A]\nk=\"v\n") << "A"
                                          << "k"
                                          << "\"v" << true;
    // An empty value still counts as present: read gives "" rather than the default.
    QTest::newRow("empty value is present") << QByteArray("[A]\nk=\n") << "A"
                                            << "k"
                                            << "" << true;
    QTest::newRow("missing key gives default") << QByteArray("[A]\nj=1\n") << "A"
                                               << "k" << def << false;
    QTest::newRow("key of another section") << QByteArray("[A]\nj=1\n[B]\nk=2\n") << "A"
                                            << "k" << def << false;
    // A line starting with ';' is skipped, so the later k=2 is the one found.
    QTest::newRow("comment line is not a key") << QByteArray("[A]\n;k=1\nk=2\n") << "A"
                                               << "k"
                                               << "2" << true;
    // The line is split at its first '=' only, and the rest stays in the value.
    QTest::newRow("value keeps its equals signs") << QByteArray("[A]\nk=a=b\n") << "A"
                                                  << "k"
                                                  << "a=b" << true;
    QTest::newRow("CR LF file") << QByteArray("[A]\r\nk=v\r\n[B]\r\nk=w\r\n") << "B"
                                << "k"
                                << "w" << true;
    QTest::newRow("UTF-8 section sign") << QByteArray("[A]\nk=riga1\xC2\xA7riga2\n") << "A"
                                        << "k" << QStringLiteral("riga1§riga2") << true;
    // An empty file gives the default and no key.
    QTest::newRow("empty file") << QByteArray() << "A"
                                << "k" << def << false;
}

void TstIniFile::read()
{
    // Asserting both read and hasKey tells an empty value apart from a missing key, since both can
    // look alike through read alone.
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(bool, present);
    TestEnv env;
    env.writeFile(env.winDir() + QStringLiteral("T.INI"), content);
    QCOMPARE(IniFile::read(QStringLiteral("T.INI"), section, key, QStringLiteral("<def>")), expected);
    QCOMPARE(IniFile::hasKey(QStringLiteral("T.INI"), section, key), present);
}

void TstIniFile::writeKeepsLayout_data()
{
    // After holds the exact bytes expected once the single write is done. Every line the write
    // does not touch must come back unchanged.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // An empty before means no file is written at all, so this row checks creation, which uses CR
    // LF.
    QTest::newRow("missing file") << QByteArray() << "S"
                                  << "k"
                                  << "v" << QByteArray("[S]\r\nk=v\r\n");
    // "s" finds "[S]" without case. The replaced line takes the call's spelling "key", not the
    // file's "KEY", while the comment line, the other key and the file's LF line ends stay.
    QTest::newRow("replace keeps key case of the call and other lines")
        << QByteArray("; note\n[S]\nKEY=old\nx=1\n") << "s"
        << "key"
        << "new" << QByteArray("; note\n[S]\nkey=new\nx=1\n");
    // With "[S] a=1, blank, [T]", the new c=3 goes right after a=1, so the blank line still
    // separates the two sections.
    QTest::newRow("new key goes after the section's last key, before blank lines")
        << QByteArray("[S]\na=1\n\n[T]\nb=2\n") << "S"
        << "c"
        << "3" << QByteArray("[S]\na=1\nc=3\n\n[T]\nb=2\n");
    // A section that is not there is added at the end, using the LF line ends the file already
    // has.
    QTest::newRow("new section appended") << QByteArray("[S]\na=1\n") << "T"
                                          << "b"
                                          << "2" << QByteArray("[S]\na=1\n[T]\nb=2\n");
    // An empty value keeps its "a=" line rather than removing the key.
    QTest::newRow("empty value keeps the key") << QByteArray("[S]\na=1\n") << "S"
                                               << "a"
                                               << "" << QByteArray("[S]\na=\n");
    // Lines that are neither a header nor key=value are kept exactly where they stood.
    QTest::newRow("unknown lines kept") << QByteArray("garbage line\n[S]\n???\na=1\n") << "S"
                                        << "a"
                                        << "2" << QByteArray("garbage line\n[S]\n???\na=2\n");
}

void TstIniFile::writeKeepsLayout()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TestEnv env;
    const QString path = env.winDir() + QStringLiteral("T.INI");
    if (!before.isEmpty()) env.writeFile(path, before);
    QVERIFY(IniFile::write(QStringLiteral("T.INI"), section, key, value));
    QCOMPARE(TestEnv::readFile(path), after);
    // Every written value is also read back, so the exact bytes and the parsed value must agree.
    QCOMPARE(IniFile::read(QStringLiteral("T.INI"), section, key, QStringLiteral("<def>")), value);
}

void TstIniFile::sectionOperations()
{
    // keys() gives distinct keys in first-seen order, case-insensitively, so the B=3 line is
    // dropped as a repeat of b. readSection gives the raw lines, repeat included.
    TestEnv env;
    const QString f = QStringLiteral("T.INI");
    env.writeFile(env.winDir() + f, "[S]\nb=2\na=1\nB=3\n[T]\nx=1\n");
    QCOMPARE(IniFile::keys(f, QStringLiteral("s")), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(IniFile::readSection(f, QStringLiteral("S")),
             QStringList({QStringLiteral("b=2"), QStringLiteral("a=1"), QStringLiteral("B=3")}));
    QCOMPARE(IniFile::readInt(f, QStringLiteral("S"), QStringLiteral("b"), 9), 2);
    // A key that is missing from the section falls back to the given default of 9.
    QCOMPARE(IniFile::readInt(f, QStringLiteral("S"), QStringLiteral("zz"), 9), 9);

    // writeSection replaces the whole body of [S]: all three old lines go, n=5 stands alone, and
    // [T] is untouched.
    QVERIFY(IniFile::writeSection(f, QStringLiteral("S"), {QStringLiteral("n=5")}));
    QCOMPARE(TestEnv::readFile(env.winDir() + f), QByteArray("[S]\nn=5\n[T]\nx=1\n"));
    // "X" removes "x=1" and "s" removes [S] with its body, both without case. What remains is the
    // bare "[T]" header, which sections() still lists.
    QVERIFY(IniFile::removeKey(f, QStringLiteral("T"), QStringLiteral("X")));
    QVERIFY(IniFile::removeSection(f, QStringLiteral("s")));
    QCOMPARE(TestEnv::readFile(env.winDir() + f), QByteArray("[T]\n"));
    QCOMPARE(IniFile::sections(f), QStringList({QStringLiteral("T")}));
}

void TstIniFile::windows1252FileReadRight()
{
    TestEnv env;
    // "§" is 0xA7 and "è" 0xE8 in Windows-1252: not valid UTF-8.
    env.writeFile(env.winDir() + QStringLiteral("OLD.INI"), "[MailXML]\r\nTesto=Fatture\xA7"
                                                            "di d\xE8"
                                                            "cembre\r\n");
    // Since these bytes are not valid UTF-8, the reader decodes them as Windows-1252 and gives the
    // expected text.
    QCOMPARE(IniFile::read(QStringLiteral("OLD.INI"), QStringLiteral("MailXML"), QStringLiteral("Testo")),
             QStringLiteral("Fatture§di dècembre"));
    // Written back in UTF-8, the other keys intact.
    QVERIFY(IniFile::write(QStringLiteral("OLD.INI"), QStringLiteral("MailXML"), QStringLiteral("Mode"),
                           QStringLiteral("CDO")));
    // After another key is written, the old value still reads the same, so rewriting the file did
    // not damage it.
    QCOMPARE(IniFile::read(QStringLiteral("OLD.INI"), QStringLiteral("MailXML"), QStringLiteral("Testo")),
             QStringLiteral("Fatture§di dècembre"));
}

void TstIniFile::unwritableFolderKeepsOldFile()
{
    // The folder is made read and execute only. A process whose rights ignore this, such as one
    // run by root, skips the test.
    TestEnv env;
    const QString dir = env.work() + QStringLiteral("ro/");
    const QString path = env.writeFile(dir + QStringLiteral("T.INI"), "[S]\r\na=1\r\n");
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(dir).isWritable()) QSKIP("running with rights that ignore folder permissions");
    // The watch exists before the failing write, so it records that call's messages: first a line
    // naming the file, then one line with the section, the key and the cause.
    IniFile::Watch watch;
    QVERIFY(!IniFile::write(path, QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("2")));
    QCOMPARE(watch.failures(), QStringList({QStringLiteral("File : ") + path,
                                            QStringLiteral("[S] a : cartella non scrivibile")}));
    // Write permission is given back only after the failure is checked, and the old value "1" must
    // still read back.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(IniFile::read(path, QStringLiteral("S"), QStringLiteral("a")), QStringLiteral("1"));
}

void TstIniFile::concurrentWritersLoseNoKey()
{
    // Each child writes 40 keys, so any lost update, where one writer's rewrite of the whole file
    // drops the other's key, shows up as fewer than 80 keys.
    TestEnv env;
    const QString path = env.winDir() + QStringLiteral("SHARED.INI");
    // Two shells append 40 keys each through the same lock and atomic-rename protocol by
    // re-running this test program in writer mode.
    const QString self = QCoreApplication::applicationFilePath();
    QList<QProcess*> writers;
    for (const char* who : {"A", "B"}) {
        // Parented to the test object, each QProcess is deleted along with it.
        auto* p = new QProcess(this);
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        // INI_WRITER switches the child into writer mode and serves as its key prefix. INI_PATH
        // gives it the absolute file, so both children write the same file without a TestEnv of
        // their own.
        pe.insert(QStringLiteral("INI_WRITER"), QString::fromLatin1(who));
        pe.insert(QStringLiteral("INI_PATH"), path);
        p->setProcessEnvironment(pe);
        p->start(self, {});
        writers << p;
    }
    for (QProcess* p : writers) {
        // waitForFinished returns false if a child runs past 60 seconds. An exit code of 0 means
        // every one of its writes returned true, because main returns 1 at the first failure.
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
    }
    const QStringList keys = IniFile::keys(path, QStringLiteral("S"));
    // 80 is 2 × 40. The keys cannot collide, because the prefixes A and B differ.
    QCOMPARE(keys.size(), 80);
}

void TstIniFile::refusedTexts_data()
{
    // Every row carries a CR or LF, a '=' in the key, or a ']' in the section. Any of these would
    // split the written line or end a header early.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString s = QStringLiteral("ParamXML"), k = QStringLiteral("Pth_1");
    // Written as is, the LF would place a [MailXML] header inside ParamXML, ahead of the real one.
    // Since the first same-named section wins, its Indir would then replace the stored one on
    // read.
    QTest::newRow("value plants a section") << s << k << "/x/evil\n[MailXML]\nIndir=a@b.it";
    QTest::newRow("value with CR") << s << k << "/x/a\rb";
    QTest::newRow("value with CR LF") << s << k << "/x/a\r\nb=1";
    QTest::newRow("key with LF") << s << "Pth_\n1"
                                 << "/x/";
    QTest::newRow("key with CR") << s << "Pth_1\r"
                                 << "/x/";
    QTest::newRow("key with =") << s << "Pth=1"
                                << "/x/";
    QTest::newRow("section with ]") << "Param]XML" << k << "/x/";
    QTest::newRow("section with LF") << "Param\nXML" << k << "/x/";
    QTest::newRow("section with CR") << "ParamXML\r" << k << "/x/";
}

void TstIniFile::refusedTexts()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestEnv env;
    const QByteArray before = "[ParamXML]\r\nPth_0=/a/\r\n[MailXML]\r\nIndir=io@qui.it\r\n";
    const QString path = env.writeFile(env.winDir() + QStringLiteral("T.INI"), before);
    // The write must fail, and the section form of the same text is checked next. A key with '='
    // is left out there, because in a section line the first '=' ends the key, so "Pth=1=/x/"
    // would only be key Pth.
    QVERIFY(!IniFile::write(QStringLiteral("T.INI"), section, key, value));
    // A whole section written at once refuses the same texts ("=" is a line's own there).
    if (!key.contains(QLatin1Char('=')))
        QVERIFY(!IniFile::writeSection(QStringLiteral("T.INI"), section,
                                       {QStringLiteral("a=1"), key + QLatin1Char('=') + value}));
    // The file stays byte for byte and Indir still reads the original address, so nothing reached
    // the MailXML section.
    QCOMPARE(TestEnv::readFile(path), before);
    QCOMPARE(IniFile::read(QStringLiteral("T.INI"), QStringLiteral("MailXML"), QStringLiteral("Indir")),
             QStringLiteral("io@qui.it"));
    // A value may still hold "=" and "]", and "§" for its line breaks.
    QVERIFY(IniFile::write(QStringLiteral("T.INI"), QStringLiteral("ParamXML"), QStringLiteral("Rif_1"),
                           QStringLiteral("a=b]c§d")));
    QCOMPARE(IniFile::read(QStringLiteral("T.INI"), QStringLiteral("ParamXML"), QStringLiteral("Rif_1")),
             QStringLiteral("a=b]c§d"));
}

// op: 0 write, 1 removeKey, 2 removeSection, 3 writeSection.
void TstIniFile::unreadableFileNeverRewritten_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("write") << 0;
    QTest::newRow("removeKey") << 1;
    QTest::newRow("removeSection") << 2;
    QTest::newRow("writeSection") << 3;
}

void TstIniFile::unreadableFileNeverRewritten()
{
    QFETCH(int, op);
    TestEnv env;
    const QByteArray content = "[S]\r\na=1\r\nb=2\r\n";
    // unreadableFile gives an empty path when it cannot make such a file here. Every operation
    // must then fail rather than treat the file as empty and rewrite it with only the new content.
    const QString path = TestEnv::unreadableFile(env.winDir() + QStringLiteral("T.INI"), content);
    if (path.isEmpty()) QSKIP("no unreadable file can be made here");
    const QString s = QStringLiteral("S");
    // done starts true, so the check below passes only when the chosen operation itself returns
    // false.
    bool done = true;
    switch (op) {
    case 0:
        done = IniFile::write(path, s, QStringLiteral("c"), QStringLiteral("3"));
        break;
    case 1:
        done = IniFile::removeKey(path, s, QStringLiteral("a"));
        break;
    case 2:
        done = IniFile::removeSection(path, s);
        break;
    default:
        done = IniFile::writeSection(path, s, {QStringLiteral("c=3")});
        break;
    }
    QVERIFY(!done);
    if (QFileInfo(path).isSymLink()) return; // stands for a device file: it is still the link
    // Owner read and write are given back so the bytes can be compared against the original
    // content.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(TestEnv::readFile(path), content);
    // A missing file is no failure: it is created with the one key.
    const QString fresh = env.winDir() + QStringLiteral("NEW.INI");
    QVERIFY(IniFile::write(fresh, s, QStringLiteral("c"), QStringLiteral("3")));
    // The fresh file holds just the header and the one key, with CR LF.
    QCOMPARE(TestEnv::readFile(fresh), QByteArray("[S]\r\nc=3\r\n"));
}

// A file that holds a password key is readable by its owner only after any write,
// new or old, by whichever writer; other files keep the rights the user's umask gives.
void TstIniFile::passwordFilesOwnersAlone_data()
{
    QTest::addColumn<QByteArray>("before"); // "" for no file
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("how"); // 0 write, 1 writeSection, 2 removeKey of another key
    QTest::addColumn<bool>("owners");
    // A new file holding UserPwd must give group and other no rights at all.
    QTest::newRow("fresh SQL login") << QByteArray() << "UserPwd" << 0 << true;
    QTest::newRow("fresh mail password") << QByteArray() << "Passwd" << 0 << true;
    QTest::newRow("password written in a whole section") << QByteArray() << "UserPwd" << 1 << true;
    // The test adds group and other read to an existing file, so tightening on the write of a
    // password can be seen.
    QTest::newRow("open file gets a password")
        << QByteArray("[Login]\r\nServer=s\r\n") << "UserPwd" << 0 << true;
    // Removing a different key from a file that already holds UserPwd must still leave it
    // owner-only.
    QTest::newRow("file that holds one, another key removed")
        << QByteArray("[Login]\r\nUserPwd=x\r\nOld=1\r\n") << "Old" << 2 << true;
    // Without a password key, umask 022 on a new file gives group and other read but no write.
    QTest::newRow("no password") << QByteArray() << "Server" << 0 << false;
    // A file left open by an older install is closed by a write that changes nothing.
    QTest::newRow("same password written again")
        << QByteArray("[Login]\r\nUserPwd=segreta\r\n") << "UserPwd" << 0 << true;
    // Server=segreta is already there, so the content does not change. The file still holds
    // UserPwd, so it is closed anyway.
    QTest::newRow("same value of another key") << QByteArray("[Login]\r\nUserPwd=x\r\nServer=segreta\r\n")
                                               << "Server" << 0 << true;
    // Removing a key that is not there changes nothing, yet the file, which holds a password, is
    // still closed.
    QTest::newRow("missing key removed") << QByteArray("[Login]\r\nUserPwd=x\r\n") << "Old" << 2 << true;
}

void TstIniFile::passwordFilesOwnersAlone()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(int, how);
    QFETCH(bool, owners);
    TestEnv env;
    // umask returns the previous mask, which is put back after the writes. The 022 makes the
    // no-password expectation read-only for group and other.
    const mode_t mask = ::umask(022);
    const QString path = env.winDir() + QStringLiteral("MARVO_Z.INI");
    if (!before.isEmpty()) {
        env.writeFile(path, before);
        QFile::setPermissions(path,
                              QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    const QString s = QStringLiteral("Login");
    bool done = false;
    if (how == 0) done = IniFile::write(QStringLiteral("MARVO_Z.INI"), s, key, QStringLiteral("segreta"));
    if (how == 1)
        done = IniFile::writeSection(QStringLiteral("MARVO_Z.INI"), s, {key + QStringLiteral("=segreta")});
    if (how == 2) done = IniFile::removeKey(QStringLiteral("MARVO_Z.INI"), s, key);
    ::umask(mask);
    QVERIFY(done);
    // Others covers group and other read and write. A password file must have none of these bits,
    // and any other file exactly group and other read.
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(path) & others,
             owners ? QFileDevice::Permissions()
                    : QFileDevice::Permissions(QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The owner must keep read in every case, so the program can still read its own file.
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
}

// A name whose line would never be found again is refused by every writer and found by
// no reader, so nothing is appended anew at each write nor planted as a section.
void TstIniFile::namesNeverReadBack_data()
{
    // Every row builds a line that a reader would take as a header or a comment, or a name that
    // would not match on lookup.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString s = QStringLiteral("MailXML"), k = QStringLiteral("Indir");
    QTest::newRow("key makes a header") << s << "[Evil]"
                                        << "x";
    // "[Evil" with "x]" would write "[Evil=x]", a line shaped like a header.
    QTest::newRow("key and value make a header") << s << "[Evil"
                                                 << "x]";
    QTest::newRow("key starting with [") << s << "[x"
                                         << "2";
    // hasKey with " Indir" is expected false although Indir exists, so lookups do not trim the
    // name asked for. A line written under this key could never be found again.
    QTest::newRow("key with a leading blank") << s << " Indir"
                                              << "b@c.it";
    QTest::newRow("key with a trailing blank") << s << "Indir "
                                               << "b@c.it";
    QTest::newRow("key with a leading tab") << s << "\tIndir"
                                            << "b@c.it";
    // A line starting with ';' is a comment, so this key would never be read back.
    QTest::newRow("key that is a comment") << s << ";Indir"
                                           << "b@c.it";
    QTest::newRow("empty key") << s << ""
                               << "b@c.it";
    QTest::newRow("section with a leading blank") << " MailXML" << k << "b@c.it";
    QTest::newRow("section with a trailing blank") << "MailXML " << k << "b@c.it";
}

// The write is refused, then the removal, then the write again, so repeated attempts append
// nothing. The file stays byte for byte, and every reader finds nothing: hasKey, read, readInt and
// sections.
void TstIniFile::namesNeverReadBack()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TestEnv env;
    // "[x=1" is no header (no "]"): a reader that took "[x" as a key would find it.
    const QByteArray before = "[MailXML]\r\nIndir=io@qui.it\r\n[x=1\r\n";
    const QString file = QStringLiteral("T.INI");
    const QString path = env.writeFile(env.winDir() + file, before);
    QVERIFY(!IniFile::write(file, section, key, value));
    QVERIFY(!IniFile::removeKey(file, section, key));
    QVERIFY(!IniFile::write(file, section, key, value)); // not appended at the second try either
    QCOMPARE(TestEnv::readFile(path), before);
    QVERIFY(!IniFile::hasKey(file, section, key));
    QCOMPARE(IniFile::read(file, section, key, QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(IniFile::readInt(file, section, key, -7), -7);
    // Only MailXML is listed, so "[x=1", which has no ']', is not taken as a section.
    QCOMPARE(IniFile::sections(file), QStringList{QStringLiteral("MailXML")});
    // A whole section's lines are read trimmed: only a name that is bad once trimmed is refused there.
    const QString bare = key.trimmed();
    // Rows with a blank-padded section are left out here, because the condition needs the section
    // to equal MailXML exactly.
    if (section == QLatin1String("MailXML") &&
        (bare.isEmpty() || bare.startsWith(QLatin1Char('[')) || bare.startsWith(QLatin1Char(';'))))
        QVERIFY(!IniFile::writeSection(file, section, {key + QLatin1Char('=') + value}));
    QCOMPARE(TestEnv::readFile(path), before);
    // The good names beside them still work.
    QVERIFY(IniFile::write(file, QStringLiteral("MailXML"), QStringLiteral("Indir"), QStringLiteral("b@c.it")));
    // Reading back with "mailxml" and "INDIR" also shows the good names match without case.
    QCOMPARE(IniFile::read(file, QStringLiteral("mailxml"), QStringLiteral("INDIR")), QStringLiteral("b@c.it"));
}

// A file written in UTF-8 with one line typed in Windows-1252 (a comment added in an old
// editor): each line is read in its own code page, and a write puts back every line it does
// not change as it was, bytes and line end.
void TstIniFile::eachLineInItsOwnCodePage_data()
{
    // Before and after are raw bytes. Other is a key whose line the write does not touch, and it
    // must decode the same both before and after.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("other"); // another key, read before and after the write
    QTest::addColumn<QString>("otherValue");
    QTest::addColumn<QByteArray>("after");

    // When everything is UTF-8, only the Desc line's bytes change.
    QTest::newRow("all UTF-8") << QByteArray("[Param]\r\nPth_Zip=/srv/zip\xC3\xA8/\r\nDesc=caff\xC3\xA8\r\n")
                               << "Desc"
                               << "t\u00E8"
                               << "Pth_Zip"
                               << "/srv/zip\u00E8/"
                               << QByteArray("[Param]\r\nPth_Zip=/srv/zip\xC3\xA8/\r\nDesc=t\xC3\xA8\r\n");
    // The untouched lines keep their single-byte encoding, and only the rewritten Desc line is
    // written in UTF-8. The file ends up mixed, yet still reads correctly line by line.
    QTest::newRow("all Windows-1252: the changed line alone is UTF-8")
        << QByteArray("[Param]\r\n; perch\xE9\r\nPth_Zip=/srv/zip\xE8/\r\nDesc=caff\xE8\r\n") << "Desc"
        << "t\u00E8"
        << "Pth_Zip"
        << "/srv/zip\u00E8/"
        << QByteArray("[Param]\r\n; perch\xE9\r\nPth_Zip=/srv/zip\xE8/\r\nDesc=t\xC3\xA8\r\n");
    // The comment line keeps its Windows-1252 bytes, and the new Mode key goes after Pth_Zip with
    // the file's CR LF.
    QTest::newRow("UTF-8 with a Windows-1252 comment")
        << QByteArray("[Param]\r\n; aggiunto a mano: perch\xE9\r\nPth_Zip=/srv/zip\xC3\xA8/\r\n") << "Mode"
        << "CDO"
        << "Pth_Zip"
        << "/srv/zip\u00E8/"
        << QByteArray("[Param]\r\n; aggiunto a mano: perch\xE9\r\nPth_Zip=/srv/zip\xC3\xA8/\r\nMode=CDO\r\n");
    // A rewritten Windows-1252 value comes back in UTF-8, while the UTF-8 line above it keeps its
    // bytes.
    QTest::newRow("UTF-8 with a Windows-1252 value, that value rewritten")
        << QByteArray("[Param]\r\nPth_Zip=/srv/zip\xC3\xA8/\r\nDesc=caff\xE8\r\n") << "Desc"
        << "caff\u00E8 2"
        << "Pth_Zip"
        << "/srv/zip\u00E8/" << QByteArray("[Param]\r\nPth_Zip=/srv/zip\xC3\xA8/\r\nDesc=caff\xC3\xA8 2\r\n");
    // The byte-order mark stays in front of the first header, and the new key goes at the end.
    QTest::newRow("byte-order mark kept")
        << QByteArray("\xEF\xBB\xBF[Param]\r\nPth_Zip=/srv/zip\xC3\xA8/\r\n") << "Mode"
        << "CDO"
        << "Pth_Zip"
        << "/srv/zip\u00E8/"
        << QByteArray("\xEF\xBB\xBF[Param]\r\nPth_Zip=/srv/zip\xC3\xA8/\r\nMode=CDO\r\n");
    // In an LF file, the new line takes LF as well, and the Windows-1252 Desc line keeps its
    // bytes.
    QTest::newRow("LF line ends kept, a new line takes them")
        << QByteArray("[Param]\nA=1\nDesc=caff\xE8\n") << "Mode"
        << "CDO"
        << "Desc"
        << "caff\u00E8" << QByteArray("[Param]\nA=1\nDesc=caff\xE8\nMode=CDO\n");
    // Each line keeps its own ending, so the rewritten B line stays LF while the A and C lines
    // keep CR LF.
    QTest::newRow("mixed line ends each kept") << QByteArray("[Param]\nA=1\r\nB=2\nC=3\r\n") << "B"
                                               << "4"
                                               << "C"
                                               << "3" << QByteArray("[Param]\nA=1\r\nB=4\nC=3\r\n");
    // The last line has no end. The write adds "\r\n" to it before appending "B=2\r\n", taking CR
    // LF from the file's other line.
    QTest::newRow("last line without a line end")
        << QByteArray("[Param]\r\nA=caff\xE8") << "B"
        << "2"
        << "A"
        << "caff\u00E8" << QByteArray("[Param]\r\nA=caff\xE8\r\nB=2\r\n");
}

void TstIniFile::eachLineInItsOwnCodePage()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, other);
    QFETCH(QString, otherValue);
    QFETCH(QByteArray, after);
    TestEnv env;
    const QString file = QStringLiteral("QOR_PLCR.INI");
    const QString path = env.writeFile(env.winDir() + file, before);
    const QString s = QStringLiteral("Param");
    // Other is read before the write so the check afterwards proves it decodes the same.
    QCOMPARE(IniFile::read(file, s, other), otherValue);
    QVERIFY(IniFile::write(file, s, key, value));
    QCOMPARE(TestEnv::readFile(path), after);
    QCOMPARE(IniFile::read(file, s, other), otherValue);
    QCOMPARE(IniFile::read(file, s, key), value);
    // Writing the same values again changes nothing.
    QVERIFY(IniFile::write(file, s, key, value));
    QVERIFY(IniFile::write(file, s, other, otherValue));
    QCOMPARE(TestEnv::readFile(path), after);
}

// A save the system refuses leaves the settings file byte for byte, answers false, and tells
// the user the cause the system gave. The settings folder is a small disk of the test's own.
void TstIniFile::refusedSaveKeepsFileAndTellsCause_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why");
    // The lock file takes the last block; the new content finds none.
    QTest::newRow("disk with one block left") << "last block"
                                              << "disco pieno";
    QTest::newRow("disk full") << "full"
                               << "disco pieno";
    QTest::newRow("read-only disk") << "read-only"
                                    << "cartella non scrivibile";
    // A lock file left by a program that ended, which the read-only folder keeps: no other
    // program holds the file.
    QTest::newRow("read-only disk with a lock left behind") << "stale lock, read-only"
                                                            << "cartella non scrivibile";
    QTest::newRow("immutable file") << "immutable"
                                    << "file non scrivibile";
}

void TstIniFile::refusedSaveKeepsFileAndTellsCause()
{
    QFETCH(QString, how);
    QFETCH(QString, why);
    TestEnv env;
    // The Windows folder itself is the small disk, so the lock file, the new content and the old
    // file all share its few blocks.
    SmallDisk disk(env.winDir());
    if (!disk.mounted()) QSKIP("no file system can be mounted here");
    const QByteArray before = "[ParamXML]\r\nPth_1=/srv/fatture/\r\nPth_Zip=/srv/zip\xC3\xA8/\r\n"
                              "[MailXML]\r\nIndir=studio@esempio.it\r\n";
    const QString file = QStringLiteral("QOR_PLCR.INI");
    const QString path = env.writeFile(env.winDir() + file, before);
    if (how == QLatin1String("last block")) QVERIFY(disk.fill(1));
    if (how == QLatin1String("full")) QVERIFY(disk.fill(0));
    if (how.startsWith(QLatin1String("stale lock"))) {
        // The lock's modification time is set an hour back, and it is made before the disk turns
        // read-only, since a read-only disk would refuse it.
        const QString lock = env.writeFile(path + QStringLiteral(".lck"), "999999\nPlicora\naltro-pc\n");
        QFile f(lock);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // endsWith matches both read-only rows, the one with the stale lock included.
    if (how.endsWith(QLatin1String("read-only"))) QVERIFY(disk.readOnly());
    if (how == QLatin1String("immutable") && !SmallDisk::immutable(path, true))
        QSKIP("this file system keeps no immutable files");
    // A value longer than a block, as a window's whole settings are.
    const QString value = QString(5000, QLatin1Char('x'));
    {
        // The watch lives only in this block, so it records just these two calls. It gets one
        // "File :" line for the file, then one line per refused call, and the line for
        // writeSection has no key.
        IniFile::Watch watch;
        QElapsedTimer took;
        took.start();
        QVERIFY(!IniFile::write(file, QStringLiteral("ParamXML"), QStringLiteral("Pth_1"), value));
        QVERIFY(!IniFile::writeSection(file, QStringLiteral("MailXML"), {QStringLiteral("Indir=") + value}));
        // A folder that takes no change is not waited on as a lock held by another program
        // would be: a window's close writes many keys.
        if (how.endsWith(QLatin1String("read-only")))
            QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(watch.take(),
                 QStringList({QStringLiteral("File : ") + path, QStringLiteral("[ParamXML] Pth_1 : ") + why,
                              QStringLiteral("[MailXML] : ") + why}));
    }
    // Neither call may have touched the old file, full disk or not.
    QCOMPARE(TestEnv::readFile(path), before);
    if (how == QLatin1String("immutable")) SmallDisk::immutable(path, false);
    // Nothing left behind beside it.
    QStringList left = QDir(env.winDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // The stale lock is dropped from the list because the read-only disk keeps it. Apart from it,
    // no temporary or lock file may remain beside the INI.
    if (how.startsWith(QLatin1String("stale lock"))) left.removeAll(file + QStringLiteral(".lck"));
    QCOMPARE(left, QStringList({file}));
}

// A lock file left by a program that ended, in a folder that takes changes, is taken over at
// once and the value saved.
void TstIniFile::oldLockFileTakenOver()
{
    TestEnv env;
    const QString file = QStringLiteral("QOR_PLCR.INI");
    // The lock is dated an hour back, so the write must take it over, finish in under 5000 ms,
    // save /b/ and then remove the lock.
    const QString path = env.writeFile(env.winDir() + file, "[ParamXML]\r\nPth_1=/a/\r\n");
    const QString lock = env.writeFile(path + QStringLiteral(".lck"), "999999\nPlicora\naltro-pc\n");
    {
        QFile f(lock);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    QElapsedTimer took;
    took.start();
    QVERIFY(IniFile::write(file, QStringLiteral("ParamXML"), QStringLiteral("Pth_1"), QStringLiteral("/b/")));
    QVERIFY(took.elapsed() < 5000);
    QCOMPARE(TestEnv::readFile(path), QByteArray("[ParamXML]\r\nPth_1=/b/\r\n"));
    QVERIFY(!QFile::exists(lock));
}

int main(int argc, char** argv)
{
    // Writer mode for the concurrency test.
    const QString who = qEnvironmentVariable("INI_WRITER");
    // In writer mode, the child writes keys such as "A7=7" for 0..39 and returns 1 at the first
    // refused write. The parent reads that as a failed child.
    if (!who.isEmpty()) {
        QCoreApplication app(argc, argv);
        const QString path = qEnvironmentVariable("INI_PATH");
        for (int i = 0; i < 40; ++i)
            if (!IniFile::write(path, QStringLiteral("S"), who + QString::number(i), QString::number(i)))
                return 1;
        return 0;
    }
    // In test mode, SmallDisk::prepare runs before QCoreApplication is made, and the writer
    // children never call it.
    SmallDisk::prepare();
    QCoreApplication app(argc, argv);
    TstIniFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_inifile.moc"
