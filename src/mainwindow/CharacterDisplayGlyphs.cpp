#include "mainwindow/CharacterDisplayGlyphs.h"

#include "fonts/FontRenderer.h"
#include "platform/OwnColours.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The display's lines are this much taller than its text size (as the display lays them).
constexpr double kLineHeight = 1.25;

} // namespace

CharacterDisplayGlyphs::CharacterDisplayGlyphs(QTextEdit *display)
    : QWidget(display->viewport())
    , m_display(display)
{
    setObjectName(QStringLiteral("CharacterDisplayGlyphs"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The display's own text stays (copy, fitting) but is not drawn: the layer draws it. Kept
    // so through every change of the desktop's palette, however it comes.
    platform::OwnColours *hidden = platform::OwnColours::of(display);
    for (auto role : {QPalette::Text, QPalette::HighlightedText})
        hidden->set(role, Qt::transparent);
    display->viewport()->installEventFilter(this);
    setGeometry(display->viewport()->rect());
    show();
}

CharacterDisplayGlyphs *CharacterDisplayGlyphs::install(QTextEdit *display)
{
    if (auto *layer = display->viewport()->findChild<CharacterDisplayGlyphs *>(QString(), Qt::FindDirectChildrenOnly))
        return layer;
    return new CharacterDisplayGlyphs(display);
}

void CharacterDisplayGlyphs::setFamily(const QString &family)
{
    if (family == m_family)
        return;
    m_family = family;
    update();
}

bool CharacterDisplayGlyphs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_display->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_display->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

void CharacterDisplayGlyphs::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFont font = m_display->font();
    const int size = font.pixelSize() > 0 ? font.pixelSize() : 20;
    const int lineHeight = qRound(size * kLineHeight);
    const QString &family = m_family;
    const QStringList lines = m_display->toPlainText().split(QRegularExpression(QStringLiteral("[\r\n\u2029]")));
    const qreal dpr = devicePixelRatioF();
    // The display's own ground, for glyphs drawn in subpixels.
    const QWidget *viewport = m_display->viewport();
    const QColor ground = viewport->autoFillBackground() ? viewport->palette().color(viewport->backgroundRole())
                                                         : QColor();
    // The text colour the palette gives the display now (its own is made transparent).
    const QColor ink = QApplication::palette(m_display).color(
        m_display->isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Text);
    int top = qRound(m_display->document()->documentMargin());
    for (const QString &line : lines) {
        const QRect box(0, top, width(), lineHeight);
        top += lineHeight;
        if (line.isEmpty())
            continue;
        if (family.isEmpty()) {
            // No family chosen: the characters in the display's own font.
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, line);
            continue;
        }
        const fonts::RenderedSample drawn =
            fonts::FontRenderer::instance().text(family, line, size, ink, dpr, ground);
        if (drawn.image.isNull())
            continue;
        const QSizeF at = drawn.image.deviceIndependentSize();
        painter.drawImage(QPointF((width() - at.width()) / 2, box.top() + (box.height() - at.height()) / 2),
                          drawn.image);
    }
}
