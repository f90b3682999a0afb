/*
 * Data-driven Qt tests exercise the file helpers from Proc_Qor_Files: the size-based backup of a
 * log and its handling of symbolic links, launching a viewer on a file, normalising a file name,
 * and building and opening the VirtualStore path. Each test pairs a _data method, whose rows QTest
 * feeds one at a time through QFETCH, with a body. The body builds a scratch TestEnv, plants
 * files, calls the helper, and then checks the files, the recorded dialogs and the recorded
 * launches. Tests that depend on LOCALAPPDATA set it themselves and unset it at the end.
 */
#include "foundation/Proc_Qor_Files.h"
#include "support/PlantedLink.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TstProcQorFiles : public QObject
{
    Q_OBJECT
  private slots:
    // Rows sit on either side of the 512 KB limit passed as 512: a 524288-byte log (512 × 1024)
    // stays put and a 524289-byte log is moved. The backup name puts _BAK before the last dot, or
    // appends _BAK. when there is no dot, and it keeps any blanks.
    void fileBak_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size"); // -1: no file
        QTest::addColumn<bool>("olderBackup");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("backup");
        QTest::newRow("missing file")
            << "XMLGESTALO_Debug.LOG" << qint64(-1) << false << false << "XMLGESTALO_Debug_BAK.LOG";
        QTest::newRow("exactly 512 KB stays")
            << "XMLGESTALO_Debug.LOG" << qint64(524288) << true << false << "XMLGESTALO_Debug_BAK.LOG";
        QTest::newRow("one byte more is moved")
            << "XMLGESTALO_Debug.LOG" << qint64(524289) << false << true << "XMLGESTALO_Debug_BAK.LOG";
        // An over-limit log overwrites an existing backup, while in the 512 KB row the old backup
        // must survive untouched.
        QTest::newRow("older backup replaced")
            << "XMLGESTALO_Debug.LOG" << qint64(600000) << true << true << "XMLGESTALO_Debug_BAK.LOG";
        QTest::newRow("no extension") << "debug" << qint64(524289) << false << true << "debug_BAK.";
        QTest::newRow("blanks in the name")
            << "il mio log.txt" << qint64(524289) << false << true << "il mio log_BAK.txt";
    }

    void fileBak()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, olderBackup);
        QFETCH(bool, moved);
        QFETCH(QString, backup);
        TestEnv env;
        const QString path = env.work() + name;
        const QString bak = env.work() + backup;
        // A size of -1 gives an empty array and no file is written, so the missing-file row has no
        // log at all.
        QByteArray content(qMax<qint64>(size, 0), 'a');
        if (size >= 0) env.writeFile(path, content);
        if (olderBackup) env.writeFile(bak, "old backup");
        // File_BAK is expected to return true in every row, including the one with no log to back
        // up.
        QVERIFY(File_BAK(path, 512));
        if (moved) {
            QVERIFY(!QFile::exists(path));
            QCOMPARE(TestEnv::readFile(bak), content);
        } else {
            // When nothing is moved, the log exists only if one was written and the backup only if
            // one was planted, so File_BAK creates neither on its own.
            QCOMPARE(QFile::exists(path), size >= 0);
            QCOMPARE(QFile::exists(bak), olderBackup);
            if (olderBackup) QCOMPARE(TestEnv::readFile(bak), QByteArray("old backup"));
        }
    }

    // The backup is the program's own: a link at its name goes and what it pointed at (or
    // nothing, when it pointed nowhere) is left as it was; a log that is itself a link is
    // moved aside, link and all, and its target keeps its bytes.
    void fileBakLinks_data()
    {
        QTest::addColumn<QString>("linked"); // which name holds the link
        QTest::addColumn<bool>("dangling");
        QTest::newRow("backup's name, a link to a file outside") << "backup" << false;
        QTest::newRow("backup's name, a link pointing nowhere") << "backup" << true;
        QTest::newRow("log's name, a link to a file outside") << "log" << false;
    }

    void fileBakLinks()
    {
        QFETCH(QString, linked);
        QFETCH(bool, dangling);
        TestEnv env;
        const QString path = env.work() + QStringLiteral("XMLGESTALO_Debug.LOG");
        const QString bak = env.work() + QStringLiteral("XMLGESTALO_Debug_BAK.LOG");
        const QByteArray content(524289, 'a');
        const bool atLog = linked == QLatin1String("log");
        // With the link at the log's name, no regular log is written and the 524289 bytes are
        // handed to PlantedLink instead.
        if (!atLog) env.writeFile(path, content);
        const PlantedLink link(atLog ? path : bak, env.homeDir(), content, dangling);
        QVERIFY(link.made());
        QVERIFY(File_BAK(path, 512));
        QVERIFY(link.outsideUnchanged());
        // isSymLink is checked as well because exists follows links and would report false for a
        // dangling one.
        QVERIFY(!QFileInfo(path).isSymLink() && !QFileInfo::exists(path));
        // The clerk's file is not copied into the shared folder: the link itself was moved.
        if (atLog)
            QCOMPARE(QFileInfo(bak).symLinkTarget(), link.outside());
        else
            QVERIFY(link.ownFileHolds(content));
    }

    // The file is checked before the viewer, so with both missing only the file is named. An empty
    // file is refused with its own message. The starts flag matters only once both checks pass.
    // "-" marks a row with no file, because an empty array is the empty-file case.
    void shellViewFile_data()
    {
        QTest::addColumn<bool>("viewerThere");
        QTest::addColumn<QByteArray>("content"); // "-": no file
        QTest::addColumn<bool>("starts");
        QTest::addColumn<QString>("message"); // "" = started
        QTest::newRow("both there") << true << QByteArray("x") << true << "";
        QTest::newRow("viewer missing")
            << false << QByteArray("x") << true << "File visualizzatore : <v>\r\nINESISTENTE !!\r\n\r\n";
        QTest::newRow("file missing")
            << true << QByteArray("-") << true << "File da visualizzare : <f>\r\nINESISTENTE !!\r\n\r\n";
        QTest::newRow("both missing names the file")
            << false << QByteArray("-") << true << "File da visualizzare : <f>\r\nINESISTENTE !!\r\n\r\n";
        QTest::newRow("empty file") << true << QByteArray() << true
                                    << "File da visualizzare : <f>\r\nVUOTO !!\r\n\r\n";
        QTest::newRow("viewer does not start")
            << true << QByteArray("x") << false << "Impossibile avviare il programma :\r\n<v>\r\nper il file :\r\n<f>";
    }

    void shellViewFile()
    {
        QFETCH(bool, viewerThere);
        QFETCH(QByteArray, content);
        QFETCH(bool, starts);
        QFETCH(QString, message);
        TestEnv env;
        env.dialogs().acceptOkBoxes = true;
        // When startsSucceed is false, the recorded start fails; this produces the last row's
        // message.
        env.launcher().startsSucceed = starts;
        // The blank in the viewer path checks that the program name is passed whole.
        const QString viewer = env.work() + QStringLiteral("bin/my viewer");
        // Blanks and quotes in the name: it must reach the viewer as one argument.
        const QString file = env.work() + QStringLiteral("list \"2024\" _ZIPLIST.TXT");
        if (viewerThere) env.writeFile(viewer, "#!/bin/sh\n");
        if (content != "-") env.writeFile(file, content);
        const bool started = Shell_ViewFile(viewer, file);
        // Shell_ViewFile returns true only when it launched the viewer; a row with any message
        // expects false.
        QCOMPARE(started, message.isEmpty());
        // One start is recorded on success or on a failed launch; a failed check stops before any
        // launch, so no start is recorded.
        QCOMPARE(env.launcher().starts.size(), message.isEmpty() || !starts ? 1 : 0);
        if (message.isEmpty()) {
            QCOMPARE(env.launcher().starts[0].kind, QStringLiteral("detached"));
            QCOMPARE(env.launcher().starts[0].program, viewer);
            QCOMPARE(env.launcher().starts[0].args, QStringList{file});
            QCOMPARE(env.dialogs().calls.size(), 0);
            QCOMPARE(env.dialogs().beeps, 0);
        } else {
            QCOMPARE(env.dialogs().calls.size(), 1);
            QString want = message;
            // The placeholders are replaced with the real paths, so the expected text carries the
            // full viewer and file paths, quotes included.
            want.replace(QLatin1String("<v>"), viewer).replace(QLatin1String("<f>"), file);
            QCOMPARE(env.dialogs().calls[0].text, want);
            QCOMPARE(env.dialogs().calls[0].title, QStringLiteral("Shell_ViewFile"));
            // Every failure shows one Critical box titled with the function's name and beeps once.
            QCOMPARE(env.dialogs().calls[0].icon(), int(vb::Critical));
            QCOMPARE(env.dialogs().beeps, 1);
        }
    }

    // The result keeps only what follows the last "/", trims blanks at both ends and adds a
    // trailing dot when the name has no dot. A backslash is not a separator, so "/srv/Dati\\f.p7m"
    // keeps "Dati\\f.p7m".
    void nomeFileNorm_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("full path") << "/home/u/fatture/IT01234567890_00001.xml"
                                   << "IT01234567890_00001.xml";
        QTest::newRow("blanks trimmed") << "  nota.TXT  "
                                        << "nota.TXT";
        QTest::newRow("no extension") << "/tmp/LEGGIMI"
                                      << "LEGGIMI.";
        QTest::newRow("two dots") << "archivio.tar.gz"
                                  << "archivio.tar.gz";
        QTest::newRow("backslash is part of the name") << "/srv/Dati\\f.p7m"
                                                       << "Dati\\f.p7m";
    }

    void nomeFileNorm()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(NomeFile_Norm(in), out);
    }

    // Code 14 gives the VirtualStore folder itself, 0 appends "Windows/", 1 appends "Program Files
    // (x86)" and 3 gives an empty string. When the variable is unset or the folder is absent, the
    // result is just "/" with closing set; an unset variable without closing gives "".
    void virtualStore_data()
    {
        QTest::addColumn<QString>("local"); // "unset", "nofolder", "folder"
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("closing");
        QTest::addColumn<QString>("expected"); // "<vs>" = the VirtualStore folder with "/"
        QTest::newRow("no variable, closing") << "unset" << 14 << true << "/";
        QTest::newRow("no variable") << "unset" << 14 << false << "";
        QTest::newRow("no folder") << "nofolder" << 14 << true << "/";
        QTest::newRow("folder") << "folder" << 14 << true << "<vs>";
        QTest::newRow("folder, no closing") << "folder" << 14 << false << "<vs-";
        QTest::newRow("windows") << "folder" << 0 << true << "<vs>Windows/";
        QTest::newRow("program files") << "folder" << 1 << false << "<vs>Program Files (x86)";
        QTest::newRow("other code") << "folder" << 3 << false << "";
    }

    void virtualStore()
    {
        QFETCH(QString, local);
        QFETCH(int, code);
        QFETCH(bool, closing);
        QFETCH(QString, expected);
        TestEnv env;
        const QString la = env.work() + QStringLiteral("AppData/Local");
        if (local == QLatin1String("unset"))
            qunsetenv("LOCALAPPDATA");
        else
            qputenv("LOCALAPPDATA", la.toUtf8());
        // Only the folder rows create the directory, so the nofolder rows point the variable at a
        // path that does not exist.
        if (local == QLatin1String("folder")) QDir().mkpath(la + QStringLiteral("/VirtualStore"));
        const QString vs = la + QStringLiteral("/VirtualStore/");
        QString want = expected;
        // With la set to the work folder plus AppData/Local, "<vs>" becomes la plus /VirtualStore/
        // and "<vs-" the same path without its final slash.
        want.replace(QLatin1String("<vs>"), vs).replace(QLatin1String("<vs-"), vs.chopped(1));
        QCOMPARE(VirtualStore_Path(code, closing), want);
        // The variable is unset so the next row does not inherit it.
        qunsetenv("LOCALAPPDATA");
    }

    // A missing folder beeps once and asks nothing. Otherwise a Yes/No question is asked: Yes
    // opens the folder with no beep, and No beeps once without launching anything.
    void openVirtualStore_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("answer"); // 0: no question expected
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("beeps");
        QTest::newRow("no folder only beeps") << false << 0 << false << 1;
        QTest::newRow("yes opens") << true << int(vb::Yes) << true << 0;
        QTest::newRow("no beeps") << true << int(vb::No) << false << 1;
    }

    void openVirtualStore()
    {
        QFETCH(bool, folder);
        QFETCH(int, answer);
        QFETCH(bool, opened);
        QFETCH(int, beeps);
        TestEnv env;
        // The blank in "Local Data" checks that the path reaches both the question and the launch
        // whole.
        const QString la = env.work() + QStringLiteral("Local Data");
        qputenv("LOCALAPPDATA", la.toUtf8());
        if (folder) QDir().mkpath(la + QStringLiteral("/VirtualStore"));
        // Only rows that expect a question queue an answer for the recorded dialog.
        if (answer) env.dialogs().answer(answer);
        OpenVirtualStore();
        QCOMPARE(env.dialogs().beeps, beeps);
        if (answer) {
            QCOMPARE(env.dialogs().calls.size(), 1);
            QCOMPARE(env.dialogs().calls[0].text, QStringLiteral("Confermi apertura cartella :\r\n") + la +
                                                      QStringLiteral("/VirtualStore/"));
            QCOMPARE(env.dialogs().calls[0].title, QStringLiteral("OpenVirtualStore"));
            QCOMPARE(env.dialogs().calls[0].buttons(), int(vb::YesNo));
            QCOMPARE(env.dialogs().calls[0].icon(), int(vb::Question));
        } else {
            QCOMPARE(env.dialogs().calls.size(), 0);
        }
        QCOMPARE(env.launcher().starts.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(env.launcher().starts[0].kind, QStringLiteral("folder"));
            // The folder is opened at the path with its trailing slash, the same text shown in the
            // question.
            QCOMPARE(env.launcher().starts[0].program, la + QStringLiteral("/VirtualStore/"));
        }
        qunsetenv("LOCALAPPDATA");
    }
};

// The GUI-less main runs the tests without a widget application; the .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TstProcQorFiles)
#include "tst_proc_qor_files.moc"
