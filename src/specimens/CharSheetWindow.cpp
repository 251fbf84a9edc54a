#include "specimens/CharSheetWindow.h"

#include "catalogue/CatalogueState.h"
#include "platform/Printing.h"
#include "shell/AutoButton.h"
#include "specimens/SpecimenFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextDocument>

#include <memory>

CharSheetWindow::CharSheetWindow()
    : platform::Window(QStringLiteral("CharSheetWindow"))
{
    AutoButton::registerControlClass();
    setWindowTitle(QStringLiteral("Character Sheet"));
    setFrame(Floating);
    setContentSize(600, 776);
    applyLayout(charSheetWindowLayout());
    setFixedSize(size());
    TextArea1()->verticalScrollBar()->setEnabled(false);
    TextArea1()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1()->setFocusPolicy(Qt::NoFocus);
    // Until a family is chosen the sheet shows the system font's own face: characters it lacks
    // show as its empty box, as in any family, and no other font is looked for.
    m_family = TextArea1()->font().family();
    showInFont(TextArea1()->font().pixelSize());
    connect(Canvas1(), &AutoButton::action, this, &CharSheetWindow::Canvas1_Action);
    // The print picture's Open: it takes its pictures and answers clicks from now on.
    Canvas1()->Event_Open();
    connect(Slider1(), &QSlider::valueChanged, this, &CharSheetWindow::Slider1_ValueChanged);
    // While open, the sheet shows the family the main list selects.
    connect(&CatalogueState::instance(), &CatalogueState::selectionChanged, this,
            [this](const QString &family, const QString &) { setFamily(family); });
    show();
}

CharSheetWindow *CharSheetWindow::instance()
{
    return platform::SharedInstance<CharSheetWindow>::get();
}

CharSheetWindow *CharSheetWindow::existing()
{
    return platform::SharedInstance<CharSheetWindow>::existing();
}

QLabel *CharSheetWindow::fontLabel() const { return control<QLabel>(QStringLiteral("fontLabel")); }
AutoButton *CharSheetWindow::Canvas1() const { return control<AutoButton>(QStringLiteral("Canvas1")); }
QSlider *CharSheetWindow::Slider1() const { return control<QSlider>(QStringLiteral("Slider1")); }
QTextEdit *CharSheetWindow::TextArea1() const { return control<QTextEdit>(QStringLiteral("TextArea1")); }

void CharSheetWindow::Event_Open()
{
    QTextOption option = TextArea1()->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    TextArea1()->document()->setDefaultTextOption(option);
}

void CharSheetWindow::setFamily(const QString &family)
{
    // With no family selected the sheet keeps the one it shows.
    if (family.isEmpty())
        return;
    m_family = family;
    // A family whose file is gone is named with the mark; its characters are not shown in
    // another font.
    m_fileFound = specimens::familyFileFound(family);
    fontLabel()->setText(m_fileFound ? family : specimens::markedNotFound(family));
    TextArea1()->setVisible(m_fileFound);
    if (!m_fileFound)
        return;
    int size = Slider1()->value();
    // Until the user moves the slider the sheet shows each family at its first size.
    if (!m_sizeChosen) {
        size = firstSize(family);
        const QSignalBlocker quiet(Slider1());
        Slider1()->setValue(size);
    }
    showInFont(size);
}

void CharSheetWindow::showInFont(int size)
{
    // The font is held while the sheet shows it: Qt lays the sheet out in the family's face
    // alone only while the font it loaded stays in its cache.
    m_shownFont = specimens::familyFont(m_family, size);
    TextArea1()->setFont(m_shownFont);
}

int CharSheetWindow::firstSize(const QString &family) const
{
    // The sheet has no scroll bar: its first size is the largest at which every line shows, with
    // the sheet's margin below the last (accents reach below a line) and the lines a wide family
    // wraps; below the slider's range for a family whose lines are too tall even at its smallest.
    std::unique_ptr<QTextDocument> sheet(TextArea1()->document()->clone());
    const QRect room = TextArea1()->contentsRect();
    sheet->setTextWidth(room.width());
    int size = Slider1()->maximum();
    for (; size > 1; --size) {
        // Each size loaded before the sheet is laid out in it.
        const QFont sized = specimens::familyFont(family, size);
        sheet->setDefaultFont(sized);
        if (sheet->size().height() <= room.height())
            break;
    }
    return size;
}

void CharSheetWindow::Slider1_ValueChanged()
{
    m_sizeChosen = true;
    showInFont(Slider1()->value());
}

double CharSheetWindow::printedLineLeft(double width)
{
    return static_cast<int>(qMax(kColumnLeft, (kColumnWidth - width) / 2 + kColumnLeft));
}

void CharSheetWindow::Canvas1_Action()
{
    // Everything printed is read before the dialog.
    const QStringList lines = TextArea1()->toPlainText().split(QLatin1Char('\n'));
    const QString label = fontLabel()->text();
    const bool fileFound = m_fileFound;
    const QFont sheetFont = fileFound ? specimens::familyFont(m_family, kPrintSize) : specimens::systemFont(kPrintSize);

    QPrinter printer(QPrinter::HighResolution);
    if (!platform::printDialog(printer, this))
        return;
    // The painter ends before the output it paints on.
    platform::PrintOutput output(printer, QStringLiteral("The character sheet"), this);
    QPainter painter;
    if (!output.begin(painter))
        return;

    QFont labelFont = specimens::systemFont(12);
    labelFont.setBold(true);
    painter.setFont(labelFont);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(kColumnLeft, 45), label);

    if (!fileFound) {
        output.finish(painter);
        return;
    }
    painter.setFont(sheetFont);
    const qreal textHeight = QFontMetricsF(sheetFont).height();
    qreal y = 0;
    qreal extra = 0; // the height a wrapped line took beyond one line
    for (const QString &line : lines) {
        const qreal width = QFontMetricsF(sheetFont).horizontalAdvance(line);
        const qreal x = printedLineLeft(width);
        if (line.isEmpty()) {
            y = 50;
        } else {
            y += extra + textHeight + 5;
            const QRectF box(x, y - QFontMetricsF(sheetFont).ascent(), kColumnWidth, 10000);
            const QRectF used = painter.boundingRect(box, Qt::AlignLeft | Qt::TextWrapAnywhere, line);
            painter.drawText(box, Qt::AlignLeft | Qt::TextWrapAnywhere, line);
            extra = qMax<qreal>(0, used.height() - textHeight);
        }
    }
    output.finish(painter);
}
