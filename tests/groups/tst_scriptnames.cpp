// Names in every script: group and family names and saved phrases are drawn with real glyphs in
// every view that shows them (the groups sidebar, the "Add to group:" menu, the pop-ups of the
// group editor and the Group Manager, the "Groups:" line, the main list's name rows, the
// favourites, the printable list on screen and on paper), the characters the interface font lacks falling back through the program's
// short list; the group editor shows script families readably; a long "Groups:" line shows its
// start.
#include "catalogue/ListPainting.h"
#include "display/FavoritesWindow.h"
#include "fonts/FontKit.h"
#include "fonts/NameText.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupManager.h"
#include "groups/GroupStore.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "platform/Listbox.h"
#include "shell/App.h"
#include "shell/AutoButton.h"
#include "specimens/FontIdentityWindow.h"
#include "specimens/InfoWindow.h"
#include "specimens/WysiwygListWindow.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Pdf.h"
#include "support/Sandbox.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QMessageBox>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <iterator>

using testsupport::Sandbox;
using testsupport::groups::groupPath;
using testsupport::groups::writeGroup;
namespace FontMaker = testsupport::FontMaker;

namespace {

// A name of each script, as users name their groups.
const QList<QPair<QByteArray, QString>> kNames = {
    {"Japanese", QStringLiteral(u"日本語のフォント")},
    {"Chinese", QStringLiteral(u"中文字体")},
    {"Arabic", QStringLiteral(u"خطوط عربية")},
    {"Hebrew", QStringLiteral(u"גופנים עבריים")},
    {"Thai", QStringLiteral(u"ฟอนต์ไทย")},
    {"Devanagari", QStringLiteral(u"हिन्दी फ़ॉन्ट")},
    {"Thaana", QStringLiteral(u"ދިވެހި")},
    // (Emoji of the basic plane: the fixture fonts map no others.)
    {"Emoji", QStringLiteral(u"Emoji ☕⛄")},
};
// Installed families that draw them, none with a Latin letter: the Han and kana characters
// in one face, as the CJK faces have them.
const QList<QPair<QString, QString>> kScriptFonts = {
    {QStringLiteral("Names CJK"), QStringLiteral(u"日本語のフォント中文字体")},
    {QStringLiteral("Names Arabic"), QStringLiteral(u"خطوط عربية")},
    {QStringLiteral("Names Hebrew"), QStringLiteral(u"גופנים עבריים")},
    {QStringLiteral("Names Thai"), QStringLiteral(u"ฟอนต์ไทย")},
    {QStringLiteral("Names Devanagari"), QStringLiteral(u"हिन्दी फ़ॉन्ट")},
    {QStringLiteral("Names Thaana"), QStringLiteral(u"ދިވެހި")},
    {QStringLiteral("Names Emoji"), QStringLiteral(u"☕⛄")},
};
// Families whose own names are in their script (and which have those letters).
const QStringList kScriptNamedFamilies = {QStringLiteral(u"日本語のフォント"), QStringLiteral(u"خطوط عربية"),
                                          QStringLiteral(u"גופנים עבריים"), QStringLiteral(u"ฟอนต์ไทย")};

// What NameText drew since the last clear: the text as shown, its empty boxes, its font.
struct Drawn {
    QString shown;
    int missing = 0;
    QString family;
};
QList<Drawn> drawn;

FontViewerWindow *window() { return FontViewerWindow::instance(); }

// Whether the view drew the name whole: as a text of real glyphs, none of them a box.
bool drewWhole(const QString &name, QString *why)
{
    bool seen = false;
    for (const Drawn &d : std::as_const(drawn)) {
        if (!d.shown.contains(name))
            continue;
        seen = true;
        if (d.missing > 0) {
            *why = QStringLiteral("'%1' drawn with %2 empty boxes").arg(d.shown).arg(d.missing);
            return false;
        }
    }
    if (!seen)
        *why = QStringLiteral("'%1' was not drawn with its fallback families").arg(name);
    return seen;
}

int sampleRowOf(const QString &family)
{
    platform::Listbox *list = window()->MainListbox();
    for (int row = 1; row < list->listCount(); row += 2)
        if (list->cell(row, 1) == family)
            return row;
    return -1;
}

QPoint rowPoint(platform::Listbox *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

// Draws a pop-up menu: its shown row, then its list open.
void drawPopup(QComboBox *popup, const QString &name)
{
    const int row = popup->findText(name);
    QVERIFY(row > 0);
    popup->setCurrentIndex(row);
    popup->grab();
    popup->showPopup();
    QWidget *list = popup->view()->window();
    QVERIFY(list->isVisible());
    list->grab();
    popup->hidePopup();
}

// Whether a text area shows the name whole: some paragraph holds it, and no glyph of those
// paragraphs, as laid out with their fallback families, is an empty box.
bool areaShowsWhole(QTextEdit *area, const QString &name, QString *why)
{
    area->viewport()->grab();
    bool seen = false;
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains(name))
            continue;
        seen = true;
        // Laid out on one line as the area lays it out: its runs' formats, then those the area
        // gives it over them (its fallback families).
        QList<QTextLayout::FormatRange> formats;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment run = it.fragment();
            formats.append({run.position() - block.position(), run.length(), run.charFormat()});
        }
        formats += block.layout()->formats();
        QTextLayout layout(block.text(), area->document()->defaultFont());
        layout.setFormats(formats);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(1e6);
        layout.endLayout();
        int boxes = 0;
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            boxes += int(run.glyphIndexes().count(0));
            glyphs += run.glyphIndexes().size();
        }
        if (glyphs < name.size() / 2) {
            *why = QStringLiteral("'%1' is not laid out").arg(block.text());
            return false;
        }
        if (boxes > 0) {
            *why = QStringLiteral("'%1' laid out with %2 empty boxes").arg(block.text()).arg(boxes);
            return false;
        }
    }
    if (!seen)
        *why = QStringLiteral("'%1' is not in the text").arg(name);
    return seen;
}

// A picture made one bit deep: true where it stands out from its ground (its commonest grey) by
// more than half its strongest contrast: the ink of text, dark on a light ground or light on a
// selected row's.
using Ink = QList<QList<bool>>;
Ink inkOf(const QImage &picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    int count[256] = {};
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            ++count[grey.constScanLine(y)[x]];
    const int ground = int(std::max_element(std::begin(count), std::end(count)) - std::begin(count));
    int contrast = 0;
    for (int level = 0; level < 256; ++level)
        if (count[level])
            contrast = qMax(contrast, qAbs(level - ground));
    Ink ink(grey.height(), QList<bool>(grey.width(), false));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ink[y][x] = contrast >= 64 && 2 * qAbs(line[x] - ground) > contrast;
    }
    return ink;
}

// The empty box `font` draws for a character no installed font has, cropped to its ink.
Ink boxOf(const QFont &font)
{
    QFont alone = font;
    alone.setStyleStrategy(QFont::NoFontMerging);
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setFont(alone);
        painter.setPen(Qt::black);
        painter.drawText(QRect(20, 10, 160, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral(u"\uE123"));
    }
    const Ink ink = inkOf(picture);
    int left = 200, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (ink[y][x]) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    Ink box;
    for (int y = top; y <= bottom; ++y)
        box << ink[y].mid(left, right - left + 1);
    return box;
}

// How many places of the picture show the box: the upper two-thirds of its ink and of the hollow
// inside it, give or take a twentieth of their points. (A view may cut a box's foot: a pop-up
// menu's shown name is clipped a few pixels above the box's bottom edge.)
int boxesIn(const QImage &picture, const Ink &box)
{
    if (box.isEmpty())
        return 0;
    const Ink ink = inkOf(picture);
    const int h = int(box.size()) * 2 / 3, w = int(box.first().size());
    const int allowed = w * h / 20;
    int found = 0;
    for (int y = 0; y + h <= ink.size(); ++y) {
        for (int x = 0; x + w <= (ink.isEmpty() ? 0 : ink.first().size()); ++x) {
            int wrong = 0;
            for (int by = 0; by < h && wrong <= allowed; ++by)
                for (int bx = 0; bx < w; ++bx)
                    wrong += ink[y + by][x + bx] != box[by][bx];
            if (wrong <= allowed) {
                ++found;
                x += w; // the same box is not counted again
            }
        }
    }
    return found;
}

groupManager *openManager()
{
    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    return groupManager::existing();
}

} // namespace

class tst_ScriptNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void namesDrawWhole_data();
    void namesDrawWhole();
    void namesInTextsDrawWhole_data();
    void namesInTextsDrawWhole();
    void familyNamesInTheirScript();
    void printableListNamesInTheirScript();
    void editorMembersReadable();
    void longGroupLineShowsItsStart();
    void rightToLeftNameKeepsTheLineOrder_data();
    void rightToLeftNameKeepsTheLineOrder();
    void markupInANameIsText();
    void groupNamesPictured();
};

void tst_ScriptNames::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    platform::hooks::messageBox = [](const QString &) {};
    const QString dir = Sandbox::systemFontsDir() + QStringLiteral("/names");
    int k = 0;
    for (const auto &[family, text] : kScriptFonts) {
        FontMaker::FaceSpec face;
        face.family = family;
        face.characters = FontMaker::drawnWithBaseLetters(text);
        QVERIFY(!FontMaker::makeFontFile(face, dir, QStringLiteral("names%1.ttf").arg(k++)).isEmpty());
    }
    for (const QString &family : kScriptNamedFamilies) {
        FontMaker::FaceSpec face;
        face.family = family;
        face.characters = FontMaker::drawnWithBaseLetters(family);
        QVERIFY(!FontMaker::makeFontFile(face, dir, QStringLiteral("names%1.ttf").arg(k++)).isEmpty());
    }
    fonts::FontKit &kit = fonts::FontKit::instance();
    kit.invalidate();
    const QStringList families = kit.families();
    for (const QString &family : kScriptNamedFamilies)
        QVERIFY2(families.contains(family), qPrintable(family));
    // The interface font as the program makes it: it draws its own glyphs alone, and lacks
    // the scripts of the names.
    const QFont interface = kit.fontFor(Sandbox::fixtureFamily());
    QApplication::setFont(interface);
    for (const auto &[script, name] : kNames)
        QVERIFY2(fonts::NameText::needsFallback(name, interface), script.constData());
    // A character no installed font has is counted as the box it is drawn as.
    QCOMPARE(fonts::NameText::missingGlyphs(QStringLiteral(u"a\uE123b"), interface), 1);

    fonts::NameText::drawnHook = [](const QString &shown, int missing, const QFont &font) {
        drawn.append({shown, missing, font.family()});
    };
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void tst_ScriptNames::init()
{
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    GroupStore::forgetChanges(); // the last test's changes went with its folder
    drawn.clear();
}

void tst_ScriptNames::cleanup()
{
    platform::hooks::contextMenu = nullptr;
    if (groupManager *manager = groupManager::existing())
        manager->close();
    if (favoritesWindow *favourites = favoritesWindow::existing())
        favourites->close();
    window()->groupEditorPanel()->setShown(false);
}

void tst_ScriptNames::namesDrawWhole_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("name");
    const QStringList views{QStringLiteral("sidebar"), QStringLiteral("add to group menu"),
                            QStringLiteral("editor pop-up"), QStringLiteral("manager pop-ups"),
                            QStringLiteral("groups line"), QStringLiteral("favourites")};
    for (const QString &view : views)
        for (const auto &[script, name] : kNames)
            QTest::newRow((view.toLatin1() + ' ' + script).constData()) << view << name;
}

// Each view that shows a group name or a saved phrase draws it with real glyphs.
void tst_ScriptNames::namesDrawWhole()
{
    QFETCH(QString, view);
    QFETCH(QString, name);
    const QString member = QStringLiteral("Alpha Bold");
    QVERIFY(writeGroup(name, member.toUtf8() + '\n'));
    QVERIFY(writeGroup(QStringLiteral("Other"), member.toUtf8() + '\n'));
    window()->getGroupList();
    window()->listFontsFast(QStringLiteral("All"));
    QApplication::processEvents();
    drawn.clear();

    if (view == QLatin1String("sidebar")) {
        window()->groupsListbox()->viewport()->grab();
    } else if (view == QLatin1String("add to group menu")) {
        const int row = sampleRowOf(member);
        QVERIFY(row > 0);
        bool shown = false;
        // The real menu, drawn while it is open, then closed.
        QTimer::singleShot(50, [&shown] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = true;
                menu->grab();
                menu->close();
            }
        });
        QTest::mouseClick(window()->MainListbox()->viewport(), Qt::RightButton, {},
                          rowPoint(window()->MainListbox(), row));
        QVERIFY(shown);
    } else if (view == QLatin1String("editor pop-up")) {
        window()->groupEditorPanel()->setShown(true);
        window()->groupEditorPanel()->getGroups();
        drawPopup(window()->PopupMenu1(), name);
    } else if (view == QLatin1String("manager pop-ups")) {
        groupManager *manager = openManager();
        QVERIFY(manager);
        drawPopup(manager->PopupMenu1(), name);
        QString why;
        QVERIFY2(drewWhole(name, &why), qPrintable(why));
        drawn.clear();
        drawPopup(manager->PopupMenu2(), name);
    } else if (view == QLatin1String("groups line")) {
        const int row = sampleRowOf(member);
        QVERIFY(row > 0);
        window()->MainListbox()->setListIndex(row);
        QVERIFY(window()->GroupText()->text().contains(name));
        window()->GroupText()->grab();
    } else if (view == QLatin1String("favourites")) {
        favoritesWindow *favourites = favoritesWindow::instance();
        favourites->show();
        favourites->EditField1()->setText(name);
        QTest::mouseClick(favourites->AddTextBtn(), Qt::LeftButton, Qt::NoModifier,
                          favourites->AddTextBtn()->rect().center());
        QVERIFY(favourites->ListBox1()->listCount() > 0);
        favourites->ListBox1()->viewport()->grab();
    }
    QString why;
    QVERIFY2(drewWhole(name, &why), qPrintable(why));
}

void tst_ScriptNames::namesInTextsDrawWhole_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("name");
    // Names of files and names in messages, in every script.
    for (const char *view : {"file information", "message"})
        for (const auto &[script, name] : kNames)
            QTest::addRow("%s %s", view, script.constData()) << QString::fromLatin1(view) << name;
    // A name that looks like markup is shown as it is.
    QTest::newRow("message markup") << "message" << QStringLiteral(u"<b>Bold</b> ☕");
    // Families named in their script, where the program lists them.
    for (const char *view : {"identified fonts", "printable list"})
        for (const QString &family : kScriptNamedFamilies)
            QTest::addRow("%s %s", view, qPrintable(family)) << QString::fromLatin1(view) << family;
}

// The windows and texts that name files, families and groups draw the names with real glyphs.
void tst_ScriptNames::namesInTextsDrawWhole()
{
    QFETCH(QString, view);
    QFETCH(QString, name);
    QString why;
    if (view == QLatin1String("file information")) {
        const QString file = QDir(Sandbox::dataDir()).filePath(name + QStringLiteral(".ttf"));
        QVERIFY(QFile::copy(Sandbox::fixtureFile(QStringLiteral("Alpha Bold")), file));
        infoWindow *info = infoWindow::instance();
        info->getInfo(platform::FolderItem(file));
        QVERIFY(info->nameText()->text().contains(name));
        drawn.clear();
        info->nameText()->grab();
        QFile::remove(file);
        const bool whole = drewWhole(name, &why);
        info->close();
        QVERIFY2(whole, qPrintable(why));
    } else if (view == QLatin1String("message")) {
        // The real message box, drawn while it is open.
        platform::hooks::messageBox = nullptr;
        bool shown = false;
        QTimer::singleShot(50, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = true;
                box->grab();
                box->accept();
            }
        });
        drawn.clear();
        platform::msgBox(QStringLiteral("The group \u201c%1\u201d could not be saved.").arg(name), window());
        platform::hooks::messageBox = [](const QString &) {};
        QVERIFY(shown);
        QVERIFY2(drewWhole(name, &why), qPrintable(why));
    } else if (view == QLatin1String("identified fonts")) {
        FontIdentityWindow *identify = FontIdentityWindow::instance();
        QTextCharFormat format;
        format.setFontFamilies({name});
        QTextCursor cursor(identify->SampleFld()->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(QStringLiteral("abc"), format);
        identify->SampleFld()->selectAll();
        identify->PushButton3_Action();
        const bool whole = areaShowsWhole(identify->FontNamesFld(), name, &why);
        identify->close();
        QVERIFY2(whole, qPrintable(why));
    } else if (view == QLatin1String("printable list")) {
        window()->listFontsFast(QStringLiteral("All"));
        window()->makeWysiwygList();
        wysiwygListWindow *list = wysiwygListWindow::existing();
        QVERIFY(list);
        const bool whole = areaShowsWhole(list->TextArea1(), name, &why);
        list->close();
        QVERIFY2(whole, qPrintable(why));
    }
}

// Families whose names are in their own script show them in the main list's name rows, drawn
// in the interface font with its fallbacks.
void tst_ScriptNames::familyNamesInTheirScript()
{
    window()->listFontsFast(QStringLiteral("All"));
    platform::Listbox *list = window()->MainListbox();
    for (const QString &family : kScriptNamedFamilies) {
        const int row = sampleRowOf(family);
        QVERIFY2(row > 0, qPrintable(family));
        list->scrollTo(list->model()->index(row - 1, 0));
        drawn.clear();
        list->viewport()->grab();
        QString why;
        QVERIFY2(drewWhole(family, &why), qPrintable(why));
    }
}

// The printable list names each family in the interface font with its fallbacks: a name in
// another script is laid out in real glyphs, none an empty box, and prints as its letters.
void tst_ScriptNames::printableListNamesInTheirScript()
{
    platform::Listbox *list = window()->MainListbox();
    list->deleteAllRows();
    for (const QString &family : kScriptNamedFamilies) {
        list->addRow(family);
        list->addRow(QStringLiteral("sample"));
        list->setCell(list->lastIndex(), 1, family);
    }
    list->setListIndex(-1);
    QCOMPARE(window()->makeWysiwygList(), false);
    wysiwygListWindow *printable = wysiwygListWindow::existing();
    QVERIFY(printable);
    const auto closeList = qScopeGuard([printable] { printable->close(); });
    QTextDocument *doc = printable->TextArea1()->document();
    for (const QString &family : kScriptNamedFamilies) {
        QTextBlock name = doc->begin();
        while (name.isValid() && name.text() != family)
            name = name.next();
        QVERIFY2(name.isValid(), qPrintable(family));
        doc->documentLayout()->blockBoundingRect(name);
        int glyphs = 0;
        int boxes = 0;
        QStringList drawnIn;
        for (const QGlyphRun &run : name.layout()->glyphRuns(0, name.length())) {
            const QList<quint32> indexes = run.glyphIndexes();
            glyphs += indexes.size();
            boxes += int(indexes.count(0));
            drawnIn << run.rawFont().familyName();
        }
        QVERIFY2(glyphs >= family.size() / 2 && boxes == 0,
                 qPrintable(QStringLiteral("%1: %2 glyphs, %3 boxes, in %4")
                                .arg(family).arg(glyphs).arg(boxes).arg(drawnIn.join(QLatin1Char(',')))));
    }
    const QString file = Sandbox::tempDir() + QStringLiteral("/names.pdf");
    testsupport::pdf::printInto(file);
    const auto reset = qScopeGuard([] { testsupport::pdf::reset(); });
    QCOMPARE(printable->_FilePrint_Action(), true);
    // (The PDF's text of a right-to-left name comes out with spaces between some letters.)
    const QString text = testsupport::pdf::text(file).remove(QLatin1Char(' '));
    for (const QString &family : kScriptNamedFamilies)
        QVERIFY2(text.contains(QString(family).remove(QLatin1Char(' '))), qPrintable(family + QStringLiteral(" not in:\n") + text));
}

// The group editor shows a family that has no Latin letters by its name in the interface
// font, whole, and its sample in its own face.
void tst_ScriptNames::editorMembersReadable()
{
    QStringList members;
    for (const auto &[family, text] : kScriptFonts)
        members << family;
    QVERIFY(writeGroup(QStringLiteral("Scripts"), members.join(QLatin1Char('\n')).toUtf8() + '\n'));
    window()->getGroupList();
    GroupEditorPanel *panel = window()->groupEditorPanel();
    panel->setShown(true);
    panel->getGroups();
    QVERIFY(panel->chooseGroup(QStringLiteral("Scripts")));
    platform::Listbox *list = window()->editgroupslistbox();
    QCOMPARE(list->listCount(), members.size());
    // A row holds the name line and a sample under it.
    QVERIFY(list->rowHeight() >= 2 * QFontMetrics(QApplication::font()).height());
    drawn.clear();
    list->viewport()->grab();
    for (int row = 0; row < list->listCount(); ++row) {
        if (list->visualRect(list->model()->index(row, 0)).bottom() > list->viewport()->height())
            break;
        const QString family = list->cell(row, 1);
        QString why;
        QVERIFY2(drewWhole(family, &why), qPrintable(why));
        for (const Drawn &d : std::as_const(drawn))
            if (d.shown == family)
                QCOMPARE(d.family, listpainting::nameRowFont().family());
    }
}

// A family in eleven groups: the right-aligned "Groups:" line shows its start and the first
// names, cut at the end with an ellipsis.
void tst_ScriptNames::longGroupLineShowsItsStart()
{
    const QString member = QStringLiteral("Alpha Bold");
    QStringList groups;
    for (int i = 0; i < 11; ++i) {
        groups << QStringLiteral("Group Number %1").arg(i + 10);
        QVERIFY(writeGroup(groups.last(), member.toUtf8() + '\n'));
    }
    window()->getGroupList();
    window()->listFontsFast(QStringLiteral("All"));
    const int row = sampleRowOf(member);
    QVERIFY(row > 0);
    window()->MainListbox()->setListIndex(row);
    QLabel *line = window()->GroupText();
    QVERIFY(line->text().startsWith(QStringLiteral("Groups: ")));
    QVERIFY(QFontMetrics(line->font()).horizontalAdvance(line->text()) > line->contentsRect().width());
    drawn.clear();
    line->grab();
    QCOMPARE(drawn.size(), 1);
    const QString shown = drawn.first().shown;
    QVERIFY2(shown.startsWith(QStringLiteral("Groups: Group Number 1")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY(QFontMetrics(line->font()).horizontalAdvance(shown) <= line->contentsRect().width());
}

void tst_ScriptNames::rightToLeftNameKeepsTheLineOrder_data()
{
    QTest::addColumn<QString>("name");
    for (const QByteArray script : {"Arabic", "Hebrew", "Thaana"})
        for (const auto &[known, name] : kNames)
            if (known == script)
                QTest::newRow(script.constData()) << name;
}

// The list's status line of a group named in a right-to-left script ("<group>: 1 fonts") reads
// as the interface's lines do, the name first at the left and the count after it (a label takes
// its direction from its first letter, and it read "fonts 1 :<group>"): its left part, most of
// the name alone's width, is drawn as the name alone is.
void tst_ScriptNames::rightToLeftNameKeepsTheLineOrder()
{
    QFETCH(QString, name);
    const QString member = QStringLiteral("Alpha Bold");
    QVERIFY(writeGroup(name, member.toUtf8() + '\n'));
    window()->getGroupList();
    window()->listGroupFonts(name);
    QLabel *line = window()->StaticText5();
    QVERIFY2(line->text().contains(name) && line->text().endsWith(QStringLiteral(": 1 fonts")), qPrintable(line->text()));

    // The line and the name alone, each in a label like the status line's, held at the left.
    const int nameWidth = qCeil(fonts::NameText::width(name, line->font()));
    QVERIFY(nameWidth > 4);
    auto shown = [&](const QString &text) {
        QLabel label;
        label.setFont(line->font());
        label.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        label.setText(text);
        label.resize(3 * qCeil(fonts::NameText::width(line->text(), line->font())), line->height());
        // (The colon's ink may reach back over the name's last advance.)
        return label.grab().toImage().copy(0, 0, nameWidth - nameWidth / 4, line->height());
    };
    const QImage alone = shown(name);
    QImage blank(alone.size(), alone.format());
    blank.fill(alone.pixel(alone.width() - 1, 0));
    QVERIFY(alone != blank);
    QVERIFY2(shown(line->text()) == alone, "the status line does not begin with the group's name");
}

// A group named like markup shows its name as typed on the "Groups:" line, never as styled text.
void tst_ScriptNames::markupInANameIsText()
{
    const QString member = QStringLiteral("Alpha Bold");
    const QString name = QStringLiteral("<b>Bold <i>tags");
    QVERIFY(writeGroup(name, member.toUtf8() + '\n'));
    window()->getGroupList();
    window()->listFontsFast(QStringLiteral("All"));
    const int row = sampleRowOf(member);
    QVERIFY(row > 0);
    window()->MainListbox()->setListIndex(row);
    QLabel *line = window()->GroupText();
    QCOMPARE(line->text(), QStringLiteral("Groups: ") + name);
    // Shown as typed, its tags take their room.
    QVERIFY(line->sizeHint().width() >= QFontMetrics(line->font()).horizontalAdvance(line->text()));
}

// The pictures of the groups sidebar, the "Add to group:" menu and the group editor's pop-up
// (its shown name and its open list) with groups named in other scripts show real glyphs: no
// name's place shows the empty box the interface font draws for a character it lacks. A group
// named in characters no installed font has is each view's control: its place must show its
// boxes, so that the check sees boxes as that view draws them (its font, its clip, its colours).
void tst_ScriptNames::groupNamesPictured()
{
    const QString member = QStringLiteral("Alpha Bold");
    const QString noFont = QStringLiteral(u"\uE123\uE124\uE125");
    QStringList names;
    for (const QByteArray script : {"Japanese", "Thaana", "Devanagari", "Thai", "Emoji"})
        for (const auto &[known, name] : kNames)
            if (known == script)
                names << name;
    const QStringList shown = names + QStringList{noFont};
    for (const QString &name : shown)
        QVERIFY(writeGroup(name, member.toUtf8() + '\n'));
    window()->getGroupList();
    window()->listFontsFast(QStringLiteral("All"));
    QApplication::processEvents();

    // A name's place in a picture of a view: boxes where the name has no font, none elsewhere.
    const auto check = [&noFont](const QString &where, const QString &name, const QImage &place, const QFont &font) {
        QVERIFY2(!place.isNull(), qPrintable(QStringLiteral("%1, %2: not shown").arg(where, name)));
        const int found = boxesIn(place, boxOf(font));
        const QString what = name == noFont ? QStringLiteral("the name no font has") : name;
        QVERIFY2(name == noFont ? found >= 3 : found == 0,
                 qPrintable(QStringLiteral("%1, %2: %3 empty boxes").arg(where, what).arg(found)));
    };

    // The sidebar, each name's row.
    platform::Listbox *sidebar = window()->groupsListbox();
    const QImage sidebarPicture = sidebar->viewport()->grab().toImage();
    for (const QString &name : shown) {
        QRect place;
        for (int row = 0; row < sidebar->listCount(); ++row)
            if (sidebar->cell(row, 0) == name)
                place = sidebar->visualRect(sidebar->model()->index(row, 0));
        QVERIFY2(sidebar->viewport()->rect().contains(place), qPrintable(name));
        check(QStringLiteral("sidebar"), name, sidebarPicture.copy(place), sidebar->textFont());
    }

    // The "Add to group:" menu, each name's item, while it is open.
    const int row = sampleRowOf(member);
    QVERIFY(row > 0);
    QImage menuPicture;
    QFont menuFont;
    QHash<QString, QRect> items;
    QTimer::singleShot(50, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuPicture = menu->grab().toImage();
            menuFont = menu->font();
            for (QAction *action : menu->actions())
                items.insert(action->text(), menu->actionGeometry(action));
            menu->close();
        }
    });
    QTest::mouseClick(window()->MainListbox()->viewport(), Qt::RightButton, {},
                      rowPoint(window()->MainListbox(), row));
    for (const QString &name : shown)
        check(QStringLiteral("menu"), name, menuPicture.copy(items.value(name)), menuFont);

    // The group editor's pop-up: its shown name, then each name in its open list.
    window()->groupEditorPanel()->setShown(true);
    window()->groupEditorPanel()->getGroups();
    QComboBox *popup = window()->PopupMenu1();
    for (const QString &name : shown) {
        popup->setCurrentIndex(popup->findText(name));
        QVERIFY2(popup->currentText() == name, qPrintable(name));
        check(QStringLiteral("editor pop-up"), name, popup->grab().toImage(), popup->font());
    }
    popup->showPopup();
    QAbstractItemView *view = popup->view();
    QVERIFY(view->window()->isVisible());
    for (const QString &name : shown) {
        const QModelIndex index = view->model()->index(popup->findText(name), 0);
        view->scrollTo(index);
        const QRect place = view->visualRect(index) & view->viewport()->rect();
        check(QStringLiteral("editor pop-up list"), name, view->viewport()->grab().toImage().copy(place), view->font());
    }
    popup->hidePopup();
}

QUILLORY_TEST_MAIN_APP(tst_ScriptNames, App)

#include "tst_scriptnames.moc"
