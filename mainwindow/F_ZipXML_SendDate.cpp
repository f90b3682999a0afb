// Send-date assignment.
#include "F_ZipXML.h"

#include "archive/M_Files.h"
#include "archive/M_MDB.h"
#include "foundation/StartSettings.h"
#include "foundation/M_MV.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "qor/Cl_QOR.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>

namespace
{

const QString kIni = QStringLiteral("QOR_PLCR.INI");
const QString kSec = QStringLiteral("ParamXML");
const QString kCrLf = QStringLiteral("\r\n");

void logLine(const QString& text)
{
    Qor().WriteLog(text, 0, Pth_DebugLog, true);
}

// yyyymmdd or yyyy-mm-dd as yyyy/mm/dd.
QString fromCompact(const QString& w)
{
    // Positions 0-3, 4-5 and 6-7 of a compact date, and 0-3, 5-6 and 8-9 of a dashed one, become
    // year, month and day; a shorter text leaves parts empty and dateOf then refuses it.
    return w.mid(0, 4) + QLatin1Char('/') + w.mid(4, 2) + QLatin1Char('/') + w.mid(6, 2);
}
QString fromDashed(const QString& w)
{
    return w.mid(0, 4) + QLatin1Char('/') + w.mid(5, 2) + QLatin1Char('/') + w.mid(8, 2);
}

// A date of a rebuilt text, refused unless the text names that very day (no rolling over).
QDate dateOf(const QString& text)
{
    return QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
}

QDate monthEnd(const QDate& d)
{
    // Last day of the date's month, with QDate giving the month length, leap years included.
    return QDate(d.year(), d.month(), d.daysInMonth());
}

} // namespace

// Tells the user which files had no archive record; nothing happens for an empty list.
void F_ZipXML::TellNotRecorded(const QStringList& names, const QString& title)
{
    if (names.isEmpty()) return;
    // A long list is cut: the box must fit the screen; the debug log has every name.
    constexpr int kShown = 15;
    // With 20 names the box shows the first 15 and the line '... ( altri 5 )'.
    QStringList shown = names.mid(0, kShown);
    if (names.size() > kShown)
        shown << QStringLiteral("... ( altri ") + QString::number(names.size() - kShown) +
                     QStringLiteral(" )");
    for (const QString& n : names)
        logLine(QStringLiteral("  *****  File NON presente in Archivio, data di invio NON assegnata : ") + n);
    MsgBox(QStringLiteral("Data di invio NON assegnata: file non presenti in Archivio") + kCrLf +
               QStringLiteral("(rileggere la cartella) :") + kCrLf + kCrLf + shown.join(kCrLf),
           vb::OKOnly | vb::Exclamation, title);
    Beep();
}

// Gives a send date to the selected never-sent rows of layout 5 by a rule the user picks, writes
// them in one transaction and rebuilds the list afterwards.
void F_ZipXML::Cmd_DoDateSend_Click()
{
    const QString title = windowTitle();
    const int stop = vb::OKOnly | vb::Critical;
    // The rows' fields are where the layout they were built with put them.
    if (Lst_XMLRows->Layout() != 5) {
        Beep();
        return;
    }
    if (Lst_XMLRows->ListCount() == 0) {
        MsgBox(QStringLiteral("Nessun file nella lista !!"), stop, title);
        Beep();
        return;
    }
    if (Lst_XMLRows->SelCount() == 0) {
        MsgBox(QStringLiteral("Nessun file selezionato !!"), stop, title);
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral("Confermi assegnazione Data di Invio ai Files Selezionati ??") + kCrLf +
                   QStringLiteral("( ") + QString::number(Lst_XMLRows->SelCount()) +
                   QStringLiteral(" file(s) selezionati )"),
               vb::YesNo | vb::Question, title) != vb::Yes) {
        Beep();
        return;
    }
    // Without the temporary archive nothing can be written, so the command stops with a beep.
    if (!Qor().FileExists(Pth_DirTmpMDB)) {
        Beep();
        return;
    }
    const QString rule = dialogs().inputBox(
        QStringList{QStringLiteral("Tipo assegnazione Data di Invio :"), QStringLiteral("1 - Data Ricezione"),
                    QStringLiteral("2 - Fine mese di competenza Data Documento"),
                    QStringLiteral("3 - Fine mese da Data Doc. se ricevuto entro il 10 successivo compreso"),
                    QString(), QString(), QStringLiteral("0 - Rinucio all'assegnazione")}
            .join(kCrLf),
        QStringLiteral("Assegnazione Data Invio"), QStringLiteral("1"));
    // Only the answers 1, 2 and 3 go on; 0, an empty answer or a cancel end here.
    if (rule.isEmpty() || !QStringLiteral("|1|2|3|").contains(QLatin1Char('|') + rule + QLatin1Char('|'))) {
        Beep();
        return;
    }

    const qint32 folderKey = MDB_FolderKey(Cmb_FoldXML->currentText());
    ado::Connection cn;
    QStringList notRecorded;
    try {
        cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
        cn.BeginTrans();
        for (int i = 0; i < Lst_XMLRows->ListCount(); ++i) {
            // Only selected rows whose field 1 starts with asterisks, the never-sent marker, are
            // dated; rows already sent are left alone.
            if (!Lst_XMLRows->Selected(i) || !Lst_XMLRows->Field(i, 1).startsWith(QStringLiteral("**")))
                continue;
            const QString row = Lst_XMLRows->List(i);
            // The receipt date comes from field 2 in compact form, the document date from field 3
            // in dashed form.
            const QDate received = dateOf(fromCompact(Lst_XMLRows->Field(i, 2).left(8)));
            const QDate document = dateOf(fromDashed(Lst_XMLRows->Field(i, 3).left(10)));
            QDate when;
            // Rule 1 takes the receipt day, rule 2 the document's month end, rule 3 that month end
            // only when the receipt is at most 10 days after it: 10 days after takes it, 11 leaves
            // no date, and a receipt before the month end gives a negative count and also
            // qualifies.
            if (rule == QStringLiteral("1") && received.isValid()) when = received;
            if (rule == QStringLiteral("2") && document.isValid()) when = monthEnd(document);
            if (rule == QStringLiteral("3") && received.isValid() && document.isValid()) {
                const QDate end = monthEnd(document);
                if (end.daysTo(received) <= 10) when = end;
            }
            // A row whose needed date is missing or impossible is logged and skipped while the
            // others go on.
            if (!when.isValid()) {
                logLine(QStringLiteral("- Riga : ") + row);
                logLine(QStringLiteral("  *****  ERRORE di data !!"));
                continue;
            }
            // The row of the listed file: its name and the length it was listed with.
            if (!MDB_SetDatSend(cn, folderKey, Lst_XMLRows->FileName(i), double(Lst_XMLRows->FileLength(i)),
                                QDateTime(when, QTime(0, 0)))) {
                logLine(QStringLiteral("- Riga : ") + row);
                logLine(QStringLiteral("  *****  File NON presente in Archivio !!"));
                notRecorded << Lst_XMLRows->FileName(i);
            }
        }
        // All updates are committed together; an ado::Error stops the command after RunError, with
        // no not-recorded box and no list refresh.
        cn.CommitTrans();
        cn.Close();
    } catch (const ado::Error& e) {
        RunError(e.Description(), title);
        return;
    }
    TellNotRecorded(notRecorded, title);
    // The list is rebuilt so the rows show their new dates.
    Cmd_ListNew_Click();
    setStatus(QStringLiteral("TERMINE Assegnazione Data di Invio a Commercialista."));
    Beep();
    QCoreApplication::processEvents();
}

// A right click on the header sets (Ctrl) or clears the send date of the selected rows.
// The columns are found in the header of the layout the rows were built with, so the
// operation reads the same fields whatever the caption shows now.
void F_ZipXML::Lbl_Hed_MouseUp(int button, int shift, int, int)
{
    const QString title = windowTitle();
    const int stop = vb::OKOnly | vb::Critical;
    // Any button but the right one only beeps.
    if (button != 2) {
        Beep();
        return;
    }
    if (Lst_XMLRows->ListCount() == 0 || Lst_XMLRows->SelCount() == 0) {
        MsgBox(QStringLiteral("Nessun file presente o nessun file selezionato !!"), stop, title);
        Beep();
        return;
    }
    // Shift value 2 is Ctrl, as the release reports it.
    const bool setMode = (shift & 2) != 0;
    const QString ask = setMode ? QStringLiteral("Confermi Messa ad Invio per i files selezionati ?")
                                : QStringLiteral("Confermi pulizia data di invio per i files selezionati ?");
    // DefaultButton2 makes No the default answer, so pressing Enter changes no dates.
    if (MsgBox(ask, vb::YesNo | vb::Question | vb::DefaultButton2, title) != vb::Yes) {
        Beep();
        return;
    }

    const QString headers[] = {S_HdrLayout1, S_HdrLayout2, S_HdrLayout3,
                               S_HdrLayout4, S_HdrLayout5, S_HdrLayout6};
    const int layout = Lst_XMLRows->Layout();
    // Spaces are removed and the text upper-cased so a caption written 'Data Ric.' matches
    // DATARIC.; a layout outside 0..5 uses the first header.
    const QString hdr =
        Qor()
            .TrChars(headers[layout >= 0 && layout <= 5 ? layout : 0], QStringLiteral(" "), QString())
            .toUpper();
    const QString sep = QStringLiteral("|");
    // FieldIndex gives each caption's position among the |-separated headers, and that position is
    // used as the rows' field number.
    const int colRic = Qor().FieldIndex(hdr, QStringLiteral("DATARIC."), sep);
    const int colDoc = Qor().FieldIndex(hdr, QStringLiteral("DATADOC."), sep);
    int colSend = Qor().FieldIndex(hdr, QStringLiteral("DATAINVIO"), sep);
    if (colSend < 1) colSend = 99; // no row has it: every row counts as never sent

    int dateCol = 0;
    if (setMode) {
        // Yes takes the document date column, No the receipt date column; Cancel or closing the
        // box abandons.
        const int which = MsgBox(QStringLiteral("- Si : Fine mese Documento") + kCrLf +
                                     QStringLiteral("- No : Fine Mese Ricezione") + kCrLf +
                                     QStringLiteral("- Annulla : Abbandona Procedura") + kCrLf,
                                 vb::YesNoCancel | vb::Question, title + QStringLiteral("-"));
        if (which != vb::Yes && which != vb::No) {
            Beep();
            return;
        }
        dateCol = which == vb::Yes ? colDoc : colRic;
    }

    // A never-sent row of the last layout shows asterisks where the date would be.
    const auto sentShown = [&](int i) {
        const QString v = Lst_XMLRows->Field(i, colSend);
        return !v.isEmpty() && !v.startsWith(QStringLiteral("**"));
    };

    const qint32 folderKey = MDB_FolderKey(Cmb_FoldXML->currentText());
    int count = 0;
    QStringList notRecorded;
    if (Qor().FileExists(Pth_DirTmpMDB)) {
        ado::Connection cn;
        try {
            cn.Open(MDB_OpenConn(Pth_DirTmpMDB));
            cn.BeginTrans();
            for (int i = 0; i < Lst_XMLRows->ListCount(); ++i) {
                const QString file = Lst_XMLRows->FileName(i);
                // Set mode takes only rows not shown as sent, clear mode only rows shown as sent;
                // rows without a file name are skipped in both.
                if (!Lst_XMLRows->Selected(i) || file.isEmpty() || sentShown(i) != !setMode) continue;
                QDate when;
                if (setMode) {
                    // Only the first space-separated word of the date field is read, and it must
                    // be eight digits or yyyy-mm-dd; any other form leaves the date invalid and
                    // the row is logged.
                    const QString word = Lst_XMLRows->Field(i, dateCol)
                                             .section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
                    static const QRegularExpression compact(QStringLiteral("^\\d{8}$"));
                    static const QRegularExpression dashed(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
                    if (compact.match(word).hasMatch())
                        when = dateOf(fromCompact(word));
                    else if (dashed.match(word).hasMatch())
                        when = dateOf(fromDashed(word));
                    if (!when.isValid()) {
                        logLine(QStringLiteral("- Riga : ") + Lst_XMLRows->List(i));
                        logLine(QStringLiteral("  *****  ERRORE di data !!"));
                        continue;
                    }
                    // The date written is always the month end of the chosen date.
                    when = monthEnd(when);
                }
                // The record of the listed file: its name and the length it was listed with.
                ado::Recordset rs;
                // The folder key, file name and listed length are passed as the parameters of the
                // row query that MDB_FolderFileRow supplies.
                rs.Open(QStringLiteral("SELECT rowid, dat_send FROM FILES WHERE rowid=(") +
                            MDB_FolderFileRow() + QStringLiteral(")"),
                        cn, ado::adOpenStatic, ado::adLockReadOnly,
                        QVariantList{folderKey, file, double(Lst_XMLRows->FileLength(i))});
                // Whether the record exists and already has a date is read before the recordset is
                // closed and any update runs.
                const bool found = !rs.EOF_();
                const QVariant rowid = found ? rs["rowid"].Value() : QVariant();
                const bool stamped = found && !rs["dat_send"].Value().isNull();
                rs.Close();
                if (!found) {
                    notRecorded << file;
                    continue;
                }
                // Set mode never overwrites a date; clear mode has nothing to do on an empty one.
                if (stamped == setMode) continue;
                if (setMode) {
                    cn.Execute(QStringLiteral("UPDATE FILES SET dat_send=? WHERE rowid=?"),
                               {QDateTime(when, QTime(0, 0)), rowid});
                    setStatus(QStringLiteral("Aggiornato File : ") + file);
                    QCoreApplication::processEvents();
                } else {
                    cn.Execute(QStringLiteral("UPDATE FILES SET dat_send=NULL WHERE rowid=?"), {rowid});
                }
                // count includes only records actually updated; skipped, refused and unfound rows
                // leave it unchanged.
                ++count;
            }
            cn.CommitTrans();
            cn.Close();
        } catch (const ado::Error& e) {
            RunError(e.Description(), title);
            return;
        }
    }
    // Without the temporary archive the loop never runs, count stays 0 and the nothing-to-do
    // message is shown.
    TellNotRecorded(notRecorded, title);
    if (count == 0) {
        MsgBox(setMode ? QStringLiteral("Nessun file con la Data Invio da attivare !!")
                       : QStringLiteral("Nessun file con la Data Invio da pulire !!"),
               stop, title);
        Beep();
        return;
    }
    Cmd_ListNew_Click();
    QCoreApplication::processEvents();
    MsgBox((setMode ? QStringLiteral("Messi a Inviati : ") : QStringLiteral("Ripuliti : ")) +
               QString::number(count) + QStringLiteral(" File(s)."),
           vb::OKOnly | vb::Information, title);
}

void F_ZipXML::Lbl_LastDo_MouseUp(int button, int, int, int)
{
    if (button != 2) return;
    const QString key = FolderKey();
    // An empty folder key only beeps.
    if (key.isEmpty()) {
        Beep();
        return;
    }
    // With no stored date the input box starts from the placeholder mask.
    const QString current =
        Qor().IniRead(kSec, QStringLiteral("LastZIP_") + key, QStringLiteral("__/__/____"), kIni);
    const QString typed = dialogs().inputBox(QStringLiteral("Nuova Data Limite :"),
                                             QStringLiteral("Cambio Data per Elenco XML"), current);
    // An empty answer, as from a cancel, leaves the stored date as it is.
    if (typed.isEmpty()) return;
    // The trimmed text is checked, but the text is stored as typed.
    if (!Qor().TextToDate(typed.trimmed()).isValid()) {
        MsgBox(QStringLiteral("Data ERRATA. ABBANDONO MODIFICA !!"), vb::OKOnly | vb::Critical,
               windowTitle());
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral("Confermi nuova data :") + kCrLf + kCrLf + typed, vb::YesNo | vb::Question,
               windowTitle()) == vb::Yes) {
        IniFile::Watch watch;
        Qor().IniWrite(kSec, QStringLiteral("LastZIP_") + key, typed, kIni);
        // The label changes only when SettingsSaved reports that the save went through.
        if (SettingsSaved(watch, windowTitle())) Lbl_LastDo->setText(typed);
    }
}
