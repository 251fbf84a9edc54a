// The main list's installed listings: the first fill, the filters, the status line, the
// location sets with their pictures, search, and what the list keeps for other names.

#include "catalogue/CatalogueState.h"
#include "catalogue/DictGlobals.h"
#include "fonts/FontKit.h"
#include "mainwindow/FontViewerWindow.h"
#include "mainwindow/SampleBar.h"
#include "mainwindow/FontLocations.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Walk.h"
#include "settings/Preferences.h"
#include "shell/ProjectPictures.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testsupport::FontMaker::makeFontFile;
using testsupport::Sandbox;

namespace {

// The sample text set as the default; every sample row shows it until another is applied.
const QString kSample = QStringLiteral("The quick brown fox");

// Families the tests add to the sandbox's system folder, beside the default fixtures.
const QStringList kExtraSystemFamilies = {
    QStringLiteral("Arial Bold"),        QStringLiteral("Futura Medium Italic"),
    QStringLiteral("Gill Sans Light"),   QStringLiteral("Minion Ital"),
    QStringLiteral("Some Bld"),          QStringLiteral("SEMIBOLD"),
    QStringLiteral("Helvetica-BoldOblique"), QStringLiteral("Helvetica Neue"),
    QStringLiteral("Zapf-Dingbats"),     QStringLiteral("Times New Roman"),
    QStringLiteral("Bodoni 72"),         QStringLiteral("O'Reilly Sans"),
    QStringLiteral("SANSERIF"),          QStringLiteral("Bld"),
    QStringLiteral("Avenir Light Oblique"),
};

// The one main window all the tests drive.
FontViewerWindow *window() { return FontViewerWindow::instance(); }

// Reads column 1 of every odd row: the main list has two rows per family, so with three families
// rows 1, 3 and 5 are read.
QStringList listedFamilies()
{
    QStringList names;
    platform::Listbox *list = window()->MainListbox();
    for (int row = 1; row < list->listCount(); row += 2)
        names << list->cell(row, 1);
    return names;
}

// Families the font kit lists whose file lies in a folder.
QStringList familiesUnder(const QString &dir)
{
    QStringList names;
    auto &kit = fonts::FontKit::instance();
    // The added '/' keeps a sibling folder that merely extends the name, such as ".../fonts-old"
    // for ".../fonts", from counting as inside.
    for (const QString &family : kit.families()) {
        if (kit.familyFile(family).startsWith(dir + QLatin1Char('/')))
            names << family;
    }
    return names;
}

// The window's status line, which states the set's prefix, its count and whether filters apply.
QString statusLine() { return window()->StaticText5()->text(); }

} // namespace

// QtTest runs the slots in declared order; firstListing must come first because it checks the
// listing the window made when it opened.
class TestFontSets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstListing();
    void styleFilter_data();
    void styleFilter();
    void charFilter_data();
    void charFilter();
    void statusSuffix_data();
    void statusSuffix();
    void locationSets_data();
    void locationSets();
    void userFilesOutsideTheFontsFolder();
    void locationPicture_data();
    void locationPicture();
    void search_data();
    void search();
    void searchFindsNothing();
    void otherSetNamesListTheRealView();
    void listingsWriteTheState();
    void largeListingBreathesAndEndsWhole();

private:
    QStringList m_messages;
    QString m_homeFontFile;
};

// Adds the extra families and the nested user font, then invalidates the font kit so it rescans
// and sees them; the check on "Arial Bold" proves the rescan happened.
void TestFontSets::initTestCase()
{
    for (const QString &family : kExtraSystemFamilies)
        QVERIFY(!makeFontFile(family, Sandbox::systemFontsDir()).isEmpty());
    // One more file in a subfolder of the user's Fonts folder.
    QVERIFY(!makeFontFile(QStringLiteral("User Nested"), Sandbox::userFontsDir() + QStringLiteral("/sub")).isEmpty());
    fonts::FontKit::instance().invalidate();
    QVERIFY(fonts::FontKit::instance().hasFamily(QStringLiteral("Arial Bold")));

    Preferences::instance().setDefaultSampleText(kSample);
    Preferences::instance().setVSize(QStringLiteral("24"));
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    // Every picture must exist, so the picture comparisons below never pass by comparing two null
    // pictures.
    QVERIFY(ProjectPictures::Home16() && ProjectPictures::SystemSm() && ProjectPictures::ComputerBlue2Sm()
            && ProjectPictures::FontsFile());
}

// Both filters start off in each test and are turned off again in cleanup, so a test that fails
// while filtering leaves no filter behind.
void TestFontSets::init()
{
    Preferences::instance().setFilterStyles(false);
    Preferences::instance().setFilterChars(false);
    m_messages.clear();
}

void TestFontSets::cleanup()
{
    Preferences::instance().setFilterStyles(false);
    Preferences::instance().setFilterChars(false);
}

// Runs first: the window's Open event made the first listing.
void TestFontSets::firstListing()
{
    FontViewerWindow *w = window();
    auto &kit = fonts::FontKit::instance();
    const QStringList families = kit.families();
    QVERIFY(families.size() > 20);
    QCOMPARE(statusLine(), QStringLiteral("Installed Fonts: %1 (unfiltered)").arg(families.size()));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));

    platform::Listbox *list = w->MainListbox();
    // Two rows per family: row 2i holds the name and row 2i+1 the sample text, the family and its
    // file.
    QCOMPARE(list->listCount(), 2 * families.size());
    // The first sample row, row 1, starts selected.
    QCOMPARE(list->listIndex(), 1);
    // The list's text size is the slider's value plus 2, e.g. 26 for a slider at 24.
    QCOMPARE(list->textSize(), double(w->Slider1()->value() + 2));
    for (int i = 0; i < families.size(); ++i) {
        QCOMPARE(list->cell(2 * i, 0), families.at(i));
        QCOMPARE(list->cell(2 * i + 1, 0), kSample);
        QCOMPARE(list->cell(2 * i + 1, 1), families.at(i));
        QCOMPARE(list->cell(2 * i + 1, 2), kit.familyFile(families.at(i)));
        // Sample rows carry no picture.
        QVERIFY(!list->rowPicture(2 * i + 1));
    }
    QVERIFY(w->sampleBar()->boldBtn()->isEnabled());
    QVERIFY(w->sampleBar()->ItalicBtn()->isEnabled());

    // What other windows read: the listing, the sample text and size from the start.
    const CatalogueState &state = CatalogueState::instance();
    QCOMPARE(state.listedFamilies(), families);
    QCOMPARE(state.sampleText(), kSample);
    QCOMPARE(state.sampleSize(), w->Slider1()->value());
}

// Style words count as suffixes in any case ("SEMIBOLD"), as the whole name ("Bld"), or inside
// after a hyphen or space; words that merely start with one ("Boldface", "Lightning") stay listed.
void TestFontSets::styleFilter_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("listed");
    QTest::newRow("suffix Bold") << "Alpha Bold" << false;
    QTest::newRow("suffix Italic") << "Futura Medium Italic" << false;
    QTest::newRow("suffix Light") << "Gill Sans Light" << false;
    QTest::newRow("suffix Ital") << "Minion Ital" << false;
    QTest::newRow("suffix Bld") << "Some Bld" << false;
    QTest::newRow("suffix in capitals") << "SEMIBOLD" << false;
    QTest::newRow("name is a suffix") << "Bld" << false;
    QTest::newRow("-Bold inside") << "Helvetica-BoldOblique" << false;
    QTest::newRow("-Italic") << "Gamma-Italic" << false;
    QTest::newRow(" Light inside") << "Avenir Light Oblique" << false;
    QTest::newRow("word run on") << "Boldface" << true;
    QTest::newRow("Lightning") << "Lightning" << true;
    QTest::newRow("plain") << "Helvetica Neue" << true;
}

// Checks the predicate and the filtered listing agree for the same family, and that filtering
// keeps two rows per family.
void TestFontSets::styleFilter()
{
    QFETCH(QString, family);
    QFETCH(bool, listed);
    QVERIFY(fonts::FontKit::instance().hasFamily(family));
    QCOMPARE(FontViewerWindow::isStyleVariant(family), !listed);

    Preferences::instance().setFilterStyles(true);
    window()->listFontsFast(QStringLiteral("All"));
    QCOMPARE(listedFamilies().contains(family), listed);
    // The main list keeps its two-row shape.
    QCOMPARE(window()->MainListbox()->listCount(), 2 * listedFamilies().size());
}

// Spaces and hyphens pass; digits, an apostrophe and an accented letter make checkChars flag the
// family.
void TestFontSets::charFilter_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("listed");
    QTest::newRow("space") << "Helvetica Neue" << true;
    QTest::newRow("hyphen") << "Zapf-Dingbats" << true;
    QTest::newRow("three words") << "Times New Roman" << true;
    QTest::newRow("digits") << "Bodoni 72" << false;
    QTest::newRow("apostrophe") << "O'Reilly Sans" << false;
    QTest::newRow("accented letter") << QString::fromUtf8("\xc3\x89psilon Sans") << false;
}

void TestFontSets::charFilter()
{
    QFETCH(QString, family);
    QFETCH(bool, listed);
    QVERIFY(fonts::FontKit::instance().hasFamily(family));
    QCOMPARE(window()->checkChars(family), !listed);

    Preferences::instance().setFilterChars(true);
    window()->listFontsFast(QStringLiteral("All"));
    QCOMPARE(listedFamilies().contains(family), listed);
    // The working table is filtered too.
    bool inTable = false;
    // A loop over the working table, since the filter must drop the family there as well as from
    // the main list.
    for (int i = 0; i < window()->preBox()->listCount(); ++i)
        inTable = inTable || window()->preBox()->cell(i, 0) == family;
    QCOMPARE(inTable, listed);
}

// Either filter alone, or both, gives " (filtered)"; only no filter gives " (unfiltered)".
void TestFontSets::statusSuffix_data()
{
    QTest::addColumn<bool>("styles");
    QTest::addColumn<bool>("chars");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("none") << false << false << " (unfiltered)";
    QTest::newRow("styles") << true << false << " (filtered)";
    QTest::newRow("chars") << false << true << " (filtered)";
    QTest::newRow("both") << true << true << " (filtered)";
}

void TestFontSets::statusSuffix()
{
    QFETCH(bool, styles);
    QFETCH(bool, chars);
    QFETCH(QString, suffix);
    Preferences::instance().setFilterStyles(styles);
    Preferences::instance().setFilterChars(chars);
    window()->listFontsFast(QStringLiteral("All"));
    const int shown = listedFamilies().size();
    QCOMPARE(statusLine(), QStringLiteral("Installed Fonts: %1").arg(shown) + suffix);
    for (const QString &family : listedFamilies()) {
        QVERIFY(!styles || !FontViewerWindow::isStyleVariant(family));
        QVERIFY(!chars || !window()->checkChars(family));
    }
}

// Each row of the location list maps to a set name, a status prefix and the sandbox folder it
// lists; row 2 lists the Library set.
void TestFontSets::locationSets_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("fontSet");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("folder");
    QTest::newRow("User") << 0 << "Users" << "User Fonts: " << Sandbox::userFontsDir();
    QTest::newRow("System") << 1 << "System" << "System Fonts: " << Sandbox::systemFontsDir();
    QTest::newRow("Computer") << 2 << "Library" << "Library Fonts: " << Sandbox::libraryFontsDir();
}

// Choosing a location lists exactly the families whose files lie there, each name row with
// its location picture.
void TestFontSets::locationSets()
{
    QFETCH(int, row);
    QFETCH(QString, fontSet);
    QFETCH(QString, prefix);
    QFETCH(QString, folder);
    FontViewerWindow *w = window();
    // Set true first, so the check below proves that choosing a location clears it.
    DictGlobals::groupListed = true; // a group listed before
    w->fontLocations()->Listbox4()->setListIndex(row);

    const QStringList expected = familiesUnder(folder);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(listedFamilies(), expected);
    QCOMPARE(CatalogueState::instance().fontSetName(), fontSet);
    QVERIFY(!DictGlobals::groupListed);
    QCOMPARE(statusLine(), prefix + QString::number(expected.size()) + QStringLiteral(" (unfiltered)"));
    platform::Listbox *list = w->MainListbox();
    const platform::PictureRef picture = row == 0 ? ProjectPictures::Home16()
        : row == 1                                ? ProjectPictures::SystemSm()
                                                  : ProjectPictures::ComputerBlue2Sm();
    // Only name rows, the even ones, carry the location picture.
    for (int r = 0; r < list->listCount(); r += 2)
        QCOMPARE(list->rowPicture(r), picture);
    QCOMPARE(list->listIndex(), 1);

    // Listing everything deselects the location.
    w->listFontsFast(QStringLiteral("all"));
    QCOMPARE(w->fontLocations()->Listbox4()->listIndex(), -1);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("All"));
}

// A font activated from elsewhere in the user's folders belongs to the "User" set but has
// the plain font picture: only the user's Fonts folder has the home picture.
void TestFontSets::userFilesOutsideTheFontsFolder()
{
    const QString file = makeFontFile(QStringLiteral("Home Elsewhere"), Sandbox::homeDir() + QStringLiteral("/Downloads"));
    QVERIFY(!file.isEmpty());
    auto &kit = fonts::FontKit::instance();
    QCOMPARE(kit.activate(file, true), 0);
    const QString family = QStringLiteral("Home Elsewhere");
    QVERIFY(kit.hasFamily(family));

    FontViewerWindow *w = window();
    // The lowercase "users" lists the "Users" set.
    w->listFontsFast(QStringLiteral("users"));
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Users"));
    const QStringList listed = listedFamilies();
    QVERIFY(listed.contains(family));
    QVERIFY(listed.contains(QStringLiteral("User Script")));
    QVERIFY(listed.contains(QStringLiteral("User Nested")));
    platform::Listbox *list = w->MainListbox();
    for (int r = 0; r < list->listCount(); r += 2) {
        // Every name row of the set has the home picture except the font activated from Downloads.
        const auto expected = list->cell(r, 0) == family ? ProjectPictures::FontsFile() : ProjectPictures::Home16();
        QCOMPARE(list->rowPicture(r), expected);
    }
    // Deactivated again so later listings do not include it.
    QCOMPARE(kit.deactivate(file), 0);
}

// "a prefix of a root" lies in a folder whose name only extends the system folder's, so it gets
// the plain picture; a font under home but outside the Fonts folder does too, as does an empty
// path.
void TestFontSets::locationPicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("picture");
    QTest::newRow("user's Fonts folder") << Sandbox::userFontsDir() + "/A.ttf" << "Home16";
    QTest::newRow("inside the Fonts folder") << Sandbox::userFontsDir() + "/sub/A.ttf" << "Home16";
    QTest::newRow("elsewhere in home") << Sandbox::homeDir() + "/Shared/Fonts/B.ttf" << "FontsFile";
    QTest::newRow("system") << Sandbox::systemFontsDir() + "/C.ttf" << "SystemSm";
    QTest::newRow("library") << Sandbox::libraryFontsDir() + "/D.otf" << "ComputerBlue2Sm";
    QTest::newRow("elsewhere") << "/opt/fonts/E.ttf" << "FontsFile";
    QTest::newRow("a prefix of a root") << Sandbox::systemFontsDir() + "-old/F.ttf" << "FontsFile";
    QTest::newRow("empty") << "" << "FontsFile";
}

void TestFontSets::locationPicture()
{
    QFETCH(QString, path);
    QFETCH(QString, picture);
    QCOMPARE(window()->getIcon(path), ProjectPictures::byName(picture));
}

void TestFontSets::search_data()
{
    QTest::addColumn<QString>("find");
    QTest::newRow("lower") << "sans";
    QTest::newRow("upper") << "SANS";
    QTest::newRow("mixed") << "sAnS";
}

// The search matches "sans" in any case within the name, listed in the font kit's order; all three
// rows must give the same families.
void TestFontSets::search()
{
    QFETCH(QString, find);
    FontViewerWindow *w = window();
    w->listFontsFast(QStringLiteral("All"));
    w->searchfonts(find);
    QVERIFY(m_messages.isEmpty());
    QStringList expected;
    for (const QString &family : fonts::FontKit::instance().families()) {
        if (family.contains(QLatin1String("sans"), Qt::CaseInsensitive))
            expected << family;
    }
    QVERIFY(expected.contains(QStringLiteral("SANSERIF")));
    QVERIFY(expected.contains(QStringLiteral("Quillory Fixture Sans")));
    QCOMPARE(listedFamilies(), expected);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Search"));
    QCOMPARE(statusLine(), QStringLiteral("Search Results: %1 (unfiltered)").arg(expected.size()));
    QCOMPARE(w->MainListbox()->listIndex(), 1);

    // The style toggles re-list the search, not everything.
    w->sampleBar()->boldBtn()->click();
    QCOMPARE(listedFamilies(), expected);
    w->sampleBar()->boldBtn()->click();
}

// Lists the System set, then searches for nothing that exists: the message appears, while the main
// list, the status line and the set name stay, yet the working table is emptied.
void TestFontSets::searchFindsNothing()
{
    FontViewerWindow *w = window();
    w->fontLocations()->Listbox4()->setListIndex(1);
    const QStringList before = listedFamilies();
    const QString status = statusLine();
    w->searchfonts(QStringLiteral("no such family"));
    QCOMPARE(m_messages, QStringList{QStringLiteral("No fonts found.")});
    QCOMPARE(listedFamilies(), before);
    QCOMPARE(statusLine(), status);
    QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("System"));
    QCOMPARE(w->preBox()->listCount(), 0);
}

// A set name outside the installed sets lists the working table under no prefix; the font
// set then names what the rows are, so a folder listing's "uninstalled" never stays over
// installed rows (Install would move their files).
void TestFontSets::otherSetNamesListTheRealView()
{
    FontViewerWindow *w = window();
    w->listFontsFast(QStringLiteral("Library"));
    const QStringList library = listedFamilies();
    // Each name is set and uninstalledListed forced true, so each round proves the listing both
    // names the real set and clears the flag.
    for (const char *name : {"uninstalled", "Group", "fontbookcollections"}) {
        CatalogueState::instance().setFontSet(fontsets::fromName(QString::fromLatin1(name)));
        DictGlobals::uninstalledListed = true;
        w->listFontsFast(CatalogueState::instance().fontSetName());
        QCOMPARE(listedFamilies(), library);
        QCOMPARE(CatalogueState::instance().fontSetName(), QStringLiteral("Library"));
        QVERIFY(!DictGlobals::uninstalledListed);
        QCOMPARE(statusLine(), QStringLiteral("Library Fonts: %1 (unfiltered)").arg(library.size()));
    }
}

// Every listing leaves its set and its families, in list order, in the shared state; the
// size slider and the B and I toggles write the sample's size and style.
void TestFontSets::listingsWriteTheState()
{
    FontViewerWindow *w = window();
    const CatalogueState &state = CatalogueState::instance();
    QSignalSpy listings(&state, &CatalogueState::listingChanged);
    // Each listing emits listingChanged at least once, so five listings give at least five
    // signals.
    for (const char *set : {"Library", "System", "Users", "All", "Ungrouped"}) {
        w->listFontsFast(QString::fromLatin1(set));
        QCOMPARE(state.fontSetName(), QString::fromLatin1(set));
        QCOMPARE(state.listedFamilies(), listedFamilies());
    }
    QVERIFY(listings.count() >= 5);
    Preferences::instance().setFilterStyles(true);
    w->listFontsFast(QStringLiteral("All"));
    // With the style filter on, the shared state loses "Arial Bold" just as the main list does.
    QVERIFY(!state.listedFamilies().contains(QStringLiteral("Arial Bold")));
    QCOMPARE(state.listedFamilies(), listedFamilies());

    QSignalSpy samples(&state, &CatalogueState::sampleChanged);
    w->Slider1()->setValue(w->Slider1()->value() + 7);
    QCOMPARE(state.sampleSize(), w->Slider1()->value());
    w->sampleBar()->boldBtn()->click();
    QCOMPARE(state.bold(), w->sampleBar()->boldBtn()->isChecked());
    w->sampleBar()->ItalicBtn()->click();
    QCOMPARE(state.italic(), w->sampleBar()->ItalicBtn()->isChecked());
    QVERIFY(state.bold() || state.italic());
    // The slider change and the two toggle clicks each emit sampleChanged once.
    QCOMPARE(samples.count(), 3);
    // Clicked again, so both toggles end as they started.
    w->sampleBar()->boldBtn()->click();
    w->sampleBar()->ItalicBtn()->click();
}


// A listing of hundreds of families lets the event loop turn while it writes the rows (at a
// pace of 64 rows here), yet the list's view only ever shows the whole list: at every turn
// it shows the last listing or nothing, never part of this one. A sample applied at one of
// those turns reaches every row, and the list ends as a listing all at once writes it.
void TestFontSets::largeListingBreathesAndEndsWhole()
{
    // Names are padded to four digits: i = 7 gives "Breath 0007".
    constexpr int kAdded = 600;
    for (int i = 0; i < kAdded; ++i)
        QVERIFY(!makeFontFile(QStringLiteral("Breath %1").arg(i, 4, 10, QLatin1Char('0')), Sandbox::userFontsDir()).isEmpty());
    // Runs on any exit, even a failed check: puts the pace back to 0, removes the added files by
    // restoring the fixtures, and lists everything again.
    const auto restore = qScopeGuard([] {
        platform::Walk::setRowsPerBreath(0);
        Sandbox::restoreFixtureFonts();
        window()->listFontsFast(QStringLiteral("All"));
    });
    auto &kit = fonts::FontKit::instance();
    const QStringList families = kit.families();
    QVERIFY(families.size() > kAdded);
    // Two rows per family, the count the view must show once the listing ends.
    const int rows = 2 * int(families.size());

    FontViewerWindow *w = window();
    platform::Listbox *list = w->MainListbox();
    platform::Walk::setRowsPerBreath(64);
    int turnsWhileWritten = 0;
    QStringList partlyShown;
    bool applied = false;
    // A zero-interval timer fires at each turn of the event loop, so the lambda sees every point
    // the listing lets the loop run.
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, this, [&] {
        // The model's row count is what the view shows; listCount is how many rows have been
        // written so far.
        const int shown = list->model()->rowCount();
        if (shown != 0 && shown != rows)
            partlyShown << QString::number(shown);
        // A view showing nothing while some rows but not all are written means the turn came in
        // the middle of this listing.
        if (shown == 0 && list->listCount() > 2 && list->listCount() < rows) {
            ++turnsWhileWritten;
            // The sample is applied once, past half the rows, so it must reach both the rows
            // already written and those still to come.
            if (!applied && list->listCount() > rows / 2) {
                applied = true;
                w->sampleBar()->EditField2()->setText(QStringLiteral("Applied meanwhile"));
                w->sampleBar()->PushButton1()->click();
            }
        }
    });
    turn.start();
    w->listFontsFast(QStringLiteral("All"));
    turn.stop();

    // With well over 1200 rows at 64 a breath, the loop must turn several times; four is the floor
    // checked.
    QVERIFY2(turnsWhileWritten >= 4, qPrintable(QString::number(turnsWhileWritten)));
    QVERIFY2(partlyShown.isEmpty(), qPrintable(partlyShown.join(u' ')));
    QVERIFY(applied);
    QCOMPARE(list->listCount(), rows);
    QCOMPARE(list->model()->rowCount(), rows);
    QCOMPARE(listedFamilies(), families);
    for (int i = 0; i < families.size(); ++i) {
        QCOMPARE(list->cell(2 * i, 0), families.at(i));
        // Every sample row carries the applied text, including those written before it was
        // applied.
        QCOMPARE(list->cell(2 * i + 1, 0), QStringLiteral("Applied meanwhile"));
        QCOMPARE(list->cell(2 * i + 1, 2), kit.familyFile(families.at(i)));
    }
    QCOMPARE(list->listIndex(), 1);
    QCOMPARE(statusLine(), QStringLiteral("Installed Fonts: %1 (unfiltered)").arg(families.size()));
    QCOMPARE(CatalogueState::instance().listedFamilies(), families);
    // Puts the default sample text back for later tests.
    w->sampleBar()->EditField2()->setText(kSample);
    w->sampleBar()->PushButton1()->click();
}

QUILLORY_TEST_MAIN(TestFontSets)
#include "tst_fontsets.moc"
