// The maintenance window's duplicate removal: which linked copies go, which stay and why,
// what the log and the status bar say, and how the run ends.
#include "archive/F_XMLCompact.h"
#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "archive/M_XML.h"
#include "foundation/M_MV.h"
#include "foundation/StartSettings.h"
#include "platform/Folders.h"
#include "qor/Cl_QOR.h"
#include "support/InvoiceMaker.h"
#include "support/PermissionsBind.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <optional>

#include <unistd.h>

using namespace ado;

// Qt test class whose private slots QTest runs one after another; each slot ending in _data fills
// the table that the slot of the same name without the suffix then runs once per row.
class TstXMLCompactCompact : public QObject
{
    Q_OBJECT
  private slots:
    // Each row describes one linked folder next to base folders b/ and b2/: which files exist,
    // what changes after the rows are recorded, and which files, count, log and end text must
    // follow.
    void whichCopiesGo_data();
    // Runs a single row: it builds the files and rows, applies the changes, answers Yes to the
    // question, then checks the files left, the untouched rest of the work folder, the count, the
    // end text and the log.
    void whichCopiesGo();
    // One run over three linked folders with mixed cases, then a second run over what is left. The
    // second run must delete nothing and must write a new stamp.
    void mixedFolderTwice();
    void linkedFolderNamedWithPipe();
    // Rows for the ways a run can end: declined, nothing linked, a whole-archive call with and
    // without a database error, and clicks that arrive during the run.
    void waysOut_data();
    void waysOut();
    void skippedToldWhenTheLogRefuses();
};

namespace
{
// The confirmation text the run must ask with; it is compared against the single scripted dialog
// call.
const QString kAsk = QStringLiteral("Confermi eliminazione files doppi ??");
// The end text ends with CRLF, so the count line that follows sits on a line of its own.
const QString kDone = QStringLiteral("Compattamento completato !!\r\n");
const QString kNone = kDone + QStringLiteral("(Nessun file eliminato.)");
// Builds the end text for n deletions; for example, n = 2 gives kDone followed by "( 2 Files
// Eliminati.)".
QString deletedText(int n)
{
    return kDone + QStringLiteral("( %1 Files Eliminati.)").arg(n);
}

// A small receipt: no number, date, issuer or type.
QByteArray receiptXml(const QString& id)
{
    // Only the identifier differs between receipts, so "R1" and "R22" differ in both content and
    // length.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ns3:RicevutaConsegna><IdentificativoSdI>" +
           id.toUtf8() + "</IdentificativoSdI></ns3:RicevutaConsegna>\n";
}

// Content of a file described as "<number>[;<issuer>]" an invoice, "~..." the same invoice's bytes
// reversed (same length, other content), "R<id>" a receipt, "@<sample>[#<number>#<new number>]"
// a sample file, with one invoice number changed.
QByteArray content(const QString& what)
{
    // A name split on '#' gives one part, or three when a number is replaced: "X#456#457" becomes
    // ["X","456","457"]. Only then is <Numero>456</Numero> rewritten to 457, which keeps the
    // length when both numbers have the same digit count.
    if (what.startsWith(QLatin1Char('@'))) {
        const QStringList parts = what.mid(1).split(QLatin1Char('#'));
        QByteArray b = TestEnv::readFile(QStringLiteral(PLICORA_FIXTURES "/fatturapa/") + parts[0]);
        if (parts.size() == 3)
            b.replace("<Numero>" + parts[1].toUtf8() + "</Numero>",
                      "<Numero>" + parts[2].toUtf8() + "</Numero>");
        return b;
    }
    // This call is recursive, so "~2" is invoice 2's bytes reversed: the same size, but no longer
    // an invoice. mixedFolderTwice relies on this for l/f2.xml.
    if (what.startsWith(QLatin1Char('~'))) {
        QByteArray b = content(what.mid(1));
        std::reverse(b.begin(), b.end());
        return b;
    }
    // The receipt check comes after '@' and '~', so only a leading R that is not part of those
    // forms makes a receipt.
    if (what.startsWith(QLatin1Char('R'))) return receiptXml(what.mid(1));
    // The text before the first ';' builds the Doc. section(';', 1) runs to the end of the text,
    // so an issuer such as "D'ANGELO SRL" is kept whole.
    Doc d(what.section(QLatin1Char(';'), 0, 0));
    if (what.contains(QLatin1Char(';'))) d.emitt = what.section(QLatin1Char(';'), 1);
    return invoiceXml(d);
}

// Every file under a folder (links not followed), relative path -> size.
QMap<QString, qint64> tree(const QString& root, const QString& skip = {})
{
    // Keys are paths relative to root, which ends in '/', so a file under the linked folder comes
    // out as "l/f1.xml". A skip of "l/" drops those files but keeps "lfatt1.xml" and
    // "l_fatt1.xml".
    QMap<QString, qint64> out;
    // Without FollowSymlinks the iterator does not descend into linked folders such as lb/, so a
    // base folder reached through a link is not counted twice.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString rel = p.mid(root.size());
        if (!skip.isEmpty() && rel.startsWith(skip)) continue;
        out.insert(rel, QFileInfo(p).size());
    }
    return out;
}

// Lists files and system entries sorted by name; directories are left out, so the folder
// l/sotto.xml never shows up here.
QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
}

// Turns a pattern in which only '*' is special into a regular expression: everything is escaped,
// then "\*" becomes ".*". The \A and \z anchors make it match the whole text, so "* , f1.xml"
// matches any text that ends in " , f1.xml", including text across line breaks.
bool globMatch(const QString& pattern, const QString& text)
{
    QString re = QRegularExpression::escape(pattern);
    re.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    return QRegularExpression(QStringLiteral("\\A") + re + QStringLiteral("\\z"),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// The three layout lines of a file read for the identity lookup: name, size, identity.
QStringList pipes(const QString& name, const QString& identity)
{
    // The first and third lines use '*' where the size appears, so no test depends on a byte
    // count. A receipt gives the identity "|||", because its identity fields are empty.
    return {QStringLiteral("      =---> ") + name + QLatin1Char('|') + name + QStringLiteral("|*"),
            QStringLiteral("      =---> ") + name + QStringLiteral("|*|") + identity + QLatin1Char('|'),
            QStringLiteral("      =---> ") + name + QStringLiteral("| *|")};
}

// Holds one work folder with base folders b/ and b2/, which are recorded in DIRBASE, and a linked
// folder l/, which only enters through link(). It also holds the database connection and every
// global change a test makes, and its destructor undoes them.
struct Fixture {
    TestEnv env;
    Connection cn;
    QString w, b, b2, l;
    // Taken at construction, before the "cwd" row moves the current folder, and restored first on
    // destruction.
    QString oldCwd = QDir::currentPath();
    // Set by makeUndeletable, so that the destructor gives l/ its write bit back before the work
    // folder is cleaned.
    bool undeletable = false;
    // The locking helpers emplace this and give up, leading the test to skip, when active() is
    // false.
    std::optional<PermissionsBind> perms;
    QString locked;     // a folder made unreadable
    QByteArray rawName; // a file whose name is not UTF-8

    Fixture()
    {
        // The paths derive from G_DirApp, so they are set before the database file or the debug
        // log is touched.
        G_DirApp = Folders::appDir();
        G_DirWin = Folders::windowsDir();
        Pth_DebugLog = G_DirApp + QStringLiteral("XMLGESTALO_Debug.LOG");
        Pth_DirTmpMDB = G_DirApp + QStringLiteral("DIR_TMP.MDB");
        B_Develop = false;
        w = env.work();
        b = w + QStringLiteral("b/");
        b2 = w + QStringLiteral("b2/");
        l = w + QStringLiteral("l/");
        for (const QString& f : {b, b2, l})
            QDir().mkpath(f);
        // Creates a database file at Pth_DirTmpMDB, opens this fixture's own connection on it, and
        // prepares the tables that the rows below are written to.
        MDB_Create(Pth_DirTmpMDB);
        cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
        Upd_Tabs_Compact(cn);
        // Only b/ and b2/ are base folders; their keys come from MDB_FolderKey of the exact path
        // text.
        for (const QString& f : {b, b2})
            cn.Execute(QStringLiteral("INSERT INTO DIRBASE (cod_firma, des_cartella) VALUES (?, ?)"),
                       {MDB_FolderKey(f), f});
    }
    ~Fixture()
    {
        // Runs in an order where the current folder comes back first and the removal hook is
        // cleared. Then write rights return and moved or locked folders are restored, before the
        // connection closes and the window unloads.
        QDir::setCurrent(oldCwd);
        XMLCompact_SetRemoveForTests({});
        if (undeletable) QFile::setPermissions(l, QFile::permissions(l) | QFileDevice::WriteOwner);
        unlock();
        // Qt cannot list a name that is not UTF-8, so the file is removed by its raw bytes.
        if (!rawName.isEmpty()) ::unlink(rawName.constData());
        if (cn.State() == adStateOpen) cn.Close();
        if (F_XMLCompact::isLoaded()) F_XMLCompact::instance().Unload();
        // Deletes objects scheduled with deleteLater now, so they are gone before the next fixture
        // builds its window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // "folder/name=content" relative to the work folder.
    void make(const QString& file)
    {
        // "b/f.xml=1" splits into the path "b/f.xml" and the content spec "1"; the spec never
        // holds '='.
        env.writeFile(w + file.section(QLatin1Char('='), 0, 0), content(file.section(QLatin1Char('='), 1)));
    }
    // Stores the linked folder text exactly as given, whether it has no closing slash, is empty,
    // is "./b" or goes through a link. The test rows depend on the text being kept unchanged.
    void link(const QString& base, const QString& stored)
    {
        cn.Execute(
            QStringLiteral("INSERT INTO DIRSUB (cod_firma_base, cod_firma, des_cartella, num_cartella) "
                           "VALUES (?, ?, ?, 1)"),
            {MDB_FolderKey(base), MDB_FolderKey(stored), stored});
    }
    // A FILES row for a file as the refresh writes one, under the given key.
    void row(qint32 key, const QString& path)
    {
        // The header is read from the file as it is now, but the key is chosen freely. This lets a
        // row be filed under a folder other than the file's own.
        XML_Stru rec;
        XML_ReadHeader(path, rec);
        cn.Execute(
            QStringLiteral("INSERT INTO FILES (cod_firma, des_file, des_fileonly, val_lunfile, "
                           "des_numdoc, des_datdoc, des_emit, cod_tipodoc_min) VALUES (?,?,?,?,?,?,?,?)"),
            {key, path, rec.NomeFileSolo(), rec.LenFile(), rec.NumDoc(), rec.datdoc(), rec.Emitt(),
             rec.TipoDoc()});
    }
    // A removal that fails for the linked folder's files: a read-only folder, or as root
    // (who deletes anything) the hook.
    void makeUndeletable()
    {
        undeletable = true;
        // Root bypasses folder permissions, so for root a removal hook fails only for paths under
        // l/ and removes every other path normally.
        if (geteuid() == 0) {
            const QString folder = l;
            XMLCompact_SetRemoveForTests([folder](const QString& path, QString* error) {
                if (path.startsWith(folder)) {
                    if (error) *error = QStringLiteral("Permesso negato");
                    return false;
                }
                return QFile::remove(path);
            });
        } else {
            // Without the write bit on the folder, no file inside it can be unlinked.
            QFile::setPermissions(l, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    // The folder loses its read right (its files can still be reached by name); false when
    // its listing cannot be refused here.
    bool lock(const QString& folder)
    {
        perms.emplace();
        if (!perms->active()) return false;
        locked = folder;
        // The write and search bits stay but the read bit goes, so the folder cannot be listed.
        // listingRefused then confirms whether that took effect.
        QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return PermissionsBind::listingRefused(folder);
    }
    // The folder keeps the right to read its names and loses the one to reach its files
    // (r--); false when that cannot be had here.
    bool lockFiles(const QString& folder)
    {
        // The names are read before the search bit goes, and the first one is used to probe
        // whether files really are out of reach. An empty folder gives false.
        const QStringList inside = QDir(folder).entryList(QDir::Files);
        perms.emplace();
        if (!perms->active() || inside.isEmpty()) return false;
        locked = folder;
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return PermissionsBind::reachRefused(folder + inside.first());
    }
    // The folder is closed by the run's first deletion there, its names read long before.
    bool closeAfterDelete(const QString& folder)
    {
        perms.emplace();
        if (!perms->active()) return false;
        locked = folder;
        // Every path is really removed. The first removal under the folder then strips all its
        // permissions, so the later files there can no longer be reached; with a1, a2 and a3 this
        // leaves one deletion and two unreadable files.
        XMLCompact_SetRemoveForTests([folder](const QString& path, QString* error) {
            const bool removed = QFile::remove(path);
            if (!removed && error) *error = QStringLiteral("rimozione fallita");
            // The folder is closed even when the removal failed, as long as the path lies under
            // it.
            if (path.startsWith(folder)) QFile::setPermissions(folder, QFileDevice::Permissions());
            return removed;
        });
        return true;
    }
    // The folder is moved away by the run's first deletion there (a share unmounted); it
    // comes back with unlock.
    QString movedFrom, movedTo;
    void moveAfterDelete(const QString& folder)
    {
        movedFrom = folder;
        movedTo = w + QStringLiteral("spostata/");
        // Captures this so that unlock can read movedFrom and movedTo. The hook never fills the
        // error text.
        XMLCompact_SetRemoveForTests([this](const QString& path, QString*) {
            const bool removed = QFile::remove(path);
            if (path.startsWith(movedFrom)) QDir().rename(movedFrom, movedTo);
            return removed;
        });
    }
    void unlock()
    {
        // Puts a moved folder back, then gives the locked folder rwx for its owner. It is called
        // by the test right after the run and again by the destructor; clearing locked and
        // checking that movedTo exists make the second call do nothing.
        if (!movedTo.isEmpty() && QFileInfo::exists(movedTo)) QDir().rename(movedTo, movedFrom);
        if (locked.isEmpty()) return;
        QFile::setPermissions(locked,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        locked.clear();
    }
    F_XMLCompact& window()
    {
        F_XMLCompact& f = F_XMLCompact::instance();
        f.Show();
        // Selects base folder b by its text in the combo box; every test here links its folders
        // under b.
        f.setFoldIndex(f.Cmb_FoldXML->findText(b));
        return f;
    }
    static QStringList logLines()
    {
        QStringList out;
        const QString text = QString::fromUtf8(TestEnv::readFile(Pth_DebugLog));
        // Each line loses its first 20 characters, the date and time in front, before it is
        // compared.
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << line.mid(20); // the date and time in front
        // The run's own lines: the window writes its own when it opens.
        return out.mid(qMax(0, out.lastIndexOf(QStringLiteral("==========  Inizio CMD_COMPACT"))));
    }
};

void compareLog(const QStringList& actual, const QStringList& expected)
{
    // The logs must have the same number of lines, and each actual line must match its expected
    // line as a glob. When they differ, both logs are printed before the check fails.
    bool same = actual.size() == expected.size();
    for (int i = 0; same && i < actual.size(); ++i)
        same = globMatch(expected[i], actual[i]);
    if (!same) {
        qWarning().noquote() << "log:\n" + actual.join(QLatin1Char('\n'));
        qWarning().noquote() << "expected:\n" + expected.join(QLatin1Char('\n'));
    }
    QVERIFY(same);
}

} // namespace

void TstXMLCompactCompact::whichCopiesGo_data()
{
    // Work-folder relative: the linked folder as DIRSUB stores it ("-" : the base folder
    // through a symbolic link "lb"), the files made before the base folders are recorded,
    // the changes made after, the linked folder's files left, the count, the log after
    // "Inizio CMD_COMPACT" ("<W>" the work folder, "*" any text).
    QTest::addColumn<QString>("linked");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("log");

    // The leading spaces and punctuation are part of each log line, and compareLog matches whole
    // lines, so every prefix must keep its exact spacing.
    const QString dir = QStringLiteral("            Cartella : <W>l/");
    const QString del = QStringLiteral("  *** File in Cacellazione : ");
    const QString deep = QStringLiteral("  +++ Approfondimento File : ");
    const QString other = QStringLiteral("        *** File in Cacellazione con altro nome : ");
    const QString none = QStringLiteral("  !!! Nessuna copia archiviata presente : ");
    const QString same = QStringLiteral("  !!! Cartella collegata uguale a Cartella Base, saltata : ");
    const QString differs = QStringLiteral("  !!! Contenuto diverso dalla copia archiviata : ");
    // The identity line the lookup logs for invoice 1, with its fields in the order the log shows
    // them.
    const QString id1 = QStringLiteral("TD01|1|2024-01-10|ALFA SRL");
    const QString unread = QStringLiteral("  !!! IMPOSSIBILE LEGGERE IL FILE : <W>l/");
    // %1 takes the number of files that could not be read, as in partly.arg(2).
    const QString partly = QStringLiteral(
        "  !!! Cartella collegata non letta per intero, saltata : <W>l/ (%1 Files non leggibili)");

    // Invoice 2 under invoice 1's name: one digit apart, the same length.
    QTest::newRow("same name and length, one byte different: read and kept")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=2"} << QStringList{} << QStringList{"fatt1.xml"}
        << 0
        << (QStringList{dir, differs + "fatt1.xml", deep + "fatt1.xml"} +
            pipes("fatt1.xml", QStringLiteral("TD01|2|2024-01-10|ALFA SRL")) + QStringList{none + "fatt1.xml"});
    // flip swaps EUR for USD: the length stays the same but the bytes change, while the invoice's
    // identity does not. The copy with the same name therefore goes by identity, through the
    // "other name" line.
    QTest::newRow("same name and length, other bytes, the same invoice: deleted by identity")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1"} << QStringList{"flip:l/fatt1.xml"}
        << QStringList{} << 1
        << (QStringList{dir, differs + "fatt1.xml", deep + "fatt1.xml"} + pipes("fatt1.xml", id1) +
            QStringList{other + "fatt1.xml"});
    // The row still names b/fatt1.xml, but the file is gone, so nothing holds the invoice any more
    // and the linked copy stays.
    QTest::newRow("archived copy gone")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1"} << QStringList{"rm:b/fatt1.xml"}
        << QStringList{"fatt1.xml"} << 0
        << (QStringList{dir, deep + "fatt1.xml"} + pipes("fatt1.xml", id1) + QStringList{none + "fatt1.xml"});
    // grow appends eight bytes, so the archived copy no longer has the length its row recorded.
    QTest::newRow("archived copy changed size")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1"} << QStringList{"grow:b/fatt1.xml"}
        << QStringList{"fatt1.xml"} << 0
        << (QStringList{dir, deep + "fatt1.xml"} + pipes("fatt1.xml", id1) + QStringList{none + "fatt1.xml"});
    // The rows tell where the archived copies were; only what they hold now keeps an invoice.
    // The log of a linked file read and kept (first "differs": its name matched a copy).
    const auto kept = [&](const QString& name, const QString& identity, const QStringList& first = {}) {
        return QStringList{dir} + first + QStringList{deep + name} + pipes(name, identity) +
               QStringList{none + name};
    };
    // put writes invoice 2 over b/fatt1.xml with the same length, after the rows were written, so
    // the rows still describe invoice 1 there.
    QTest::newRow(
        "archived copy overwritten by another invoice of the same length: the linked original stays")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1"} << QStringList{"put:b/fatt1.xml=2"}
        << QStringList{"fatt1.xml"} << 0 << kept("fatt1.xml", id1, {differs + "fatt1.xml"});
    QTest::newRow("archived copy overwritten, the linked original under another name stays")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/copia.xml=1"} << QStringList{"put:b/fatt1.xml=2"}
        << QStringList{"copia.xml"} << 0 << kept("copia.xml", id1);
    // b2/ was recorded before the move, so no row names altro.xml; the row for b/fatt1.xml points
    // at a file that is gone.
    QTest::newRow("archived copy moved away")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/copia.xml=1"} << QStringList{"mv:b/fatt1.xml=b2/altro.xml"}
        << QStringList{"copia.xml"} << 0 << kept("copia.xml", id1);
    const QString batch = QStringLiteral("  !!! File con più fatture, eliminato solo se identico : ");
    const QString id03 = QStringLiteral("TD01|123|2014-12-18|SOCIETA' ALPHA SRL");
    // "#456#457" renumbers one invoice in the batch. The identity shown, id03, is unchanged, yet
    // the file stays because a batch goes only when it is identical.
    QTest::newRow("batch with its second invoice changed: kept")
        << "l/"
        << QStringList{"b/lotto.xml=@IT01234567890_FPR03.xml", "l/lotto.xml=@IT01234567890_FPR03.xml#456#457"}
        << QStringList{} << QStringList{"lotto.xml"} << 0
        << (QStringList{dir, differs + "lotto.xml", deep + "lotto.xml"} + pipes("lotto.xml", id03) +
            QStringList{batch + "lotto.xml", none + "lotto.xml"});
    // The bytes are identical to the archived batch, so the batch goes even though its name
    // differs.
    QTest::newRow("batch, the archived bytes under another name: deleted")
        << "l/" << QStringList{"b/lotto.xml=@IT01234567890_FPR03.xml", "l/copia.xml=@IT01234567890_FPR03.xml"}
        << QStringList{} << QStringList{} << 1
        << (QStringList{dir, deep + "copia.xml"} + pipes("copia.xml", id03) +
            QStringList{batch + "copia.xml", other + "copia.xml"});
    // "./b" names base folder b by another text, so the whole linked folder is skipped and nothing
    // in it is deleted.
    QTest::newRow("linked folder is the base folder by another spelling")
        << "./b" << QStringList{"b/fatt1.xml=1", "b/fatt2.xml=2"} << QStringList{} << QStringList{} << 0
        << QStringList{"            Cartella : <W>./b/", same + "<W>./b/"};
    // The "-" spec makes the test create the symbolic link lb pointing at b and store "lb/" as the
    // linked folder.
    QTest::newRow("linked folder is the base folder through a link")
        << "-" << QStringList{"b/fatt1.xml=1"} << QStringList{} << QStringList{} << 0
        << QStringList{"            Cartella : <W>lb/", same + "<W>lb/"};
    QTest::newRow("linked folder is another base folder")
        << "b2/" << QStringList{"b2/fatt1.xml=1", "b/fatt1.xml=1"} << QStringList{} << QStringList{} << 0
        << QStringList{"            Cartella : <W>b2/", same + "<W>b2/"};
    // One row is filed under l/'s key and one under b/'s key, but both describe the linked file
    // itself, so neither counts as an archived copy and both files stay.
    QTest::newRow("only the linked files' own rows")
        << "l/" << QStringList{"l/fatt1.xml=1", "l/fatt2.xml=2"}
        << QStringList{"own:l/fatt1.xml", "own:l/fatt2.xml"} << QStringList{"fatt1.xml", "fatt2.xml"} << 0
        << (QStringList{dir, deep + "fatt1.xml"} + pipes("fatt1.xml", id1) +
            QStringList{none + "fatt1.xml", deep + "fatt2.xml"} +
            pipes("fatt2.xml", QStringLiteral("TD01|2|2024-01-10|ALFA SRL")) +
            QStringList{none + "fatt2.xml"});
    // Receipts with different identifiers differ in content and length, and their identity is
    // empty, so neither check matches.
    QTest::newRow("a receipt beside another receipt's row")
        << "l/" << QStringList{"b/rc_1.xml=R1", "l/rc_22.xml=R22"} << QStringList{}
        << QStringList{"rc_22.xml"} << 0
        << (QStringList{dir, deep + "rc_22.xml"} + pipes("rc_22.xml", QStringLiteral("|||")) +
            QStringList{none + "rc_22.xml"});
    QTest::newRow("same invoice under another name in the base folder")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/copia.xml=1"} << QStringList{} << QStringList{} << 1
        << (QStringList{dir, deep + "copia.xml"} + pipes("copia.xml", id1) +
            QStringList{other + "copia.xml"});
    QTest::newRow("same invoice under another name in another base folder")
        << "l/" << QStringList{"b2/fatt1.xml=1", "l/copia.xml=1"} << QStringList{} << QStringList{} << 1
        << (QStringList{dir, deep + "copia.xml"} + pipes("copia.xml", id1) +
            QStringList{other + "copia.xml"});
    // The names sort a_copia before b_rotto, so the deletion happens first. The unreadable file
    // then adds one failure and one partly skipped folder to the end text; "(*)" stands for any
    // reason.
    QTest::newRow("an unreadable file after one deleted by identity")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/a_copia.xml=1"} << QStringList{"unreadable:l/b_rotto.xml"}
        << QStringList{"b_rotto.xml"} << 1
        << (QStringList{dir, deep + "a_copia.xml"} + pipes("a_copia.xml", id1) +
            QStringList{other + "a_copia.xml", deep + "b_rotto.xml", unread + "b_rotto.xml (*)",
                        partly.arg(1)});
    // With r--, both names are listed but neither file can be opened, so nothing is deleted, even
    // fatt1.xml, which has a copy.
    QTest::newRow("linked folder at r--: its names read, its files out of reach")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1", "l/fatt2.xml=2"}
        << QStringList{"lockfiles:l/"} << QStringList{"fatt1.xml", "fatt2.xml"} << 0
        << QStringList{dir, unread + "fatt1.xml (accesso negato)", unread + "fatt2.xml (accesso negato)",
                       partly.arg(2)};
    // a1 goes by name and length, and that deletion closes the folder, so a2 and a3 are reported
    // unreadable and the count stays at 1.
    QTest::newRow("linked folder closed in the middle of the run")
        << "l/"
        << QStringList{"b/a1.xml=1", "b/a2.xml=2", "b/a3.xml=3", "l/a1.xml=1", "l/a2.xml=2", "l/a3.xml=3"}
        << QStringList{"closeafter:l/"} << QStringList{"a2.xml", "a3.xml"} << 1
        << QStringList{dir, del + "a1.xml", unread + "a2.xml (accesso negato)",
                       unread + "a3.xml (accesso negato)", partly.arg(2)};
    // The same as the row above, but the folder moves away instead of closing, so each later file
    // is reported with the "folder not found" reason.
    QTest::newRow("linked folder moved away in the middle of the run")
        << "l/"
        << QStringList{"b/a1.xml=1", "b/a2.xml=2", "b/a3.xml=3", "l/a1.xml=1", "l/a2.xml=2", "l/a3.xml=3"}
        << QStringList{"moveafter:l/"} << QStringList{"a2.xml", "a3.xml"} << 1
        << QStringList{dir, del + "a1.xml", unread + "a2.xml (cartella non trovata)",
                       unread + "a3.xml (cartella non trovata)", partly.arg(2)};
    // The stored text lacks its slash, yet only l/fatt1.xml goes. "lfatt1.xml" and "l_fatt1.xml"
    // share the text prefix, and the tree comparison shows they stay untouched.
    QTest::newRow("linked folder stored without its closing slash")
        << "l" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1", "lfatt1.xml=1", "l_fatt1.xml=1"}
        << QStringList{} << QStringList{} << 1 << QStringList{dir, del + "fatt1.xml"};
    // The "cwd" change makes the work folder's cwd/ the current folder. With an empty stored text,
    // its duplicates must survive, which the tree comparison checks.
    QTest::newRow("linked folder empty: the current folder stays as it is")
        << "" << QStringList{"b/fatt1.xml=1", "cwd/fatt1.xml=1", "cwd/copia.xml=1"} << QStringList{"cwd"}
        << QStringList{} << 0
        << QStringList{"            Cartella : ", "  !!! Cartella collegata non accessibile, saltata : "};
    QTest::newRow("linked folder gone")
        << "gone/" << QStringList{"b/fatt1.xml=1"} << QStringList{} << QStringList{} << 0
        << QStringList{"            Cartella : <W>gone/",
                       "  !!! Cartella collegata non accessibile, saltata : <W>gone/"};
    QTest::newRow("linked folder without the right to read it")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1"} << QStringList{"lockdir:l"}
        << QStringList{"fatt1.xml"} << 0
        << QStringList{dir, "  !!! Cartella collegata non accessibile, saltata : <W>l/*"};
    QTest::newRow("a name that is not UTF-8 beside a copy deleted")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1"} << QStringList{"rawname:l/"} << QStringList{}
        << 1
        << QStringList{dir, "   *** Nome file non valido (non UTF-8), saltato : <W>l/fattura_è.xml",
                       del + "fatt1.xml"};
    // Both removals fail, so both files stay, the count is 0, and each failure is logged right
    // after the line announcing that file.
    QTest::newRow("a file that cannot be deleted stays and is not counted")
        << "l/" << QStringList{"b/fatt1.xml=1", "l/fatt1.xml=1", "l/copia.xml=1"} << QStringList{"locked"}
        << QStringList{"copia.xml", "fatt1.xml"} << 0
        << (QStringList{dir, deep + "copia.xml"} + pipes("copia.xml", id1) +
            QStringList{other + "copia.xml", "  !!! IMPOSSIBILE ELIMINARE IL FILE : <W>l/copia.xml",
                        del + "fatt1.xml", "  !!! IMPOSSIBILE ELIMINARE IL FILE : <W>l/fatt1.xml"});
    // Apostrophes and an accented letter in names and issuers must reach the log unchanged. The
    // two deletions are one by name and length and one by identity.
    QTest::newRow("quotes and accents in names and issuers")
        << "l/"
        << QStringList{"b/fattura d'acquisto è.xml=7;CAFFÈ D'ORO SRL",
                       "l/fattura d'acquisto è.xml=7;CAFFÈ D'ORO SRL",
                       "l/l'altra copia.xml=7;CAFFÈ D'ORO SRL"}
        << QStringList{} << QStringList{} << 2
        << (QStringList{dir, del + "fattura d'acquisto è.xml", deep + "l'altra copia.xml"} +
            pipes("l'altra copia.xml", QStringLiteral("TD01|7|2024-01-10|CAFFÈ D'ORO SRL")) +
            QStringList{other + "l'altra copia.xml"});
}

void TstXMLCompactCompact::whichCopiesGo()
{
    QFETCH(QString, linked);
    QFETCH(QStringList, files);
    QFETCH(QStringList, after);
    QFETCH(QStringList, left);
    QFETCH(int, deleted);
    QFETCH(QStringList, log);

    Fixture fx;
    for (const QString& f : files)
        fx.make(f);
    // "-" is replaced by the link lb/, and an empty spec stores empty text rather than the bare
    // work folder.
    QString stored = fx.w + linked;
    if (linked == QLatin1String("-")) {
        QVERIFY(QFile::link(fx.b, fx.w + QStringLiteral("lb")));
        stored = fx.w + QStringLiteral("lb/");
    } else if (linked.isEmpty()) {
        stored.clear();
    }
    // The link is stored before the rows are written. The changes in `after` come later, so they
    // leave the rows stale on purpose.
    fx.link(fx.b, stored);
    MDB_UpdFiles(fx.cn, MDB_FolderKey(fx.b));
    MDB_UpdFiles(fx.cn, MDB_FolderKey(fx.b2));
    for (const QString& a : after) {
        // The text before ':' is the action and the rest is relative to the work folder; "cwd" has
        // no ':', so its path is the work folder itself.
        const QString what = a.section(QLatin1Char(':'), 0, 0), path = fx.w + a.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("rm")) {
            QVERIFY(QFile::remove(path));
        } else if (what == QLatin1String("put")) {
            fx.env.writeFile(path.section(QLatin1Char('='), 0, 0),
                             content(path.section(QLatin1Char('='), 1)));
        } else if (what == QLatin1String("mv")) {
            QVERIFY(QFile::rename(path.section(QLatin1Char('='), 0, 0),
                                  fx.w + path.section(QLatin1Char('='), 1)));
        } else if (what == QLatin1String("grow")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write("<!-- -->");
        } else if (what == QLatin1String("own")) {
            // Its own folder's key and, as a colliding key would, the base folder's.
            fx.row(MDB_FolderKey(fx.l), path);
            fx.row(MDB_FolderKey(fx.b), path);
        } else if (what == QLatin1String("flip")) {
            // The same length and the same invoice, another currency code.
            QByteArray bytes = TestEnv::readFile(path);
            QVERIFY(bytes.contains("<Divisa>EUR</Divisa>"));
            fx.env.writeFile(path, bytes.replace("<Divisa>EUR</Divisa>", "<Divisa>USD</Divisa>"));
        } else if (what == QLatin1String("unreadable")) {
            QVERIFY(!TestEnv::unreadableFile(path, QByteArray(500, 'x')).isEmpty());
        } else if (what == QLatin1String("locked")) {
            fx.makeUndeletable();
        } else if (what == QLatin1String("cwd")) {
            QVERIFY(QDir::setCurrent(fx.w + QStringLiteral("cwd")));
        } else if (what == QLatin1String("rawname")) {
            // Qt's listing does not show it: it is looked for by its bytes.
            fx.rawName = QFile::encodeName(path) + "fattura_\xE8.xml";
            if (!TestEnv::writeRawName(path, "fattura_\xE8.xml", content(QStringLiteral("1"))))
                QSKIP("a name that is not UTF-8 cannot be written here");
        } else if (what == QLatin1String("lockdir")) {
            if (!fx.lock(path)) QSKIP("a folder's listing cannot be refused here");
        } else if (what == QLatin1String("lockfiles")) {
            if (!fx.lockFiles(path)) QSKIP("a folder's files cannot be put out of reach here");
        } else if (what == QLatin1String("moveafter")) {
            fx.moveAfterDelete(path);
        } else if (what == QLatin1String("closeafter")) {
            if (!fx.closeAfterDelete(path)) QSKIP("permissions cannot be made to count here");
        }
    }
    // Everything outside l/ is snapshotted before the run, so the later comparison shows that base
    // copies, links and the cwd/ files are left exactly as they were.
    const QMap<QString, qint64> others = tree(fx.w, QStringLiteral("l/"));
    QFile::remove(Pth_DebugLog);

    F_XMLCompact& w = fx.window();
    QCOMPARE(w.Lst_FoldSub->count(), 1);
    ScriptedDialogs& d = fx.env.dialogs();
    d.answer(vb::Yes);
    // Set to a value no row expects, so the result can only come from a count that the run starts
    // from zero.
    w.N_Deleted = 99;
    const int beeps = d.beeps;
    w.Cmd_Compact_Click();
    // Unlocked before the checks so that names() can list l/ again.
    fx.unlock();

    QCOMPARE(d.calls.size(), 1);
    QCOMPARE(d.calls[0].text, kAsk);
    QCOMPARE(d.calls[0].style, vb::YesNo | vb::Question);
    // The default button must be the first one.
    QCOMPARE(d.calls[0].defaultButton(), 0);
    QCOMPARE(d.calls[0].title, F_XMLCompact::Caption());
    // A single beep at the end of the run, and none for the question.
    QCOMPARE(d.beeps - beeps, 1);
    QCOMPARE(names(fx.l), left);
    // The file whose name is not UTF-8 is skipped, not removed.
    if (!fx.rawName.isEmpty()) QCOMPARE(::access(fx.rawName.constData(), F_OK), 0);
    QCOMPARE(tree(fx.w, QStringLiteral("l/")), others);
    QCOMPARE(w.N_Deleted, deleted);
    // The end text adds what was left undone: each folder the log says was skipped, each
    // file it could not read or delete.
    QString undone;
    // Derived from the expected log: lines with ", saltata : " count skipped folders, and lines
    // with "IMPOSSIBILE " or "non valido" count failures. For the unreadable-file row, 1 and 1
    // give deletedText(1) followed by both suffixes.
    const qsizetype skipped = log.filter(QStringLiteral(", saltata : ")).size();
    const qsizetype failed = log.filter(QRegularExpression(QStringLiteral("IMPOSSIBILE |non valido"))).size();
    if (skipped)
        undone +=
            QStringLiteral("\r\n( %1 Cartelle collegate saltate: vedere XMLGESTALO_Debug.LOG )").arg(skipped);
    if (failed)
        undone +=
            QStringLiteral("\r\n( %1 Files non esaminati o non eliminati: vedere XMLGESTALO_Debug.LOG )")
                .arg(failed);
    QCOMPARE(w.status(), (deleted ? deletedText(deleted) : kNone) + undone);
    QStringList expected{QStringLiteral("==========  Inizio CMD_COMPACT")};
    for (const QString& line : log)
        expected << QString(line).replace(QStringLiteral("<W>"), fx.w);
    compareLog(Fixture::logLines(), expected);
    // However a row ends, the window must come back idle, with no wait label and no wait cursor.
    QVERIFY(!w.running());
    QVERIFY(!w.Lbl_Wait->isVisible());
    QVERIFY(w.cursor().shape() != Qt::WaitCursor);
}

void TstXMLCompactCompact::mixedFolderTwice()
{
    Fixture fx;
    // The run's stamp is read back as this time, "10/12/2026 09:15:42".
    fx.env.clock().set(QDateTime(QDate(2026, 12, 10), QTime(9, 15, 42)));
    const QString l2 = fx.w + QStringLiteral("l2/");
    // In l/, f1, "altro f3", g4 and f7 go, while f2 (reversed), x5 (its archived g5 removed), rc_9
    // and f6 stay. In l2/, f1 and gx (invoice 4, like b2/g4) go and f7 stays: six deletions in
    // all.
    for (const char* f : {"b/f1.xml=1", "b/f2.xml=2", "b/f3.xml=3;D'ANGELO SRL", "b/rc_1.xml=R1",
                          "b2/g4.xml=4", "b2/g5.xml=5", "l/f1.xml=1", "l/f2.xml=~2",
                          "l/altro f3.xml=3;D'ANGELO SRL", "l/g4.xml=4", "l/x5.xml=5", "l/rc_9.xml=R9",
                          "l/f6.xml=6", "l/f7.xml=7", "l2/f1.xml=1", "l2/f7.xml=7", "l2/gx.xml=4"})
        fx.make(QString::fromUtf8(f));
    // A folder with a file-like name inside the linked folder must be neither listed nor removed.
    QVERIFY(QDir().mkpath(fx.l + QStringLiteral("sotto.xml")));
    // Three linked folders under b: l/ itself, base folder b2 through the link lb2/, and l2 stored
    // without its slash.
    QVERIFY(QFile::link(fx.b2, fx.w + QStringLiteral("lb2")));
    fx.link(fx.b, fx.l);
    fx.link(fx.b, fx.w + QStringLiteral("lb2/"));
    fx.link(fx.b, fx.w + QStringLiteral("l2"));
    MDB_UpdFiles(fx.cn, MDB_FolderKey(fx.b));
    MDB_UpdFiles(fx.cn, MDB_FolderKey(fx.b2));
    fx.row(MDB_FolderKey(fx.b), fx.l + QStringLiteral("f6.xml")); // the linked file's own row
    fx.row(MDB_FolderKey(l2), l2 + QStringLiteral("f7.xml"));     // l2 once a base folder
    QVERIFY(QFile::remove(fx.b2 + QStringLiteral("g5.xml")));     // its row stays

    // What every file was before the run: name and length, and invoice identity.
    struct Seen {
        QString name;
        qint64 size;
        QString identity;
    };
    QMap<QString, Seen> before;
    // An empty NumDoc gives an empty identity, so receipts and the reversed file can only survive
    // by name and length.
    for (auto it = QDirIterator(fx.w, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString p = it.next();
        XML_Stru rec;
        XML_ReadHeader(p, rec);
        const QString identity = rec.NumDoc().isEmpty()
                                     ? QString()
                                     : rec.NumDoc() + QLatin1Char('|') + rec.datdoc() + QLatin1Char('|') +
                                           rec.Emitt() + QLatin1Char('|') + rec.TipoDoc();
        before.insert(p, {QFileInfo(p).fileName(), QFileInfo(p).size(), identity});
    }
    const QMap<QString, qint64> bases = tree(fx.b), bases2 = tree(fx.b2);

    F_XMLCompact& w = fx.window();
    QCOMPARE(w.Lst_FoldSub->count(), 3);
    ScriptedDialogs& d = fx.env.dialogs();
    // One Yes answer for each of the two runs.
    d.answer(vb::Yes).answer(vb::Yes);
    w.Cmd_Compact_Click();

    QCOMPARE(tree(fx.b), bases);
    QCOMPARE(tree(fx.b2), bases2);
    int gone = 0;
    // Every file that went must leave another file that still exists with the same name and size,
    // or with the same non-empty identity; a file never counts as its own survivor.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (QFileInfo::exists(it.key())) continue;
        ++gone;
        bool survivor = false;
        for (auto s = before.cbegin(); !survivor && s != before.cend(); ++s)
            survivor = s.key() != it.key() && QFileInfo::exists(s.key()) &&
                       ((s->name == it->name && s->size == it->size) ||
                        (!it->identity.isEmpty() && s->identity == it->identity));
        QVERIFY2(survivor, qPrintable(it.key()));
    }
    // f2.xml has f2's name and length but not its bytes: it is read, and no invoice is it.
    const QStringList kept{"f2.xml", "f6.xml", "rc_9.xml", "x5.xml"};
    QCOMPARE(names(fx.l), kept);
    QCOMPARE(names(l2), (QStringList{"f7.xml"}));
    QVERIFY(QFileInfo(fx.l + QStringLiteral("sotto.xml")).isDir());
    QCOMPARE(gone, 6);
    QCOMPARE(w.N_Deleted, gone);
    // lb2/ is a base folder through a link: left alone, and the end says so.
    const QString baseSkipped =
        QStringLiteral("\r\n( 1 Cartelle collegate saltate: vedere XMLGESTALO_Debug.LOG )");
    QCOMPARE(w.status(), deletedText(gone) + baseSkipped);
    const QString stamp = QStringLiteral("10/12/2026 09:15:42");
    QCOMPARE(Qor().IniRead(QStringLiteral("ParamXML"), QStringLiteral("LastCompact"), QString(),
                           QStringLiteral("QOR_PLCR.INI")),
             stamp);

    // For the second run, at 00:00, the stamp read back is the date alone.
    fx.env.clock().set(QDateTime(QDate(2026, 12, 11), QTime(0, 0)));
    w.Cmd_Compact_Click();
    QCOMPARE(d.messages(), (QStringList{kAsk, kAsk}));
    // The count starts over rather than adding to the first run's six.
    QCOMPARE(w.N_Deleted, 0);
    QCOMPARE(w.status(), kNone + baseSkipped);
    QCOMPARE(Qor().IniRead(QStringLiteral("ParamXML"), QStringLiteral("LastCompact"), QString(),
                           QStringLiteral("QOR_PLCR.INI")),
             QStringLiteral("11/12/2026"));
    QCOMPARE(names(fx.l), kept);
    QCOMPARE(names(l2), (QStringList{"f7.xml"}));
}

// A "|" is an ordinary character of a folder name: the linked folder is the one the row
// shows, not the folder named by its text up to the "|" (here another folder, l/, that
// holds copies of its own).
void TstXMLCompactCompact::linkedFolderNamedWithPipe()
{
    Fixture fx;
    // The linked folder's text contains "|"; l/, named by the text before the "|", holds its own
    // copy that must stay.
    const QString piped = fx.w + QStringLiteral("l|2024/");
    for (const char* f : {"b/fatt1.xml=1", "l/fatt1.xml=1", "l|2024/fatt1.xml=1"})
        fx.make(QString::fromUtf8(f));
    fx.link(fx.b, piped);
    MDB_UpdFiles(fx.cn, MDB_FolderKey(fx.b));

    F_XMLCompact& w = fx.window();
    QCOMPARE(w.Lst_FoldSub->count(), 1);
    fx.env.dialogs().answer(vb::Yes);
    w.Cmd_Compact_Click();

    QCOMPARE(names(piped), QStringList{});
    QCOMPARE(names(fx.l), QStringList{"fatt1.xml"});
    QCOMPARE(w.N_Deleted, 1);
    // value(1) is the line right after the start line, or empty when the log has only one line.
    QCOMPARE(Fixture::logLines().value(1), QStringLiteral("            Cartella : ") + piped);
}

// A debug log that takes no line (the program folder full, say): the end text does not send
// the clerk to it for what was skipped.
void TstXMLCompactCompact::skippedToldWhenTheLogRefuses()
{
    Fixture fx;
    fx.make(QStringLiteral("b/f1.xml=1"));
    fx.link(fx.b, fx.w + QStringLiteral("gone/"));
    MDB_UpdFiles(fx.cn, MDB_FolderKey(fx.b));
    F_XMLCompact& w = fx.window();
    QFile::remove(Pth_DebugLog);
    // A folder at the log's path leaves no way to write a line there.
    QVERIFY(QDir().mkpath(Pth_DebugLog)); // a folder in the log's place: no line goes in
    fx.env.dialogs().answer(vb::Yes);
    w.Cmd_Compact_Click();
    QCOMPARE(w.status(),
             kNone + QStringLiteral("\r\n( 1 Cartelle collegate saltate: XMLGESTALO_Debug.LOG non "
                                    "scrivibile )"));
    // Once the log takes its lines again, the clerk is sent there as before.
    QVERIFY(QDir().rmdir(Pth_DebugLog));
    fx.env.dialogs().answer(vb::Yes);
    w.Cmd_Compact_Click();
    QCOMPARE(w.status(),
             kNone + QStringLiteral("\r\n( 1 Cartelle collegate saltate: vedere XMLGESTALO_Debug.LOG )"));
}

void TstXMLCompactCompact::waysOut_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer"); // 0: not asked
    QTest::addColumn<bool>("thrown");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<bool>("removed");   // the linked copy went
    QTest::addColumn<QString>("status"); // "*" any text
    QTest::addColumn<bool>("stamped");   // "LastCompact" written

    // Matches any status text that ends with the file last shown, f1.xml.
    const QString fileShown = QStringLiteral("* , f1.xml");
    QTest::newRow("declined") << "" << int(vb::No) << false << 5 << false << "" << false;
    QTest::newRow("no linked folder") << "nolinks" << 0 << false << 5 << false << "" << false;
    // A whole-archive call asks nothing, adds to the preset 5, leaves the status showing the file
    // rather than an end text, and stamps LastCompact.
    QTest::newRow("whole-archive call: no question, count goes on, no end text")
        << "auto" << 0 << false << 6 << true << fileShown << true;
    // The FILES table is dropped first, so the run throws an ado::Error, deletes nothing and
    // writes no stamp.
    QTest::newRow("database error inside a whole-archive call")
        << "autofail" << 0 << true << 5 << false << fileShown << false;
    QTest::newRow("a second click and a close during the run are refused")
        << "posted" << int(vb::Yes) << false << 1 << true << deletedText(1) << true;
}

void TstXMLCompactCompact::waysOut()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, thrown);
    QFETCH(int, deleted);
    QFETCH(bool, removed);
    QFETCH(QString, status);
    QFETCH(bool, stamped);

    Fixture fx;
    fx.make(QStringLiteral("b/f1.xml=1"));
    fx.make(QStringLiteral("l/f1.xml=1"));
    if (how != QLatin1String("nolinks")) fx.link(fx.b, fx.l);
    MDB_UpdFiles(fx.cn, MDB_FolderKey(fx.b));
    F_XMLCompact& w = fx.window();
    // Preset values show what each way out changes: a declined run leaves both the count and the
    // empty status alone.
    w.N_Deleted = 5;
    w.setStatus(QString());
    ScriptedDialogs& d = fx.env.dialogs();
    if (answer) d.answer(answer);
    if (how.startsWith(QLatin1String("auto"))) w.B_AutoRun = true;
    // The table is dropped on the window's own connection, so the error comes from inside the run.
    if (how == QLatin1String("autofail")) w.Cn_DirTmp.Execute(QStringLiteral("DROP TABLE FILES"));

    QStringList during;
    if (how == QLatin1String("posted")) {
        // The queued call records whether the run is still marked as running and whether the wait
        // label shows, then tries a second click and a close. The expected list shows it runs
        // while the run is still going.
        QMetaObject::invokeMethod(
            &w,
            [&] {
                during << (w.running() ? QStringLiteral("held") : QStringLiteral("free"));
                during << (w.Lbl_Wait->isVisible() ? QStringLiteral("wait") : QString());
                w.Cmd_Compact->click();
                during << (w.Unload() ? QStringLiteral("closed") : QStringLiteral("open"));
            },
            Qt::QueuedConnection);
    }
    const int beeps = d.beeps;
    bool threw = false;
    // Only ado::Error is caught, and the row's `thrown` column says whether one must come out.
    try {
        w.Cmd_Compact_Click();
    } catch (const ado::Error&) {
        threw = true;
    }

    QCOMPARE(threw, thrown);
    QVERIFY(d.allAnswered());
    // A question is asked only when the row scripts an answer; rows with an answer of 0 must not
    // show any dialog.
    QCOMPARE(d.calls.size(), answer ? 1 : 0);
    QCOMPARE(w.N_Deleted, deleted);
    QVERIFY2(globMatch(status, w.status()), qPrintable(w.status()));
    QCOMPARE(QFileInfo::exists(fx.l + QStringLiteral("f1.xml")), !removed);
    QCOMPARE(Qor().IniRead(QStringLiteral("ParamXML"), QStringLiteral("LastCompact"), QString(),
                           QStringLiteral("QOR_PLCR.INI")),
             stamped ? QStringLiteral("10/12/2026 09:00:00") : QString());
    // Every way out leaves the window idle and the next single click asking.
    QVERIFY(!w.B_AutoRun);
    QVERIFY(!w.running());
    QVERIFY(!w.Lbl_Wait->isVisible());
    QVERIFY(w.cursor().shape() != Qt::WaitCursor);
    if (how == QLatin1String("posted")) {
        // The close is refused while the run holds the window, so the window stays loaded; three
        // beeps cover the refused click, the refused close and the end.
        QCOMPARE(during, (QStringList{"held", "wait", "open"}));
        QCOMPARE(d.beeps - beeps, 3); // the refused click, the refused close, the end
        QVERIFY(F_XMLCompact::isLoaded());
    } else if (!thrown) {
        // A whole-archive call ends without a beep; every other run that does not throw beeps
        // once. Rows that throw are not checked for beeps.
        QCOMPARE(d.beeps - beeps, how == QLatin1String("auto") ? 0 : 1);
    }
}

// Creates the application object that the window and dialogs need, then runs every private slot of
// the class.
QTEST_MAIN(TstXMLCompactCompact)
#include "tst_xmlcompact_compact.moc"
