// The main window in the desktop's palette: its list, sidebar, character display, status line,
// group editor and the Group Manager read in a light, a dark and a high-contrast palette (the
// ink of their text against what lies behind it, as WCAG measures it), follow a change of the
// palette while they are open, and show every family name whole on its band; the toolbars'
// pictures and the favourite folders' buttons stand out from their grounds.

#include "catalogue/ListColors.h"
#include "catalogue/ListPainting.h"
#include "fonts/FontKit.h"
#include "fonts/NameText.h"
#include "display/DisplayWindow.h"
#include "display/Toolbar2.h"
#include "groups/GroupEditorPanel.h"
#include "groups/GroupManager.h"
#include "groups/GroupStore.h"
#include "mainwindow/EditorBtn.h"
#include "mainwindow/FavoriteFolders.h"
#include "mainwindow/FontLocations.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "platform/Controls.h"
#include "platform/Listbox.h"
#include "platform/Tones.h"
#include "shell/App.h"
#include "shell/AutoButton.h"
#include "specimens/CharSheetWindow.h"
#include "support/DesktopPalettes.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

using testsupport::Sandbox;
using testsupport::groups::writeGroup;
namespace FontMaker = testsupport::FontMaker;
namespace tones = platform::tones;
using testsupport::palettes::adwaitaDark;
using testsupport::palettes::Inked;
using testsupport::palettes::inkOf;
using testsupport::palettes::makePalette;
using testsupport::palettes::onScreen;
namespace palettes = testsupport::palettes;

namespace {

// WCAG's least contrast of normal text with its ground.
constexpr double kReads = 4.5;
// The share of a picture's edge that stands out from its ground.
constexpr double kEdgeReads = 0.9;

// Families whose names the list draws: Latin letters with descenders, a name in Devanagari
// (drawn by the Devanagari fixture face, its nukta and virama below the letters), and one in
// Thaana, whose fallback face draws larger and deeper than the interface font.
const QString kDescenders = QStringLiteral("Jumpy Quays");
const QString kDevanagari = QStringLiteral(u"हिन्दी फ़ॉन्ट");
const QString kThaana = QStringLiteral(u"ދިވެހި Tall");
const QString kGroup = QStringLiteral("Palette Group");

FontViewerWindow *window() { return FontViewerWindow::instance(); }
platform::Listbox *mainList() { return window()->MainListbox(); }

// A list row's rectangle in its viewport's picture.
QRect rowIn(platform::Listbox *list, int row, qreal ratio = 1.0)
{
    list->scrollTo(list->model()->index(row, 0));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    return QRect(QPoint(0, rect.top()) * ratio, QSize(list->viewport()->width(), rect.height()) * ratio);
}

int rowOf(platform::Listbox *list, const QString &text, int column = 0)
{
    for (int row = 0; row < list->listCount(); ++row)
        if (list->cell(row, column) == text)
            return row;
    return -1;
}

// The rows of a picture's area holding ink: pixels that stand apart from their row's ground by a
// third of the way to the ink's colour.
QList<int> inkRows(const QImage &image, const QRect &area, const std::function<QColor(int y)> &groundOf,
                   const QColor &ink)
{
    QList<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QColor ground = groundOf(y);
        const int far = qMax(qAbs(ink.red() - ground.red()), qMax(qAbs(ink.green() - ground.green()),
                                                                  qAbs(ink.blue() - ground.blue())));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int apart = qMax(qAbs(pixel.red() - ground.red()), qMax(qAbs(pixel.green() - ground.green()),
                                                                          qAbs(pixel.blue() - ground.blue())));
            if (3 * apart > far) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

// The desktop's palette changes; the windows hear of it once events run.
void usePalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    QTRY_COMPARE(window()->palette().color(QPalette::Base), palette.color(QPalette::Base));
    QTRY_COMPARE(mainList()->viewport()->palette().color(QPalette::Text), palette.color(QPalette::Text));
}

groupManager *openManager()
{
    App::instance()->dispatchMenuCommand(QStringLiteral("FileGroupManager"));
    return groupManager::existing();
}

} // namespace

class TestDesktopPalette : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void everyViewReads_data();
    void everyViewReads();
    void paletteChangeRepaints();
    void barsGoDarkWithTheDesktop_data();
    void barsGoDarkWithTheDesktop();
    void namesAreWholeOnTheirBands_data();
    void namesAreWholeOnTheirBands();
    void characterDisplayShowsItsGlyphsAlone_data();
    void characterDisplayShowsItsGlyphsAlone();
    void toolbarPicturesRead_data();
    void toolbarPicturesRead();
    void removeFavouriteIsDrawn_data();
    void removeFavouriteIsDrawn();
    void rowPicturesRead_data();
    void rowPicturesRead();
    void pictureButtonsRead_data();
    void pictureButtonsRead();

private:
    QPalette m_light;
};

void TestDesktopPalette::initTestCase()
{
    _ApplicationAddMenuHandlers(App::instance());
    m_light = QApplication::palette();
    const QString dir = Sandbox::systemFontsDir() + QStringLiteral("/palette");
    QDir().mkpath(dir);
    QVERIFY(QFile::copy(FontMaker::fixtureFontsDir() + QStringLiteral("/QuilloryFixtureDevanagari-Regular.ttf"),
                        dir + QStringLiteral("/devanagari.ttf")));
    // The named families have the base face's Latin letters only: the names' own scripts come
    // from the fallback faces.
    int k = 0;
    for (const QString &family : {kDescenders, kDevanagari, kThaana})
        QVERIFY(!FontMaker::makeFontFile(family, dir, FontMaker::Style::Regular,
                                         QStringLiteral("named%1.ttf").arg(k++)).isEmpty());
    FontMaker::FaceSpec tall;
    tall.family = QStringLiteral("Palette Tall Thaana");
    for (const QChar c : QStringView(u"ދިވެހި"))
        tall.characters.append({c.unicode(), U'g'});
    tall.glyphScale = 2.2;
    QVERIFY(!FontMaker::makeFontFile(tall, dir, QStringLiteral("tall.ttf")).isEmpty());
    fonts::FontKit::instance().invalidate();
    QVERIFY(fonts::FontKit::instance().families().contains(kDevanagari));

    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestDesktopPalette::init()
{
    usePalette(m_light);
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    GroupStore::forgetChanges(); // the last test's changes went with its folder
    QVERIFY(writeGroup(kGroup, "Alpha Bold\nBoldface\n"));
    window()->getGroupList();
    window()->Slider1()->setValue(24);
    window()->listFontsFast(QStringLiteral("All"));
    QCOMPARE(mainList()->listIndex(), 1);
}

void TestDesktopPalette::cleanup()
{
    if (groupManager *manager = groupManager::existing())
        manager->close();
    window()->groupEditorPanel()->setShown(false);
}

void TestDesktopPalette::cleanupTestCase()
{
    QApplication::setPalette(m_light);
}

void TestDesktopPalette::everyViewReads_data()
{
    QTest::addColumn<QPalette>("palette");
    // Fusion's light palette (the one tests run with), GNOME's Adwaita dark and KDE's Breeze
    // Dark as Qt takes them, and the high-contrast ones of both kinds.
    QTest::newRow("light") << QApplication::palette();
    QTest::newRow("adwaita dark") << adwaitaDark();
    QTest::newRow("breeze dark") << makePalette(0xff2a2e32, 0xfffcfcfc, 0xff1b1e20, 0xfffcfcfc, 0xff3daee9,
                                                0xfffcfcfc, 0x80fcfcfc);
    QTest::newRow("high contrast dark") << makePalette(0xff000000, 0xffffffff, 0xff000000, 0xffffffff, 0xff1aebff,
                                                       0xff000000, 0xffc0c0c0);
    QTest::newRow("high contrast light") << makePalette(0xffffffff, 0xff000000, 0xffffffff, 0xff000000, 0xff37006e,
                                                        0xffffffff, 0xff3f3f3f);
}

void TestDesktopPalette::barsGoDarkWithTheDesktop_data()
{
    everyViewReads_data();
}

// The light grey bars of the program's own look (under the list, under the sidebar's groups and
// favourite folders) stand a shade off the window's ground in a dark palette, not as light
// strips across a dark window; in a light one they are the pictures as drawn.
void TestDesktopPalette::barsGoDarkWithTheDesktop()
{
    QFETCH(QPalette, palette);
    usePalette(palette);
    const QColor ground = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    for (const char *name : {"Canvas2", "Canvas6", "Canvas11"}) {
        auto *bar = window()->findChild<platform::Canvas *>(QString::fromLatin1(name));
        QVERIFY(bar);
        bar->repaint();
        const QColor drawn = inkOf(onScreen(bar)).ground;
        // Nearer the window's ground than its text.
        if (tones::isDark(palette))
            QVERIFY2(qAbs(drawn.lightnessF() - ground.lightnessF()) < qAbs(drawn.lightnessF() - text.lightnessF()),
                     qPrintable(QStringLiteral("%1 drawn %2 on a window of %3").arg(QString::fromLatin1(name), drawn.name(), ground.name())));
        else
            QVERIFY2(drawn.lightnessF() > 0.6, qPrintable(QStringLiteral("%1 drawn %2").arg(QString::fromLatin1(name), drawn.name())));
    }
    usePalette(m_light);
}

// Every text the window paints contrasts with what lies behind it.
void TestDesktopPalette::everyViewReads()
{
    QFETCH(QPalette, palette);
    usePalette(palette);
    const auto reads = [](const QImage &picture, const QRect &area, const QString &what) {
        QCOMPARE(picture.devicePixelRatio(), 1.0);
        const double contrast = inkOf(picture, area).contrast();
        QVERIFY2(contrast >= kReads, qPrintable(QStringLiteral("%1: %2:1").arg(what).arg(contrast)));
    };
    // A list row's text: its cell right of its picture.
    const auto textOf = [](platform::Listbox *list, int row) {
        const platform::PictureRef picture = list->rowPicture(row);
        return rowIn(list, row).adjusted(3 + (picture ? int(picture->deviceIndependentSize().width()) + 5 : 0), 0, 0, 0);
    };
    // A sample row's sample (its left half) and its mark at its right end, where it has one.
    const auto sampleReads = [&](platform::Listbox *list, int row, const QRect &area, const QString &family,
                                 const QString &what) {
        const QImage shown = list->viewport()->grab().toImage();
        reads(shown, QRect(area.topLeft(), QSize(area.width() / 2, area.height())), what);
        if (!listpainting::shownSample(family, list->cell(row, 0)).mark.isEmpty())
            reads(shown, QRect(area.left() + area.width() * 3 / 4, area.top(), area.width() / 4, area.height()),
                  what + QStringLiteral("'s mark"));
    };

    // The main list: a name on its band, its sample, the selected family's sample (row 1).
    platform::Listbox *list = mainList();
    sampleReads(list, 1, rowIn(list, 1), list->cell(1, 1), QStringLiteral("the selected sample"));
    const int name = rowOf(list, kDescenders, 0);
    QVERIFY(name >= 0);
    reads(list->viewport()->grab().toImage(), textOf(list, name), QStringLiteral("a name"));
    sampleReads(list, name + 1, rowIn(list, name + 1), kDescenders, QStringLiteral("a sample"));

    // The sidebar: UNGROUPED, a group, the group selected; the font libraries.
    platform::Listbox *sidebar = window()->groupsListbox();
    const int group = rowOf(sidebar, kGroup);
    QVERIFY(group > 0);
    reads(sidebar->viewport()->grab().toImage(), textOf(sidebar, 0), QStringLiteral("UNGROUPED"));
    reads(sidebar->viewport()->grab().toImage(), textOf(sidebar, group), QStringLiteral("a group"));
    sidebar->setListIndex(group);
    QTRY_COMPARE(window()->StaticText5()->text().startsWith(kGroup), true);
    reads(sidebar->viewport()->grab().toImage(), textOf(sidebar, group), QStringLiteral("the selected group"));
    platform::Listbox *libraries = window()->fontLocations()->Listbox4();
    for (int row = 0; row < 3; ++row)
        reads(libraries->viewport()->grab().toImage(), textOf(libraries, row), libraries->cell(row, 0));

    // The status line on the window's ground, the character display.
    QLabel *status = window()->StaticText5();
    reads(status->parentWidget()->grab(status->geometry()).toImage(), {}, QStringLiteral("the status line"));
    reads(window()->displayfld()->grab().toImage(), {}, QStringLiteral("the character display"));

    // The group editor: its count, and each member's name line and sample.
    window()->groupEditorPanel()->setShown(true);
    window()->groupEditorPanel()->getGroups();
    QComboBox *popup = window()->PopupMenu1();
    popup->setCurrentIndex(popup->findText(kGroup));
    platform::Listbox *members = window()->editgroupslistbox();
    QTRY_COMPARE(members->listCount(), 2);
    QLabel *count = window()->StaticText21();
    QTRY_VERIFY(!count->text().isEmpty());
    reads(count->parentWidget()->grab(count->geometry()).toImage(), {}, QStringLiteral("the group editor's count"));
    const QRect member = rowIn(members, 0);
    reads(members->viewport()->grab().toImage(), QRect(member.topLeft(), QSize(member.width(), 16)),
          QStringLiteral("a member's name"));
    sampleReads(members, 0, member.adjusted(0, 16, 0, 0), members->cell(0, 1), QStringLiteral("a member's sample"));

    // The Group Manager's list.
    groupManager *manager = openManager();
    QVERIFY(manager);
    manager->PopupMenu1()->setCurrentIndex(manager->PopupMenu1()->findText(kGroup));
    platform::Listbox *managed = manager->Listbox1();
    QTRY_COMPARE(managed->listCount(), 2);
    reads(managed->viewport()->grab().toImage(), rowIn(managed, 0), QStringLiteral("a Group Manager row"));
}

// A palette change while the window is open: the window shows the new colours at once, and
// shows the old ones again when the palette comes back (no row drawn in the last palette's
// colours is kept).
void TestDesktopPalette::paletteChangeRepaints()
{
    const QPalette dark = adwaitaDark();
    platform::Listbox *list = mainList();
    const int name = rowOf(list, kDescenders, 0);
    QVERIFY(name >= 0);
    list->scrollTo(list->model()->index(name + 1, 0));
    const auto nameRow = [&] { return onScreen(list->viewport()).copy(rowIn(list, name)); };
    const auto sampleRow = [&] { return onScreen(list->viewport()).copy(rowIn(list, name + 1)); };
    const auto shows = [&](const QPalette &palette) {
        const bool dark = tones::isDark(palette, QPalette::Base);
        // On its ground, the ink on its dark side on a light palette, on its light side on a
        // dark one.
        const auto on = [dark](const Inked &shown, const QColor &ground) {
            return shown.ground == ground && shown.contrast() >= kReads
                && dark == (tones::luminance(shown.ink) > tones::luminance(shown.ground));
        };
        platform::Listbox *sidebar = window()->groupsListbox();
        return on(inkOf(sampleRow()), palette.color(QPalette::Base))
            && on(inkOf(nameRow()), listcolors::nameBand(palette))
            && on(inkOf(onScreen(sidebar->viewport()).copy(rowIn(sidebar, 0))), listcolors::sideRow(palette))
            && on(inkOf(onScreen(window()->displayfld()->viewport())), palette.color(QPalette::Base));
    };
    QTRY_VERIFY(shows(m_light));
    QApplication::setPalette(dark);
    QTRY_VERIFY(shows(dark));
    QApplication::setPalette(m_light);
    QTRY_VERIFY(shows(m_light));
}

void TestDesktopPalette::namesAreWholeOnTheirBands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sampleSize");
    for (const int size : {12, 30, 72}) {
        const QByteArray at = ' ' + QByteArray::number(size);
        QTest::newRow("Latin descenders" + at) << kDescenders << size;
        QTest::newRow("Devanagari" + at) << kDevanagari << size;
        QTest::newRow("a taller fallback" + at) << kThaana << size;
    }
}

// Each family's name lies whole on its band: no row of its ink is cut by the cell or left off
// the band, however far its script's marks reach below the line.
void TestDesktopPalette::namesAreWholeOnTheirBands()
{
    QFETCH(QString, name);
    QFETCH(int, sampleSize);
    usePalette(adwaitaDark());
    window()->Slider1()->setValue(sampleSize);
    platform::Listbox *list = mainList();
    const int row = rowOf(list, name, 0);
    QVERIFY(row >= 0);
    const QRect cell = rowIn(list, row);
    const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.devicePixelRatio(), 1.0);
    const QPalette palette = list->palette();
    const QColor band = listcolors::nameBand(palette);
    const QColor base = palette.color(QPalette::Base);
    const QColor ink = listcolors::nameText(palette);

    // The band: the rows of the cell in its colour at its right end.
    QList<int> bandRows;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (shown.pixelColor(cell.right() - 2, y) == band)
            bandRows << y;
    QVERIFY(!bandRows.isEmpty());
    // The name's ink, right of its picture.
    const platform::PictureRef picture = list->rowPicture(row);
    const int left = 3 + (picture ? int(picture->deviceIndependentSize().width()) + 5 : 0);
    const QRect text(left, cell.top(), cell.width() - left - 4, cell.height());
    const QList<int> inked = inkRows(shown, text, [&](int y) { return bandRows.contains(y) ? band : base; }, ink);
    QVERIFY(!inked.isEmpty());
    for (const int y : inked)
        QVERIFY2(bandRows.contains(y), qPrintable(QStringLiteral("ink %1 pixels below the band's top, the band %2 high")
                                                       .arg(y - bandRows.first())
                                                       .arg(bandRows.size())));

    // As high as the name drawn alone, nothing cut.
    QImage alone(1000, 200, QImage::Format_RGB32);
    alone.fill(band);
    {
        QPainter painter(&alone);
        painter.setFont(listpainting::nameRowFont());
        painter.setPen(ink);
        fonts::NameText::draw(&painter, QRectF(0, 50, 1000, 100), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    const QList<int> whole = inkRows(alone, alone.rect(), [&](int) { return band; }, ink);
    QVERIFY(!whole.isEmpty());
    QVERIFY2(qAbs((inked.last() - inked.first()) - (whole.last() - whole.first())) <= 1,
             qPrintable(QStringLiteral("%1 rows of ink in the list, %2 drawn alone")
                            .arg(inked.last() - inked.first() + 1)
                            .arg(whole.last() - whole.first() + 1)));
}

void TestDesktopPalette::characterDisplayShowsItsGlyphsAlone_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("the palette changes") << int(palettes::Change::Application);
    // qt6ct gives every widget the new palette whole when its colour scheme changes.
    QTest::newRow("every widget given the palette") << int(palettes::Change::EveryWidget);
}

// The character display under the list shows the chosen family's glyphs alone (its own text,
// kept for copying, is never drawn), also after the desktop's palette changed while it shows a
// family of a group.
void TestDesktopPalette::characterDisplayShowsItsGlyphsAlone()
{
    QFETCH(int, change);
    const auto restore = qScopeGuard([this] { palettes::restorePalette(m_light); });
    platform::Listbox *sidebar = window()->groupsListbox();
    sidebar->setListIndex(rowOf(sidebar, kGroup));
    QTRY_COMPARE(mainList()->listCount(), 4);
    mainList()->setListIndex(1);
    QTextEdit *display = window()->displayfld();
    auto *glyphs = display->viewport()->findChild<QWidget *>(QStringLiteral("CharacterDisplayGlyphs"));
    QVERIFY(glyphs);
    palettes::changePalette(palettes::qt6ctDarker(), palettes::Change(change));

    // The display's own text draws nothing; its glyphs read on its ground.
    glyphs->hide();
    const palettes::Inked own = palettes::inkOf(display->viewport()->grab().toImage());
    glyphs->show();
    QVERIFY2(own.contrast() < 1.01, qPrintable(QStringLiteral("%1 on %2").arg(own.ink.name(), own.ground.name())));
    const palettes::Inked drawn = palettes::inkOf(display->viewport()->grab().toImage());
    QCOMPARE(drawn.ground, palettes::qt6ctDarker().color(QPalette::Base));
    QVERIFY(drawn.contrast() >= kReads);
}

void TestDesktopPalette::toolbarPicturesRead_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<int>("change");
    QTest::newRow("light") << QApplication::palette() << int(palettes::Change::Application);
    QTest::newRow("Adwaita dark") << adwaitaDark() << int(palettes::Change::Application);
    QTest::newRow("qt6ct's darker, every widget given it")
        << palettes::qt6ctDarker() << int(palettes::Change::EveryWidget);
    QTest::newRow("high contrast light") << makePalette(0xffffffff, 0xff000000, 0xffffffff, 0xff000000, 0xff37006e,
                                                        0xffffffff, 0xff3f3f3f)
                                         << int(palettes::Change::Application);
}

// Every picture of the toolbars (the main window's, the display window's) stands out from the
// toolbar's ground: the edge of its shape at least 3:1 from it.
void TestDesktopPalette::toolbarPicturesRead()
{
    QFETCH(QPalette, palette);
    QFETCH(int, change);
    const auto restore = qScopeGuard([this] {
        palettes::restorePalette(m_light);
        if (displayWindow *shown = displayWindow::existing())
            shown->close();
    });
    palettes::changePalette(palette, palettes::Change(change));
    QList<QToolBar *> toolbars{window()->Toolbar11(), displayWindow::instance()->Toolbar21()};
    QStringList unread;
    int pictures = 0;
    for (QToolBar *toolbar : toolbars) {
        for (QAction *item : toolbar->actions()) {
            if (item->icon().isNull())
                continue;
            ++pictures;
            // The picture as the toolbar draws it, on the toolbar's ground.
            const QImage picture = item->icon().pixmap(toolbar->iconSize()).toImage();
            const double reads = palettes::edgeReads(picture, toolbar->palette().color(QPalette::Window));
            if (reads < kEdgeReads)
                unread << QStringLiteral("%1 %2%").arg(item->text()).arg(qRound(reads * 100));
        }
    }
    QCOMPARE(pictures, 15);
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QStringLiteral(", "))));
}

void TestDesktopPalette::removeFavouriteIsDrawn_data()
{
    everyViewReads_data();
}

// The buttons under the favourite folders show their faces, "+" and "−" alike, whether they
// can be pressed or not: the mark stands out from the face, 3:1 at least while the button can
// be pressed; in a dark palette the face goes dark with the bar beside it.
void TestDesktopPalette::removeFavouriteIsDrawn()
{
    QFETCH(QPalette, palette);
    usePalette(palette);
    FavoriteFolders *favourites = window()->favoriteFolders();
    for (AutoButton *button : {favourites->addgroupbutton1(), favourites->deleteFavBtn()}) {
        for (const bool enabled : {true, false}) {
            if (enabled)
                button->enableMe();
            else
                button->disableMe();
            button->repaint();
            // The face within its edges and the line beside it.
            const QImage shown = onScreen(button);
            const Inked face = inkOf(shown, shown.rect().adjusted(3, 3, -5, -3));
            QVERIFY2(face.contrast() >= (enabled ? palettes::kPictureReads : 1.5),
                     qPrintable(QStringLiteral("%1 %2: %3 on %4")
                                    .arg(button->objectName(), enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                                         face.ink.name(), face.ground.name())));
            if (tones::isDark(palette))
                QVERIFY2(face.ground.lightnessF() < 0.5, qPrintable(face.ground.name()));
        }
    }
    favourites->deleteFavBtn()->disableMe();
    favourites->addgroupbutton1()->enableMe();
}

void TestDesktopPalette::rowPicturesRead_data()
{
    everyViewReads_data();
}

// The pictures of the sidebar's rows and the font libraries' stand out from what lies behind
// them: a row's ground, and the highlight of the selected group.
void TestDesktopPalette::rowPicturesRead()
{
    QFETCH(QPalette, palette);
    usePalette(palette);
    platform::Listbox *sidebar = window()->groupsListbox();
    const int group = rowOf(sidebar, kGroup);
    QVERIFY(group > 0);
    sidebar->setListIndex(group);
    QTRY_COMPARE(window()->StaticText5()->text().startsWith(kGroup), true);
    QStringList unread;
    const auto check = [&](platform::Listbox *list, int row) {
        const platform::PictureRef picture = list->rowPicture(row);
        QVERIFY(picture);
        const QRect cell = rowIn(list, row);
        const QImage shown = list->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.devicePixelRatio(), 1.0);
        // The row's ground at its right end; the picture at its left, as its pixels not of the ground.
        const QColor ground = shown.pixelColor(cell.right() - 2, cell.center().y());
        const QSize size = picture->deviceIndependentSize().toSize();
        const QRect at(3, cell.top() + (cell.height() - size.height()) / 2, size.width(), size.height());
        QImage drawn = shown.copy(at);
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                if (drawn.pixelColor(x, y) == ground)
                    drawn.setPixelColor(x, y, Qt::transparent);
            }
        }
        const double reads = palettes::edgeReads(drawn, ground);
        if (reads < kEdgeReads)
            unread << QStringLiteral("%1 %2%").arg(list->cell(row, 0)).arg(qRound(reads * 100));
    };
    check(sidebar, 0);
    check(sidebar, group);
    platform::Listbox *libraries = window()->fontLocations()->Listbox4();
    for (int row = 0; row < 3; ++row)
        check(libraries, row);
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QStringLiteral(", "))));
}

void TestDesktopPalette::pictureButtonsRead_data()
{
    everyViewReads_data();
}

// The picture buttons stand out from what lies behind them: the window's ground (the file
// information's "i", the character sheet's printer), the bar under the groups (the red book)
// and the display window's slideshow panel (its green start button).
void TestDesktopPalette::pictureButtonsRead()
{
    QFETCH(QPalette, palette);
    usePalette(palette);
    const auto restore = qScopeGuard([] {
        if (displayWindow *shown = displayWindow::existing())
            shown->close();
        if (CharSheetWindow *shown = CharSheetWindow::existing())
            shown->close();
    });
    displayWindow::instance()->show();
    CharSheetWindow::instance()->show();
    QStringList unread;
    for (AutoButton *button : {window()->sampleBar()->Canvas8(), window()->Canvas10(),
                               displayWindow::existing()->AutoButton2(), CharSheetWindow::existing()->Canvas1()}) {
        QVERIFY(QTest::qWaitForWindowExposed(button->window()));
        button->repaint();
        // The button as shown, its ground (at the left end of each line: a bar's shading runs
        // down it) taken as its surround.
        QImage shown = onScreen(button).convertToFormat(QImage::Format_ARGB32);
        const QColor ground = shown.pixelColor(0, shown.height() / 2);
        for (int y = 0; y < shown.height(); ++y) {
            const QColor lineGround = shown.pixelColor(0, y);
            for (int x = 0; x < shown.width(); ++x) {
                if (tones::contrast(shown.pixelColor(x, y), lineGround) < 1.05)
                    shown.setPixelColor(x, y, Qt::transparent);
            }
        }
        const double reads = palettes::edgeReads(shown, ground);
        if (reads < kEdgeReads)
            unread << QStringLiteral("%1 %2% on %3").arg(button->objectName()).arg(qRound(reads * 100)).arg(ground.name());
    }
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QStringLiteral(", "))));
}

QUILLORY_TEST_MAIN_APP(TestDesktopPalette, App)
#include "tst_desktoppalette.moc"
