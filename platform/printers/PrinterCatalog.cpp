#include "PrinterCatalog.h"

#include "CupsPrinterCatalog.h"

#include <QUrl>

namespace
{

std::unique_ptr<PrinterCatalog>& slot()
{
    static std::unique_ptr<PrinterCatalog> c;
    return c;
}

} // namespace

PrinterCatalog& printerCatalog()
{
    if (!slot()) slot() = std::make_unique<CupsPrinterCatalog>();
    return *slot();
}

void setPrinterCatalog(std::unique_ptr<PrinterCatalog> catalog)
{
    slot() = std::move(catalog);
}

QString cleanPort(const QString& deviceUri)
{
    QString port = deviceUri.trimmed();
    // "smb://user:secret@host/queue": the credentials never go into a settings file.
    const int scheme = port.indexOf(QLatin1String("://"));
    if (scheme > 0) {
        const int authStart = scheme + 3;
        int authEnd = port.indexOf(QLatin1Char('/'), authStart);
        if (authEnd < 0) authEnd = port.size();
        const int at = port.lastIndexOf(QLatin1Char('@'), authEnd - 1);
        if (at >= authStart) port.remove(authStart, at - authStart + 1);
    }
    QString out;
    out.reserve(port.size());
    for (const QChar c : port) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char(',') ||
            c == QLatin1Char(';') || c.category() == QChar::Other_Control)
            continue;
        out += c;
    }
    return out;
}
