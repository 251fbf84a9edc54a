// The installed listings without a window: rows in, rows out.

#include "catalogue/Listings.h"

#include <QTest>

using listings::ListedFamilies;

namespace {

// Gives each name the path "/fonts/<name>.ttf" and keeps the names in order.
ListedFamilies families(const QStringList &names)
{
    ListedFamilies listed;
    for (const QString &name : names)
        listed.push_back({name, QStringLiteral("/fonts/") + name + QStringLiteral(".ttf")});
    return listed;
}

// Names the filters judge: style variants, names outside the letters, and names that pass.
const QStringList kFilterNames{"Arial Bold", "Helvetica-BoldOblique", "SEMIBOLD", "Bld", "Gill Sans Light",
                               "Minion Ital", "Helvetica Neue", "Bodoni 72", "O'Reilly Sans", "Zapf-Dingbats",
                               "Lightning"};

// Reads out the names in listed order.
QStringList names(const ListedFamilies &listed)
{
    QStringList out;
    for (const listings::Listed &family : listed)
        out << family.name;
    return out;
}

} // namespace

class TestListings : public QObject
{
    Q_OBJECT
private slots:
    void installedKeepsOrderAndBreathesPerFamily();
    void filters_data();
    void filters();
    void search_data();
    void search();
    void location();
    void statusLine_data();
    void statusLine();
};

void TestListings::installedKeepsOrderAndBreathesPerFamily()
{
    int breaths = 0;
    // Unlike the group listings, a name with no file is kept here, with an empty path. Each name
    // breathes once, which makes 3.
    const ListedFamilies listed = listings::installedFamilies(
        {"Zeta", "alpha", "No File"},
        [](const QString &name) { return name == QLatin1String("No File") ? QString() : QStringLiteral("/f/") + name; },
        [&breaths] { ++breaths; });
    QCOMPARE(names(listed), (QStringList{"Zeta", "alpha", "No File"}));
    QCOMPARE(listed.at(0).path, QStringLiteral("/f/Zeta"));
    QCOMPARE(listed.at(2).path, QString());
    QCOMPARE(breaths, 3);
}

void TestListings::filters_data()
{
    QTest::addColumn<bool>("styles");
    QTest::addColumn<bool>("characters");
    QTest::addColumn<QStringList>("kept");
    // With both filters off, every name passes.
    QTest::newRow("off") << false << false << kFilterNames;
    // The style filter drops names that carry a style word such as Bold, Oblique, Light or Ital,
    // including forms like "Bld" and "SEMIBOLD". "Lightning" still passes, so matching is not a
    // plain substring search.
    QTest::newRow("styles") << true << false
                            << QStringList{"Helvetica Neue", "Bodoni 72", "O'Reilly Sans", "Zapf-Dingbats", "Lightning"};
    // The character filter drops "Bodoni 72" and "O'Reilly Sans", but hyphens and spaces pass.
    QTest::newRow("characters") << false << true
                                << QStringList{"Arial Bold", "Helvetica-BoldOblique", "SEMIBOLD", "Bld",
                                               "Gill Sans Light", "Minion Ital", "Helvetica Neue", "Zapf-Dingbats",
                                               "Lightning"};
    // With both filters on, only names kept by each filter alone remain.
    QTest::newRow("both") << true << true << QStringList{"Helvetica Neue", "Zapf-Dingbats", "Lightning"};
}

void TestListings::filters()
{
    QFETCH(bool, styles);
    QFETCH(bool, characters);
    QFETCH(QStringList, kept);
    QCOMPARE(names(listings::filtered(families(kFilterNames), styles, characters)), kept);
}

void TestListings::search_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QStringList>("found");
    // The search ignores letter case and matches inside names: "SANS" finds "Gill Sans" and "Sans
    // Mono".
    QTest::newRow("letter case ignored") << "SANS" << QStringList{"Gill Sans", "Sans Mono"};
    QTest::newRow("inside a name") << "ll s" << QStringList{"Gill Sans"};
    QTest::newRow("nothing") << "Zebra" << QStringList{};
    // An empty search text matches nothing, not everything.
    QTest::newRow("empty text finds none") << "" << QStringList{};
}

void TestListings::search()
{
    QFETCH(QString, find);
    QFETCH(QStringList, found);
    QCOMPARE(names(listings::matching(families({"Gill Sans", "Times", "Sans Mono"}), find)), found);
}

void TestListings::location()
{
    // Keeps only families whose path passes the test, in their original order.
    const ListedFamilies listed = listings::whereFile(
        families({"Home", "System", "Other"}), [](const QString &path) { return !path.contains(QLatin1String("System")); });
    QCOMPARE(names(listed), (QStringList{"Home", "Other"}));
}

void TestListings::statusLine_data()
{
    QTest::addColumn<FontSet>("set");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("line");
    QTest::newRow("all") << FontSet::All << 12 << false << "Installed Fonts: 12 (unfiltered)";
    QTest::newRow("users filtered") << FontSet::Users << 3 << true << "User Fonts: 3 (filtered)";
    QTest::newRow("system") << FontSet::System << 0 << false << "System Fonts: 0 (unfiltered)";
    QTest::newRow("library") << FontSet::Library << 7 << false << "Library Fonts: 7 (unfiltered)";
    QTest::newRow("search") << FontSet::Search << 1 << true << "Search Results: 1 (filtered)";
    // A group writes its own status line, so this gives an empty string for it.
    QTest::newRow("a group writes its own") << FontSet::Group << 4 << false << "";
}

void TestListings::statusLine()
{
    QFETCH(FontSet, set);
    QFETCH(int, count);
    QFETCH(bool, filtered);
    QFETCH(QString, line);
    QCOMPARE(listings::statusLine(set, count, filtered), line);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestListings)
#include "tst_listings.moc"
