/*
 * Fills one platform::FontServices with lambdas that hand the platform layer's requests to the
 * program's font code, then gives it to platform::setFontServices. None of the lambdas captures
 * anything. Family lookups go to installedFamily and FontKit, the drawing, ink and width of names
 * go to NameText, and fallback preparation and field attachment go to FallbackFamilies. The
 * application's creation triggers NameStyle::install.
 */
#include "fonts/PlatformFontServices.h"

#include "fonts/FallbackFamilies.h"
#include "fonts/FontKit.h"
#include "fonts/FontconfigStart.h"
#include "fonts/NameStyle.h"
#include "fonts/NameText.h"
#include "platform/FontServices.h"

#include <utility>

namespace fonts {

void registerPlatformFontServices()
{
    platform::FontServices services;
    services.installedFamily = [](const QString &name) { return installedFamily(name); };
    // Not looked up while fontconfig's first reading runs.
    services.layoutFamily = [](const QString &name) {
        // The answer during that reading is a null QString, so the caller gets no family for any
        // name until the reading ends.
        return FontconfigStart::instance().isReading() ? QString() : FontKit::instance().resolveFamily(name);
    };
    // Names and phrases in the widgets' own text fall back through the program's short list.
    services.applicationMade = [] { NameStyle::install(); };
    services.attachField = [](QLineEdit *field) { FallbackFamilies::instance().attach(field); };
    services.attachArea = [](QTextEdit *area) { FallbackFamilies::instance().attach(area); };
    services.drawName = [](QPainter *painter, const QRectF &rect, int flags, const QString &text) {
        NameText::draw(painter, rect, flags, text);
    };
    // The platform asks with text first and rect last, while NameText::inkRect takes font, rect,
    // flags, text, so the arguments are reordered here.
    services.nameInk = [](const QString &text, const QFont &font, int flags, const QRectF &rect) {
        return NameText::inkRect(font, rect, flags, text);
    };
    services.nameWidth = [](const QString &text, const QFont &font) { return NameText::width(text, font); };
    services.primeFont = [](const QFont &font) { FallbackFamilies::prime(font); };
    services.prepareFallback = [](const QString &text, qsizetype from, qsizetype to, const QFont &font,
                                  const QFont &base, QSet<quint32> &seen, const QDeadlineTimer &deadline,
                                  bool everyScript) {
        // The bool picks the list: true asks for EveryScript, false for AsDrawn; the shared seen
        // set, deadline and range pass through as given.
        return FallbackFamilies::instance().prepare(text, from, to, font, base, seen, deadline,
                                                    everyScript ? FallbackFamilies::Lists::EveryScript
                                                                : FallbackFamilies::Lists::AsDrawn);
    };
    // The struct is moved into the platform layer, so the local is not used after this.
    platform::setFontServices(std::move(services));
}

} // namespace fonts
