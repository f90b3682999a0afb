/*
 * Writes the printer settings file from the printer catalog. A full run writes [System], a
 * [Default] section with fixed 66 by 80 page keys, and then one section per installed printer. An
 * onlyNew run skips any printer whose section already has content. Page length and width come from
 * the printable area, snapped by PrtSnapLines and PrtSnapColumns, and the function returns
 * SettingsSaved's answer on the watch made before the writes.
 */
#include "printing/GeneraPrtINI.h"

#include "foundation/StartSettings.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/printers/PrinterCatalog.h"

#include <QStringList>

namespace
{

const QString PrtIni = QStringLiteral("QOR_PRT.INI");

QString kv(const char* key, const QString& value)
{
    return QLatin1String(key) + QLatin1Char('=') + value;
}

QStringList fontKeys()
{
    const QString courier = QStringLiteral("Courier New");
    return {kv("FontNorm", courier),  kv("FontNSiz", QStringLiteral("12")),
            kv("FontComp", courier),  kv("FontCSiz", QStringLiteral("7")),
            kv("FontSComp", courier), kv("FontSCSiz", QStringLiteral("6"))};
}

QStringList printerKeys(const QString& lunghezza, const QString& larghezza, const QString& colore)
{
    QStringList l{kv("Lunghezza", lunghezza),           kv("Larghezza", larghezza),
                  kv("Landscape", QStringLiteral("0")), kv("Colore", colore),
                  kv("Top", QStringLiteral("2")),       kv("Bottom", QStringLiteral("2"))};
    // The font keys follow the page keys, so each section lists its keys in this order.
    return l + fontKeys();
}

} // namespace

int PrtSnapLines(double lines)
{
    // The thresholds are checked from the largest down: 68.5 measured lines snap to 66, and 60
    // lines give -1, which is written into the key as it is.
    if (lines >= 72) return 72;
    if (lines >= 66) return 66;
    if (lines >= 61) return 61;
    return -1;
}

int PrtSnapColumns(double columns)
{
    // Snapping can round up, so 120 measured columns become 132 and 79 become 80.
    if (columns >= 133) return 136;
    if (columns >= 120) return 132;
    if (columns >= 79) return 80;
    return -1;
}

bool GeneraPrtINI(bool onlyNew)
{
    PrinterCatalog& catalog = printerCatalog();
    IniFile::Watch watch;
    if (!onlyNew) {
        IniFile::write(PrtIni, QStringLiteral("System"), QStringLiteral("Printer"), G_DefPrinter);
        const std::optional<PrinterInfo> cur = catalog.current();
        // With no current printer, the Printer key gets a bare ",".
        const QString name = cur ? cur->deviceName + QLatin1Char(',') + cur->port : QStringLiteral(",");
        QStringList def{kv("Printer", name)};
        def += printerKeys(QStringLiteral("66"), QStringLiteral("80"), QStringLiteral("0"));
        IniFile::writeSection(PrtIni, QStringLiteral("Default"), def);
    }
    for (const PrinterInfo& p : catalog.printers()) {
        const QString section = p.deviceName + QLatin1Char(',') + p.port;
        if (onlyNew && !IniFile::readSection(PrtIni, section).isEmpty()) continue;
        // Twips are counted at 1440 to the inch, so a height of 15840 twips is 11 inches, or 66
        // lines, and a width of 11520 twips is 8 inches, or 80 columns.
        const double lines = p.printableHeightTw / 1440.0 * 6.0;
        const double columns = p.printableWidthTw / 1440.0 * 10.0;
        IniFile::writeSection(PrtIni, section,
                              printerKeys(QString::number(PrtSnapLines(lines)),
                                          QString::number(PrtSnapColumns(columns)),
                                          QString::number(p.colorMode)));
    }
    return SettingsSaved(watch, QStringLiteral("GeneraPrtINI"));
}
