// The refresh of one base folder and the runs over every base folder.
#include "F_XMLCompact.h"

#include "M_Files.h"
#include "M_XML.h"
#include "foundation/M_MV.h"
#include "foundation/Proc_Qor.h"
#include "platform/Dialogs.h"
#include "qor/Cl_QOR.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <utility>

namespace
{
const QString kCrLf = QStringLiteral("\r\n");

// Answers whether the debug log took the line; forEachBase keeps each failure the log refused, so
// the end message can show it.
bool log(const QString& text)
{
    return Qor().WriteLog(text, 0, Pth_DebugLog, true);
}

// The failures of a whole run that the debug log did not take (its disk full, say): the end
// message tells them itself rather than send the clerk to the log.
QStringList& unlogged()
{
    // Shared by every whole run: forEachBase empties it at the start, and errorsLine takes what is
    // left at the end.
    static QStringList lines;
    return lines;
}

// The hourglass and "ATTENDERE !!" of a refresh, put back on every way out.
class WaitShown
{
  public:
    // processEvents lets the label and the cursor paint before the refresh blocks the event loop.
    explicit WaitShown(QLabel* wait) : wait_(wait)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        wait_->setVisible(true);
        QCoreApplication::processEvents();
    }
    ~WaitShown() { end(); }
    WaitShown(const WaitShown&) = delete;
    WaitShown& operator=(const WaitShown&) = delete;
    // done_ pairs restoreOverrideCursor with the one setOverrideCursor: after an explicit end(),
    // the destructor's call does nothing.
    void end()
    {
        if (done_) return;
        done_ = true;
        QApplication::restoreOverrideCursor();
        wait_->setVisible(false);
    }

  private:
    QLabel* wait_;
    bool done_ = false;
};

// What a whole-archive run leaves behind however it ends: no per-folder flag (a later
// single run would otherwise skip its question), no wait labels.
class WholeRun
{
  public:
    // Only the MDB run shows Lbl_XMLFile, so only that run passes true and gets it cleared and
    // hidden.
    WholeRun(F_XMLCompact& w, bool fileShown) : w_(w), fileShown_(fileShown) {}
    ~WholeRun()
    {
        w_.B_AutoRun = false;
        w_.Lbl_Wait->setVisible(false);
        if (fileShown_) {
            w_.Lbl_XMLFile->clear();
            w_.Lbl_XMLFile->setVisible(false);
        }
    }
    WholeRun(const WholeRun&) = delete;
    WholeRun& operator=(const WholeRun&) = delete;

  private:
    F_XMLCompact& w_;
    bool fileShown_;
};

// Takes the number and text from the two known error types; any other exception gives number 0 and
// the text of what().
void describe(const std::exception& e, int& number, QString& description)
{
    if (const auto* a = dynamic_cast<const ado::Error*>(&e)) {
        number = a->Number();
        description = a->Description();
    } else if (const auto* x = dynamic_cast<const XML_ReadError*>(&e)) {
        number = x->Number;
        description = x->Description;
    } else {
        number = 0;
        description = QString::fromLocal8Bit(e.what());
    }
}

// Runs one procedure for every base folder, first to last, each with the folder selected
// and B_AutoRun set. A folder whose work fails is logged and the run goes on with the
// next one; answers how many failed.
int forEachBase(F_XMLCompact& w, const QString& head, void (F_XMLCompact::*work)())
{
    // Counts only the folders whose work threw; folders that finish without an exception add
    // nothing.
    int failed = 0;
    unlogged().clear();
    const int count = w.Cmb_FoldXML->count();
    // The count is read again on each pass because processEvents and the work both run while the
    // list is live. A list that shrinks ends the loop early, and one that grows is still capped at
    // the starting count.
    for (int i = 0; i < count && i < w.Cmb_FoldXML->count(); ++i) {
        const QString entry = w.Cmb_FoldXML->itemText(i);
        int number = 0;
        QString description;
        try {
            w.setFoldIndex(i);
            w.setStatus(entry);
            QCoreApplication::processEvents();
            // With B_AutoRun set, Cmd_UpdFiles_Click adds to the run's totals and returns without
            // its own beep and status line.
            w.B_AutoRun = true;
            log(head + entry);
            (w.*work)();
            w.B_AutoRun = false;
            // A folder that finishes skips the failure bookkeeping below.
            continue;
        } catch (const std::exception& e) {
            describe(e, number, description);
        } catch (...) {
            description = QStringLiteral("errore sconosciuto");
        }
        // Cleared on failure too, so the next folder and any later single run do not start in
        // automatic mode.
        w.B_AutoRun = false;
        ++failed;
        const QString what = entry + QStringLiteral(" - Errore ") + QString::number(number) +
                             QStringLiteral(" : ") + description;
        // Example: entry "A", Number 3, Description "d" gives "A - Errore 3 : d". It is kept in
        // unlogged() only when the log refuses it.
        if (!log(QStringLiteral("  !!! ERRORE Cartella : ") + what)) unlogged() << what;
    }
    return failed;
}

QString errorsLine(int failed)
{
    // Zero failures add no line to the end message.
    if (failed <= 0) return QString();
    // std::exchange hands over the lines and leaves the list empty, so a later message cannot
    // repeat them.
    const QStringList lines = std::exchange(unlogged(), {});
    const QString counted = QString::number(failed) + QStringLiteral(" Cartelle con errori");
    // Lines the log refused follow the count line, one per line. The flag given to
    // XMLCompact_CountLine is true only when there are none.
    if (!lines.isEmpty()) return XMLCompact_CountLine(counted, false) + kCrLf + lines.join(kCrLf);
    return XMLCompact_CountLine(counted, true);
}

bool anyBase(F_XMLCompact& w)
{
    if (w.Cmb_FoldXML->count() > 0) return true;
    MsgBox(QStringLiteral("NESSUA Cartella Base in elenco !!"), vb::OKOnly | vb::Critical,
           F_XMLCompact::Caption());
    Beep();
    return false;
}
} // namespace

void F_XMLCompact::Cmd_UpdFiles_Click()
{
    RunGuard run(*this);
    if (Cmb_FoldXML->currentText().isEmpty()) {
        Beep();
        return;
    }
    // The folder key travels as a double, the type MDB_UpdFiles takes.
    const double key = Qor().ToDouble(BaseKey());
    WaitShown wait(Lbl_Wait);
    log(QStringLiteral("    -----  AGGIORNAMENTO Cartella : ") + PadNum(qint64(key), 9, QStringLiteral(" ")) +
        QStringLiteral(" - ") + Cmb_FoldXML->currentText());
    int skipped = 0;
    qint32 added = 0;
    try {
        // MDB_UpdFiles writes the skipped count before reading, and writes added before it
        // rethrows. Both locals are therefore set on either way out.
        MDB_UpdFiles(Cn_DirTmp, key, &skipped, &added);
    } catch (...) {
        // A folder read only in part still counts the rows it gave the archive.
        if (B_AutoRun) {
            N_Added += added;
            N_Skipped += skipped;
        }
        throw;
    }
    // Ends the wait before the beep and the status line; the destructor's later call then does
    // nothing.
    wait.end();
    QCoreApplication::processEvents();
    // In an automatic run only the totals change, and the whole run reports them at its end.
    if (B_AutoRun) {
        N_Added += added;
        N_Skipped += skipped;
        return;
    }
    Beep();
    // Files left out for their names are told, as the invoice list tells them.
    setStatus(QStringLiteral("Lettura completata.") +
              (added >= 1
                   ? QStringLiteral(" (Aggiunti ") + QString::number(added) + QStringLiteral(" files.)")
                   : QStringLiteral(" (Nessun nuovo file !)")) +
              (skipped > 0 ? QStringLiteral(" - Saltati ") + QString::number(skipped) +
                                 QStringLiteral(" Files con nome non valido.")
                           : QString()));
}

void F_XMLCompact::Cmd_AllMDB_Click()
{
    RunGuard run(*this);
    if (!anyBase(*this)) return;
    if (MsgBox(QStringLiteral("ATTENZIONE !!") + kCrLf + kCrLf +
                   QStringLiteral("Questa operazione Aggiorna l'MDB") + kCrLf +
                   QStringLiteral("per TUTTE le Cartelle BASE.") + kCrLf + kCrLf +
                   QStringLiteral("PROSEGUO ??"),
               vb::YesNo | vb::Question, Caption()) != vb::Yes) {
        Beep();
        return;
    }
    int failed = 0;
    // A snapshot of the refusal count. Comparing it again at the end tells whether the log refused
    // any line during this run.
    const quint64 logRefused = Cl_QOR::WriteLogRefusals();
    {
        // The scope makes WholeRun's destructor clear B_AutoRun and the labels before the end
        // message is built, or on any exception.
        WholeRun whole(*this, true);
        // Reset here because each folder's Cmd_UpdFiles_Click adds into them.
        N_Added = 0;
        N_Skipped = 0;
        log(QStringLiteral("§========== Inizio CMD_ALLMDB_CLICK  =========="));
        Lbl_Wait->setVisible(true);
        Lbl_XMLFile->clear();
        Lbl_XMLFile->setVisible(true);
        QCoreApplication::processEvents();

        failed = forEachBase(*this, QStringLiteral("§==========  AGGIORNAMENTO Automatico Cartelle di : "),
                             &F_XMLCompact::Cmd_UpdFiles_Click);
    }
    QCoreApplication::processEvents();
    log(QStringLiteral("========== Fine CMD_ALLMDB_CLICK  =========="));
    Beep();
    const QString text =
        QStringLiteral("Aggiornamento MDB globale TERMINATO !!") + kCrLf +
        (N_Added > 0 ? QStringLiteral(" ( ") + QString::number(N_Added) + QStringLiteral(" Files Aggiunti.)")
                     : QStringLiteral(" (Nessun file aggiunto.)")) +
        (N_Skipped > 0 ? XMLCompact_CountLine(QStringLiteral("Saltati ") + QString::number(N_Skipped) +
                                                  QStringLiteral(" Files con nome non valido"),
                                              Cl_QOR::WriteLogRefusals() == logRefused)
                       : QString()) +
        errorsLine(failed);
    setStatus(text);
    MsgBox(text, vb::OKOnly);
}

void F_XMLCompact::Cmd_AllFold_Click()
{
    RunGuard run(*this);
    if (!anyBase(*this)) return;
    if (MsgBox(QStringLiteral("ATTENZIONE !!") + kCrLf + kCrLf +
                   QStringLiteral("Questa operazione Compatta") + kCrLf +
                   QStringLiteral("TUTTE le Cartelle collegate") + kCrLf +
                   QStringLiteral("a TUTTE le Cartelle BASE") + kCrLf + kCrLf + QStringLiteral("PROSEGUO ??"),
               vb::YesNo | vb::Question, Caption()) != vb::Yes) {
        Beep();
        return;
    }
    int failed = 0;
    // Read inside the scope, after the counters are reset, just before the folders are walked.
    quint64 logRefused = 0;
    {
        WholeRun whole(*this, false);
        // Zeroed before the walk; the message below reads them once the walk is over.
        N_Deleted = 0;
        N_SubSkipped = 0;
        N_FileErrors = 0;
        logRefused = Cl_QOR::WriteLogRefusals();
        failed =
            forEachBase(*this, QStringLiteral("§==========  COMPATTAMENTO Automatico Sottocartelle di : "),
                        &F_XMLCompact::Cmd_Compact_Click);
    }
    Beep();
    const QString text =
        QStringLiteral("Compattamento globale TERMINATO !!") + kCrLf +
        (N_Deleted > 0
             ? QStringLiteral(" ( ") + QString::number(N_Deleted) + QStringLiteral(" Files Eliminati.)")
             : QStringLiteral(" (Nessun file eliminato.)")) +
        XMLCompact_SkippedLines(N_SubSkipped, N_FileErrors, Cl_QOR::WriteLogRefusals() == logRefused) +
        errorsLine(failed);
    // The same text goes to the status bar and to the closing message box.
    setStatus(text);
    MsgBox(text, vb::OKOnly);
}
