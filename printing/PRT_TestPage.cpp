/*
 * Prints the printer test pages and builds their lines. PRT_TestPage confirms with the user and
 * calls printPage for each page the user accepts. printPage sets the shared print globals and the
 * document name, then sends INIT, the page's lines and STOP through PRT_Stampa as one job, and
 * returns the job's failure text. The line builders only assemble text with G_Esc values embedded.
 * The portrait page also reports the PrtTestValues, while the landscape page shows only the font
 * samples.
 */
#include "printing/PRT_TestPage.h"

#include "foundation/M_MV.h"
#include "platform/Dialogs.h"
#include "platform/printers/PrinterObject.h"
#include "printing/PRT_Stampa.h"
#include "qor/Cl_QOR.h"

namespace
{

// Replicate gets the count together with the ten-character pattern; the callers pick their counts
// (9, 14, 21, 23 and 24) by font and page width.
QString ruler(int n)
{
    return Qor().Replicate(n, QStringLiteral("123456789_"));
}

double widthOf(const PrtTestValues& v)
{
    return Qor().ToDouble(v.colonne);
}

// Lines shared by both pages.
QString superStyles()
{
    // Each sample word here is preceded by G_Esc0 and then G_Esc6 again, so it carries one added
    // escape on top of G_Esc6; the superAll lines chain the escapes instead, with no G_Esc0
    // between them.
    return G_Esc0 + G_Esc6 + QStringLiteral("SuperCompresso ") + G_Esc4 + QStringLiteral("Grassetto ") + G_Esc0 +
           G_Esc6 + G_Esc3 + QStringLiteral("Italico ") + G_Esc0 + G_Esc6 + G_Esc5 + QStringLiteral("Sottolineato") +
           G_Esc0 + G_Esc6 + QStringLiteral(" Normale");
}

QString compStyles()
{
    // Follows the same pattern as superStyles, with G_Esc2 as the base escape.
    return G_Esc2 + QStringLiteral("Compresso ") + G_Esc4 + QStringLiteral("Grassetto ") + G_Esc0 + G_Esc2 +
           G_Esc3 + QStringLiteral("Italico ") + G_Esc0 + G_Esc2 + G_Esc5 + QStringLiteral("Sottolineato") + G_Esc0 +
           G_Esc2 + QStringLiteral(" Normale");
}

QString compAll()
{
    // Unlike compStyles, the escapes accumulate here until the G_Esc0 before the closing word.
    return G_Esc2 + QStringLiteral("Compresso ") + G_Esc4 + QStringLiteral("Grassetto ") + G_Esc3 +
           QStringLiteral("Italico ") + G_Esc5 + QStringLiteral("Sottolineato") + G_Esc0 + G_Esc2 +
           QStringLiteral(" Normale") + G_Esc0;
}

QString normStyles()
{
    // There is no base escape: each sample is closed with G_Esc0 alone.
    return QStringLiteral("Normale ") + G_Esc4 + QStringLiteral("Grassetto ") + G_Esc0 + G_Esc3 +
           QStringLiteral("Italico ") + G_Esc0 + G_Esc5 + QStringLiteral("Sottolineato") + G_Esc0 +
           QStringLiteral(" Normale");
}

QString normAll()
{
    return QStringLiteral("Normale ") + G_Esc4 + QStringLiteral("Grassetto ") + G_Esc3 + QStringLiteral("Italico ") +
           G_Esc5 + QStringLiteral("Sottolineato") + G_Esc0 + QStringLiteral(" Normale");
}

QString superSample()
{
    return G_Esc0 + QStringLiteral("Normale ") + G_Esc6 + QStringLiteral("Prova Supercompresso ") + G_Esc0 +
           QStringLiteral("Normale");
}

QString compSample()
{
    return G_Esc0 + QStringLiteral("Normale ") + G_Esc2 + QStringLiteral("Prova compresso ") + G_Esc0 +
           QStringLiteral("Normale");
}

// One page as one job: INIT, its lines, STOP. Returns what went wrong, "" when printed.
QString printPage(bool landscape, const PrtTestValues& v)
{
    // run lives for the whole job and is asked for its failure text after STOP.
    PrtRun run;
    // G_PrtTest, G_PrtOut and the document name are all set before INIT is sent.
    G_PrtTest = landscape ? 1 : 0;
    G_PrtOut = QStringLiteral("PRT");
    Printer().setDocName(landscape ? QStringLiteral("TEST Stampante LANDSCAPE")
                                   : QStringLiteral("TEST Stampante PORTRAIT"));
    PRT_Stampa(QStringLiteral("INIT"));
    const QStringList lines =
        landscape ? PRT_TestLandscapeLines(v) : PRT_TestPortraitLines(v, Printer().PrintQuality());
    for (const QString& l : lines) {
        PRT_Stampa(l);
        // A job that could not start takes no more lines.
        if (Printer().jobFailed()) break;
    }
    // STOP is sent even when the loop broke off on a failed job.
    PRT_Stampa(QStringLiteral("STOP"));
    return run.failureText();
}

} // namespace

QStringList PRT_TestPortraitLines(const PrtTestValues& v, int printQuality)
{
    const bool land = v.landscape;
    // A colonne of "136" makes the page wide, giving ruler count 24 for the compressed line and 9
    // for the normal one; "80" uses 14 for both.
    const bool wide = widthOf(v) > 130;
    const QString blank = QStringLiteral(" ");
    QStringList l;
    l << G_Esc2 + G_Esc0 + QStringLiteral("Stampante : ") + G_Esc4 + v.printer + G_Esc0;
    l << blank;
    l << G_Esc5 + QStringLiteral("Dati Fissi.") + G_Esc0;
    l << QStringLiteral("Righe (1/6\") = ") + v.righe;
    l << QStringLiteral("Colonne (1/10\") = ") + v.colonne;
    l << QStringLiteral("Landscape possibile = ") + (land ? QStringLiteral("Si") : QStringLiteral("No"));
    l << QStringLiteral("Modo colore = ") + v.colore;
    l << blank;
    l << G_Esc5 + QStringLiteral("Dati Utente.") + G_Esc0;
    l << QStringLiteral("Righe vuote TOP = ") + v.top;
    l << QStringLiteral("Righe vuote BOTTOM = ") + v.bottom;
    l << QStringLiteral("Font NORMALE = ") + v.fontNor + QStringLiteral(" : ") + v.sizeNor;
    l << QStringLiteral("Font COMPRESSO = ") + v.fontComp + QStringLiteral(" : ") + v.sizeComp;
    // The super font line, and the super block below, appear only when landscape is possible.
    if (land) l << QStringLiteral("Font SuperCOMPRESSO = ") + v.fontSComp + QStringLiteral(" : ") + v.sizeSComp;
    l << blank;
    l << QStringLiteral("Quality =") + QString::number(printQuality);
    l << blank;
    l << compSample();
    if (land) {
        // This superAll closes its last word after G_Esc0 and G_Esc2, where the landscape page's
        // version uses G_Esc6.
        const QString superAll = G_Esc6 + QStringLiteral("SuperCompresso ") + G_Esc4 + QStringLiteral("Grassetto ") +
                                 G_Esc3 + QStringLiteral("Italico ") + G_Esc5 + QStringLiteral("Sottolineato") +
                                 G_Esc0 + G_Esc2 + QStringLiteral(" Normale") + G_Esc0;
        l << superSample();
        l << blank;
        l << superStyles();
        l << superAll;
        l << G_Esc6 + ruler(21) + G_Esc0;
        l << superAll;
        l << blank;
    }
    l << compStyles();
    l << compAll();
    l << G_Esc2 + ruler(wide ? 24 : 14) + G_Esc0;
    l << blank;
    l << normStyles();
    l << normAll();
    l << ruler(wide ? 9 : 14);
    return l;
}

QStringList PRT_TestLandscapeLines(const PrtTestValues&)
{
    const QString blank = QStringLiteral(" ");
    const QString superAll = G_Esc6 + QStringLiteral("SuperCompresso ") + G_Esc4 + QStringLiteral("Grassetto ") +
                             G_Esc3 + QStringLiteral("Italico ") + G_Esc5 + QStringLiteral("Sottolineato") + G_Esc0 +
                             G_Esc6 + QStringLiteral(" Normale") + G_Esc0;
    QStringList l;
    l << G_Esc2 + compSample();
    l << blank;
    l << superSample();
    l << blank;
    l << superStyles();
    l << superAll;
    // Every ruler on this page uses count 23, whatever the width.
    l << G_Esc6 + ruler(23) + G_Esc0;
    l << superAll;
    l << blank;
    l << compStyles();
    l << compAll();
    l << G_Esc2 + ruler(23) + G_Esc0;
    l << blank;
    l << normStyles();
    l << normAll();
    l << ruler(23);
    return l;
}

void PRT_TestPage(const PrtTestValues& v)
{
    // The question defaults to No, and answering No ends the test before any page is printed.
    G_Risp = MsgBox(QStringLiteral("Confermi TEST Stampante ?"), vb::YesNo | vb::Question | vb::DefaultButton2,
                    QStringLiteral("FormPRT"));
    if (G_Risp == vb::No) return;

    QStringList failures;
    auto keep = [&failures](const QString& f) {
        // Two pages refused for the same reason tell it once.
        if (!f.isEmpty() && !failures.contains(f)) failures << f;
    };
    // The portrait question defaults to the first button, unlike the other two questions.
    G_Risp = MsgBox(QStringLiteral("Vuoi TEST stampa in PORTRAIT ?"), vb::YesNo | vb::Question, v.title);
    if (G_Risp == vb::Yes) keep(printPage(false, v));
    // The landscape question is asked only when landscape is possible.
    if (v.landscape) {
        G_Risp = MsgBox(QStringLiteral("Vuoi TEST stampa in LANDSCAPE ?"),
                        vb::YesNo | vb::Question | vb::DefaultButton2, v.title);
        if (G_Risp == vb::Yes) keep(printPage(true, v));
    }

    // With no failures, the end message shows even when both pages were declined.
    if (failures.isEmpty()) {
        MsgBox(QStringLiteral("TEST Stampante terminato !"), vb::OKOnly);
    } else {
        // The failure texts are separated by a blank line, and a beep follows the message.
        MsgBox(failures.join(QStringLiteral("\r\n\r\n")), vb::OKOnly | vb::Critical, QStringLiteral("FormPRT"));
        Beep();
    }
}
