#pragma once

#include <QDeadlineTimer>
#include <QFont>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>

class QLineEdit;
class QTextEdit;
class QPainter;

namespace platform {

// What the layer's controls ask of the program's own fonts (its index of the installed
// families and the short list of fallback families), which stand on a floor above the layer:
// the program registers them at start, before it makes the application object, as it does its
// pictures. Until then, and for any left out, each answers as Qt alone would: no family found,
// nothing falls back, the application's own style.
struct FontServices {
    // The family `name` is installed as, spelt as installed; "" when it is not installed.
    std::function<QString(const QString &name)> installedFamily;
    // The family a layout table's font name is drawn in; "" for the application's font.
    std::function<QString(const QString &name)> layoutFamily;
    // Done as the application object is made: its style over the desktop's.
    std::function<void()> applicationMade;
    // A one-line field whose text falls back through the short list.
    std::function<void(QLineEdit *field)> attachField;
    // A text area whose text (names the user or a font brought) falls back through the short list.
    std::function<void(QTextEdit *area)> attachArea;
    // A name or phrase the user or a font brought, drawn in the painter's font and pen.
    std::function<void(QPainter *painter, const QRectF &rect, int flags, const QString &text)> drawName;
    // The rectangle the ink of `text`'s glyphs covers when drawName draws it in `font` inside
    // `rect` with `flags`, as the application's style draws the text of widgets (labels, buttons).
    std::function<QRectF(const QString &text, const QFont &font, int flags, const QRectF &rect)> nameInk;
    // The width `text` takes on one line as drawName lays it out in `font`.
    std::function<qreal(const QString &text, const QFont &font)> nameWidth;
    // `font` loaded for the common script before any layout in it.
    std::function<void(const QFont &font)> primeFont;
    // Makes ready the fallback families that drawing `text` from `from` to `to` in `font` calls
    // for, a script at a time until `deadline`; answers where it stopped (`to` when done). With
    // `everyScript`, a script's list is found even where `font` has its characters.
    std::function<qsizetype(const QString &text, qsizetype from, qsizetype to, const QFont &font,
                            const QFont &base, QSet<quint32> &seen, const QDeadlineTimer &deadline,
                            bool everyScript)>
        prepareFallback;
};

void setFontServices(FontServices services);
// The services in force, every one of them callable.
const FontServices &fontServices();

} // namespace platform
