// What a folder of uninstalled fonts lists and what Install moves, as plain values: the
// families of a listing and their files, the files Install moves, what leaves the cache, the
// favourite folders file and the folder walk. No window.

#include "catalogue/ActiveFontRecords.h"
#include "catalogue/FavoriteFolderFile.h"
#include "fonts/FontFiles.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace folderfonts;
using Snapshot = QHash<QString, QString>;
using Files = QList<FontFile>;
using Families = QList<Family>;

namespace {

// Builds a FontFile whose real path is its own path unless `real` is given, so only the link cases
// pass a third argument; `faces` holds one list of names for each face in the file.
FontFile file(const QString &path, const QList<QStringList> &faces, const QString &real = QString())
{
    return FontFile{path, real.isEmpty() ? path : real, faces};
}

// Wraps the families in a Listing keyed "/f" and records each file's path against its real path in
// realPaths, leaving the other fields empty.
Listing listingOf(const Families &families, const Files &files)
{
    Listing listing{QStringLiteral("/f"), QStringLiteral("f"), {}, families, {}};
    for (const FontFile &f : files)
        listing.realPaths.insert(f.path, f.realPath);
    return listing;
}

} // namespace

class TestFolderFonts : public QObject
{
    Q_OBJECT

private slots:
    void listedFamilies_data();
    void listedFamilies();
    void copiesOfInstalledFonts_data();
    void copiesOfInstalledFonts();
    void moves_data();
    void moves();
    void movedFilesLeaveTheCache();
    void relistingReadsWhatChanged();
    void listingBreathes();
    void favouritesReadBackAsThemselves_data();
    void favouritesReadBackAsThemselves();
    void walk();
    void facesOfACollection();
};

// Each snapshot maps a family name to the file it is active from; a family is listed when it is
// new in `after`, and it gathers every file with a face bearing its name, compared without case,
// so "WIDE" and "wide" both join "Wide". A name in `carried` is listed while a file still holds
// it, so "Gone" drops out of the last row.
void TestFolderFonts::listedFamilies_data()
{
    QTest::addColumn<Snapshot>("before");
    QTest::addColumn<Snapshot>("after");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("carried");
    QTest::addColumn<Families>("expected");

    const Files pair = {file("/f/Pair-Bold.ttf", {{"Pair"}}), file("/f/Pair-Regular.ttf", {{"Pair"}}),
                        file("/f/solo.ttf", {{"Solo"}})};
    // "Old" is in both snapshots, so it is left out; Pair gathers both of its files, and the path
    // it shows is the one the `after` snapshot gives.
    QTest::newRow("a family of two files")
        << Snapshot{{"Old", "/s/old.ttf"}} << Snapshot{{"Old", "/s/old.ttf"}, {"Pair", "/f/Pair-Regular.ttf"}, {"Solo", "/f/solo.ttf"}}
        << pair << QStringList{}
        << Families{{"Pair", "/f/Pair-Regular.ttf", {"/f/Pair-Bold.ttf", "/f/Pair-Regular.ttf"}}, {"Solo", "/f/solo.ttf", {"/f/solo.ttf"}}};
    // One collection with two faces gives two families that share its file, each keeping the case
    // of its snapshot key.
    QTest::newRow("a collection of two families")
        << Snapshot{} << Snapshot{{"Duo Two", "/f/duo.ttc"}, {"duo One", "/f/duo.ttc"}}
        << Files{file("/f/duo.ttc", {{"duo One"}, {"Duo Two"}})} << QStringList{}
        << Families{{"duo One", "/f/duo.ttc", {"/f/duo.ttc"}}, {"Duo Two", "/f/duo.ttc", {"/f/duo.ttc"}}};
    // The font kit lists the typographic family; a file's face also bears its legacy name.
    QTest::newRow("found by any of a face's names, case ignored")
        << Snapshot{} << Snapshot{{"Wide", "/f/wide-medium.ttf"}}
        << Files{file("/f/wide-medium.ttf", {{"WIDE", "Wide Medium"}}), file("/f/wide-bold.ttf", {{"Wide Bold", "wide"}})}
        << QStringList{} << Families{{"Wide", "/f/wide-medium.ttf", {"/f/wide-medium.ttf", "/f/wide-bold.ttf"}}};
    // Pair was active before the folder was listed, so it is left out even though the folder's
    // files hold it.
    QTest::newRow("installed before: not listed")
        << Snapshot{{"Pair", "/s/pair.ttf"}} << Snapshot{{"Pair", "/s/pair.ttf"}, {"Solo", "/f/solo.ttf"}} << pair
        << QStringList{} << Families{{"Solo", "/f/solo.ttf", {"/f/solo.ttf"}}};
    // A folder listed again after it changed: its families of the earlier listing are active
    // (so in both snapshots) and come back while a file still holds them.
    QTest::newRow("carried from the earlier listing")
        << Snapshot{{"Pair", "/f/Pair-Regular.ttf"}, {"Gone", "/f/gone.ttf"}}
        << Snapshot{{"Pair", "/f/Pair-Regular.ttf"}, {"Gone", "/f/gone.ttf"}, {"Solo", "/f/solo.ttf"}} << pair
        << QStringList{"Pair", "Gone"}
        << Families{{"Pair", "/f/Pair-Regular.ttf", {"/f/Pair-Bold.ttf", "/f/Pair-Regular.ttf"}}, {"Solo", "/f/solo.ttf", {"/f/solo.ttf"}}};
}

// QCOMPARE checks whole Family values, so each family's name, shown path, files and order must all
// match.
void TestFolderFonts::listedFamilies()
{
    QFETCH(Snapshot, before);
    QFETCH(Snapshot, after);
    QFETCH(Files, files);
    QFETCH(QStringList, carried);
    QFETCH(Families, expected);
    QCOMPARE(folderfonts::listedFamilies(before, after, files, carried), expected);
}

// By these rows a file is a copy only when it has faces and each face bears an installed name,
// compared without case: the collection with one new face is not a copy, and neither is a file
// with no faces.
void TestFolderFonts::copiesOfInstalledFonts_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<bool>("copy");
    QTest::newRow("an installed family") << Files{file("/f/a.ttf", {{"Library Serif", "Library Serif Book"}})} << true;
    QTest::newRow("a new family") << Files{file("/f/a.ttf", {{"Fresh"}})} << false;
    QTest::newRow("a collection with one new family")
        << Files{file("/f/a.ttc", {{"library serif"}, {"Fresh"}})} << false;
    QTest::newRow("no font") << Files{file("/f/readme.txt", {})} << false;
}

void TestFolderFonts::copiesOfInstalledFonts()
{
    QFETCH(Files, files);
    QFETCH(bool, copy);
    // Only the first file of each row is checked; the installed name is given in lower case, so
    // the first row passes only if case is ignored.
    QCOMPARE(copiesInstalled(files.first(), {QStringLiteral("library serif")}), copy);
}

void TestFolderFonts::moves_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("moved"); // real paths, in order

    // Both of Pair's files move, in the order the folder's files give them.
    QTest::newRow("every file of a family") << QStringList{"Pair"}
                                            << QStringList{"/f/Pair-Bold.ttf", "/f/Pair-Regular.ttf"};
    // Choosing both families of one collection moves its file only once.
    QTest::newRow("a collection once for two families") << QStringList{"Duo Two", "Duo One"}
                                                         << QStringList{"/f/duo.ttc"};
    // link.ttf and sub/target.ttf stand for the same real file, so choosing both families moves
    // /store/target.ttf once, named by its real path.
    QTest::newRow("a link and its file once") << QStringList{"Linked", "Target"}
                                               << QStringList{"/store/target.ttf"};
    // A chosen name with no listed family gives no move.
    QTest::newRow("a family not listed") << QStringList{"Nobody"} << QStringList{};
}

void TestFolderFonts::moves()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, moved);
    // The last two entries have different paths but one real path, which the link row relies on.
    const Files files = {file("/f/Pair-Bold.ttf", {{"Pair"}}), file("/f/Pair-Regular.ttf", {{"Pair"}}),
                         file("/f/duo.ttc", {{"Duo One"}, {"Duo Two"}}),
                         file("/f/link.ttf", {{"Linked"}}, "/store/target.ttf"),
                         file("/f/sub/target.ttf", {{"Target"}}, "/store/target.ttf")};
    // With an empty `before` snapshot every family in `after` counts as new, so all five are
    // listed.
    const Listing listing = listingOf(folderfonts::listedFamilies({}, {{"Pair", "/f/Pair-Regular.ttf"}, {"Duo One", "/f/duo.ttc"},
                                                                       {"Duo Two", "/f/duo.ttc"}, {"Linked", "/f/link.ttf"},
                                                                       {"Target", "/f/sub/target.ttf"}},
                                                                  files),
                                      files);
    // Real paths are compared as an ordered list, so both the order and the lack of duplicates are
    // checked.
    QStringList real;
    for (const Move &move : movesFor(listing, chosen))
        real << move.realPath;
    QCOMPARE(real, moved);
}

// Files that moved take their families out of every listing; a family with files left stays
// and shows one of them.
void TestFolderFonts::movedFilesLeaveTheCache()
{
    // Moving duo.ttc and Pair-Regular.ttf leaves Pair with its Bold file, while both collection
    // families lose their only file.
    const Files files = {file("/f/duo.ttc", {{"Duo One"}, {"Duo Two"}}), file("/f/Pair-Bold.ttf", {{"Pair"}}),
                         file("/f/Pair-Regular.ttf", {{"Pair"}})};
    const Listing listing = listingOf(folderfonts::listedFamilies({}, {{"Pair", "/f/Pair-Regular.ttf"}, {"Duo One", "/f/duo.ttc"},
                                                                       {"Duo Two", "/f/duo.ttc"}},
                                                                  files),
                                      files);
    const QSet<QString> moved = {"/f/duo.ttc", "/f/Pair-Regular.ttf"};
    // Only families left with no file leave; Pair still has Pair-Bold.ttf, so it is not named.
    QCOMPARE(familiesLeaving(listing, moved), (QStringList{"Duo One", "Duo Two"}));
    // Looked up by name before the move, and after it in what is left.
    QCOMPARE(listing.family(QStringLiteral("Duo One"))->files, QStringList{"/f/duo.ttc"});
    // Lookup by family name is exact here: "duo one" does not find "Duo One".
    QVERIFY(!listing.family(QStringLiteral("duo one")));

    // Two listings under the keys "/f" and "/g" hold the same files, so filesMoved has to act on
    // every stored listing, not only the first.
    ActivatedFontCache cache;
    cache.store(listing);
    Listing other = listing;
    other.key = QStringLiteral("/g");
    cache.store(other);
    QVERIFY(cache.find(QStringLiteral("/f"))->family(QStringLiteral("Duo Two")));
    // After the move each listing keeps only Pair, now shown by Pair-Bold.ttf because its shown
    // file moved.
    cache.filesMoved(moved);
    for (const QString &key : {QStringLiteral("/f"), QStringLiteral("/g")}) {
        const Listing *left = cache.find(key);
        QVERIFY(left);
        QCOMPARE(left->families, (Families{{"Pair", "/f/Pair-Bold.ttf", {"/f/Pair-Bold.ttf"}}}));
        QVERIFY(!left->family(QStringLiteral("Duo One")));
        QCOMPARE(left->family(QStringLiteral("Pair"))->path, QStringLiteral("/f/Pair-Bold.ttf"));
    }
    // A listing stored again for the same folder replaces the old one.
    cache.store(listing);
    // `listing` is const and keeps all three families, so storing it again under "/f" brings the
    // three back in place of the reduced one.
    QCOMPARE(cache.find(QStringLiteral("/f"))->families.size(), 3);
    // A key that was never stored gives null.
    QVERIFY(!cache.find(QStringLiteral("/h")));
}

// A folder listed again after it changed: the faces of its unchanged files come from the last
// listing; new files, and files whose size, time or real file changed, are read again.
void TestFolderFonts::relistingReadsWhatChanged()
{
    // Like file(), the real path defaults to the path itself; `size` and `modified` are what the
    // relisting compares.
    const auto walked = [](const QString &path, qint64 size, qint64 modified, const QString &real = QString()) {
        return fonts::WalkedFile{path, real.isEmpty() ? path : real, size, modified};
    };
    // Each earlier record holds the real path, size, time and faces read last time, keyed by the
    // file's path.
    Listing listing = listingOf({}, {});
    listing.files = {{"/f/same.ttf", {"/f/same.ttf", 10, 100, {{"Same"}}}},
                     {"/f/bigger.ttf", {"/f/bigger.ttf", 10, 100, {{"Bigger"}}}},
                     {"/f/newer.ttf", {"/f/newer.ttf", 10, 100, {{"Newer"}}}},
                     {"/f/relinked.ttf", {"/store/a.ttf", 10, 100, {{"Relinked"}}}},
                     {"/f/gone.ttf", {"/f/gone.ttf", 10, 100, {{"Gone"}}}}};
    // Against the earlier listing: added.ttf is new; bigger.ttf's size goes from 10 to 11;
    // newer.ttf's time goes from 100 to 101; relinked.ttf now points at /store/b.ttf; same.ttf is
    // unchanged; gone.ttf is absent.
    const QList<fonts::WalkedFile> now = {walked("/f/added.ttf", 5, 50), walked("/f/bigger.ttf", 11, 100),
                                             walked("/f/newer.ttf", 10, 101),
                                             walked("/f/relinked.ttf", 10, 100, "/store/b.ttf"),
                                             walked("/f/same.ttf", 10, 100)};

    const Relisting again = relisting(&listing, now);
    QStringList paths;
    for (const FontFile &f : again.files)
        paths << f.path;
    // The relisted files follow the order of the walk, not the order of the earlier listing.
    QCOMPARE(paths, (QStringList{"/f/added.ttf", "/f/bigger.ttf", "/f/newer.ttf", "/f/relinked.ttf", "/f/same.ttf"}));
    // toRead holds indices into again.files: 0 to 3 are the new and changed files, and index 4,
    // same.ttf, is not read.
    QCOMPARE(again.toRead, (QList<qsizetype>{0, 1, 2, 3}));
    // A new file is to be read but is not counted as changed, so added.ttf is not here.
    QCOMPARE(again.changed, (QStringList{"/f/bigger.ttf", "/f/newer.ttf", "/f/relinked.ttf"}));
    QCOMPARE(again.removed, QStringList{"/f/gone.ttf"});
    // The unchanged file keeps the faces read in the earlier listing.
    QCOMPARE(again.files.at(4).faces, (QList<QStringList>{{"Same"}}));
    QCOMPARE(again.files.at(3).realPath, QStringLiteral("/store/b.ttf"));
    // A file to be read starts with no faces, and bigger.ttf's old faces are not carried over.
    QVERIFY(again.files.at(1).faces.isEmpty());

    // Nothing known of the folder: every file is read.
    const Relisting first = relisting(nullptr, now);
    // With no earlier listing all five files are read and nothing counts as changed or removed.
    QCOMPARE(first.toRead, (QList<qsizetype>{0, 1, 2, 3, 4}));
    QVERIFY(first.changed.isEmpty() && first.removed.isEmpty());
}

// The listing of the families asks its breath once per family, and ends when told to.
void TestFolderFonts::listingBreathes()
{
    Snapshot after;
    Files files;
    for (int i = 0; i < 100; ++i) {
        // Padding to three digits gives names such as "Family 007", while the path stays
        // "/f/7.ttf".
        const QString name = QStringLiteral("Family %1").arg(i, 3, 10, QLatin1Char('0'));
        const QString path = QStringLiteral("/f/%1.ttf").arg(i);
        after.insert(name, path);
        files << file(path, {{name}});
    }
    int breaths = 0;
    // This breath always answers true and counts its calls.
    const Families all = folderfonts::listedFamilies({}, after, files, {}, [&] { return ++breaths > 0; });
    QCOMPARE(all.size(), 100);
    QCOMPARE(breaths, 100);
    // The first family listed holds /f/0.ttf.
    QCOMPARE(all.first().files, QStringList{"/f/0.ttf"});
    breaths = 0;
    // This breath answers false on its tenth call; exactly ten calls show the listing ends there,
    // and fewer than ten families come back.
    const Families stopped = folderfonts::listedFamilies({}, after, files, {}, [&] { return ++breaths < 10; });
    QCOMPARE(breaths, 10);
    QVERIFY(stopped.size() < 10);
}

void TestFolderFonts::favouritesReadBackAsThemselves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("storable");
    QTest::newRow("plain") << "Fonts" << "/home/me/Fonts" << true;
    // A name or path holding the separator, a line feed or a carriage return is not storable.
    QTest::newRow("separator in the name") << "a#@#b" << "/home/me/a#@#b" << false;
    QTest::newRow("separator in the path") << "b" << "/home/a#@#/b" << false;
    QTest::newRow("line feed") << "a\nb" << "/home/a\nb" << false;
    QTest::newRow("carriage return") << "a\rb" << "/home/a\rb" << false;
}

void TestFolderFonts::favouritesReadBackAsThemselves()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(bool, storable);
    const favouritefolders::Favourite favourite{name, path};
    QCOMPARE(favouritefolders::storable(favourite), storable);
    // What is storable reads back as itself, split into lines as the file is.
    const QString text = favouritefolders::lines({favourite}).join(u'\n');
    // The text is split on CRLF, CR or LF, so a lone carriage return also breaks a favourite
    // apart; the round trip gives back the favourite exactly when it is storable.
    const bool same = favouritefolders::parse(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        == QList<favouritefolders::Favourite>{favourite};
    QCOMPARE(same, storable);
    // Each row's path is absolute and is accepted; a relative path and an empty one are refused.
    QVERIFY(favouritefolders::usablePath(path));
    QVERIFY(!favouritefolders::usablePath(QStringLiteral("relative/Fonts")));
    QVERIFY(!favouritefolders::usablePath(QString()));
}

void TestFolderFonts::walk()
{
    // The folder lives in the sandbox's temporary area and is removed when `dir` goes out of
    // scope.
    QTemporaryDir dir(testsupport::Sandbox::tempDir() + QStringLiteral("/walkXXXXXX"));
    const QString root = dir.path();
    testsupport::FontMaker::makeFontFile(QStringLiteral("b Family"), root);
    testsupport::FontMaker::makeFontFile(QStringLiteral("A Family"), root);
    testsupport::FontMaker::makeFontFile(QStringLiteral("Deep"), root + QStringLiteral("/sub"));
    // A hidden empty file that is no font is still walked, as the expected names show.
    testsupport::FontMaker::makeEmptyFile(root + QStringLiteral("/.hidden"));
    // The name is built from raw bytes and created with fopen, since one of its bytes is not text
    // in the file name encoding.
    const QByteArray bad = QFile::encodeName(root) + "/bad\xff.ttf";
    if (FILE *f = std::fopen(bad.constData(), "wb"))
        std::fclose(f);

    const fonts::FolderWalk top = fonts::walkFolder(root, false);
    QStringList names;
    for (const fonts::WalkedFile &f : top.files)
        names << QFileInfo(f.path).fileName();
    // The undecodable file is left out of `files` and reported in `unreadable` with its byte
    // written as an escape; Deep's file in "sub" is not listed without recursion.
    QCOMPARE(names, (QStringList{"AFamily-Regular.ttf", "bFamily-Regular.ttf", ".hidden"}));
    QCOMPARE(top.unreadable, QStringList{QStringLiteral("bad\\xff.ttf")});
    // Recursion adds the file in "sub": three at the top plus one.
    QCOMPARE(fonts::walkFolder(root, true).files.size(), 4);
    // A file in a sub-folder whose name is not text is named by its path from the walked folder.
    const QByteArray badFolder = QFile::encodeName(root) + "/caf\xe9";
    QCOMPARE(::mkdir(badFolder.constData(), 0755), 0);
    if (FILE *f = std::fopen((badFolder + "/Plain.ttf").constData(), "wb"))
        std::fclose(f);
    // Unreadable entries are named by their path from the walked folder, sorted with the earlier
    // one first.
    QCOMPARE(fonts::walkFolder(root, true).unreadable,
             (QStringList{QStringLiteral("bad\\xff.ttf"), QStringLiteral("caf\\xe9/Plain.ttf")}));
    // The odd folder is removed so the signatures below see the same files as `top`.
    QVERIFY(::unlink((badFolder + "/Plain.ttf").constData()) == 0 && ::rmdir(badFolder.constData()) == 0);

    // The signature follows the folder's files: unchanged, added, rewritten.
    const QByteArray first = top.signature();
    // Two walks of an unchanged folder give the same signature.
    QCOMPARE(fonts::walkFolder(root, false).signature(), first);
    const QString added = testsupport::FontMaker::makeFontFile(QStringLiteral("C Family"), root);
    const QByteArray second = fonts::walkFolder(root, false).signature();
    QVERIFY(second != first);
    // The short wait lets the rewritten file's time differ from the first write under the same
    // name.
    QTest::qWait(5);
    testsupport::FontMaker::makeFontFile(QStringLiteral("Other Name"), root, testsupport::FontMaker::Style::Regular,
                                         QFileInfo(added).fileName());
    QVERIFY(fonts::walkFolder(root, false).signature() != second);

    // A walk asked to stop ends at once.
    int steps = 0;
    // The stop check answers false on its second call, so the walk reports that it stopped and
    // returns fewer than the four files.
    const fonts::FolderWalk stopped = fonts::walkFolder(root, true, [&] { return ++steps < 2; });
    QVERIFY(stopped.stopped);
    QVERIFY(stopped.files.size() < 4);
}

void TestFolderFonts::facesOfACollection()
{
    QTemporaryDir dir(testsupport::Sandbox::tempDir() + QStringLiteral("/facesXXXXXX"));
    // Two made fonts are put into one collection file on disk.
    const QString duo = testsupport::FontMaker::makeCollectionFile(
        {testsupport::FontMaker::makeFont(QStringLiteral("Duo One")), testsupport::FontMaker::makeFont(QStringLiteral("Duo Two"))},
        dir.filePath(QStringLiteral("duo.ttc")));
    // One list of names is read for each face, in the order of the collection, the family name
    // first.
    const QList<QStringList> faces = fonts::fontFileFaceFamilies(duo);
    QCOMPARE(faces.size(), 2);
    QCOMPARE(faces.at(0).first(), QStringLiteral("Duo One"));
    QCOMPARE(faces.at(1).first(), QStringLiteral("Duo Two"));
    // A file of random bytes named .ttf gives no faces, so it is judged by its contents, not by
    // its extension.
    QVERIFY(fonts::fontFileFaceFamilies(testsupport::FontMaker::makeRandomFile(dir.filePath(QStringLiteral("x.ttf")))).isEmpty());
}

QUILLORY_TEST_MAIN(TestFolderFonts)
#include "tst_folderfonts.moc"
