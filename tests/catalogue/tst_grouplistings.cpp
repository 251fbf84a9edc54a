// What the ungrouped, group and collection views list, computed without a window: families
// in, listed families out.

#include "catalogue/GroupListings.h"

#include <QTest>

using namespace grouplistings;

namespace {

// A legacy per-width name ("X Condensed") stands for its family X; any other name for itself.
QString familyOf(const QString &name)
{
    // A name ending in " Condensed" loses those ten characters, so "DejaVu Sans Condensed" becomes
    // "DejaVu Sans"; the letter case of the rest is kept, so "dejavu sans Condensed" gives "dejavu
    // sans".
    return name.endsWith(QLatin1String(" Condensed")) ? name.chopped(10) : name;
}

// Every name has a file except those starting "Gone"; a legacy name has its family's.
QString fileOf(const QString &family)
{
    // An empty path marks a family with no file. A legacy name gets its family's file through
    // familyOf, so "X Condensed" maps to "/f/X".
    return family.startsWith(QLatin1String("Gone")) ? QString() : QStringLiteral("/f/") + familyOf(family);
}

// Reduces listed families to their names, and also checks that each one carries the file fileOf
// gives its name.
QStringList namesOf(const ListedFamilies &listed)
{
    QStringList names;
    for (const Listed &family : listed) {
        // On the first wrong path the whole result becomes one entry naming that family, so the
        // QCOMPARE failure shows which family went wrong.
        if (family.path != fileOf(family.name))
            return {QStringLiteral("wrong file for ") + family.name};
        names << family.name;
    }
    return names;
}

} // namespace

class tst_GroupListings : public QObject
{
    Q_OBJECT

private slots:
    void ungrouped_data();
    void ungrouped();
    void everyFamilyBreathes();
    void group_data();
    void group();
    void collections();
    void statusLines();
};

void tst_GroupListings::ungrouped_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<QStringList>("listed");

    // "Gone Face" has no file and is dropped; the rest keep their installed order, with no
    // sorting.
    QTest::newRow("no groups: every family with a file, in installed order")
        << QStringList{"Zeta", "Alpha", "Gone Face", "Beta"} << QStringList() << false
        << QStringList{"Zeta", "Alpha", "Beta"};
    // A member matches an installed name only as a whole, so grouping "Arial Black" does not take
    // "Arial" with it.
    QTest::newRow("whole names only: a grouped longer name keeps the shorter one")
        << QStringList{"DejaVu Sans", "DejaVu Sans Mono", "Arial", "Arial Black"}
        << QStringList{"DejaVu Sans Mono", "Arial Black"} << false << QStringList{"DejaVu Sans", "Arial"};
    QTest::newRow("letter case ignored")
        << QStringList{"Alpha", "Beta"} << QStringList{"ALPHA"} << false << QStringList{"Beta"};
    // The comma is not a separator here: only the full name "Foo, Inc Sans" is grouped, while
    // "Foo" and "Inc Sans" stay listed.
    QTest::newRow("a name with a comma is grouped as a whole")
        << QStringList{"Foo, Inc Sans", "Foo", "Inc Sans"} << QStringList{"Foo, Inc Sans"} << false
        << QStringList{"Foo", "Inc Sans"};
    QTest::newRow("members that are not installed change nothing")
        << QStringList{"Alpha"} << QStringList{"Nowhere", "Alpha Bold"} << false << QStringList{"Alpha"};
    // Beta is left out because it is grouped, and "Alpha Bold" because the LeaveOut test is on.
    QTest::newRow("the filter leaves out bold ones")
        << QStringList{"Alpha", "Alpha Bold", "Beta"} << QStringList{"Beta"} << true << QStringList{"Alpha"};
    // familyOf turns the member into "dejavu sans", and because letter case is ignored that
    // matches "DejaVu Sans".
    QTest::newRow("a legacy per-style name groups its family")
        << QStringList{"DejaVu Sans", "DejaVu Serif"} << QStringList{"dejavu sans Condensed"} << false
        << QStringList{"DejaVu Serif"};
}

void tst_GroupListings::ungrouped()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, members);
    QFETCH(bool, filter);
    QFETCH(QStringList, listed);
    // The LeaveOut test leaves out names ending in "Bold", and only in rows where filter is true.
    const LeaveOut bold = [filter](const QString &family) { return filter && family.endsWith(QLatin1String("Bold")); };
    // No breath callback is given, and familyOf maps legacy member names to their families.
    QCOMPARE(namesOf(ungroupedFamilies(installed, members, fileOf, bold, {}, familyOf)), listed);
}

// Every family examined breathes, also the grouped and filtered ones.
void tst_GroupListings::everyFamilyBreathes()
{
    QStringList installed;
    // Builds 2000 names, "Family 0" to "Family 1999"; the first 1500 are the group's members.
    for (int i = 0; i < 2000; ++i)
        installed << QStringLiteral("Family %1").arg(i);
    int breaths = 0;
    const ListedFamilies listed = ungroupedFamilies(
        installed, installed.mid(0, 1500), fileOf,
        [](const QString &family) { return family.endsWith(QLatin1Char('7')); }, [&breaths] { ++breaths; });
    // Each of the 1,500 members gathered breathes too: a group may hold hundreds of thousands.
    QCOMPARE(breaths, 2000 + 1500);
    // Families 1500 to 1999 are ungrouped, which makes 500. Fifty of them end in '7' (1507, 1517,
    // ..., 1997) and are left out, leaving 450.
    QCOMPARE(int(listed.size()), 450);

    breaths = 0;
    // One breath per entry, including the empty entry and the one with no file.
    groupFamilies(QStringList{"A", "", "Gone"}, fileOf, [&breaths] { ++breaths; });
    QCOMPARE(breaths, 3);
}

void tst_GroupListings::group_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("listed");
    // Entries keep file order, empty lines are skipped, and a name given twice is listed twice.
    QTest::newRow("file order, empty entries none, twice listed twice")
        << QStringList{"Beta", "", "Alpha", "Beta"} << QStringList{"Beta", "Alpha", "Beta"};
    // Names are not trimmed or recased: " Spaced " and "alpha" appear exactly as written.
    QTest::newRow("not installed left out, names as written")
        << QStringList{"Gone One", " Spaced ", "alpha"} << QStringList{" Spaced ", "alpha"};
    QTest::newRow("empty group") << QStringList{""} << QStringList();
    // "Gone Condensed" maps to "Gone", which has no file, so it is left out. The other legacy name
    // is listed as its family's name.
    QTest::newRow("a legacy name shows its family")
        << QStringList{"DejaVu Sans Condensed", "Gone Condensed"} << QStringList{"DejaVu Sans"};
}

void tst_GroupListings::group()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, listed);
    QCOMPARE(namesOf(groupFamilies(entries, fileOf, {}, familyOf)), listed);
}

// Collection names keep their positions (the fonts script counts them); a collection's fonts
// leave out empty lines; commas are part of names.
void tst_GroupListings::collections()
{
    // An empty text gives no collection names at all, not one empty name.
    QCOMPARE(collectionNames(QString()), QStringList());
    // Each line is trimmed, but an empty line stays as an empty name so that the positions after
    // it do not shift.
    QCOMPARE(collectionNames(QStringLiteral(" Fav \nWork, Home\n\nMisc")),
             (QStringList{"Fav", "Work, Home", "", "Misc"}));
    // Unlike collectionNames, empty lines are dropped here.
    QCOMPARE(collectionFontNames(QStringLiteral("Foo, Inc Sans\n\n Gone Face \n")),
             (QStringList{"Foo, Inc Sans", "Gone Face"}));
    // A font named in a collection stays listed even when it has no file, with an empty path.
    const ListedFamilies listed = collectionFamilies({QStringLiteral("Gone Face"), QStringLiteral("Alpha")});
    QCOMPARE(int(listed.size()), 2);
    QCOMPARE(listed.front(), (Listed{QStringLiteral("Gone Face"), QString()}));
}

void tst_GroupListings::statusLines()
{
    // The status line says "(filtered)" or "(unfiltered)" after the count.
    QCOMPARE(ungroupedStatus(12, true), QStringLiteral("Ungrouped Fonts: 12 (filtered)"));
    QCOMPARE(ungroupedStatus(0, false), QStringLiteral("Ungrouped Fonts: 0 (unfiltered)"));
    // The word "fonts" stays plural even for a count of 1.
    QCOMPARE(groupStatus(QStringLiteral("Sans"), 1), QStringLiteral("Sans: 1 fonts"));
}

QTEST_APPLESS_MAIN(tst_GroupListings)
#include "tst_grouplistings.moc"
