/*
 * Lists the companies found in the system database and switches the program to the chosen one. The
 * constructor builds the list and the two buttons, and runs every handler through Guard under its
 * own name. Form_Load fills the list through Sub_FindAzi, then widens the window so a whole row
 * fits before PosFinestre_Load restores the saved placement. A double click confirms twice, writes
 * the company code to the ini file, opens that company and unloads the form.
 */
#include "F_ChEAzi.h"

#include "StartSettings.h"
#include "ListFont.h"
#include "ListRowDelegate.h"
#include "M_MV.h"
#include "PosFinestre.h"
#include "Proc_MV.h"
#include "platform/Dialogs.h"
#include "qor/Cl_QOR.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{
// The hourglass goes back on every way out of the filling.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

F_ChEAzi::F_ChEAzi()
{
    setObjectName(QStringLiteral("F_ChEAzi"));
    setWindowTitle(QStringLiteral("Cambio Azienda Gestalo."));
    setWindowFlags(Qt::Dialog);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Aziende Presenti."), this));
    Lst_Azi = new QListWidget(this);
    Lst_Azi->setObjectName(QStringLiteral("Lst_Azi"));
    Lst_Azi->setFont(listFont(0));
    Lst_Azi->setItemDelegate(new ListRowDelegate(Lst_Azi));
    v->addWidget(Lst_Azi, 1);
    v->addWidget(new QLabel(QStringLiteral("Doppio Click sulla riga per cambiare Azienda !"), this));
    Frm_Bottom = new QFrame(this);
    Frm_Bottom->setObjectName(QStringLiteral("Frm_Bottom"));
    auto* h = new QHBoxLayout(Frm_Bottom);
    Cmd_UpgAzi = new QPushButton(QStringLiteral("Aggiorna aziende"), Frm_Bottom);
    Cmd_UpgAzi->setObjectName(QStringLiteral("Cmd_UpgAzi"));
    Cmd_ActAzi = new QPushButton(QStringLiteral("Attiva azienda"), Frm_Bottom);
    Cmd_ActAzi->setObjectName(QStringLiteral("Cmd_ActAzi"));
    h->addWidget(Cmd_UpgAzi);
    h->addWidget(Cmd_ActAzi);
    v->addWidget(Frm_Bottom);
    // Kept so that Form_Load adds the extra margin to the layout's own bottom margin and not to
    // one already raised: loading the form again does not stack it.
    baseBottomMargin_ = v->contentsMargins().bottom();

    connect(Cmd_UpgAzi, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_UpgAzi_Click"), [this] { Cmd_UpgAzi_Click(); }); });
    connect(Cmd_ActAzi, &QPushButton::clicked, this,
            [this] { Guard(QStringLiteral("Cmd_ActAzi_Click"), [this] { Cmd_ActAzi_Click(); }); });
    connect(Lst_Azi, &QListWidget::itemDoubleClicked, this,
            [this] { Guard(QStringLiteral("Lst_Azi_DblClick"), [this] { Lst_Azi_DblClick(); }); });
    // Only the button number is used; the coordinates and shift state are ignored.
    onMouseUp(Lst_Azi->viewport(), [this](int button, int, int, int) {
        Guard(QStringLiteral("Lst_Azi_MouseUp"), [&] { Lst_Azi_MouseUp(button); });
    });
}

void F_ChEAzi::Form_Load()
{
    Sub_FindAzi();
    // Desktops whose windows need it get a 200-twip margin under the bottom frame.
    QMargins m = layout()->contentsMargins();
    // With 15 twips per pixel, a set LayoutFlag adds 200 / 15, about 13 pixels.
    m.setBottom(baseBottomMargin_ + (Qor().LayoutFlag() ? 200 : 0) / TwipsPerPixel);
    layout()->setContentsMargins(m);
    // The laid-out width shows a whole row: the list's own size hint is far narrower.
    adjustSize();
    // The 6 padded fields come to 110 characters, and with 6 bars that makes 116 characters in
    // all. A run of W's, a wide glyph, bounds that width in case the rows are narrower than the
    // widest possible one.
    const int row = qMax(
        Lst_Azi->sizeHintForColumn(0),
        Lst_Azi->fontMetrics().horizontalAdvance(QString(10 + 30 + 20 + 20 + 15 + 15 + 6, QLatin1Char('W'))));
    // The row width plus the frame on both sides, the vertical scroll bar and 4 spare pixels.
    const int list = row + 2 * Lst_Azi->frameWidth() + Lst_Azi->verticalScrollBar()->sizeHint().width() + 4;
    // The window only ever widens: a laid-out width already larger than the row stays as it is.
    resize(qMax(width(), list + m.left() + m.right()), height());
    PosFinestre_Load(this); // also the minimum size: Qt's layouts keep the rest in place
}

void F_ChEAzi::Form_Unload(int&)
{
    PosFinestre_Save(this);
}

void F_ChEAzi::Sub_FindAzi()
{
    WaitCursor wait;
    // Lets the cursor change and the cleared window show before the query blocks.
    QCoreApplication::processEvents();
    Lst_Azi->clear();
    QString current = QStringLiteral("Sub_FindAzi");
    const QString title = QStringLiteral("FindAzi - ") + MV_Azi;
    // Reports the error number and text with the step in current, which each row changes to the
    // company being read, then shows the connection text.
    auto report = [&](const ado::Error& e) {
        MsgBox(QString::number(e.Number()) + QStringLiteral(": ") + e.Description() + QStringLiteral(" - ") +
                   current,
               vb::OKOnly | vb::Information, title);
        // The open connection's text shows no password (Persist Security Info=False).
        MsgBox(Cn_kSYS.ConnectionString(), vb::OKOnly | vb::Information, title);
    };
    ado::Recordset rs;
    try {
        rs.Open(QStringLiteral("SELECT a.cod_azienda, i.des_ragsoc, a.des_database, a.des_database_com ") +
                    QStringLiteral(" FROM TS_AZIENDE AS a") +
                    QStringLiteral(" LEFT JOIN TS_AZIENDE_INFO AS i ON (a.cod_azienda = i.cod_anagra)") +
                    QStringLiteral(" ORDER BY a.cod_azienda"),
                Cn_kSYS, ado::adOpenForwardOnly, ado::adLockReadOnly);
    } catch (const ado::Error& e) {
        report(e); // no recordset to go on with
        return;
    }
    const QString bar = QStringLiteral("|");
    while (!rs.EOF_()) {
        // The try covers one row only: a failing field is reported and the loop still moves on to
        // the next record.
        try {
            const QString code = rs[QStringLiteral("cod_azienda")].toString();
            const QString name = rs[QStringLiteral("des_ragsoc")].toString();
            const QString db = rs[QStringLiteral("des_database")].toString();
            current = QStringLiteral("Leggo dati Azienda : ") + code + QStringLiteral(" - ") + name;
            // Without its database a row would show the current company's versions.
            const QString co = db.isEmpty() ? QString() : MV_VerCO(db);
            const QString ca = db.isEmpty() ? QString() : MV_VerCA(db);
            // The field widths here are the ones Form_Load measures with its 116-character run of
            // W's.
            const QString row = Qor().PadStr(code, 10) + bar + Qor().PadStr(name, 30) + bar +
                                Qor().PadStr(db, 20) + bar +
                                Qor().PadStr(rs[QStringLiteral("des_database_com")].toString(), 20) + bar +
                                Qor().PadStr(co, 15) + bar + Qor().PadStr(ca, 15) + bar;
            auto* item = new QListWidgetItem(row, Lst_Azi);
            item->setData(Qt::UserRole, code); // the whole code, even beyond 10 characters
        } catch (const ado::Error& e) {
            report(e);
        }
        QCoreApplication::processEvents();
        rs.MoveNext();
    }
    rs.Close();
    Qor().ListFit(Lst_Azi, 0);
}

void F_ChEAzi::Lst_Azi_DblClick()
{
    QListWidgetItem* item = Lst_Azi->currentItem();
    // The current item can be one that is not selected; it counts as no choice.
    if (item && !item->isSelected()) item = nullptr;
    QString code = item ? item->data(Qt::UserRole).toString() : QString();
    // No row chosen: nothing to switch to, so nothing to confirm either.
    if (code.isEmpty()) {
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral(
                   "ATTENZIONE  !!!\r\rVERIFICARE CHE Gestalo SIA CHIUSO E CHE NON CI SIANO ALTRE FINESTRE "
                   "APERTE !!\r\rCONFERMI ?"),
               vb::YesNo | vb::Question, windowTitle()) != vb::Yes) {
        Beep();
        return;
    }
    if (MsgBox(QStringLiteral("CONFERMI PASSAGGIO AD AZIENDA : ") + code, vb::YesNo | vb::Question,
               windowTitle()) != vb::Yes) {
        Beep();
        return;
    }
    // The watch starts before the write so SettingsSaved can judge that write. If it fails, the
    // form returns without opening the company and stays open.
    IniFile::Watch watch;
    Qor().IniWrite(QStringLiteral("AMBIENTE"), QStringLiteral("Codice Azienda"), code,
                   QStringLiteral("QOR_PLCR.INI"));
    if (!SettingsSaved(watch, windowTitle())) return;
    // The company opens before the form unloads, with the new code already written to the ini
    // file.
    AziOpen(code);
    Unload();
}

void F_ChEAzi::Lst_Azi_MouseUp(int button)
{
    // Only button 2 hands the list to ShowList, together with G_PgmVisualizzatore and G_DirApp.
    if (button == 2) Qor().ShowList(Lst_Azi, G_PgmVisualizzatore, G_DirApp);
}
