// The maintenance window's date repairs: missing reception dates from the files' stamps, and
// send dates for the files received up to a typed limit.
#include "archive/F_XMLCompact.h"
#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "foundation/M_MV.h"
#include "foundation/StartSettings.h"
#include "platform/Folders.h"
#include "qor/Cl_QOR.h"
#include "support/InvoiceMaker.h"
#include "support/PermissionsBind.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <optional>

using namespace ado;

// Four data-driven cases: send dates are set through Cmd_OldDat_Click, reception dates through
// Cmd_OldDat_MouseUp, and each case builds its own Fixture.
class TstXMLCompactDates : public QObject
{
    Q_OBJECT
  private slots:
    void sendDates_data();
    void sendDates();
    void receptionDates_data();
    void receptionDates();
};

namespace
{
// The one format used both to parse the rows' texts and to render what column() reads back, so
// expected lists compare as plain strings.
const QString kForm = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// Text not matching kForm gives an invalid QDateTime, as with "31/02/2021 ..." style input.
QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, kForm);
}

// inB2 picks folder b2 over b; an empty received or sent text is stored as NULL, any other is
// parsed with kForm.
struct Row {
    bool inB2;
    const char* received; // "" for none
    const char* sent;     // "" for none
};

// Builds a scratch database at DIR_TMP.MDB with two registered base folders, b and b2, each keyed
// by MDB_FolderKey of its path.
struct Fixture {
    TestEnv env;
    Connection cn;
    QString b, b2;
    QStringList paths;
    QList<QPair<QString, QString>> seen; // development views: list name, guard held
    Fixture()
    {
        // The globals are set first because Pth_DebugLog and Pth_DirTmpMDB are built on G_DirApp,
        // and the database must exist before it is opened.
        G_DirApp = Folders::appDir();
        G_DirWin = Folders::windowsDir();
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        Pth_DirTmpMDB = G_DirApp + QStringLiteral("DIR_TMP.MDB");
        B_Develop = false;
        b = env.work() + QStringLiteral("b/");
        b2 = env.work() + QStringLiteral("b2/");
        MDB_Create(Pth_DirTmpMDB);
        cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
        Upd_Tabs_Compact(cn);
        for (const QString& f : {b, b2})
            cn.Execute(QStringLiteral("INSERT INTO DIRBASE (cod_firma, des_cartella) VALUES (?, ?)"),
                       {MDB_FolderKey(f), f});
    }
    // A file on disk (unless missing) with its FILES row; in the folder given, else in b or b2.
    void add(const Row& r, bool missing = false, const QDateTime& stamp = {}, const QString& in = {})
    {
        // An explicit folder wins over inB2, so the closed-folder rows ignore their Row flag.
        const QString folder = !in.isEmpty() ? in : r.inB2 ? b2 : b;
        // Numbered from the rows added so far, padded to five digits: the third add gives
        // IT01234567890_00003.xml, and des_numdoc gets "3".
        const QString name = QStringLiteral("IT01234567890_%1.xml").arg(paths.size() + 1, 5, 10, QChar('0'));
        const QString path = folder + name;
        // The row records the file's own length; a file missing was of some length too.
        const QByteArray bytes = invoiceXml(Doc(QString::number(paths.size() + 1)));
        // A missing file still gets its FILES row, with the length the file would have had.
        if (!missing) {
            env.writeFile(path, bytes);
            // Only a valid stamp is applied; the reception repair is expected to copy this
            // modification time into dat_ric.
            if (stamp.isValid()) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
            }
        }
        const QString rec = QLatin1String(r.received), snt = QLatin1String(r.sent);
        cn.Execute(
            QStringLiteral("INSERT INTO FILES (cod_firma, des_file, des_fileonly, val_lunfile, dat_ric, "
                           "dat_send, des_numdoc) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {MDB_FolderKey(folder), path, name, double(bytes.size()), rec.isEmpty() ? QVariant() : QVariant(at(rec)),
             snt.isEmpty() ? QVariant() : QVariant(at(snt)), QString::number(paths.size() + 1)});
        // paths keeps add order, which is the order column() returns and the expected lists are
        // written in.
        paths << path;
    }
    // One query per added path, so rows inserted straight through cn, such as the noDate row,
    // never show up; a NULL reads back as an empty string.
    QStringList column(const QString& col)
    {
        QStringList out;
        for (const QString& p : paths) {
            Recordset rs;
            rs.Open(QStringLiteral("SELECT ") + col + QStringLiteral(" FROM FILES WHERE des_file=?"), cn,
                    adOpenStatic, adLockReadOnly, QVariantList{p});
            const QVariant v = rs[col].Value();
            out << (v.isNull() ? QString() : v.toDateTime().toString(kForm));
            rs.Close();
        }
        return out;
    }
    F_XMLCompact& window()
    {
        F_XMLCompact& w = F_XMLCompact::instance();
        // The hook records each view as "name:maxCol" and whether the window was running at that
        // moment; it captures this and w by reference and is cleared in the destructor.
        F_XMLCompact::setRs2List([this, &w](Recordset&, const QString& name, int maxCol) {
            seen.append({name + QLatin1Char(':') + QString::number(maxCol),
                         w.running() ? QStringLiteral("held") : QStringLiteral("free")});
        });
        w.Show();
        return w;
    }
    // Emplaced only by close(); stays empty in every other case.
    std::optional<PermissionsBind> perms;
    QString closed;
    // The folder can no longer be looked into (no right to search it): closed whole, or at
    // r-- (its names can still be read); false when that cannot be had here.
    bool close(const QString& folder, bool namesReadable = false)
    {
        // closed is recorded only once the bind is active, so the destructor restores a folder
        // only when permissions were really changed.
        perms.emplace();
        if (!perms->active()) return false;
        closed = folder;
        if (namesReadable) {
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            // For r-- the check is that listing still works while the last added file, one inside
            // this folder, cannot be reached.
            return !PermissionsBind::listingRefused(folder) && PermissionsBind::reachRefused(paths.last());
        }
        QFile::setPermissions(folder, QFileDevice::Permissions());
        return PermissionsBind::listingRefused(folder);
    }
    // Permissions come back first so the scratch folder can be removed; the hook is cleared before
    // the window is unloaded, and posted deferred deletes run so no widget outlives the fixture.
    ~Fixture()
    {
        if (!closed.isEmpty())
            QFile::setPermissions(closed,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        F_XMLCompact::setRs2List({});
        B_Develop = false;
        if (cn.State() == adStateOpen) cn.Close();
        if (F_XMLCompact::isLoaded()) F_XMLCompact::instance().Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

const QString kAsk = QStringLiteral("Confermi assegnazione Data di Invio al Commercialista ?");
const QString kDone = QStringLiteral("Assegnazione date, COMPLETATA !!");
// The line an end text gets for the rows a repair left as they were.
QString undone(int n, const QString& what)
{
    // undone(3, "lasciati senza data") gives "\r\n( 3 Files lasciati senza data: vedere
    // XMLGESTALO_Debug.LOG )".
    return QStringLiteral("\r\n( %1 Files %2: vedere XMLGESTALO_Debug.LOG )").arg(n).arg(what);
}

// Rows of every send-date case, in this order.
const QList<Row> kSendRows{
    {false, "10/03/2021 10:00:00", ""},
    {false, "20/01/2021 08:00:00", ""},
    {false, "15/03/2021 23:59:59", ""},
    {false, "16/03/2021 00:00:00", ""},
    {false, "05/03/2021 09:00:00", "01/03/2021 20:00:00"}, // already sent
    {true, "01/03/2021 09:00:00", ""},                     // another base folder
    {false, "14/02/2024 09:00:00", ""},
};
} // namespace

// Each row's sent list has one entry per kSendRows row, by index; "confirm" and "typed" queue the
// answers the scripted dialogs give.
void TstXMLCompactDates::sendDates_data()
{
    QTest::addColumn<bool>("folder");     // a base folder selected
    QTest::addColumn<QString>("lastZip"); // "" writes none
    QTest::addColumn<int>("confirm");     // 0: not asked
    QTest::addColumn<QString>("typed");   // "-": no input box
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("noDate"); // one more row, whose reception date is no date

    const QStringList untouched{"", "", "", "", "01/03/2021 20:00:00", "", ""};
    const QString ask = kAsk;
    // Limit 15/03/2021: row 0 (10/03) and row 2 (15/03 23:59:59) fall in the limit month and get
    // 15/03 20:00; row 1 (20/01) gets 31/01 20:00; row 3 (16/03) and row 6 (2024) lie after the
    // limit; row 4 keeps its date and row 5 sits in b2.
    QTest::newRow("limit month gets the limit, older months their end")
        << true << "15/03/2021" << int(vb::Yes) << "15/03/2021" << QStringList{ask} << kDone
        << QStringList{"15/03/2021 20:00:00",
                       "31/01/2021 20:00:00",
                       "15/03/2021 20:00:00",
                       "",
                       "01/03/2021 20:00:00",
                       "",
                       ""}
        << false;
    QTest::newRow("a reception date that is no date: counted, the others done")
        << true << "15/03/2021" << int(vb::Yes) << "15/03/2021" << QStringList{ask}
        << kDone + undone(1, QStringLiteral("senza data di ricezione valida, non assegnati"))
        << QStringList{"15/03/2021 20:00:00",
                       "31/01/2021 20:00:00",
                       "15/03/2021 20:00:00",
                       "",
                       "01/03/2021 20:00:00",
                       "",
                       ""}
        << true;
    // The typed 10:00 does not cut out row 2 at 23:59:59, so only the day part of the limit
    // counts.
    QTest::newRow("a limit with a time means its whole day")
        << true << "15/03/2021" << int(vb::Yes) << "15/03/2021 10:00" << QStringList{ask} << kDone
        << QStringList{"15/03/2021 20:00:00",
                       "31/01/2021 20:00:00",
                       "15/03/2021 20:00:00",
                       "",
                       "01/03/2021 20:00:00",
                       "",
                       ""}
        << false;
    // Limit 10/04/2024: every unsent March 2021 row in b gets 31/03, January gets 31/01 and the
    // February 2024 row gets the 29th, all at 20:00.
    QTest::newRow("leap February ends on the 29th")
        << true << "15/03/2021" << int(vb::Yes) << "10/04/2024" << QStringList{ask} << kDone
        << QStringList{"31/03/2021 20:00:00", "31/01/2021 20:00:00", "31/03/2021 20:00:00",
                       "31/03/2021 20:00:00", "01/03/2021 20:00:00", "",
                       "29/02/2024 20:00:00"}
        << false;
    // 01/01/2000 precedes every reception date; the run still ends with kDone after the extra
    // message.
    QTest::newRow("nothing up to the limit")
        << true << "15/03/2021" << int(vb::Yes) << "01/01/2000"
        << QStringList{ask, QStringLiteral("NESSUNA Fattura da gestire !!")} << kDone << untouched << false;
    // No LastZIP entry is written, so neither the confirmation nor the input box is reached.
    QTest::newRow("never a definitive ZIP")
        << true << "" << 0 << "-" << QStringList{QStringLiteral("Mai generato lo ZIP definitivo !!")} << ""
        << untouched << false;
    QTest::newRow("declined") << true << "15/03/2021" << int(vb::No) << "-" << QStringList{ask} << ""
                              << untouched << false;
    QTest::newRow("input cancelled") << true << "15/03/2021" << int(vb::Yes) << "" << QStringList{ask} << ""
                                     << untouched << false;
    QTest::newRow("invalid date") << true << "15/03/2021" << int(vb::Yes) << "31/02/2021"
                                  << QStringList{ask, QStringLiteral(
                                                          "Data non valida !!\r\nAbbandono operazione !!")}
                                  << "" << untouched << false;
    // Index -1 leaves BaseKey empty; the click then asks nothing and only beeps.
    QTest::newRow("no base folder selected")
        << false << "15/03/2021" << 0 << "-" << QStringList{} << "" << untouched << false;
}

void TstXMLCompactDates::sendDates()
{
    QFETCH(bool, folder);
    QFETCH(QString, lastZip);
    QFETCH(int, confirm);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, status);
    QFETCH(QStringList, sent);
    QFETCH(bool, noDate);

    Fixture fx;
    for (const Row& r : kSendRows)
        fx.add(r);
    // Inserted into b, not through add(), so it stays out of paths and out of the sent comparison.
    if (noDate) {
        // A text no date reader takes, sorting before the limit as a date would.
        fx.cn.Execute(
            QStringLiteral("INSERT INTO FILES (cod_firma, des_file, des_fileonly, val_lunfile, "
                           "dat_ric, des_numdoc) VALUES (?, ?, 'x.xml', 100, '2021-02-30 10:00:00', '99')"),
            {MDB_FolderKey(fx.b), fx.b + QStringLiteral("x.xml")});
    }
    // The LastZIP entry is keyed by b's folder key; the window offers its value as the input
    // default, checked below.
    const QString key = QString::number(MDB_FolderKey(fx.b));
    if (!lastZip.isEmpty())
        Qor().IniWrite(QStringLiteral("ParamXML"), QStringLiteral("LastZIP_") + key, lastZip,
                       QStringLiteral("QOR_PLCR.INI"));
    B_Develop = true;
    F_XMLCompact& w = fx.window();
    // findText on b selects that folder; -1 selects none, which the BaseKey check confirms.
    w.setFoldIndex(folder ? w.Cmb_FoldXML->findText(fx.b) : -1);
    QCOMPARE(w.BaseKey(), folder ? key : QString());
    // Cleared so the status compared afterwards is only what the click wrote.
    w.setStatus(QString());

    ScriptedDialogs& d = fx.env.dialogs();
    d.acceptOkBoxes = true;
    if (confirm) d.answer(confirm);
    if (typed != QLatin1String("-")) d.answerInput(typed);
    const int beepsBefore = d.beeps;
    // allAnswered then proves every queued answer was consumed, for example that no input was read
    // after "declined".
    w.Cmd_OldDat_Click();

    QCOMPARE(d.messages(), messages);
    QVERIFY(d.allAnswered());
    // One beep for any run ending without status; two when it completes after an extra message, as
    // in "nothing up to the limit" (two messages, kDone).
    QCOMPARE(d.beeps - beepsBefore, status.isEmpty() ? 1 : (messages.size() > 1 ? 2 : 1));
    QCOMPARE(w.status(), status);
    QCOMPARE(fx.column(QStringLiteral("dat_send")), sent);
    if (noDate) {
        // The update's row count is 1 only if the x.xml row still has no send date.
        QCOMPARE(fx.cn.Execute(QStringLiteral("UPDATE FILES SET des_numdoc='99' WHERE des_fileonly='x.xml' "
                                              "AND dat_send IS NULL")),
                 1);
        QVERIFY(QString::fromUtf8(TestEnv::readFile(Pth_DebugLog))
                    .contains(QStringLiteral("data di ricezione non valida (")));
    }
    QVERIFY(!w.running());
    // Apart from the input box and the confirmation, every message box, "NESSUNA Fattura"
    // included, must carry the Critical icon.
    for (const ScriptedDialogs::Call& c : d.calls) {
        if (c.kind == QLatin1String("input")) {
            QCOMPARE(c.text, QStringLiteral("Data Ricezione Documento limite per Assegnazione Data :"));
            QCOMPARE(c.title, QStringLiteral("Asegnazione data di Invio a Commercialista"));
        } else if (c.text == kAsk) {
            QCOMPARE(c.style, vb::YesNo | vb::Question);
            QCOMPARE(c.title, F_XMLCompact::Caption());
        } else {
            QCOMPARE(c.icon(), int(vb::Critical));
        }
    }
    if (typed != QLatin1String("-")) QCOMPARE(d.inputDefaults, QStringList{lastZip});
    // A completed run opens exactly one view, TEST_OldFt with 30 columns, while the window is
    // still running.
    if (!status.isEmpty()) {
        QCOMPARE(fx.seen.size(), 1);
        QCOMPARE(fx.seen[0],
                 (QPair<QString, QString>{QStringLiteral("TEST_OldFt:30"), QStringLiteral("held")}));
    }
}

// Button 2 starts the repair and button 1 does nothing; outOfReach 1 closes the folder whole, 2
// leaves it at r--.
void TstXMLCompactDates::receptionDates_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<bool>("gone");       // one more row without a date, whose file is gone
    QTest::addColumn<int>(
        "outOfReach"); // two more, in a folder that may not be looked into: 1 closed, 2 at r--
    QTest::addColumn<bool>("replaced");   // one more, its file replaced by another of another length
    QTest::addColumn<int>("confirm");     // 0: not asked
    QTest::addColumn<bool>("repaired");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("status");

    const QString ask = QStringLiteral("Confermi assegnazione Data Ricevimento File ?");
    const QString done = QStringLiteral("Assegnazione Data Ricevomento Aggiornate !!");
    const QString left = QStringLiteral("lasciati senza data");
    QTest::newRow("right button repairs")
        << 2 << true << false << 0 << false << int(vb::Yes) << true << QStringList{ask} << done;
    QTest::newRow("a file gone: counted") << 2 << true << true << 0 << false << int(vb::Yes) << true
                                          << QStringList{ask} << done + undone(1, left);
    // The three are the gone row and both closed-folder rows; the 31/12/1999 one counts too, since
    // dates before 01/01/2000 are repaired like missing ones.
    QTest::newRow("a file gone and two out of reach: counted")
        << 2 << true << true << 1 << false << int(vb::Yes) << true << QStringList{ask}
        << done + undone(3, left);
    QTest::newRow("two files in a folder at r--: counted")
        << 2 << true << false << 2 << false << int(vb::Yes) << true << QStringList{ask}
        << done + undone(2, left);
    QTest::newRow("a file replaced by another of another length: counted, its row left")
        << 2 << true << false << 0 << true << int(vb::Yes) << true << QStringList{ask}
        << done + undone(1, left);
    QTest::newRow("declined") << 2 << true << true << 0 << false << int(vb::No) << false << QStringList{ask}
                              << "";
    QTest::newRow("left button does nothing")
        << 1 << true << true << 0 << false << 0 << false << QStringList{} << "";
    // Only the two plausible rows exist, so nothing qualifies, yet the status still reads done.
    QTest::newRow("nothing to repair")
        << 2 << false << false << 0 << false << int(vb::Yes) << false
        << QStringList{ask, QStringLiteral("Nessun file senza data di Ricezione !!")} << done;
}

void TstXMLCompactDates::receptionDates()
{
    QFETCH(int, button);
    QFETCH(bool, withRows);
    QFETCH(bool, gone);
    QFETCH(int, outOfReach);
    QFETCH(bool, replaced);
    QFETCH(int, confirm);
    QFETCH(bool, repaired);
    QFETCH(QStringList, messages);
    QFETCH(QString, status);

    Fixture fx;
    // Every written file gets this modification time, so a repaired row must read back exactly
    // this text.
    const QDateTime stamp = at(QStringLiteral("07/05/2023 11:22:33"));
    fx.add({false, "01/01/2000 00:00:00", ""}, false, stamp); // plausible: left
    fx.add({false, "02/02/2022 10:00:00", ""}, false, stamp);
    if (withRows) {
        fx.add({false, "", ""}, false, stamp);
        fx.add({false, "31/12/1999 23:59:59", ""}, false, stamp);
        // Repaired like the b rows, so this repair is not limited to a selected base folder.
        fx.add({true, "", ""}, false, stamp); // another base folder
    }
    // With withRows this is index 5, the path the log check below looks for.
    if (gone) fx.add({false, "", ""}, true);
    if (replaced) {
        fx.add({false, "", ""}, false, stamp);
        Doc other(QStringLiteral("ALTRA 9000"));
        other.destin = QStringLiteral("GAMMA SPA");
        // Rewriting with another document changes the length away from the row's val_lunfile, so
        // the row must stay undated.
        fx.env.writeFile(fx.paths.last(), invoiceXml(other));
    }
    const QString closed = fx.env.work() + QStringLiteral("chiusa/");
    if (outOfReach) {
        fx.add({false, "", ""}, false, stamp, closed);
        fx.add({false, "31/12/1999 23:59:59", ""}, false, stamp, closed);
        // When the folder cannot be closed or listed as required, the case is skipped rather than
        // failed.
        if (!fx.close(closed, outOfReach == 2)) QSKIP("a folder cannot be closed to this test here");
    }
    B_Develop = true;
    F_XMLCompact& w = fx.window();
    w.setStatus(QString());
    ScriptedDialogs& d = fx.env.dialogs();
    d.acceptOkBoxes = true;
    if (confirm) d.answer(confirm);
    w.Cmd_OldDat_MouseUp(button, 0, 0, 0);

    QCOMPARE(d.messages(), messages);
    QVERIFY(d.allAnswered());
    QCOMPARE(w.status(), status);
    const QString s = stamp.toString(kForm);
    // Built in the same order as the add() calls above.
    QStringList expected{"01/01/2000 00:00:00", "02/02/2022 10:00:00"};
    if (withRows)
        expected << (repaired ? s : QString()) << (repaired ? s : QStringLiteral("31/12/1999 23:59:59"))
                 << (repaired ? s : QString());
    if (gone) expected << QString();
    if (replaced) expected << QString();
    // Closed-folder rows keep what they had: NULL and 31/12/1999.
    if (outOfReach) expected << QString() << QStringLiteral("31/12/1999 23:59:59");
    QCOMPARE(fx.column(QStringLiteral("dat_ric")), expected);
    if (!messages.isEmpty() && confirm == vb::Yes) {
        QCOMPARE(d.calls[0].style, vb::YesNo | vb::Question);
        QCOMPARE(d.calls[0].title, F_XMLCompact::Caption());
        // value(0) yields an empty pair when no view was opened, so that case fails the comparison
        // too.
        QCOMPARE(fx.seen.value(0),
                 (QPair<QString, QString>{QStringLiteral("NoRIC:20"), QStringLiteral("held")}));
    }
    const QString log = QString::fromUtf8(TestEnv::readFile(Pth_DebugLog));
    // Each row left undated is named in the log with its reason.
    if (gone) QCOMPARE(log.contains(QStringLiteral("file non trovato : ") + fx.paths.value(5)), repaired);
    if (replaced)
        QVERIFY2(log.contains(QStringLiteral("file cambiato (lunghezza diversa) : ") + fx.paths.value(5)),
                 qPrintable(log));
    if (outOfReach)
        for (const QString& p : fx.paths.mid(fx.paths.size() - 2))
            QVERIFY2(log.contains(QStringLiteral("file non accessibile : ") + p), qPrintable(log));
}

QTEST_MAIN(TstXMLCompactDates)
#include "tst_xmlcompact_dates.moc"
