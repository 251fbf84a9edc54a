#include "platform/FontServices.h"

#include <QFontMetricsF>
#include <QPainter>

#include <utility>

namespace platform {

namespace {

// Every service left out answered as Qt alone would.
FontServices completed(FontServices services)
{
    if (!services.installedFamily)
        services.installedFamily = [](const QString &) { return QString(); };
    if (!services.layoutFamily)
        services.layoutFamily = [](const QString &) { return QString(); };
    if (!services.applicationMade)
        services.applicationMade = [] {};
    if (!services.attachField)
        services.attachField = [](QLineEdit *) {};
    if (!services.attachArea)
        services.attachArea = [](QTextEdit *) {};
    if (!services.drawName) {
        services.drawName = [](QPainter *painter, const QRectF &rect, int flags, const QString &text) {
            painter->drawText(rect, flags, text);
        };
    }
    if (!services.nameInk) {
        services.nameInk = [](const QString &text, const QFont &font, int flags, const QRectF &rect) {
            // An empty text gives a null rectangle, not the metrics' rectangle for nothing.
            return text.isEmpty() ? QRectF() : QFontMetricsF(font).boundingRect(rect, flags, text);
        };
    }
    if (!services.nameWidth) {
        services.nameWidth = [](const QString &text, const QFont &font) {
            return QFontMetricsF(font).boundingRect(QRectF(), Qt::AlignLeft, text).width();
        };
    }
    if (!services.primeFont)
        services.primeFont = [](const QFont &) {};
    // Answering `to` reports the whole range as prepared at once, with nothing added to `seen`.
    if (!services.prepareFallback) {
        services.prepareFallback = [](const QString &, qsizetype, qsizetype to, const QFont &, const QFont &,
                                      QSet<quint32> &, const QDeadlineTimer &, bool) { return to; };
    }
    return services;
}

FontServices &services()
{
    // Built on first call, so a caller that runs before setFontServices still gets only callable
    // members.
    static FontServices inForce = completed({});
    return inForce;
}

} // namespace

void setFontServices(FontServices given)
{
    services() = completed(std::move(given));
}

const FontServices &fontServices()
{
    return services();
}

} // namespace platform
