#include "display/DisplayWindow.h"
#include "fonts/FontKit.h"
#include "fonts/FontRenderer.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/MenuBar.h"
#include "platform/Tones.h"
#include "platform/WholeFile.h"
#include "shell/App.h"
#include "shell/Module1.h"
#include "specimens/ProgressWindow.h"
#include "specimens/WysiwygListWindow.h"
#include "support/FileBytes.h"
#include "support/FileSystems.h"
#include "support/FontMaker.h"
#include "support/DesktopPalettes.h"
#include "support/Pdf.h"
#include "support/Sandbox.h"
#include "support/SpecimenProbes.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QMimeData>
#include <QPointer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QProcess>
#include <QScopeGuard>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Sandbox;
namespace palettes = testsupport::palettes;
namespace pdf = testsupport::pdf;
namespace tones = platform::tones;

namespace {

const QString kPhrase = QStringLiteral("Sphinx of black quartz");

FontViewerWindow *window()
{
    return FontViewerWindow::instance();
}

// Main-list rows as a listing leaves them: a name row, then the family's sample row.
void setListRows(const QStringList &names)
{
    platform::Listbox *list = window()->MainListbox();
    list->deleteAllRows();
    for (const QString &name : names) {
        list->addRow(name);
        list->addRow(QStringLiteral("sample"));
        list->setCell(list->lastIndex(), 1, name);
        list->setCell(list->lastIndex(), 2, Sandbox::fixtureFile(name));
    }
    list->setListIndex(-1);
}

const QStringList &threeFamilies()
{
    static const QStringList families{QStringLiteral("Alpha Bold"), QStringLiteral("Library Serif"),
                                      QStringLiteral("User Script")};
    return families;
}

QStringList manyFamilies(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(Sandbox::fixtureFamilies().at(i % Sandbox::fixtureFamilies().size()));
    return names;
}

// Runs `step` on every pass of the build's event loop (once per row), with the progress sheet
// when one is open.
class DuringBuild
{
public:
    explicit DuringBuild(std::function<void(progressWindow *)> step)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [step] {
            if (progressWindow *sheet = progressWindow::existing())
                step(sheet);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Families of their own fonts in a folder of the sandbox's system fonts, so many that the PDF
// writer's end (a font embedded for each) takes a while; the caller restores the fixture fonts.
QStringList ownFontFamilies(int count)
{
    const QString fonts = Sandbox::systemFontsDir() + QStringLiteral("/many");
    QStringList families;
    for (int i = 0; i < count; ++i) {
        const QString family = QStringLiteral("Quill Many %1").arg(i, 3, 10, QLatin1Char('0'));
        if (testsupport::FontMaker::makeFontFile(family, fonts).isEmpty())
            return {};
        families << family;
    }
    fonts::FontKit::instance().invalidate();
    return families;
}

// The files being written beside `file` (a save's temporary files) that hold embedded fonts:
// the PDF writer is ending the file.
bool fontsBeingWrittenBeside(const QString &file)
{
    const QFileInfo target(file);
    for (const QFileInfo &beside : target.dir().entryInfoList(QDir::Files | QDir::Hidden)) {
        if (beside.fileName().startsWith(QLatin1String(platform::kSaveTempPrefix))
            && testsupport::readBytes(beside.filePath()).contains("/FontFile"))
            return true;
    }
    return false;
}

void closeListWindow()
{
    testsupport::closeOpenWindow<wysiwygListWindow>();
}

// Fonts that cannot show a Latin phrase, activated for this program: one each of Arabic,
// Devanagari and Thaana letters only, one of private-use characters only.
void activateScriptFonts()
{
    namespace FontMaker = testsupport::FontMaker;
    const QString dir = Sandbox::tempDir() + QStringLiteral("/scripts");
    FontMaker::FaceSpec arabic;
    arabic.family = QStringLiteral("Quill Arabic");
    arabic.characters = FontMaker::drawnWithBaseLetters(QFontDatabase::writingSystemSample(QFontDatabase::Arabic));
    FontMaker::FaceSpec privateUse;
    privateUse.family = QStringLiteral("Quill Private");
    for (char32_t c = 0xE000; c < 0xE040; ++c)
        privateUse.characters.append({c, U'A' + (c - 0xE000) % 26});
    // Scripts Qt lays out only in a face whose tables name them, which these do not: on a
    // thread that has not loaded the face for the common script first, Qt would refuse it and
    // look through every installed family.
    FontMaker::FaceSpec devanagari;
    devanagari.family = QStringLiteral("Quill Devanagari");
    devanagari.characters =
        FontMaker::drawnWithBaseLetters(QFontDatabase::writingSystemSample(QFontDatabase::Devanagari));
    FontMaker::FaceSpec thaana;
    thaana.family = QStringLiteral("Quill Thaana");
    thaana.characters = FontMaker::drawnWithBaseLetters(QFontDatabase::writingSystemSample(QFontDatabase::Thaana));
    for (const FontMaker::FaceSpec &face : {arabic, privateUse, devanagari, thaana}) {
        const QString file = FontMaker::makeFontFile(face, dir, FontMaker::defaultFileName(face.family));
        QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);
    }
}

// The lines of the list window's text.
QStringList listLines()
{
    return wysiwygListWindow::existing()->TextArea1()->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class tst_WysiwygList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buildsOneEntryPerFamily();
    void eachPhraseInItsFamily_data();
    void eachPhraseInItsFamily();
    void turnsTheWholeListBlack();
    void showsPaperInEveryPalette_data();
    void showsPaperInEveryPalette();
    void countsEveryFamilyOnce();
    void emptyPhraseAndEmptyList();
    void entryShowsWhatTheRowShows_data();
    void entryShowsWhatTheRowShows();
    void sampleInkStaysInItsEntry();
    void colourSampleFitsTheBlock_data();
    void colourSampleFitsTheBlock();
    void cancelKeyShowsNoList_data();
    void cancelKeyShowsNoList();
    void worksFromTheNamesTakenAtItsStart();
    void stopsWhenItsWindowGoes_data();
    void stopsWhenItsWindowGoes();
    void mainWindowClosedWhileItBuilds();
    void listWindowEnablesPrintAndSave();
    void makeListCommandFromEachWindow_data();
    void makeListCommandFromEachWindow();
    void printsEveryPageToPdf();
    void closedWhileThePrintIsMadeReady();
    void windowAnswersWhileThePdfIsEnded();
    void keepsEachNameWithItsSample_data();
    void keepsEachNameWithItsSample();
    void saveAsTellsTheUserThenPrints();
    void savedPdfKeepsTheSaveRules_data();
    void savedPdfKeepsTheSaveRules();
    void printDialogRefusesWhatIsNoFile_data();
    void printDialogRefusesWhatIsNoFile();
    void copiesTheSelection();
    void drawsEachFamilyFromItsOwnFile();
    void quitFromTheProgressSheet();
    void quitWhileThePdfIsEnded();
};

void tst_WysiwygList::initTestCase()
{
    // The application's menu handlers, as main registers them: Make WYSIWYG List from another
    // window than the main one is the application's.
    _ApplicationAddMenuHandlers(App::instance());
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_WysiwygList::init()
{
    closeListWindow();
    window()->EditField2()->setText(kPhrase);
    window()->Slider1()->setValue(40);
    setListRows(threeFamilies());
    QApplication::clipboard()->setText(QStringLiteral("what the user copied"));
}

void tst_WysiwygList::cleanup()
{
    pdf::reset();
    platform::hooks::messageBox = nullptr;
}

void tst_WysiwygList::buildsOneEntryPerFamily()
{
    QCOMPARE(window()->makeWysiwygList(), false);
    wysiwygListWindow *list = wysiwygListWindow::existing();
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QCOMPARE(list->windowTitle(), QStringLiteral("Font List"));
    QVERIFY(list->TextArea1()->isReadOnly());
    QVERIFY(!progressWindow::existing());

    // Name line, phrase line, for each family in list order.
    const QTextDocument *doc = list->TextArea1()->document();
    QStringList expected;
    for (const QString &family : threeFamilies())
        expected << family << kPhrase;
    expected << QString();
    QCOMPARE(doc->toPlainText().split(QChar(QChar::ParagraphSeparator)).join(QLatin1Char('\n')).split(QLatin1Char('\n')),
             expected);

    const QString systemFamily = fonts::FontKit::instance().resolveFamily(QStringLiteral("System"));
    QTextBlock block = doc->begin();
    for (const QString &family : threeFamilies()) {
        const QTextCharFormat name = block.begin().fragment().charFormat();
        QCOMPARE(name.font().family(), systemFamily);
        QCOMPARE(name.font().pixelSize(), 12);
        block = block.next();
        const QTextCharFormat phrase = block.begin().fragment().charFormat();
        QCOMPARE(phrase.font().family(), family);
        QCOMPARE(phrase.font().pixelSize(), 40);
        // The phrase never borrows characters from another font.
        QVERIFY(phrase.font().styleStrategy() & QFont::NoFontMerging);
        QCOMPARE(phrase.foreground().color(), QColor(Qt::black));
        block = block.next();
    }
    // The clipboard keeps what the user had copied.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("what the user copied"));

    // A second build while the list is open follows the first list.
    QCOMPARE(window()->makeWysiwygList(), false);
    QCOMPARE(doc->blockCount(), 13);
    QCOMPARE(doc->findBlockByNumber(6).text(), threeFamilies().first());
}

void tst_WysiwygList::eachPhraseInItsFamily_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::newRow("three families") << threeFamilies();
    // The same family twice shares its entry's look; its neighbours keep their own.
    QTest::newRow("a family listed twice")
        << QStringList{QStringLiteral("User Script"), QStringLiteral("Alpha Bold"), QStringLiteral("User Script")};
    QTest::newRow("every fixture family") << Sandbox::fixtureFamilies();
}

// Every phrase line is set in its own family at the slider's size, whatever the families
// around it.
void tst_WysiwygList::eachPhraseInItsFamily()
{
    QFETCH(QStringList, families);
    setListRows(families);
    QCOMPARE(window()->makeWysiwygList(), false);
    const QTextDocument *doc = wysiwygListWindow::existing()->TextArea1()->document();
    QTextBlock block = doc->begin();
    for (const QString &family : families) {
        QCOMPARE(block.text(), family);
        block = block.next();
        QCOMPARE(block.text(), kPhrase);
        const QFont phrase = block.begin().fragment().charFormat().font();
        QCOMPARE(phrase.families(), QStringList{family});
        QCOMPARE(phrase.pixelSize(), 40);
        block = block.next();
    }
}

// At its end a build turns the whole list black, also text of another colour that was in the
// list window before it.
void tst_WysiwygList::turnsTheWholeListBlack()
{
    QCOMPARE(window()->makeWysiwygList(), false);
    QTextEdit *area = wysiwygListWindow::existing()->TextArea1();
    QTextCursor end(area->document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat red;
    red.setForeground(Qt::red);
    end.insertText(QStringLiteral("in red"), red);
    QCOMPARE(window()->makeWysiwygList(), false);
    int fragments = 0;
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it, ++fragments)
            QCOMPARE(it.fragment().charFormat().foreground().color(), QColor(Qt::black));
    }
    QVERIFY(area->toPlainText().contains(QLatin1String("in red")));
    QVERIFY(fragments >= 12);
}

void tst_WysiwygList::showsPaperInEveryPalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("whileOpen");
    QTest::newRow("opened in Adwaita dark") << palettes::adwaitaDark() << int(palettes::Change::Application) << false;
    QTest::newRow("Adwaita dark while open") << palettes::adwaitaDark() << int(palettes::Change::Application) << true;
    // qt6ct gives every widget the new palette whole when its colour scheme changes.
    QTest::newRow("qt6ct's darker while open") << palettes::qt6ctDarker() << int(palettes::Change::EveryWidget) << true;
}

// The list shows the page it prints, black on white, whatever the desktop's palette and however
// it changes while the list is open.
void tst_WysiwygList::showsPaperInEveryPalette()
{
    QFETCH(QPalette, palette);
    QFETCH(int, change);
    QFETCH(bool, whileOpen);
    const QPalette light = QApplication::palette();
    const auto restore = qScopeGuard([&] { palettes::restorePalette(light); });
    if (!whileOpen)
        palettes::changePalette(palette, palettes::Change(change));
    QCOMPARE(window()->makeWysiwygList(), false);
    QTextEdit *area = wysiwygListWindow::existing()->TextArea1();
    if (whileOpen)
        palettes::changePalette(palette, palettes::Change(change));
    const palettes::Inked shown = palettes::inkOf(area->viewport()->grab().toImage());
    QCOMPARE(shown.ground, QColor(Qt::white));
    QVERIFY2(shown.contrast() >= palettes::kTextReads && tones::luminance(shown.ink) < 0.1,
             qPrintable(QStringLiteral("%1 on %2: %3:1").arg(shown.ink.name(), shown.ground.name()).arg(shown.contrast())));
}

void tst_WysiwygList::countsEveryFamilyOnce()
{
    QStringList counts;
    QStringList names;
    int maximum = -2;
    DuringBuild watch([&](progressWindow *sheet) {
        maximum = sheet->ProgressBar1()->maximum();
        const QString count = sheet->StaticText3()->text();
        if (counts.isEmpty() || counts.last() != count)
            counts.append(count);
        if (names.isEmpty() || names.last() != sheet->StaticText1()->text())
            names.append(sheet->StaticText1()->text());
    });
    QCOMPARE(window()->makeWysiwygList(), false);
    QCOMPARE(maximum, 5);
    // The count starts from the sheet's own "0 of 0".
    QCOMPARE(counts, (QStringList{"0 of 0", "1 of 3", "2 of 3", "3 of 3"}));
    QCOMPARE(names, QStringList{QStringLiteral("Label:")} + threeFamilies());
}

void tst_WysiwygList::emptyPhraseAndEmptyList()
{
    // With no phrase each family shows its own sample, marked, as its row does: no blank entry.
    window()->EditField2()->setText(QString());
    QCOMPARE(window()->makeWysiwygList(), false);
    QString expected;
    for (const QString &family : threeFamilies()) {
        const fonts::RenderedSample row = fonts::FontRenderer::instance().sample(family, QString(), 40, false, false, Qt::black);
        QVERIFY(row.marked() && !row.text.isEmpty());
        expected += family + QLatin1Char('\n') + row.text + QStringLiteral("  (") + row.caption + QStringLiteral(")\n");
    }
    QCOMPARE(wysiwygListWindow::existing()->TextArea1()->toPlainText(), expected);
    closeListWindow();

    setListRows({});
    QCOMPARE(window()->makeWysiwygList(), false);
    wysiwygListWindow *list = wysiwygListWindow::existing();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Font List"));
    QVERIFY(list->TextArea1()->toPlainText().isEmpty());
}

void tst_WysiwygList::entryShowsWhatTheRowShows_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("shown"); // empty: the phrase
    QTest::addColumn<QString>("mark");
    QTest::newRow("the phrase") << "Alpha Bold" << "" << "";
    QTest::newRow("Arabic only: its Arabic sample")
        << "Quill Arabic" << QFontDatabase::writingSystemSample(QFontDatabase::Arabic) << "(Arabic sample)";
    QTest::newRow("private use only: its own characters") << "Quill Private" << "*" << "(Its own characters)";
    QTest::newRow("Devanagari only: its Devanagari sample")
        << "Quill Devanagari" << QFontDatabase::writingSystemSample(QFontDatabase::Devanagari) << "(Devanagari sample)";
    QTest::newRow("Thaana only: its Thaana sample")
        << "Quill Thaana" << QFontDatabase::writingSystemSample(QFontDatabase::Thaana) << "(Thaana sample)";
}

// A family that lacks characters of the phrase shows in the list, on paper and in the PDF what
// its row in the main list shows: its own sample, in its own font, with the row's mark.
void tst_WysiwygList::entryShowsWhatTheRowShows()
{
    QFETCH(QString, family);
    QFETCH(QString, shown);
    QFETCH(QString, mark);
    activateScriptFonts();
    const fonts::RenderedSample row = fonts::FontRenderer::instance().sample(family, kPhrase, 40, false, false, Qt::black);
    if (shown == QLatin1String("*"))
        shown = row.text;
    if (shown.isEmpty())
        shown = kPhrase;
    QCOMPARE(row.text, shown);

    setListRows({QStringLiteral("Library Serif"), family});
    QCOMPARE(window()->makeWysiwygList(), false);
    const QString line = mark.isEmpty() ? shown : shown + QStringLiteral("  ") + mark;
    QCOMPARE(listLines(), (QStringList{QStringLiteral("Library Serif"), kPhrase, family, line, QString()}));

    // The sample in the family's own font, never another; the mark in the names' font.
    const QTextDocument *doc = wysiwygListWindow::existing()->TextArea1()->document();
    const QTextBlock entry = doc->findBlockByNumber(3);
    const QTextFragment sample = entry.begin().fragment();
    QCOMPARE(sample.text(), shown);
    QCOMPARE(sample.charFormat().font().families(), QStringList{family});
    QVERIFY(sample.charFormat().font().styleStrategy() & QFont::NoFontMerging);
    if (!mark.isEmpty()) {
        QCOMPARE(entry.blockFormat().layoutDirection(), Qt::LeftToRight);
        QCOMPARE(entry.text().right(mark.size()), mark);
    }

    // The PDF holds the same text.
    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("scripts.pdf"));
    pdf::printInto(file);
    QCOMPARE(wysiwygListWindow::existing()->_FilePrint_Action(), true);
    const QString text = pdf::text(file);
    QVERIFY2(text.contains(family), qPrintable(text));
    // (pdftotext may split the mark's words, and set them apart.)
    for (const QString &word : mark.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY2(QString(text).remove(QLatin1Char(' ')).contains(word), qPrintable(text));
    // The sample's own letters, in its own face on paper too.
    if (family != QLatin1String("Quill Private") && shown != kPhrase) {
        const QString word = shown.section(QLatin1Char(' '), 0, 0);
        QVERIFY2(std::any_of(word.cbegin(), word.cend(), [&text](QChar c) { return c.isLetter() && text.contains(c); }),
                 qPrintable(text));
    }
    Sandbox::restoreFixtureFonts();
}

// A sample whose ink reaches below its face's descent (the subscripts of Khmer, the stacked
// marks of other scripts) gets the room on its line: it never reaches into the next entry's name.
void tst_WysiwygList::sampleInkStaysInItsEntry()
{
    namespace FontMaker = testsupport::FontMaker;
    FontMaker::FaceSpec deep;
    deep.family = QStringLiteral("Quill Deep Marks");
    // Its line is far lower than its glyphs' ink.
    deep.lineScale = 0.45;
    const QString file = FontMaker::makeFontFile(deep, Sandbox::tempDir() + QStringLiteral("/deep"),
                                                 FontMaker::defaultFileName(deep.family));
    QCOMPARE(fonts::FontKit::instance().activate(file, true), 0);
    const auto restore = qScopeGuard([] { Sandbox::restoreFixtureFonts(); });
    window()->EditField2()->setText(QStringLiteral("gjpqy Qg"));
    setListRows({deep.family, QStringLiteral("Library Serif")});
    QCOMPARE(window()->makeWysiwygList(), false);

    const QTextDocument *doc = wysiwygListWindow::existing()->TextArea1()->document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    layout->documentSize();
    const QTextBlock sample = doc->findBlockByNumber(1);
    const QTextBlock nextName = sample.next();
    QCOMPARE(nextName.text(), QStringLiteral("Library Serif"));
    QVERIFY(sample.layout() && sample.layout()->lineCount() == 1);
    const QTextLine line = sample.layout()->lineAt(0);
    const qreal baseline = layout->blockBoundingRect(sample).top() + line.y() + line.ascent();
    qreal inkBottom = baseline;
    qreal inkTop = baseline;
    for (const QGlyphRun &run : sample.layout()->glyphRuns(0, sample.length())) {
        for (const quint32 glyph : run.glyphIndexes()) {
            inkBottom = std::max(inkBottom, baseline + run.rawFont().boundingRect(glyph).bottom());
            inkTop = std::min(inkTop, baseline + run.rawFont().boundingRect(glyph).top());
        }
    }
    // The fixture's ink does reach past its line.
    QVERIFY(inkBottom > baseline + line.descent() + 2);
    QVERIFY2(inkBottom <= layout->blockBoundingRect(nextName).top() + 0.5,
             qPrintable(QStringLiteral("ink to %1, next name from %2").arg(inkBottom).arg(layout->blockBoundingRect(nextName).top())));
    QVERIFY(inkTop >= layout->blockBoundingRect(sample.previous()).bottom() - 0.5);
}

void tst_WysiwygList::colourSampleFitsTheBlock_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("a row narrower than the block") << 12;
    QTest::newRow("a row wider than the block") << 72;
}

// A colour font's entry is a picture of its row: the picture and its mark share one line of the
// printed block, in the list and in the PDF, and the picture is sharp on paper.
void tst_WysiwygList::colourSampleFitsTheBlock()
{
    QFETCH(int, size);
    const QString emojiFile = QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
    if (!QFile::exists(emojiFile))
        QSKIP("No colour emoji font on this computer");
    QCOMPARE(fonts::FontKit::instance().activate(emojiFile, true), 0);
    const QString family = QStringLiteral("Noto Color Emoji");
    setListRows({family});
    window()->Slider1()->setValue(size);
    QCOMPARE(window()->makeWysiwygList(), false);

    // The entry: the picture, then the mark.
    const QTextDocument *doc = wysiwygListWindow::existing()->TextArea1()->document();
    const QTextBlock entry = doc->findBlockByNumber(1);
    const QTextCharFormat first = entry.begin().fragment().charFormat();
    QVERIFY(first.isImageFormat());
    QVERIFY(first.toImageFormat().width() <= wysiwygListWindow::kBlockWidth);
    QVERIFY2(entry.text().endsWith(QStringLiteral(")")), qPrintable(entry.text()));

    // Laid out at the block's width as the printer lays it out: one line within the block.
    std::unique_ptr<QTextDocument> printed(doc->clone());
    printed->setDocumentMargin(0);
    printed->setTextWidth(wysiwygListWindow::kBlockWidth);
    const QTextBlock printedEntry = printed->findBlockByNumber(1);
    QVERIFY(printed->documentLayout()->blockBoundingRect(printedEntry).width() <= wysiwygListWindow::kBlockWidth);
    const QTextLayout *layout = printedEntry.layout();
    QCOMPARE(layout->lineCount(), 1);
    QVERIFY2(layout->lineAt(0).naturalTextWidth() <= wysiwygListWindow::kBlockWidth,
             qPrintable(QString::number(layout->lineAt(0).naturalTextWidth())));

    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("colour.pdf"));
    pdf::printInto(file);
    QCOMPARE(wysiwygListWindow::existing()->_FilePrint_Action(), true);
    // The mark within the block, on the picture's line: below the name line by less than the
    // picture's height and the mark's line.
    const QList<pdf::Word> words = pdf::words(file);
    double nameBottom = 0;
    for (const pdf::Word &word : words) {
        if (word.text == QLatin1String("Emoji"))
            nameBottom = word.yMax;
    }
    QVERIFY(nameBottom > 0);
    int markWords = 0;
    for (const pdf::Word &word : words) {
        if (word.yMin < nameBottom)
            continue;
        ++markWords;
        QVERIFY2(word.xMin >= 49 && word.xMax <= 551, qPrintable(word.text));
        QVERIFY2(word.yMax <= nameBottom + first.toImageFormat().height() + 4, qPrintable(word.text));
    }
    QVERIFY(markWords > 0);
    // The picture on paper: within the block, at four device pixels a point or more.
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    QVERIFY(images.waitForFinished(30000));
    const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'));
    const auto picture = std::find_if(rows.cbegin(), rows.cend(),
                                      [](const QString &row) { return row.contains(QLatin1String(" image ")); });
    QVERIFY2(picture != rows.cend(), qPrintable(rows.join(QLatin1Char('\n'))));
    const QStringList columns = picture->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const double pixels = columns.at(3).toDouble();
    const double pixelsPerInch = columns.at(12).toDouble();
    QVERIFY2(pixels / pixelsPerInch * 72 <= first.toImageFormat().width() + 1, qPrintable(*picture));
    QVERIFY2(pixelsPerInch >= 4 * 72 - 2, qPrintable(*picture));
    Sandbox::restoreFixtureFonts();
}

void tst_WysiwygList::cancelKeyShowsNoList_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::newRow("a short phrase") << kPhrase;
    // As long as the sample field takes, with no place to break a line.
    QTest::newRow("the longest phrase") << QString(SampleBar::kPhraseLimit, QLatin1Char('m'));
}

void tst_WysiwygList::cancelKeyShowsNoList()
{
    QFETCH(QString, phrase);
    window()->EditField2()->setText(phrase);
    QCOMPARE(window()->EditField2()->text(), phrase);
    setListRows(manyFamilies(400));
    // A cancel key pressed before the build does not stop it.
    QTest::keyClick(window(), Qt::Key_Escape);
    bool pressed = false;
    DuringBuild press([&](progressWindow *sheet) {
        if (!pressed && sheet->StaticText3()->text().startsWith(QLatin1String("20 of"))) {
            pressed = true;
            QTest::keyClick(sheet, Qt::Key_Escape);
        }
    });
    QCOMPARE(window()->makeWysiwygList(), true);
    QVERIFY(pressed);
    QVERIFY(!progressWindow::existing());
    QTRY_VERIFY(!wysiwygListWindow::existing());

    // A list that was open stays as it was.
    setListRows(threeFamilies());
    QCOMPARE(window()->makeWysiwygList(), false);
    const QString before = wysiwygListWindow::existing()->TextArea1()->toPlainText();
    setListRows(manyFamilies(400));
    pressed = false;
    QCOMPARE(window()->makeWysiwygList(), true);
    QVERIFY(wysiwygListWindow::existing());
    QCOMPARE(wysiwygListWindow::existing()->TextArea1()->toPlainText(), before);
}

void tst_WysiwygList::worksFromTheNamesTakenAtItsStart()
{
    bool emptied = false;
    bool busy = false;
    bool secondBuild = true;
    DuringBuild change([&](progressWindow *sheet) {
        if (!emptied && sheet->StaticText3()->text() == QLatin1String("2 of 3")) {
            emptied = true;
            busy = platform::Application::instance()->isBusy();
            // A listing that would run meanwhile, and a second build, change nothing.
            secondBuild = window()->makeWysiwygList();
            setListRows({QStringLiteral("Zeta 2")});
        }
    });
    QCOMPARE(window()->makeWysiwygList(), false);
    QVERIFY(emptied);
    QVERIFY(busy);
    QCOMPARE(secondBuild, false);
    QVERIFY(!platform::Application::instance()->isBusy());
    const QString text = wysiwygListWindow::existing()->TextArea1()->toPlainText();
    for (const QString &family : threeFamilies())
        QVERIFY2(text.contains(family + QLatin1Char('\n') + kPhrase), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Zeta")));
}

void tst_WysiwygList::stopsWhenItsWindowGoes_data()
{
    QTest::addColumn<bool>("closeSheet");
    QTest::newRow("the list window") << false;
    QTest::newRow("the progress sheet") << true;
}

void tst_WysiwygList::stopsWhenItsWindowGoes()
{
    QFETCH(bool, closeSheet);
    setListRows(manyFamilies(200));
    bool closed = false;
    DuringBuild close([&](progressWindow *sheet) {
        if (!closed && sheet->StaticText3()->text().startsWith(QLatin1String("10 of"))) {
            closed = true;
            if (closeSheet)
                sheet->close();
            else
                wysiwygListWindow::existing()->close();
        }
    });
    QCOMPARE(window()->makeWysiwygList(), true);
    QVERIFY(closed);
    QVERIFY(!progressWindow::existing());
    QTRY_VERIFY(!wysiwygListWindow::existing());
}

// A close of the main window while the list builds hides it at once; the build goes on to its
// end and shows its list.
void tst_WysiwygList::mainWindowClosedWhileItBuilds()
{
    setListRows(manyFamilies(200));
    QPointer<FontViewerWindow> main = window();
    auto *app = platform::Application::instance();
    // As in the running program: closing the last visible window quits.
    app->setQuitsWithLastWindow(true);
    const auto restore = qScopeGuard([app, main] {
        app->setQuitsWithLastWindow(false);
        if (main)
            main->show();
    });
    QSignalSpy quitting(app, &platform::Application::quitRequested);
    bool closed = false;
    bool hiddenWhileBuilding = false;
    DuringBuild close([&](progressWindow *sheet) {
        if (!closed && sheet->StaticText3()->text().startsWith(QLatin1String("10 of"))) {
            closed = true;
            main->close();
        } else if (closed && sheet->StaticText3()->text().startsWith(QLatin1String("20 of"))) {
            hiddenWhileBuilding = !main->isVisible();
        }
    });
    QCOMPARE(main->makeWysiwygList(), false);
    QVERIFY(closed);
    QVERIFY(hiddenWhileBuilding);
    QVERIFY(main && !main->isClosed() && !main->isVisible());
    QVERIFY(listLines().size() >= 2 * 200);
    QVERIFY(wysiwygListWindow::existing()->isVisible());
    QTest::qWait(50);
    QCOMPARE(quitting.count(), 0);
}

// In front, the list window enables its two commands whatever the main list shows.
void tst_WysiwygList::listWindowEnablesPrintAndSave()
{
    auto *app = platform::Application::instance();
    QCOMPARE(window()->makeWysiwygList(), false);
    wysiwygListWindow *list = wysiwygListWindow::existing();
    list->activateWindow();
    QTRY_COMPARE(app->frontmostWindow(), static_cast<platform::Window *>(list));
    app->updateMenuItems(list->menuBarModel());
    QVERIFY(list->menuBarModel()->isEnabled(QStringLiteral("FilePrint")));
    QVERIFY(list->menuBarModel()->isEnabled(QStringLiteral("FileSaveText")));
}

void tst_WysiwygList::makeListCommandFromEachWindow_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<int>("added"); // entries the command adds to an open list
    QTest::newRow("the main window, from its File menu") << "main" << 3;
    QTest::newRow("the display window, Ctrl+1") << "display" << 3;
    // The command would list every family again in the list it shows.
    QTest::newRow("the list window, Ctrl+1") << "list" << 0;
}

// Make WYSIWYG List runs once from the windows that list it, and does nothing with the list's
// own window in front.
void tst_WysiwygList::makeListCommandFromEachWindow()
{
    QFETCH(QString, front);
    QFETCH(int, added);
    QCOMPARE(window()->makeWysiwygList(), false);
    wysiwygListWindow *list = wysiwygListWindow::existing();
    const int before = listLines().size();
    const QString text = list->TextArea1()->toPlainText();

    platform::Window *inFront = list;
    if (front == QLatin1String("main"))
        inFront = window();
    else if (front == QLatin1String("display"))
        inFront = displayWindow::instance();
    inFront->show();
    inFront->raise();
    inFront->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(inFront));
    QTRY_COMPARE(platform::Application::instance()->frontmostWindow(), inFront);
    if (front == QLatin1String("main")) {
        QAction *item = platform::MenuBar::action(inFront->qtMenuBar(), QStringLiteral("OptionsMakeWYSIWYGList"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
    } else {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : inFront, Qt::Key_1,
                        Qt::ControlModifier);
    }
    QVERIFY(wysiwygListWindow::existing() == list);
    QCOMPARE(listLines().size(), before + 2 * added);
    if (added == 0)
        QCOMPARE(list->TextArea1()->toPlainText(), text);
    if (front == QLatin1String("display"))
        inFront->close();
}

void tst_WysiwygList::printsEveryPageToPdf()
{
    // Enough families for several pages: every page one block, no empty page at the end.
    QStringList families = threeFamilies();
    families += manyFamilies(40);
    setListRows(families);
    QCOMPARE(window()->makeWysiwygList(), false);
    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("list.pdf"));
    pdf::printInto(file);
    QCOMPARE(wysiwygListWindow::existing()->_FilePrint_Action(), true);
    QVERIFY(QFile::exists(file));

    const int pages = pdf::pages(file);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    QVERIFY(!pdf::text(file, pages).trimmed().isEmpty());
    const QString text = pdf::text(file);
    for (const QString &family : threeFamilies())
        QVERIFY2(text.contains(family), qPrintable(family));
    QCOMPARE(text.count(kPhrase), families.size());
    QVERIFY2(pdf::allFontsEmbedded(file), qPrintable(pdf::fonts(file).join(QLatin1Char(','))));
    // Every block within its 500 points from the left margin at 50, from the top at 50.
    for (const pdf::Word &word : pdf::words(file)) {
        QVERIFY2(word.xMin >= 49 && word.xMax <= 551, qPrintable(word.text));
        QVERIFY2(word.yMin >= 49 && word.yMax <= 50 + 648 + 1, qPrintable(word.text));
    }
}

// A long list is made ready for paper by parts, the window answering between them before the
// first page is drawn; a close of the list window asked then waits for the whole print.
void tst_WysiwygList::closedWhileThePrintIsMadeReady()
{
    QStringList families = threeFamilies();
    families += manyFamilies(40);
    setListRows(families);
    QCOMPARE(window()->makeWysiwygList(), false);
    QPointer<wysiwygListWindow> list = wysiwygListWindow::existing();
    QVERIFY(list);
    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("closed.pdf"));
    pdf::printInto(file);
    int breaths = 0;
    bool pageDrawnAtFirstBreath = true;
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, [&] {
        if (++breaths != 1)
            return;
        pageDrawnAtFirstBreath = QFile::exists(file);
        if (list)
            list->close();
    });
    closer.start();
    QCOMPARE(list->_FilePrint_Action(), true);
    closer.stop();
    QVERIFY(breaths > 1);
    QVERIFY(!pageDrawnAtFirstBreath);
    QVERIFY(QFile::exists(file));
    QCOMPARE(pdf::text(file).count(kPhrase), families.size());
    QVERIFY(!list || list->isClosed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!list);
}

// The PDF writer ends the file by embedding the font of every family drawn, about a
// millisecond each: it does so aside, the window answering meanwhile (a timer's ticks run while
// the fonts are being written into the file beside the target), and the PDF is whole.
void tst_WysiwygList::windowAnswersWhileThePdfIsEnded()
{
    const auto restore = qScopeGuard([] { Sandbox::restoreFixtureFonts(); });
    const QStringList families = ownFontFamilies(300);
    QVERIFY(!families.isEmpty());
    QVERIFY(fonts::FontKit::instance().families().contains(families.last()));
    window()->Slider1()->setValue(12);
    setListRows(families);
    QCOMPARE(window()->makeWysiwygList(), false);
    QCOMPARE(listLines().count(kPhrase), families.size());

    const QString dir = QDir(Sandbox::tempDir()).filePath(QStringLiteral("ended"));
    QVERIFY(QDir(dir).removeRecursively() && QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/list.pdf");
    pdf::printInto(file);
    // Each tick looks at the file being written beside the target.
    int ticks = 0;
    int ticksWhileFontsWritten = 0;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        if (fontsBeingWrittenBeside(file))
            ++ticksWhileFontsWritten;
    });
    tick.start();
    QCOMPARE(wysiwygListWindow::existing()->_FilePrint_Action(), true);
    tick.stop();
    QVERIFY2(ticksWhileFontsWritten > 0, qPrintable(QStringLiteral("%1 ticks, none while the fonts were written").arg(ticks)));

    const QByteArray bytes = testsupport::readBytes(file);
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    QVERIFY(pdf::pages(file) > 1);
    const QString text = pdf::text(file);
    QCOMPARE(text.count(kPhrase), families.size());
    QVERIFY(text.contains(families.first()) && text.contains(families.last()));
    QVERIFY2(pdf::allFontsEmbedded(file), qPrintable(pdf::fonts(file).join(QLatin1Char(','))));
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("list.pdf")});
}

void tst_WysiwygList::keepsEachNameWithItsSample_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("copies"); // of the phrase in the sample: samples of several lines
    QTest::addColumn<int>("families");
    QTest::addColumn<bool>("fitsOnAPage");
    QTest::newRow("12 points") << 12 << 1 << 60 << true;
    QTest::newRow("31 points") << 31 << 1 << 30 << true;
    QTest::newRow("47 points") << 47 << 1 << 25 << true;
    QTest::newRow("72 points") << 72 << 1 << 20 << true;
    QTest::newRow("samples of several lines") << 40 << 4 << 20 << true;
    QTest::newRow("a sample taller than a page") << 72 << 20 << 3 << false;
}

// On paper no family's name stands at the foot of a page with its sample on the next: an entry
// that fits on a page is printed whole on one page, and one taller than a page starts a page.
void tst_WysiwygList::keepsEachNameWithItsSample()
{
    QFETCH(int, size);
    QFETCH(int, copies);
    QFETCH(int, families);
    QFETCH(bool, fitsOnAPage);
    QStringList phrase;
    for (int i = 0; i < copies; ++i)
        phrase << kPhrase;
    window()->EditField2()->setText(phrase.join(QLatin1Char(' ')));
    window()->Slider1()->setValue(size);
    setListRows(manyFamilies(families));
    QCOMPARE(window()->makeWysiwygList(), false);
    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("entries.pdf"));
    pdf::printInto(file);
    QCOMPARE(wysiwygListWindow::existing()->_FilePrint_Action(), true);

    const QStringList names = Sandbox::fixtureFamilies();
    const int pages = pdf::pages(file);
    QVERIFY(pages >= 2);
    int printed = 0;
    for (int page = 1; page <= pages; ++page) {
        QStringList lines;
        for (const QString &line : pdf::text(file, page).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
        QVERIFY2(!lines.isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(page)));
        QVERIFY2(!names.contains(lines.last()), qPrintable(QStringLiteral("page %1 ends with %2").arg(page).arg(lines.last())));
        if (fitsOnAPage || page == 1)
            QVERIFY2(names.contains(lines.first()), qPrintable(QStringLiteral("page %1 starts with %2").arg(page).arg(lines.first())));
        printed += pdf::text(file, page).count(QStringLiteral("Sphinx"));
    }
    // Nothing is left out.
    QCOMPARE(printed, families * copies);
}

void tst_WysiwygList::saveAsTellsTheUserThenPrints()
{
    QCOMPARE(window()->makeWysiwygList(), false);
    QStringList messages;
    platform::hooks::messageBox = [&](const QString &text) { messages << text; };
    int asked = 0;
    pdf::cancelPrinting(&asked);
    QCOMPARE(wysiwygListWindow::existing()->_FileSaveText_Action(), true);
    QCOMPARE(messages, (QStringList{QStringLiteral("In the dialog that appears when you click the OK button choose "
                                                   "'Print to File (PDF)' as the printer.")}));
    QCOMPARE(asked, 1);

    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("saved.pdf"));
    pdf::printInto(file);
    QCOMPARE(wysiwygListWindow::existing()->_FileSaveText_Action(), true);
    QCOMPARE(pdf::pages(file), 1);
    const QString text = pdf::text(file);
    for (const QString &family : threeFamilies())
        QVERIFY(text.contains(family));
    QCOMPARE(text.count(kPhrase), 3);
    QVERIFY(pdf::allFontsEmbedded(file));
}

void tst_WysiwygList::savedPdfKeepsTheSaveRules_data()
{
    QTest::addColumn<QString>("shape");
    // What the user is told after "could not be written (", or "" when the PDF is saved.
    QTest::addColumn<QString>("reason");
    QTest::newRow("a file") << "file" << "";
    QTest::newRow("a link to a file elsewhere") << "link to file" << "";
    QTest::newRow("a named pipe") << "pipe" << "not a regular file (a named pipe)";
    QTest::newRow("a link to a named pipe") << "link to pipe" << "a link to a named pipe";
    QTest::newRow("a link to /dev/zero") << "link to device" << "a link to a device";
    QTest::newRow("a folder") << "folder" << "not a regular file (a folder)";
    QTest::newRow("in a folder that is gone") << "no folder" << "No such file or directory";
    QTest::newRow("a full disk") << "full disk" << "File too large";
}

// The list saved as PDF is written as every whole-file save: never into a pipe (nothing reaches
// its reader), a device or a folder, never through a link to one, and a save that fails
// leaves the old file whole; a failure is told once, naming the file and the reason.
void tst_WysiwygList::savedPdfKeepsTheSaveRules()
{
    QFETCH(QString, shape);
    QFETCH(QString, reason);
    QCOMPARE(window()->makeWysiwygList(), false);
    const QString dir = QDir(Sandbox::tempDir()).filePath(QStringLiteral("pdf-") + QString(shape).replace(' ', '-'));
    QVERIFY(QDir(dir).removeRecursively() && QDir().mkpath(dir));
    QString file = dir + QStringLiteral("/Font List.pdf");
    const QString elsewhere = dir + QStringLiteral("/elsewhere");
    const QByteArray old("%PDF what the user saved before\n");
    if (shape == QLatin1String("file") || shape == QLatin1String("full disk"))
        QVERIFY(testsupport::writeBytes(file, old));
    if (shape == QLatin1String("link to file")) {
        QVERIFY(testsupport::writeBytes(elsewhere, old));
        QVERIFY(QFile::link(elsewhere, file));
    }
    if (shape == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    if (shape == QLatin1String("link to pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
        QVERIFY(QFile::link(elsewhere, file));
    }
    if (shape == QLatin1String("link to device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    if (shape == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    if (shape == QLatin1String("no folder"))
        file = dir + QStringLiteral("/gone/Font List.pdf");
    // A pipe nobody reads would hold an open for writing for ever: a reader comes after a
    // while and takes what was written, so that a print that opened it returns.
    std::atomic<bool> drained = false;
    std::thread reader;
    if (shape.endsWith(QLatin1String("pipe"))) {
        const QByteArray pipe = QFile::encodeName(shape == QLatin1String("pipe") ? file : elsewhere);
        reader = std::thread([pipe, &drained] {
            ::usleep(1500 * 1000);
            const int fd = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
            char buffer[4096];
            for (int i = 0; i < 100; ++i) {
                if (::read(fd, buffer, sizeof buffer) > 0)
                    drained = true;
                ::usleep(10 * 1000);
            }
            ::close(fd);
        });
    }
    auto joinReader = qScopeGuard([&reader] {
        if (reader.joinable())
            reader.join();
    });
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    // The dialog chooses the file as it is (printInto() would remove it first).
    platform::hooks::printDialog = [file](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    {
        std::unique_ptr<testsupport::FileSizeLimit> full;
        if (shape == QLatin1String("full disk"))
            full = std::make_unique<testsupport::FileSizeLimit>(1000);
        QCOMPARE(wysiwygListWindow::existing()->_FilePrint_Action(), true);
    }
    if (reader.joinable())
        reader.join();
    QVERIFY(!drained);

    const QStringList left = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY2(!left.join(' ').contains(QLatin1String(platform::kSaveTempPrefix)), qPrintable(left.join(' ')));
    if (reason.isEmpty()) {
        QCOMPARE(told, QStringList());
        QCOMPARE(pdf::pages(file), 1);
        QVERIFY(pdf::text(file).contains(kPhrase));
        // A link stays a link: the file it leads to holds the PDF.
        QCOMPARE(QFileInfo(file).isSymLink(), shape == QLatin1String("link to file"));
        return;
    }
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first(),
             QStringLiteral("The list was not saved: the file '%1' could not be written (%2).").arg(file, reason));
    if (shape == QLatin1String("full disk"))
        QCOMPARE(testsupport::readBytes(file), old);
    if (shape.startsWith(QLatin1String("link to")))
        QVERIFY(QFileInfo(file).isSymLink());
}

void tst_WysiwygList::printDialogRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("reason");
    QTest::newRow("pipe") << QStringLiteral("pipe") << QStringLiteral("not a regular file (a named pipe)");
    QTest::newRow("link to pipe") << QStringLiteral("link to pipe") << QStringLiteral("a link to a named pipe");
    QTest::newRow("new file") << QStringLiteral("new file") << QString();
}

// Print to File in the print dialog itself (typed there, or a name that is a link) never opens
// a pipe: the dialog tells, stays open, and prints nothing; a new file is printed.
void tst_WysiwygList::printDialogRefusesWhatIsNoFile()
{
    QFETCH(QString, shape);
    QFETCH(QString, reason);
    QCOMPARE(window()->makeWysiwygList(), false);
    const QString dir = QDir(Sandbox::tempDir()).filePath(QStringLiteral("dialog-") + QString(shape).replace(' ', '-'));
    QVERIFY(QDir(dir).removeRecursively() && QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/print.pdf");
    const QString pipe = shape == QLatin1String("pipe") ? file : dir + QStringLiteral("/pipe");
    if (shape.endsWith(QLatin1String("pipe")))
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    if (shape == QLatin1String("link to pipe"))
        QVERIFY(QFile::link(pipe, file));
    // An open that waits for a reader would hold the test for ever: a reader comes after a
    // while, so that such an open returns and the test fails instead.
    std::atomic<bool> finished = false;
    std::atomic<bool> readerCame = false;
    std::thread reader;
    if (shape.endsWith(QLatin1String("pipe"))) {
        reader = std::thread([name = QFile::encodeName(pipe), &finished, &readerCame] {
            for (int i = 0; i < 150 && !finished; ++i)
                ::usleep(100 * 1000);
            if (finished)
                return;
            readerCame = true;
            const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            char buffer[4096];
            while (!finished) {
                if (fd >= 0)
                    (void)!::read(fd, buffer, sizeof buffer);
                ::usleep(10 * 1000);
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    auto joinReader = qScopeGuard([&] {
        finished = true;
        if (reader.joinable())
            reader.join();
    });
    QStringList told;
    platform::hooks::messageBox = [&told](const QString &text) { told << text; };
    pdf::reset(); // the program's own dialog
    // The user chooses Print to File, types the name and presses OK; the dialog is cancelled if
    // it is still there after that.
    int step = 0;
    bool stayedOpen = false;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // A question over the dialog (Qt's own, once it has opened the file) is answered No.
        if (auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            question->reject();
            return;
        }
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (step++ == 0) {
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(printers);
            printers->setCurrentIndex(printers->count() - 1);
            dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(file);
            // Pressed from the event loop: this timer goes on answering what the press brings up.
            QMetaObject::invokeMethod(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                                      &QPushButton::click, Qt::QueuedConnection);
        } else {
            stayedOpen = true;
            dialog->reject();
        }
    });
    user.start();
    QCOMPARE(wysiwygListWindow::existing()->_FilePrint_Action(), true);
    user.stop();
    QVERIFY(!readerCame);
    if (reason.isEmpty()) {
        QVERIFY(!stayedOpen);
        QCOMPARE(told, QStringList());
        QVERIFY(pdf::text(file).contains(kPhrase));
        return;
    }
    QVERIFY(stayedOpen);
    QCOMPARE(told,
             QStringList{QStringLiteral("The print cannot go to the file '%1' (%2). Choose another file name.")
                             .arg(file, reason)});
    QCOMPARE(QFileInfo(file).isSymLink(), shape == QLatin1String("link to pipe"));
}

void tst_WysiwygList::copiesTheSelection()
{
    QCOMPARE(window()->makeWysiwygList(), false);
    wysiwygListWindow *list = wysiwygListWindow::existing();
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    auto *app = platform::Application::instance();
    platform::MenuBar *bar = list->menuBarModel();
    // Nothing selected: nothing to copy.
    app->updateMenuItems(bar);
    QVERIFY(!bar->isEnabled(QStringLiteral("EditCopy")));

    // Ctrl+A, Ctrl+C, as the user types them.
    QTextEdit *area = list->TextArea1();
    area->setFocus();
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(area->textCursor().hasSelection());
    QVERIFY(bar->isEnabled(QStringLiteral("EditCopy")));
    QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    for (const QString &family : threeFamilies()) {
        QVERIFY2(copied->text().contains(family + QLatin1Char('\n') + kPhrase), qPrintable(copied->text()));
        QVERIFY2(copied->html().contains(family), qPrintable(family));
    }

    // Edit > Copy of a part of the list.
    QTextCursor part = area->textCursor();
    part.setPosition(0);
    part.setPosition(threeFamilies().first().size(), QTextCursor::KeepAnchor);
    area->setTextCursor(part);
    QAction *copy = platform::MenuBar::action(list->qtMenuBar(), QStringLiteral("EditCopy"));
    QVERIFY(copy && copy->isEnabled());
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), threeFamilies().first());
}

void tst_WysiwygList::drawsEachFamilyFromItsOwnFile()
{
    // A family in a file whose name is Latin-1, not UTF-8, and a family whose file went after
    // the listing.
    const QByteArray latin1Name = QFile::encodeName(Sandbox::userFontsDir()) + "/Lat\xedn One.ttf";
    {
        QFile font;
        const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QVERIFY(font.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        QVERIFY(font.write(testsupport::FontMaker::makeFont(QStringLiteral("Latin One"))) > 0);
    }
    const QString gone = testsupport::FontMaker::makeFontFile(QStringLiteral("Gone Family"), Sandbox::userFontsDir());
    fonts::FontKit &kit = fonts::FontKit::instance();
    QTRY_VERIFY(kit.families().contains(QStringLiteral("Latin One")) && kit.families().contains(QStringLiteral("Gone Family")));
    QVERIFY(QFile::remove(gone));
    setListRows({QStringLiteral("Latin One"), QStringLiteral("Gone Family"), QStringLiteral("Alpha Bold")});

    QCOMPARE(window()->makeWysiwygList(), false);
    const QString file = QDir(Sandbox::tempDir()).filePath(QStringLiteral("own files.pdf"));
    pdf::printInto(file);
    QCOMPARE(wysiwygListWindow::existing()->_FilePrint_Action(), true);
    QCOMPARE(wysiwygListWindow::existing()->TextArea1()->toPlainText(),
             QStringLiteral("Latin One\n%1\nGone Family (file not found)\nAlpha Bold\n%1\n").arg(kPhrase));
    const QString text = pdf::text(file);
    QCOMPARE(text.count(kPhrase), 2);
    // Each phrase in its own family's font, and no other font than theirs and the names'.
    const QStringList fonts = pdf::fonts(file);
    const auto uses = [&fonts](const QString &postScriptName) {
        return std::any_of(fonts.cbegin(), fonts.cend(), [&](const QString &f) { return f.contains(postScriptName); });
    };
    QVERIFY2(uses(QStringLiteral("LatinOne")), qPrintable(fonts.join(QLatin1Char(','))));
    QVERIFY2(uses(QStringLiteral("AlphaBold")), qPrintable(fonts.join(QLatin1Char(','))));
    QVERIFY2(!uses(QStringLiteral("GoneFamily")), qPrintable(fonts.join(QLatin1Char(','))));
    QCOMPARE(fonts.size(), 3);
    // (The sandbox's own clean-up reads names as UTF-8 text and would miss this file.)
    QCOMPARE(::unlink(latin1Name.constData()), 0);
    Sandbox::restoreFixtureFonts();
}

// Ctrl+Q while the progress sheet is the active window ends the build, then the program.
void tst_WysiwygList::quitFromTheProgressSheet()
{
    setListRows(manyFamilies(200));
    auto *app = platform::Application::instance();
    QSignalSpy quitting(app, &platform::Application::quitRequested);
    QPointer<FontViewerWindow> main = window();
    bool pressed = false;
    DuringBuild press([&](progressWindow *sheet) {
        if (!pressed && sheet->StaticText3()->text().startsWith(QLatin1String("10 of"))) {
            pressed = true;
            sheet->activateWindow();
            QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
        }
    });
    QCOMPARE(window()->makeWysiwygList(), true);
    QVERIFY(pressed);
    QVERIFY(!progressWindow::existing());
    QCOMPARE(quitting.count(), 1);
    QVERIFY(!main || main->isClosed());
    app->resetQuitting();
}

// Ctrl+Q while the PDF writer ends the file is answered at the next breath: the print is
// dropped once the writer has ended (no file where none was, nothing left beside it), then the
// program quits once.
void tst_WysiwygList::quitWhileThePdfIsEnded()
{
    const auto restore = qScopeGuard([] { Sandbox::restoreFixtureFonts(); });
    const QStringList families = ownFontFamilies(300);
    QVERIFY(!families.isEmpty());
    window()->Slider1()->setValue(12);
    setListRows(families);
    QCOMPARE(window()->makeWysiwygList(), false);
    QPointer<wysiwygListWindow> list = wysiwygListWindow::existing();
    QVERIFY(list);
    const QString dir = QDir(Sandbox::tempDir()).filePath(QStringLiteral("quit"));
    QVERIFY(QDir(dir).removeRecursively() && QDir().mkpath(dir));
    const QString file = dir + QStringLiteral("/list.pdf");
    pdf::printInto(file);
    auto *app = platform::Application::instance();
    QSignalSpy quitting(app, &platform::Application::quitRequested);
    QPointer<FontViewerWindow> main = window();
    bool pressed = false;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, [&] {
        if (!pressed && list && fontsBeingWrittenBeside(file)) {
            pressed = true;
            QTest::keyClick(list, Qt::Key_Q, Qt::ControlModifier);
        }
    });
    tick.start();
    list->_FilePrint_Action();
    tick.stop();
    QVERIFY(pressed);
    QCOMPARE(quitting.count(), 1);
    QVERIFY(!main || main->isClosed());
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    app->resetQuitting();
}

QUILLORY_TEST_MAIN_APP(tst_WysiwygList, App)
#include "tst_wysiwyglist.moc"
