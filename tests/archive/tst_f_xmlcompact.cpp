// The archive maintenance window: load, first activation, the run guard, unload.
#include "archive/F_XMLCompact.h"
#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace ado;

// Each slot builds its own Fixture, so every case starts with a fresh archive and no window
// loaded.
class TstXMLCompact : public QObject
{
    Q_OBJECT
  private slots:
    void loadAndFirstActivation();
    void closeRefusedDuringRun();
    void closeWithSettingsRefused_data();
    void closeWithSettingsRefused();
    void archiveMissingAtLoad();
};

namespace
{
// Points the shared folder and file globals at the test environment so the window under test opens
// the archive made here.
struct Fixture {
    TestEnv env;
    Connection cn;
    Fixture()
    {
        G_DirApp = Folders::appDir();
        G_DirWin = Folders::windowsDir();
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        Pth_DirTmpMDB = G_DirApp + QStringLiteral("DIR_TMP.MDB");
        B_Develop = false;
    }
    // Creates the archive, brings its tables up to date and registers each base folder under its
    // MDB_FolderKey key.
    void archive(const QStringList& bases)
    {
        MDB_Create(Pth_DirTmpMDB);
        cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
        Upd_Tabs_Compact(cn);
        for (const QString& b : bases)
            cn.Execute(QStringLiteral("INSERT INTO DIRBASE (cod_firma, des_cartella) VALUES (?, ?)"),
                       {MDB_FolderKey(b), b});
    }
    ~Fixture()
    {
        // The test's connection is closed first, then the window is unloaded; posting
        // DeferredDelete events frees the window before the next case.
        if (cn.State() == adStateOpen) cn.Close();
        if (F_XMLCompact::isLoaded()) F_XMLCompact::instance().Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
} // namespace

void TstXMLCompact::loadAndFirstActivation()
{
    Fixture fx;
    const QString b = fx.env.work() + QStringLiteral("b/"), a = fx.env.work() + QStringLiteral("a/");
    fx.archive({b, a});
    fx.cn.Execute(QStringLiteral("INSERT INTO DIRSUB (cod_firma_base, cod_firma, des_cartella, num_cartella) "
                                 "VALUES (?, ?, ?, 1)"),
                  {MDB_FolderKey(a), 4711, QStringLiteral("/srv/link/")});
    F_XMLCompact& w = F_XMLCompact::instance();
    QCOMPARE(w.windowTitle(), QStringLiteral("Compattamento cartelle temporanee"));
    // The bases were inserted as b then a, yet a is item 0: the list is in path order.
    QCOMPARE(w.Cmb_FoldXML->count(), 2);
    QCOMPARE(w.Cmb_FoldXML->itemText(0), a);
    QVERIFY(w.Cmd_UpdFiles->isHidden());
    w.Show();
    QCOMPARE(w.Cmb_FoldXML->currentIndex(), 0);
    // The selected base's key is shown as the label's tooltip.
    QCOMPARE(w.Lbl_FoldBase->toolTip(), QString::number(MDB_FolderKey(a)));
    QCOMPARE(w.Lbl_AttPass->text(), QStringLiteral("Attive"));
    QCOMPARE(w.Lbl_LastDo->text(), QString());
    QCOMPARE(w.Lst_FoldSub->count(), 1);
    // The linked folder's key is right-aligned in 12 places, then "|" and the path.
    QCOMPARE(w.Lst_FoldSub->item(0)->text(), QStringLiteral("        4711|/srv/link/"));
    QVERIFY(w.Unload());
    // Only the test's own connection is left, so unloading closed every connection the window
    // opened.
    QCOMPARE(OpenConnectionCount(Pth_DirTmpMDB), 1); // the test's own
}

void TstXMLCompact::closeRefusedDuringRun()
{
    Fixture fx;
    fx.archive({fx.env.work()});
    F_XMLCompact& w = F_XMLCompact::instance();
    w.Show();
    {
        // While the guard lives, Unload is refused with one beep; once it leaves scope, the same
        // call succeeds.
        F_XMLCompact::RunGuard run(w);
        QVERIFY(!w.Unload());
        QCOMPARE(fx.env.dialogs().beeps, 1);
    }
    QVERIFY(w.Unload());
}

// The settings file turned into a folder while the window is up: the place that cannot be
// kept is told, and the window closes by its menu and by its frame alike; no question is
// asked whose "No" would do nothing.
void TstXMLCompact::closeWithSettingsRefused_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("File > Chiudi") << true;
    QTest::newRow("frame") << false;
}

void TstXMLCompact::closeWithSettingsRefused()
{
    QFETCH(bool, menu);
    Fixture fx;
    fx.archive({fx.env.work()});
    F_XMLCompact& w = F_XMLCompact::instance();
    w.Show();
    const QString ini = G_DirWin + QStringLiteral("QOR_PLCR.INI");
    // Replacing the settings file with a folder makes every later settings write fail.
    QFile::remove(ini);
    QVERIFY(QDir().mkdir(ini));
    // The one OK box is answered before closing starts.
    fx.env.dialogs().answer(vb::OK);
    if (menu)
        w.M_Close->trigger();
    else
        QVERIFY(w.close());
    QVERIFY(!F_XMLCompact::isLoaded());
    const auto& calls = fx.env.dialogs().calls;
    // Exactly one message, OK-only, naming the key that could not be kept; no Yes/No question is
    // asked.
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls[0].text.contains(QStringLiteral("F_XMLCompact_Size")), qPrintable(calls[0].text));
    QCOMPARE(calls[0].buttons(), int(vb::OKOnly));
}

void TstXMLCompact::archiveMissingAtLoad()
{
    Fixture fx;
    fx.env.dialogs().answer(vb::OK);
    F_XMLCompact& w = F_XMLCompact::instance();
    // The fixture made no archive here, so opening fails and the error box is the first message.
    QVERIFY(!w.ArchiveOpen());
    QVERIFY(
        fx.env.dialogs().messages().value(0).startsWith(QStringLiteral("ERRORE apertura archivio :\r\n")));
    w.Unload();
}

QTEST_MAIN(TstXMLCompact)
#include "tst_f_xmlcompact.moc"
