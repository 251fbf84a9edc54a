// The group, ungrouped and collection views of the main list, read from real group files
// (text lines, and the earlier product's Pascal strings) in the sandbox's Groups folder.

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "fonts/FontKit.h"
#include "groups/GroupStore.h"
#include "groups/GroupsSidebar.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "mainwindow/MainList.h"
#include "platform/BinaryStream.h"
#include "platform/FolderItem.h"
#include "platform/MacRoman.h"
#include "settings/Preferences.h"
#include "shell/ProjectPictures.h"
#include "support/FontMaker.h"
#include "support/GroupFixtures.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

using testsupport::listedFamilies;
using testsupport::mainList;
using testsupport::Sandbox;
using testsupport::statusLine;
using testsupport::window;
using namespace testsupport::groups;

namespace {

// Set as the default sample text in initTestCase, so every sample row, in group and collection
// views alike, is expected to read these words.
const QString kSample = QStringLiteral("Sample words");

platform::Listbox *sidebar() { return window()->groupsListbox(); }

// Joins columns 0, 1 and 2 of every main-list row with "|", in row order, so one comparison
// catches a change to any row or column; the tests use it to show that a call left the list as it
// was.
QStringList rowTexts()
{
    QStringList rows;
    for (int row = 0; row < mainList()->listCount(); ++row)
        rows << mainList()->cell(row, 0) + QLatin1Char('|') + mainList()->cell(row, 1) + QLatin1Char('|')
                    + mainList()->cell(row, 2);
    return rows;
}

// Clears the selection before the rows go, and leaves no row selected, so a test chooses a row
// itself with setListIndex. Row 0 is always UNGROUPED and the given groups follow in order:
// fillSidebar({"Kept", "Gone", "Unreadable"}) puts "Unreadable" at row 3.
void fillSidebar(const QStringList &groups)
{
    sidebar()->setListIndex(-1);
    sidebar()->deleteAllRows();
    sidebar()->addRow(QStringLiteral("UNGROUPED"));
    for (const QString &group : groups)
        sidebar()->addRow(group);
}

} // namespace

// Lists the main list's group, Ungrouped and collection views from group files written into the
// sandbox's Groups folder, and checks the rows, pictures, status line and font-set flags each view
// leaves.
class TestGroupViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void groupView_data();
    void groupView();
    void earlierProductGroupFile_data();
    void earlierProductGroupFile();
    void ungrouped_data();
    void ungrouped();
    void unsafeGroupNamesListNothing_data();
    void unsafeGroupNamesListNothing();
    void groupGoneOrUnreadable();
    void collectionView();
    void styleToggleRelistsGroup_data();
    void styleToggleRelistsGroup();
};

// Makes the extra system fonts once for every test, then sets the preferences the views read and
// shows the window.
void TestGroupViews::initTestCase()
{
    // QVERIFY returns from this lambda, not from initTestCase, so the loop goes on to the next
    // family after a recorded failure.
    auto makeSystemFont = [](const QString &family) {
        QVERIFY(!testsupport::FontMaker::makeFontFile(family, Sandbox::systemFontsDir()).isEmpty());
    };
    // A grouped family whose name begins with an ungrouped one's ("Zeta 2").
    makeSystemFont(QStringLiteral("Zeta 2 Black"));
    // Enough families that a group's list scrolls.
    for (int i = 0; i < 16; ++i)
        makeSystemFont(QStringLiteral("Scroll Face %1").arg(QChar(u'A' + i)));
    // Invalidated only after all the font files exist, before any test asks the kit for families
    // or files.
    fonts::FontKit::instance().invalidate();
    Preferences::instance().setDefaultSampleText(kSample);
    Preferences::instance().setVSize(QStringLiteral("30"));
    // The window must be exposed before the tests select rows and paint cells.
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestGroupViews::init()
{
    // Removing the whole data folder takes the Groups folder and the "Outside" file of
    // unsafeGroupNamesListNothing with it, so each test starts with no group files.
    QDir(Sandbox::dataDir() + QStringLiteral("/Quillory")).removeRecursively();
    GroupStore::forgetChanges(); // the last test's changes went with its folder
    // Both filters start off; only the ungrouped rows turn them on.
    Preferences::instance().setFilterStyles(false);
    Preferences::instance().setFilterChars(false);
    // Canvas10_Action is run only while showsCollections() is true; the tests below expect the
    // groups rows that fillSidebar adds.
    if (window()->groupsSidebar()->showsCollections())
        window()->groupsSidebar()->Canvas10_Action();
    fillSidebar({});
    // Makes "All" the starting font set, which unsafeGroupNamesListNothing expects to find
    // unchanged.
    window()->listFontsFast(QStringLiteral("All"));
}

void TestGroupViews::groupView_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("listed");
    // Traced: "No Such Family" is not installed, the empty lines list nothing, "lightning\r" is
    // listed as "lightning" in the file's case, " Boldface" keeps its leading space and so matches
    // no family, and "Alpha Bold" is listed both times.
    QTest::newRow("installed and gone members, empty lines, letter case, untrimmed, twice")
        << QByteArray("Alpha Bold\nNo Such Family\n\nlightning\r\n Boldface\nUser Script\nAlpha Bold\n\n")
        << QStringList{"Alpha Bold", "lightning", "User Script", "Alpha Bold"};
    // The last line counts even with no line end after it.
    QTest::newRow("one family, no final line end") << QByteArray("Library Serif") << QStringList{"Library Serif"};
    // An empty file lists nothing, and no row is selected (listIndex -1).
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("only members that are not installed")
        << QByteArray("Gone One\nGone Two\n") << QStringList();
}

// A group lists its installed members as the file spells them, in file order, each with the
// file of its family and its location picture.
void TestGroupViews::groupView()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, listed);
    FontViewerWindow *w = window();
    QVERIFY(writeFile(groupPath(QStringLiteral("My Group")), contents));
    // Set before listing so that the check further down proves listGroupFonts clears it.
    DictGlobals::uninstalledListed = true;
    // Pushed and disabled beforehand; the checks at the end prove listing a group releases
    // ToolItem1 and enables the bold button.
    w->Toolbar11()->setItemPushed(QStringLiteral("ToolItem1"), true);
    w->sampleBar()->boldBtn()->setEnabled(false);

    w->listGroupFonts(QStringLiteral("My Group"));

    QCOMPARE(listedFamilies(), listed);
    fonts::FontKit &kit = fonts::FontKit::instance();
    // Each family takes two rows: row 2i holds the name and location picture, row 2i+1 the sample
    // text in column 0 and the family's file in column 2. The second family, for instance, is at
    // rows 2 and 3.
    for (int i = 0; i < listed.size(); ++i) {
        const QString path = kit.familyFile(listed.at(i));
        // A file for every listed name shows that only installed families are listed.
        QVERIFY(!path.isEmpty());
        QCOMPARE(mainList()->cell(2 * i, 0), listed.at(i));
        QCOMPARE(mainList()->rowPicture(2 * i), w->getIcon(path));
        QCOMPARE(mainList()->cell(2 * i + 1, 0), kSample);
        QCOMPARE(mainList()->cell(2 * i + 1, 2), path);
    }
    // The count has no singular form: one family reads "My Group: 1 fonts".
    QCOMPARE(statusLine(), QStringLiteral("My Group: %1 fonts").arg(listed.size()));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Group"));
    QVERIFY(DictGlobals::groupListed);
    QVERIFY(!DictGlobals::uninstalledListed);
    // Row 1 is the first family's sample row, not its name row.
    QCOMPARE(mainList()->listIndex(), listed.isEmpty() ? -1 : 1);
    if (!listed.isEmpty())
        QVERIFY(w->sampleBar()->boldBtn()->isEnabled());
    QVERIFY(!w->Toolbar11()->isItemEnabled(QStringLiteral("ToolItem5")));
    QVERIFY(!w->Toolbar11()->isItemPushed(QStringLiteral("ToolItem1")));
}

void TestGroupViews::earlierProductGroupFile_data()
{
    QTest::addColumn<bool>("sidecar");
    QTest::newRow("type in the extended attribute") << false;
    QTest::newRow("type in an AppleDouble sidecar") << true;
}

// The earlier product's group file: Pascal strings, Mac Roman where not UTF-8, told by its
// Mac type. Every reader of group files reads it.
void TestGroupViews::earlierProductGroupFile()
{
    QFETCH(bool, sidecar);
    FontViewerWindow *w = window();
    const QString path = groupPath(QStringLiteral("Old Group"));
    // Mac Roman bytes that are not valid UTF-8, so the reader must take its Mac Roman path to list
    // the family correctly.
    const QByteArray epsilon = platform::unicodeToMacRoman(QStringLiteral("Épsilon Sans"));
    QVERIFY(!platform::isValidUtf8(epsilon));
    // Four Pascal strings, each a length byte then its bytes, with no line ends; "Not Here" is not
    // installed.
    QVERIFY(writeFile(path, pascal("Beta Italic") + pascal(epsilon) + pascal("Not Here") + pascal("Lightning")));
    // The Mac type "typr" and creator "tyff" are written either to an AppleDouble sidecar beside
    // the file or to the file's extended attribute; with no extended attributes the second row is
    // skipped.
    if (sidecar) {
        QVERIFY(writeFile(groupPath(QStringLiteral("._Old Group")), appleDoubleFinderInfo("typrtyff")));
    } else if (!platform::FolderItem(path).setMacTypeAndCreator(QStringLiteral("typr"), QStringLiteral("tyff"))) {
        QSKIP("The file system keeps no extended attributes.");
    }
    QCOMPARE(platform::FolderItem(path).macType(), QStringLiteral("typr"));
    const QStringList members{QStringLiteral("Beta Italic"), QStringLiteral("Épsilon Sans"),
                              QStringLiteral("Not Here"), QStringLiteral("Lightning")};

    // The members text includes the family that is not installed, each name followed by ","; only
    // these four appear, so the sidecar adds no members of its own.
    QCOMPARE(w->getGroupMembers(), members.join(QLatin1Char(',')) + QLatin1Char(','));
    w->listGroupFonts(QStringLiteral("Old Group"));
    QCOMPARE(listedFamilies(), (QStringList{"Beta Italic", "Épsilon Sans", "Lightning"}));
    QCOMPARE(statusLine(), QStringLiteral("Old Group: 3 fonts"));
    // The family is asked for in lower case and still found, so group membership ignores letter
    // case here.
    QCOMPARE(w->mainList()->getMyGroup(QStringLiteral("épsilon sans")), QStringLiteral("Groups: Old Group"));

    // The Ungrouped view reads the same old-format file: its members are left out.
    w->listUngroupedFonts();
    const QStringList ungrouped = listedFamilies();
    QVERIFY(!ungrouped.contains(QStringLiteral("Beta Italic")));
    QVERIFY(!ungrouped.contains(QStringLiteral("Épsilon Sans")));
    QVERIFY(ungrouped.contains(QStringLiteral("Alpha Bold")));
}

void TestGroupViews::ungrouped_data()
{
    QTest::addColumn<bool>("filterStyles");
    QTest::addColumn<bool>("filterChars");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("no filter") << false << false << " (unfiltered)";
    QTest::newRow("style filter") << true << false << " (filtered)";
    // The character filter leaves the suffix at " (unfiltered)"; only the style filter changes it.
    QTest::newRow("character filter does not apply") << false << true << " (unfiltered)";
    QTest::newRow("both filters") << true << true << " (filtered)";
}

// Every installed family that no group names, in the font kit's order; whole names compare
// ignoring letter case; only the style filter applies.
void TestGroupViews::ungrouped()
{
    QFETCH(bool, filterStyles);
    QFETCH(bool, filterChars);
    QFETCH(QString, suffix);
    FontViewerWindow *w = window();
    // "beta ITALIC" must hide "Beta Italic" though the case differs; the empty line names nothing.
    QVERIFY(writeFile(groupPath(QStringLiteral("One")), "beta ITALIC\n\nZeta 2 Black\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Two")), "User Script\nNot Installed\n"));
    QVERIFY(writeFile(groupPath(QStringLiteral("Sub/Inner")), "Lightning\n")); // a folder is no group
    QVERIFY(writeFile(groupPath(QStringLiteral(".hidden")), "Boldface\n")); // nor is a hidden file
    Preferences::instance().setFilterStyles(filterStyles);
    Preferences::instance().setFilterChars(filterChars);

    fonts::FontKit &kit = fonts::FontKit::instance();
    QStringList expected;
    for (const QString &family : kit.families()) {
        // Spelled as the font kit spells them, so the expected list can be built with a plain
        // contains().
        static const QStringList grouped{"Beta Italic", "Zeta 2 Black", "User Script"};
        if (!grouped.contains(family) && !(filterStyles && FontViewerWindow::isStyleVariant(family)))
            expected << family;
    }
    // "Zeta 2" stays, although the grouped "Zeta 2 Black" begins with it.
    QVERIFY(expected.contains(QStringLiteral("Zeta 2")));
    QVERIFY(expected.contains(QStringLiteral("Épsilon Sans")));
    // "Alpha Bold" is expected only without the style filter, as a style variant.
    QCOMPARE(expected.contains(QStringLiteral("Alpha Bold")), !filterStyles);

    w->listFontsFast(QStringLiteral("Ungrouped"));

    QCOMPARE(listedFamilies(), expected);
    // Ungrouped rows come in pairs too; each odd row is a sample row, with the family in column 1
    // and its file in column 2, while the picture sits on the name row above.
    for (int row = 1; row < mainList()->listCount(); row += 2) {
        const QString path = kit.familyFile(mainList()->cell(row, 1));
        QCOMPARE(mainList()->cell(row, 2), path);
        QCOMPARE(mainList()->rowPicture(row - 1), w->getIcon(path));
    }
    QCOMPARE(statusLine(), QStringLiteral("Ungrouped Fonts: ") + QString::number(expected.size()) + suffix);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Ungrouped"));
    QVERIFY(!DictGlobals::groupListed);
    QVERIFY(!DictGlobals::uninstalledListed);
    // The first sample row is selected and the list starts at the top.
    QCOMPARE(mainList()->listIndex(), 1);
    QCOMPARE(mainList()->scrollPosition(), 0);

    // The members text names every member of every group file, each followed by ",".
    QCOMPARE(w->getGroupMembers(), QStringLiteral("beta ITALIC,,Zeta 2 Black,User Script,Not Installed,"));
}

void TestGroupViews::unsafeGroupNamesListNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../Outside";
    QTest::newRow("sub-path") << "Sub/Inner";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("empty") << "";
}

// A group name is one file name inside the Groups folder: anything else reads no file and
// changes nothing.
void TestGroupViews::unsafeGroupNamesListNothing()
{
    QFETCH(QString, name);
    FontViewerWindow *w = window();
    // A file one level above the Groups folder, where "../Outside" would point if the name were
    // used as a path.
    QVERIFY(writeFile(Sandbox::dataDir() + QStringLiteral("/Quillory/Outside"), "Alpha Bold\n"));
    // A real file under a sub-folder, so "Sub/Inner" would list "Alpha Bold" if it were read.
    QVERIFY(writeFile(groupPath(QStringLiteral("Sub/Inner")), "Alpha Bold\n"));
    fillSidebar({QStringLiteral("Real")});
    // Snapshot of the rows and status line, compared after the call to show nothing changed.
    const QStringList before = rowTexts();
    const QString status = statusLine();

    w->listGroupFonts(name);

    QCOMPARE(rowTexts(), before);
    QCOMPARE(statusLine(), status);
    // Still "All" from init, and the sidebar still has nothing selected.
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
    QVERIFY(!DictGlobals::groupListed);
    QCOMPARE(sidebar()->listIndex(), -1);
}

// A group whose file is gone sends the sidebar to its first row, whose listing stands with
// its own font set and status line, and the status line says the group is gone; a group file
// that cannot be read lists nothing, and the status line says why.
void TestGroupViews::groupGoneOrUnreadable()
{
    FontViewerWindow *w = window();
    QVERIFY(writeFile(groupPath(QStringLiteral("Kept")), "Alpha Bold\n"));
    // Too large to be a group file: listed, never read.
    QVERIFY(makeLargeFile(groupPath(QStringLiteral("Unreadable")), 64 * 1024 * 1024));
    // Rows: 0 UNGROUPED, 1 Kept, 2 Gone (no file), 3 Unreadable (64 MiB, above the 4 MiB limit in
    // the status message).
    fillSidebar({QStringLiteral("Kept"), QStringLiteral("Gone"), QStringLiteral("Unreadable")});

    sidebar()->setListIndex(1);
    QCOMPARE(statusLine(), QStringLiteral("Kept: 1 fonts"));

    // The unreadable group lists no rows but the font set still becomes "Group".
    sidebar()->setListIndex(3);
    QCOMPARE(rowTexts(), QStringList());
    QVERIFY2(statusLine().startsWith(QStringLiteral("The group 'Unreadable' could not be read: larger than 4 MiB")),
             qPrintable(statusLine()));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Group"));

    // Choosing the gone group moves the sidebar to row 0, and the Ungrouped listing appends the
    // reason to its own status line.
    sidebar()->setListIndex(2);
    QCOMPARE(sidebar()->listIndex(), 0);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Ungrouped"));
    QVERIFY(!DictGlobals::groupListed);
    QVERIFY(statusLine().startsWith(QStringLiteral("Ungrouped Fonts: ")));
    QVERIFY(statusLine().endsWith(QStringLiteral("The group 'Gone' no longer exists.")));
    // "Alpha Bold" is named by "Kept", so it is not ungrouped; "Beta Italic" is named by no group
    // here.
    QVERIFY(!listedFamilies().contains(QStringLiteral("Alpha Bold")));
    QVERIFY(listedFamilies().contains(QStringLiteral("Beta Italic")));
}

// A collection lists the names the sidebar fetched, installed or not, with the collections
// picture and no file; the sample of a name that is not installed is drawn in an installed
// family. B keeps the rows.
void TestGroupViews::collectionView()
{
    FontViewerWindow *w = window();
    // Listbox5 holds the names the collection view lists; StaticText5's text becomes the status
    // line.
    platform::Listbox *names = w->Listbox5();
    names->deleteAllRows();
    const QStringList collection{"User Script", "Missing Collection Face", "Alpha Bold"};
    for (const QString &name : collection)
        names->addRow(name);
    w->StaticText5()->setText(QStringLiteral("Font Manager Collection"));

    w->listFontBookCollectionFonts();

    QCOMPARE(listedFamilies(), collection);
    // Rows come in pairs: name row with the collections picture, then a sample row with no file in
    // column 2.
    for (int row = 0; row < mainList()->listCount(); row += 2) {
        QCOMPARE(mainList()->cell(row, 0), collection.at(row / 2));
        QCOMPARE(mainList()->rowPicture(row), ProjectPictures::FontBook2_Icon());
        QCOMPARE(mainList()->cell(row + 1, 0), kSample);
        QCOMPARE(mainList()->cell(row + 1, 2), QString());
    }
    QCOMPARE(statusLine(), QStringLiteral("Font Manager Collection"));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("fontbookcollections"));
    QVERIFY(DictGlobals::groupListed);
    QCOMPARE(mainList()->listIndex(), 1);
    QVERIFY(!w->Toolbar11()->isItemEnabled(QStringLiteral("ToolItem5")));

    QImage image(400, 60, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::CellPaint cell;
    cell.g = &painter;
    // Row 3 is the sample row of "Missing Collection Face", the name that is not installed;
    // painting must replace the list's font with an installed family.
    cell.row = 3;
    cell.rect = image.rect();
    cell.font = mainList()->font();
    w->mainList()->MainListbox_CellTextPaint(cell);
    QVERIFY(fonts::FontKit::instance().hasFamily(cell.font.family()));

    // Toggling bold in a collection view keeps every row as it was.
    const QStringList before = rowTexts();
    w->sampleBar()->boldBtn()->click();
    QVERIFY(CatalogueState::instance().bold());
    QCOMPARE(rowTexts(), before);
    w->sampleBar()->boldBtn()->click();
    QVERIFY(!CatalogueState::instance().bold());

    // An empty collection lists nothing and selects no row.
    names->deleteAllRows();
    w->listFontBookCollectionFonts();
    QCOMPARE(mainList()->listCount(), 0);
    QCOMPARE(mainList()->listIndex(), -1);
}

void TestGroupViews::styleToggleRelistsGroup_data()
{
    QTest::addColumn<bool>("italic");
    QTest::newRow("B") << false;
    QTest::newRow("I") << true;
}

// B or I while a group is listed reads the sidebar's group again and keeps the selected row
// and the scroll position.
void TestGroupViews::styleToggleRelistsGroup()
{
    QFETCH(bool, italic);
    FontViewerWindow *w = window();
    QByteArray members;
    for (int i = 0; i < 16; ++i)
        members += QStringLiteral("Scroll Face %1\n").arg(QChar(u'A' + i)).toUtf8();
    QVERIFY(writeFile(groupPath(QStringLiteral("Big")), members));
    // "Big" lands at sidebar row 2, after UNGROUPED and "Other".
    fillSidebar({QStringLiteral("Other"), QStringLiteral("Big")});
    sidebar()->setListIndex(2);
    QCOMPARE(statusLine(), QStringLiteral("Big: 16 fonts"));
    // Row 9 is the sample row of the fifth family, "Scroll Face E" (its name is on row 8);
    // scrolling 6 rows needs the 16 families.
    mainList()->setListIndex(9);
    mainList()->setScrollPosition(6);
    QCOMPARE(mainList()->scrollPosition(), 6);

    // The file changed since it was listed: the toggle shows it as it is now.
    QVERIFY(writeFile(groupPath(QStringLiteral("Big")), members + "Lightning\n"));
    QToolButton *toggle = italic ? w->sampleBar()->ItalicBtn() : w->sampleBar()->boldBtn();
    toggle->click();
    QVERIFY(italic ? CatalogueState::instance().italic() : CatalogueState::instance().bold());
    // 17 families with "Lightning" last proves the toggle read the file again instead of reusing
    // the earlier rows.
    QCOMPARE(listedFamilies().size(), 17);
    QCOMPARE(listedFamilies().constLast(), QStringLiteral("Lightning"));
    QCOMPARE(statusLine(), QStringLiteral("Big: 17 fonts"));
    // The selected row, scroll position, sidebar row and font set all survive the relisting.
    QCOMPARE(mainList()->listIndex(), 9);
    QCOMPARE(mainList()->scrollPosition(), 6);
    QCOMPARE(sidebar()->listIndex(), 2);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Group"));

    // Toggling back off keeps the selected row as well.
    toggle->click();
    QVERIFY(!(italic ? CatalogueState::instance().italic() : CatalogueState::instance().bold()));
    QCOMPARE(mainList()->listIndex(), 9);
}

QUILLORY_TEST_MAIN(TestGroupViews)
#include "tst_groupviews.moc"
