/*
 * Sets up printer tests on read-only settings. The constructor writes QOR_PRT.INI and QOR_PLCR.INI
 * into the environment's Windows folder, then runs PRT_InitPrinter on the named section, so the
 * files must exist first. The destructor unloads the FormPRT, FPP_ and F_DbP windows and processes
 * deferred deletions, so each test starts without them.
 */
#pragma once
// The printer settings of the read-only box tests: "Ufficio" on LPT1: in QOR_PRT.INI as the
// current printer, with its own section and [Default], and the print-to-disk extension.
#include "printing/FPP_.h"
#include "printing/F_DbP.h"
#include "printing/FormPRT.h"
#include "printing/PRT_InitPrinter.h"
#include "support/PrinterRig.h"

#include <QCoreApplication>

namespace ReadOnlyRigData
{
inline const QString Prt = QStringLiteral("QOR_PRT.INI");
inline const QString Plcr = QStringLiteral("QOR_PLCR.INI");
inline const QString PrinterSection = QStringLiteral("Ufficio,LPT1:");

// Builds one section with the fixed page and font keys; first goes straight after the header,
// which is how [Default] gets its Printer line ahead of the rest.
inline QByteArray printerSection(const QByteArray& name, const QByteArray& first = QByteArray())
{
    return "[" + name + "]\r\n" + first +
           "Lunghezza=66\r\nLarghezza=80\r\nLandscape=1\r\nColore=1\r\nTop=2\r\nBottom=2\r\n"
           "FontNorm=Courier New\r\nFontNSiz=12\r\nFontComp=Courier New\r\nFontCSiz=7\r\n"
           "FontSComp=Courier New\r\nFontSCSiz=6\r\n";
}
} // namespace ReadOnlyRigData

struct ReadOnlyRig : PrinterRig {
    ReadOnlyRig()
    {
        using namespace ReadOnlyRigData;
        env.writeFile(env.winDir() + Prt, "[System]\r\nPrinter=Ufficio,HP LaserJet,LPT1:\r\n" +
                                              printerSection("Default", "Printer=Ufficio,LPT1:\r\n") +
                                              printerSection("Ufficio,LPT1:"));
        env.writeFile(env.winDir() + Plcr, "[Stampe su Disco]\r\nEstensione=TXT\r\n");
        PRT_InitPrinter(PrinterSection);
    }
    ~ReadOnlyRig()
    {
        FormPRT::unloadInstance();
        FPP_::unloadInstance();
        F_DbP::unloadInstance();
        // Runs pending deferred deletions now, since a test may end without an event loop that
        // would run them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
