#include "specimens/KeyboardPictures.h"

#include "specimens/SpecimenFonts.h"

#include <QPainter>
#include <QPainterPath>

namespace keyboard {

namespace {

// The US layout, key by key.
const char *const kPlain[4] = {"`1234567890-=", "qwertyuiop[]\\", "asdfghjkl;'", "zxcvbnm,./"};
const char *const kShift[4] = {"~!@#$%^&*()_+", "QWERTYUIOP{}|", "ASDFGHJKL:\"", "ZXCVBNM<>?"};
const char *const kOption[4] = {
    "`\u00A1\u2122\u00A3\u00A2\u221E\u00A7\u00B6\u2022\u00AA\u00BA\u2013\u2260",
    "\u0153\u2211\u00B4\u00AE\u2020\u00A5\u00A8\u02C6\u00F8\u03C0\u201C\u2018\u00AB",
    "\u00E5\u00DF\u2202\u0192\u00A9\u02D9\u2206\u02DA\u00AC\u2026\u00E6",
    "\u03A9\u2248\u00E7\u221A\u222B\u02DC\u00B5\u2264\u2265\u00F7",
};
const char *const kOptionShift[4] = {
    "`\u2044\u20AC\u2039\u203A\uFB01\uFB02\u2021\u00B0\u00B7\u201A\u2014\u00B1",
    "\u0152\u201E\u00B4\u2030\u02C7\u00C1\u00A8\u02C6\u00D8\u220F\u201D\u2019\u00BB",
    "\u00C5\u00CD\u00CE\u00CF\u02DD\u00D3\u00D4\uF8FF\u00D2\u00DA\u00C6",
    "\u00B8\u02DB\u00C7\u25CA\u0131\u02DC\u00C2\u00AF\u02D8\u00BF",
};

QStringList fromTable(const char *const table[4])
{
    QStringList list;
    for (int i = 0; i < 4; ++i)
        list.append(QString::fromUtf8(table[i]));
    return list;
}

const QColor kFrame(52, 62, 78);
const QColor kKey(236, 240, 245);
const QColor kLit(64, 128, 220);
const QColor kLegend(130, 138, 150);
const QColor kInk(24, 28, 36);

// The font of the keys' characters: the system font's own face alone, loaded. A character it
// lacks shows as its empty box; no other font is looked for.
QFont characterFont()
{
    return specimens::systemFaceAlone(20);
}

// One key: a rounded cap with its own legend small at the top left and the layer's character
// large in the middle (in `characterFont`), or a caption for the named keys.
void drawKey(QPainter &p, const QRectF &r, const QString &legend, const QString &character,
             const QString &caption = QString(), bool lit = false, const QFont &characterFont = QFont())
{
    QPainterPath cap;
    cap.addRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    p.fillPath(cap, lit ? kLit : kKey);
    if (!caption.isEmpty()) {
        p.setPen(lit ? Qt::white : kInk);
        QFont font = specimens::systemFont(11);
        font.setBold(lit);
        p.setFont(font);
        p.drawText(r, Qt::AlignCenter, caption);
        return;
    }
    p.setPen(kLegend);
    p.setFont(specimens::systemFont(9));
    p.drawText(r.adjusted(5, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, legend);
    p.setPen(kInk);
    p.setFont(characterFont);
    p.drawText(r.adjusted(0, 6, 0, 0), Qt::AlignCenter, character);
}

} // namespace

QStringList rows(Layer layer)
{
    switch (layer) {
    case Layer::Shift:
        return fromTable(kShift);
    case Layer::Option:
        return fromTable(kOption);
    case Layer::OptionShift:
        return fromTable(kOptionShift);
    }
    return {};
}

QStringList plainRows()
{
    return fromTable(kPlain);
}

QPixmap picture(Layer layer)
{
    constexpr int kWidth = 650, kHeight = 221;
    constexpr qreal kMargin = 6, kGap = 2;
    constexpr qreal kUnit = (kWidth - 2 * kMargin) / 14.5; // a key is one unit wide
    constexpr qreal kRowHeight = (kHeight - 2 * kMargin) / 5.0;

    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 8, 8);
    p.fillPath(frame, kFrame);

    const bool shift = layer != Layer::Option;
    const bool option = layer != Layer::Shift;
    const QStringList chars = rows(layer);
    const QStringList plain = plainRows();
    // Held while the picture is drawn.
    const QFont characters = characterFont();
    // Each row: the width of the key before the character keys and of the key after them.
    const qreal lead[4] = {1.0, 1.5, 1.75, 2.25};
    const char *const leadCaption[4] = {"", "tab", "caps lock", "shift"};
    const char *const tailCaption[4] = {"delete", "", "return", "shift"};

    for (int row = 0; row < 4; ++row) {
        const qreal top = kMargin + row * kRowHeight;
        qreal x = kMargin;
        const qreal h = kRowHeight - kGap;
        if (row > 0) {
            const bool lit = row == 3 && shift;
            drawKey(p, QRectF(x, top, lead[row] * kUnit - kGap, h), {}, {},
                    QString::fromLatin1(leadCaption[row]), lit);
            x += lead[row] * kUnit;
        }
        for (int k = 0; k < chars.at(row).size(); ++k) {
            drawKey(p, QRectF(x, top, kUnit - kGap, h), plain.at(row).mid(k, 1), chars.at(row).mid(k, 1), {}, false,
                    characters);
            x += kUnit;
        }
        const qreal right = kWidth - kMargin;
        if (right - x > kUnit / 2) {
            const QString caption = QString::fromLatin1(tailCaption[row]);
            drawKey(p, QRectF(x, top, right - x - kGap, h), {}, {}, caption.isEmpty() ? QStringLiteral(" ") : caption,
                    row == 3 && shift);
        }
    }
    // The bottom row: control, option, command, space, command, option, control.
    const qreal top = kMargin + 4 * kRowHeight;
    const qreal h = kRowHeight - kGap;
    const struct { const char *caption; qreal units; bool lit; } bottom[] = {
        {"control", 1.25, false}, {"option", 1.25, option}, {"command", 1.5, false}, {" ", 6.5, false},
        {"command", 1.5, false}, {"option", 1.25, option}, {"control", 1.25, false},
    };
    qreal x = kMargin;
    for (const auto &key : bottom) {
        drawKey(p, QRectF(x, top, key.units * kUnit - kGap, h), {}, {}, QString::fromLatin1(key.caption), key.lit);
        x += key.units * kUnit;
    }
    p.end();
    return pixmap;
}

} // namespace keyboard
