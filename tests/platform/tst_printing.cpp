#include "platform/Printing.h"

#include "support/Sandbox.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <vector>

class TestPrinting : public QObject
{
    Q_OBJECT

private slots:
    void stoppedLayoutGoesOnWhereItStopped_data();
    void stoppedLayoutGoesOnWhereItStopped();
    void drawnAsideInPartsAsInOnePiece_data();
    void drawnAsideInPartsAsInOnePiece();
};

namespace {

const QRectF kBlock(50, 50, 500, 648);

// Paragraphs of a few lines each, in two sizes: several pages at the block's size.
void fillText(QTextDocument &text)
{
    QTextCursor cursor(&text);
    for (int i = 0; i < 60; ++i) {
        if (i > 0)
            cursor.insertBlock();
        QTextCharFormat format;
        format.setFontPointSize(i % 2 ? 24 : 12);
        cursor.insertText(QStringLiteral("Paragraph %1: the quick brown fox jumps over the lazy dog, twice over: "
                                         "the quick brown fox jumps over the lazy dog.")
                              .arg(i),
                          format);
    }
}

// Every page drawn on its own picture.
std::vector<QImage> drawnPages(platform::StyledTextPrinter &printer)
{
    std::vector<QImage> pages;
    while (printer.hasTextLeft()) {
        QImage page(600, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        printer.drawBlock(painter);
        painter.end();
        pages.push_back(page);
    }
    return pages;
}

} // namespace

void TestPrinting::stoppedLayoutGoesOnWhereItStopped_data()
{
    QTest::addColumn<QList<int>>("stops"); // paragraphs laid out by each stopped call
    QTest::newRow("stopped before the first paragraph") << QList<int>{0};
    QTest::newRow("stopped once midway") << QList<int>{7};
    QTest::newRow("stopped three times") << QList<int>{1, 20, 5};
    QTest::newRow("stopped at the last paragraph") << QList<int>{59};
}

// A print stopped while its text is laid out (the quit) ends there; laid out again, it goes on
// from the paragraph where it stopped: the pages are those of a layout never stopped, no
// paragraph left out or drawn twice.
void TestPrinting::stoppedLayoutGoesOnWhereItStopped()
{
    QFETCH(QList<int>, stops);
    QTextDocument text;
    fillText(text);

    platform::StyledTextPrinter whole(text, kBlock);
    QVERIFY(whole.layOut({}));
    const int pageCount = whole.blockCount();
    QVERIFY(pageCount > 2);
    const std::vector<QImage> expected = drawnPages(whole);

    platform::StyledTextPrinter stopped(text, kBlock);
    for (const int paragraphs : stops) {
        int asked = 0;
        QVERIFY(!stopped.layOut([&] { return asked++ >= paragraphs; }));
        QCOMPARE(asked, paragraphs + 1);
    }
    QVERIFY(stopped.layOut({}));
    QCOMPARE(stopped.blockCount(), pageCount);
    const std::vector<QImage> pages = drawnPages(stopped);
    QCOMPARE(pages.size(), expected.size());
    for (size_t i = 0; i < pages.size(); ++i)
        QVERIFY2(pages[i] == expected[i], qPrintable(QStringLiteral("page %1 differs").arg(i + 1)));
}

void TestPrinting::drawnAsideInPartsAsInOnePiece_data()
{
    QTest::addColumn<int>("paragraphsPerPart");
    QTest::addColumn<bool>("keepTogether"); // every third paragraph kept with the next
    QTest::addColumn<bool>("emptyAtTheEnd");
    QTest::newRow("one paragraph a part") << 1 << false << false;
    QTest::newRow("seven a part, paragraphs kept together") << 7 << true << false;
    QTest::newRow("seven a part, empty paragraphs at the end") << 7 << false << true;
    QTest::newRow("the whole text in one part") << 1000 << true << true;
}

// The pages drawn part by part, each part laid out and drawn by a thread of its own, are those
// of one layout of the whole text: a page's lines are drawn only once no later line can move
// them to the next page.
void TestPrinting::drawnAsideInPartsAsInOnePiece()
{
    QFETCH(int, paragraphsPerPart);
    QFETCH(bool, keepTogether);
    QFETCH(bool, emptyAtTheEnd);
    QTextDocument text;
    fillText(text);
    if (keepTogether) {
        QTextCursor cursor(&text);
        for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
            if (b.blockNumber() % 3 == 0) {
                cursor.setPosition(b.position());
                QTextBlockFormat format = b.blockFormat();
                format.setProperty(platform::StyledTextPrinter::kKeepWithNext, true);
                cursor.setBlockFormat(format);
            }
        }
    }
    if (emptyAtTheEnd) {
        QTextCursor cursor(&text);
        cursor.movePosition(QTextCursor::End);
        for (int i = 0; i < 40; ++i)
            cursor.insertBlock();
    }
    // Every page on one tall picture, one under the other.
    const auto onePicture = [](const std::vector<QImage> &pages) {
        QImage all(600, 800 * int(pages.size()), QImage::Format_RGB32);
        all.fill(Qt::white);
        QPainter painter(&all);
        for (size_t i = 0; i < pages.size(); ++i)
            painter.drawImage(0, 800 * int(i), pages[i]);
        return all;
    };
    platform::StyledTextPrinter whole(text, kBlock);
    const std::vector<QImage> expected = drawnPages(whole);
    QVERIFY(expected.size() > 2);

    platform::StyledTextPrinter parts(text, kBlock);
    QVERIFY(parts.hasText());
    // As in the window, events run between the copy and the print: the copy's layout timers
    // have run out before it goes to other threads.
    QTest::qWait(50);
    QImage drawn(600, 800 * int(expected.size()), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    int pageCount = 1;
    {
        QPainter painter(&drawn);
        const std::atomic<bool> stop = false;
        QVERIFY(parts.drawAside(painter, [&] {
            painter.translate(0, 800);
            ++pageCount;
        }, stop, paragraphsPerPart));
    }
    QCOMPARE(pageCount, int(expected.size()));
    QVERIFY(drawn == onePicture(expected));
    QVERIFY(!parts.hasTextLeft());
}

QUILLORY_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
