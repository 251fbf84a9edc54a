#include "shell/AutoButton.h"

#include "platform/Tones.h"
#include "shell/ProjectPictures.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using platform::PictureRef;

namespace {

constexpr QRgb kWhite = 0x00ffffff;

bool isWhite(QRgb pixel)
{
    return (pixel & 0x00ffffff) == kWhite;
}

bool isOpaque(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return false;
        }
    }
    return true;
}

// The source laid over white, cut at (or padded to) the given size.
QImage overWhite(const PictureRef &source, QSize size)
{
    if (size.isEmpty())
        size = source->size();
    QImage copy(size, QImage::Format_ARGB32);
    copy.fill(Qt::white);
    QPainter painter(&copy);
    painter.drawPixmap(0, 0, *source);
    painter.end();
    return copy;
}

// The source laid over white, with white turned fully transparent and every other pixel
// recoloured; nullptr for no picture.
template <typename Recolour>
PictureRef recolouredOverWhite(const PictureRef &source, QSize size, Recolour recolour)
{
    if (!source || source->isNull())
        return nullptr;
    QImage copy = overWhite(source, size);
    for (int y = 0; y < copy.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            const QRgb p = line[x];
            line[x] = isWhite(p) ? qRgba(255, 255, 255, 0) : recolour(p);
        }
    }
    return std::make_shared<const QPixmap>(QPixmap::fromImage(copy));
}

} // namespace

AutoButton::AutoButton(QWidget *parent)
    : platform::Canvas(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void AutoButton::registerControlClass()
{
    platform::ControlFactory::registerClass(
        QStringLiteral("AutoButton"), [](const platform::ControlSpec &decl, QWidget *parent) -> QObject * {
            auto *button = new AutoButton(parent);
            platform::ControlFactory::applyCommon(button, decl);
            if (*decl.backdrop)
                button->setBackdrop(ProjectPictures::byName(QString::fromUtf8(decl.backdrop)));
            const auto values = platform::parseClassValues(decl.values);
            const auto isTrue = [](const QString &v) { return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; };
            button->setButtonType(values.value(QStringLiteral("buttontype"), QStringLiteral("0")).toInt());
            button->setToggle(isTrue(values.value(QStringLiteral("toggle"))));
            button->setToggleOn(isTrue(values.value(QStringLiteral("toggleon"))));
            return button;
        });
}

void AutoButton::setBackdrop(PictureRef picture)
{
    Canvas::setBackdrop(picture);
    if (picture == m_enabledIcon)
        m_shown = Shown::Normal;
    else if (picture == m_pressedIcon)
        m_shown = Shown::Pressed;
    else if (picture == m_disabledIcon)
        m_shown = Shown::Disabled;
    else
        m_shown = Shown::Other;
    update();
}

void AutoButton::setEnabledIcon(PictureRef picture)
{
    const Shown before = m_shown;
    m_enabledIcon = std::move(picture);
    // A new picture gets its own pressed and disabled looks.
    derivePictures();
    if (before == Shown::Normal || before == Shown::Disabled || before == Shown::Pressed)
        showPicture(before);
    else if (backdrop() == m_enabledIcon)
        m_shown = Shown::Normal;
    update();
}

void AutoButton::setPicture(PictureRef picture)
{
    setEnabledIcon(picture);
    if (m_shown == Shown::Other)
        showPicture(isEnabled() ? Shown::Normal : Shown::Disabled);
}

void AutoButton::derivePictures()
{
    m_normalDrawn = QPixmap();
    m_pressedIcon = nullptr;
    m_disabledIcon = nullptr;
    if (!m_enabledIcon || m_enabledIcon->isNull())
        return;
    const QImage enabled = m_enabledIcon->toImage();
    m_isFace = !enabled.hasAlphaChannel() || isOpaque(enabled);
    m_normalDrawn = QPixmap::fromImage(platform::whiteToTransparent(enabled));
    m_disabledIcon = makeDisabledIcon(m_enabledIcon, size());
    m_pressedIcon = makePressedIcon(m_enabledIcon, size());
}

void AutoButton::Event_Open()
{
    if (!backdrop()) {
        switch (m_buttonType) {
        case 1: setBackdrop(ProjectPictures::AddButton()); break;
        case 2: setBackdrop(ProjectPictures::RemoveButton()); break;
        case 3: setBackdrop(ProjectPictures::actionMenuButton()); break;
        case 4: setBackdrop(ProjectPictures::HelpButton()); break;
        case 5: setBackdrop(ProjectPictures::DeleteButton()); break;
        default: break;
        }
    }
    // The picture the layout gave, unless the button shows one made from it already (it was
    // enabled or disabled before its Open).
    if (m_shown != Shown::Disabled && m_shown != Shown::Pressed)
        m_enabledIcon = backdrop();
    derivePictures();
    showPicture(isEnabled() ? Shown::Normal : Shown::Disabled);
    m_opened = true;
    emit opened();
}

PictureRef AutoButton::makeDisabledIcon(const PictureRef &source, QSize size)
{
    // Every pixel but white becomes about half transparent.
    return recolouredOverWhite(source, size,
                               [](QRgb p) { return qRgba(qRed(p), qGreen(p), qBlue(p), 130); });
}

PictureRef AutoButton::makePressedIcon(const PictureRef &source, QSize size)
{
    // Every pixel but white keeps its hue and saturation and loses 0.2 of its value (51 of
    // 255); scaling the three channels alike does exactly that.
    return recolouredOverWhite(source, size, [](QRgb p) {
        const int value = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
        const int lowered = qMax(0, value - 51);
        const auto scale = [&](int c) { return value == 0 ? 0 : (c * lowered + value / 2) / value; };
        return qRgba(scale(qRed(p)), scale(qGreen(p)), scale(qBlue(p)), 255);
    });
}

void AutoButton::showPicture(Shown which)
{
    // Shown before the button's Open (a list filled as its window is made disables the button
    // that acts on its selection): the pictures are made from the layout's picture first, which
    // would otherwise give way to a disabled picture not yet made, and the button draw nothing.
    if (!m_enabledIcon && backdrop() && m_shown != Shown::Disabled && m_shown != Shown::Pressed) {
        m_enabledIcon = backdrop();
        derivePictures();
    }
    switch (which) {
    case Shown::Normal: Canvas::setBackdrop(m_enabledIcon); break;
    case Shown::Pressed: Canvas::setBackdrop(m_pressedIcon); break;
    case Shown::Disabled: Canvas::setBackdrop(m_disabledIcon); break;
    case Shown::Other: break;
    }
    m_shown = which;
    update();
}

void AutoButton::enableMe()
{
    showPicture(Shown::Normal);
    setEnabled(true);
    if (m_myText)
        m_myText->setEnabled(true);
}

void AutoButton::disableMe()
{
    showPicture(Shown::Disabled);
    setEnabled(false);
    if (m_myText)
        m_myText->setEnabled(false);
}

void AutoButton::paintIcon()
{
    if (m_toggle && m_toggleOn)
        return;
    showPicture(isEnabled() ? Shown::Normal : Shown::Disabled);
}

bool AutoButton::inside(QPoint p) const
{
    return p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height();
}

void AutoButton::captionBold(bool bold)
{
    if (!m_myText)
        return;
    QFont f = m_myText->font();
    f.setBold(bold);
    m_myText->setFont(f);
    if (!bold)
        m_myText->repaint();
}

void AutoButton::mousePressEvent(QMouseEvent *event)
{
    m_pressTaken = false;
    // A disabled button takes no press at all, whatever picture it shows.
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!m_pressedIcon)
        m_pressedIcon = makePressedIcon(m_enabledIcon, size());
    const QPoint pos = event->position().toPoint();
    if (m_toggle)
        m_toggleOn = !m_toggleOn;
    if (m_shown == Shown::Normal) {
        captionBold(true);
        showPicture(Shown::Pressed);
        m_dragOutside = false;
        m_pressTaken = true;
        event->accept();
        emit mouseDown(pos);
        return;
    }
    if (m_toggle) {
        captionBold(false);
        showPicture(Shown::Normal);
        emit mouseDown(pos);
        emit mouseUp(pos);
    }
    event->ignore();
}

void AutoButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressTaken)
        return;
    if (!m_pressedIcon)
        m_pressedIcon = makePressedIcon(m_enabledIcon, size());
    const QPoint p = event->position().toPoint();
    const bool outsideX = p.x() < 0 || p.x() > width();
    const bool outsideY = p.y() < 0 || p.y() > height();
    if (m_shown == Shown::Pressed && (outsideX || outsideY)) {
        captionBold(false);
        showPicture(Shown::Normal);
        m_dragOutside = true;
        m_toggleOn = false;
    }
    if (m_shown == Shown::Normal && inside(p)) {
        captionBold(true);
        showPicture(Shown::Pressed);
        m_dragOutside = false;
        m_toggleOn = true;
    }
}

void AutoButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressTaken || event->button() != Qt::LeftButton)
        return;
    m_pressTaken = false;
    const QPoint pos = event->position().toPoint();
    if (inside(pos)) {
        if (isEnabled() && !m_toggle) {
            showPicture(Shown::Normal);
            captionBold(false);
        }
        // Only an enabled button acts.
        if (isEnabled())
            emit action();
    }
    if (m_dragOutside)
        m_dragOutside = false;
    else
        emit mouseUp(pos);
    paintIcon();
}

void AutoButton::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void AutoButton::changeEvent(QEvent *event)
{
    Canvas::changeEvent(event);
    // The picture follows an Enabled set by code too, so that the look never tells a state
    // the button is not in.
    if (event->type() == QEvent::EnabledChange && m_opened) {
        if (isEnabled() && m_shown == Shown::Disabled)
            showPicture(Shown::Normal);
        else if (!isEnabled() && (m_shown == Shown::Normal || m_shown == Shown::Pressed))
            showPicture(Shown::Disabled);
    }
}

QColor AutoButton::groundBehind() const
{
    const QPalette colours = palette();
    QWidget *under = parentWidget();
    // A box of the layout's colours, which go dark with the desktop (the slideshow's panel).
    if (auto *box = qobject_cast<platform::RectangleControl *>(under); box && box->fillColor().isValid())
        return platform::tones::ownTone(box->fillColor(), colours);
    // A bar of the program's light look, as it draws itself, at the button's middle (the bar
    // under the groups).
    if (auto *bar = qobject_cast<platform::Canvas *>(under); bar && bar->backdrop() && !bar->backdrop()->isNull()) {
        const QPixmap drawn = platform::tones::ownBackdrop(*bar->backdrop(), bar->palette());
        const QPoint middle = geometry().center() * drawn.devicePixelRatio();
        if (drawn.rect().contains(middle))
            return drawn.copy(QRect(middle, QSize(1, 1))).toImage().pixelColor(0, 0);
    }
    return colours.color(QPalette::Window);
}

void AutoButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPixmap *shown = nullptr;
    if (m_shown == Shown::Normal && !m_normalDrawn.isNull())
        shown = &m_normalDrawn;
    else if (backdrop() && !backdrop()->isNull())
        shown = backdrop().get();
    // A face of the program's light look goes dark with the desktop, as the bars beside it do;
    // a picture stands out from what lies behind it in every palette.
    if (shown)
        p.drawPixmap(0, 0, m_isFace ? platform::tones::ownBackdrop(*shown, palette())
                                    : platform::tones::readablePicture(*shown, groundBehind()));
    if (paintHook)
        paintHook(p);
}
