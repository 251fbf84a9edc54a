// The folder edges of the source tree, read from its #include lines: the platform layer
// includes nothing of the program, the widget-free parts reach no widget header, window
// headers stay apart so that touching one window rebuilds no other, and every folder includes
// only the floors below it.

#include "support/FileBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// The parts written without widgets: what the listings compute, the shared state, the stores.
const QStringList kWidgetFree = {
    QStringLiteral("catalogue/CatalogueState.h"), QStringLiteral("catalogue/CatalogueState.cpp"),
    QStringLiteral("catalogue/DictGlobals.h"),    QStringLiteral("catalogue/DictGlobals.cpp"),
    QStringLiteral("catalogue/Snapshots.cpp"),    QStringLiteral("catalogue/GroupListings.h"),
    QStringLiteral("catalogue/GroupListings.cpp"), QStringLiteral("catalogue/ActiveFontRecords.h"),
    QStringLiteral("catalogue/ActiveFontRecords.cpp"), QStringLiteral("catalogue/Listings.h"),
    QStringLiteral("catalogue/Listings.cpp"),     QStringLiteral("groups/GroupStore.h"),
    QStringLiteral("groups/GroupStore.cpp"),      QStringLiteral("groups/GroupFiles.h"),
    QStringLiteral("groups/GroupFiles.cpp"),      QStringLiteral("groups/GroupMembership.h"),
    QStringLiteral("groups/GroupMembership.cpp"), QStringLiteral("groups/GroupsWatcher.h"),
    QStringLiteral("groups/GroupsWatcher.cpp"),
    // The main list's family rows and the drawing of its two kinds of rows.
    QStringLiteral("catalogue/FamilyRows.h"), QStringLiteral("catalogue/FamilyRows.cpp"),
    QStringLiteral("catalogue/ListPainting.h"), QStringLiteral("catalogue/ListPainting.cpp"),
    QStringLiteral("catalogue/ListColors.h"), QStringLiteral("catalogue/ListColors.cpp"),
    // Folders of uninstalled fonts: the favourites file and the folder walk.
    QStringLiteral("catalogue/FavoriteFolderFile.h"), QStringLiteral("catalogue/FavoriteFolderFile.cpp"),
    QStringLiteral("fonts/FontFiles.h"), QStringLiteral("fonts/FontFiles.cpp"),
};

struct Include {
    QString name;
    bool quoted; // "ours" rather than <system>
};

QList<Include> includesOf(const QString &path)
{
    static const QRegularExpression line(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    while (!file.atEnd()) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(file.readLine()));
        if (m.hasMatch())
            found.push_back({m.captured(2), m.captured(1) == QLatin1String("\"")});
    }
    return found;
}

// Every .h and .cpp under `root`, relative to it.
QStringList sourcesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The platform files that include a program header: "file -> header" for each.
QStringList platformEdges(const QString &root)
{
    QStringList wrong;
    for (const QString &file : sourcesUnder(root)) {
        if (!file.startsWith(QLatin1String("platform/")))
            continue;
        for (const Include &inc : includesOf(root + QLatin1Char('/') + file)) {
            if (inc.quoted && !inc.name.startsWith(QLatin1String("platform/")))
                wrong << file + QStringLiteral(" -> ") + inc.name;
        }
    }
    return wrong;
}

bool isWidgetsHeader(const QString &name)
{
    static const QString widgets = QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/");
    const QString base = name.section(QLatin1Char('/'), -1);
    return name.startsWith(QLatin1String("QtWidgets/")) || (base.startsWith(QLatin1Char('Q')) && QFileInfo::exists(widgets + base));
}

// The first widget header a file reaches through our headers, as a chain; empty when none.
QString widgetChain(const QString &root, const QString &file, QSet<QString> &seen)
{
    if (seen.contains(file))
        return {};
    seen.insert(file);
    for (const Include &inc : includesOf(root + QLatin1Char('/') + file)) {
        if (!inc.quoted) {
            if (isWidgetsHeader(inc.name))
                return file + QStringLiteral(" -> <") + inc.name + QLatin1Char('>');
            continue;
        }
        if (!QFileInfo::exists(root + QLatin1Char('/') + inc.name))
            continue;
        const QString chain = widgetChain(root, inc.name, seen);
        if (!chain.isEmpty())
            return file + QStringLiteral(" -> ") + chain;
    }
    return {};
}

// Headers that declare a window (a class built on platform::Window or smartWindow; the
// smartWindow base itself is no window).
QSet<QString> windowHeaders(const QString &root)
{
    static const QRegularExpression window(QStringLiteral(R"(class\s+(?!smartWindow\b)\w+\s*:\s*public\s+(platform::Window|smartWindow)\b)"));
    QSet<QString> headers;
    for (const QString &file : sourcesUnder(root)) {
        if (!file.endsWith(QLatin1String(".h")))
            continue;
        QFile f(root + QLatin1Char('/') + file);
        if (f.open(QIODevice::ReadOnly) && window.match(QString::fromUtf8(f.readAll())).hasMatch())
            headers.insert(file);
    }
    return headers;
}

QString folderOf(const QString &file)
{
    return file.contains(QLatin1Char('/')) ? file.section(QLatin1Char('/'), 0, 0) : QString();
}

// The floors of the source tree, bottom up. A file includes its own folder and the floors
// below it; the folders of one floor include none of each other. The composition root
// (shell/App and main.cpp) stands above everything and may include anything.
constexpr int kCompositionRoot = 7;

int floorOf(const QString &file)
{
    static const QHash<QString, int> floors = {
        {QStringLiteral("platform"), 0},
        {QStringLiteral("fonts"), 1},
        {QStringLiteral("catalogue"), 2},
        {QStringLiteral("settings"), 3},
        {QStringLiteral("shell"), 4},
        {QStringLiteral("groups"), 5}, {QStringLiteral("display"), 5}, {QStringLiteral("specimens"), 5},
        {QStringLiteral("mainwindow"), 6},
    };
    if (file == QLatin1String("main.cpp") || file.startsWith(QLatin1String("shell/App.")))
        return kCompositionRoot;
    return floors.value(folderOf(file), -1);
}

// The includes that reach the floor of the including file or one above it, from another
// folder: "file -> header" for each; a file of a folder with no floor is named alone.
QStringList upwardEdges(const QString &root)
{
    QStringList wrong;
    for (const QString &file : sourcesUnder(root)) {
        const int floor = floorOf(file);
        if (floor < 0) {
            wrong << file + QStringLiteral(" (a folder with no floor)");
            continue;
        }
        if (floor == kCompositionRoot)
            continue;
        for (const Include &inc : includesOf(root + QLatin1Char('/') + file)) {
            if (!inc.quoted || !QFileInfo::exists(root + QLatin1Char('/') + inc.name))
                continue;
            const int target = floorOf(inc.name);
            if (target > floor || (target == floor && folderOf(inc.name) != folderOf(file)))
                wrong << file + QStringLiteral(" -> ") + inc.name;
        }
    }
    return wrong;
}

// The files outside mainwindow/ that define a member of the main window.
QStringList mainWindowMembersOutside(const QString &root)
{
    static const QRegularExpression definition(QStringLiteral(R"(^[A-Za-z][^;{}\n]*\bFontViewerWindow::~?\w+\s*\()"),
                                               QRegularExpression::MultilineOption);
    QStringList found;
    for (const QString &file : sourcesUnder(root)) {
        if (folderOf(file) == QLatin1String("mainwindow"))
            continue;
        QFile f(root + QLatin1Char('/') + file);
        if (f.open(QIODevice::ReadOnly) && definition.match(QString::fromUtf8(f.readAll())).hasMatch())
            found << file;
    }
    return found;
}

// What the catalogue reaches that it must not: a widget header (through any of our headers), or
// any file of the window folders.
QStringList catalogueEdges(const QString &root)
{
    static const QStringList windowFolders = {QStringLiteral("mainwindow"), QStringLiteral("groups"),
                                              QStringLiteral("display")};
    QStringList wrong;
    for (const QString &file : sourcesUnder(root)) {
        if (folderOf(file) != QLatin1String("catalogue"))
            continue;
        for (const Include &inc : includesOf(root + QLatin1Char('/') + file)) {
            if (inc.quoted && windowFolders.contains(folderOf(inc.name)))
                wrong << file + QStringLiteral(" -> ") + inc.name;
        }
        QSet<QString> seen;
        const QString chain = widgetChain(root, file, seen);
        if (!chain.isEmpty())
            wrong << chain;
    }
    return wrong;
}

// The include circles that span more than one folder. A file and its header are one unit
// ("folder/Name"); a unit leads to every unit whose header one of its files includes.
QStringList circlesAcrossFolders(const QString &root)
{
    QHash<QString, QSet<QString>> leadsTo;
    for (const QString &file : sourcesUnder(root)) {
        const QString unit = file.section(QLatin1Char('.'), 0, 0);
        leadsTo[unit];
        for (const Include &inc : includesOf(root + QLatin1Char('/') + file)) {
            if (inc.quoted && QFileInfo::exists(root + QLatin1Char('/') + inc.name)) {
                const QString target = inc.name.section(QLatin1Char('.'), 0, 0);
                if (target != unit)
                    leadsTo[unit].insert(target);
            }
        }
    }
    // Tarjan's strongly connected components.
    QHash<QString, int> index, low;
    QStringList stack;
    QSet<QString> onStack;
    int next = 0;
    QStringList circles;
    std::function<void(const QString &)> visit = [&](const QString &unit) {
        index[unit] = low[unit] = next++;
        stack << unit;
        onStack.insert(unit);
        for (const QString &target : leadsTo.value(unit)) {
            if (!index.contains(target)) {
                visit(target);
                low[unit] = qMin(low[unit], low[target]);
            } else if (onStack.contains(target)) {
                low[unit] = qMin(low[unit], index[target]);
            }
        }
        if (low[unit] != index[unit])
            return;
        QStringList circle;
        QSet<QString> folders;
        QString member;
        do {
            member = stack.takeLast();
            onStack.remove(member);
            circle << member;
            folders.insert(folderOf(member));
        } while (member != unit);
        if (folders.size() > 1) {
            circle.sort();
            circles << circle.join(QStringLiteral(", "));
        }
    };
    QStringList units = leadsTo.keys();
    units.sort();
    for (const QString &unit : units) {
        if (!index.contains(unit))
            visit(unit);
    }
    return circles;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QVERIFY(testsupport::writeBytes(path, text));
}

} // namespace

class TestIncludeEdges : public QObject
{
    Q_OBJECT
private slots:
    void platformIncludesNothingOfTheProgram();
    void theCheckSeesAProgramHeader();
    void widgetFreePartsReachNoWidgetHeader();
    void windowHeadersStayApart();
    void mainWindowMembersStayInItsFolder();
    void catalogueHoldsNoWidget();
    void noCircleSpansTwoFolders();
    void noFolderIncludesAFloorAboveIt();
    void theChecksSeeWhatTheyForbid();
};

void TestIncludeEdges::platformIncludesNothingOfTheProgram()
{
    const QString root = QStringLiteral(QUILLORY_SOURCE_TREE);
    QVERIFY(QFileInfo(root + QStringLiteral("/platform/Window.h")).exists());
    const QStringList wrong = platformEdges(root);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// The same check on a small tree where the platform layer includes a shell header and a header
// of the program's fonts.
void TestIncludeEdges::theCheckSeesAProgramHeader()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("platform"));
    QDir(dir.path()).mkpath(QStringLiteral("shell"));
    QFile bad(dir.filePath(QStringLiteral("platform/Controls.cpp")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("#include \"platform/Controls.h\"\n#include <QWidget>\n  #  include \"shell/ProjectPictures.h\"\n"
              "#include \"fonts/FallbackFamilies.h\"\n");
    bad.close();
    QCOMPARE(platformEdges(dir.path()), (QStringList{"platform/Controls.cpp -> shell/ProjectPictures.h",
                                                     "platform/Controls.cpp -> fonts/FallbackFamilies.h"}));
}

void TestIncludeEdges::widgetFreePartsReachNoWidgetHeader()
{
    const QString root = QStringLiteral(QUILLORY_SOURCE_TREE);
    QVERIFY(isWidgetsHeader(QStringLiteral("QWidget")));
    QVERIFY(!isWidgetsHeader(QStringLiteral("QObject")));
    for (const QString &file : kWidgetFree) {
        if (!QFileInfo::exists(root + QLatin1Char('/') + file))
            continue;
        QSet<QString> seen;
        const QString chain = widgetChain(root, file, seen);
        QVERIFY2(chain.isEmpty(), qPrintable(chain));
    }
}

// A window's header includes no other window's header (the shell's App.cpp is where every
// window meets), and no widget-free part includes a window.
void TestIncludeEdges::windowHeadersStayApart()
{
    const QString root = QStringLiteral(QUILLORY_SOURCE_TREE);
    const QSet<QString> windows = windowHeaders(root);
    QVERIFY(windows.contains(QStringLiteral("mainwindow/FontViewerWindow.h")));
    for (const QString &file : sourcesUnder(root)) {
        const bool isWindowHeader = windows.contains(file);
        if (!isWindowHeader && !kWidgetFree.contains(file))
            continue;
        for (const Include &inc : includesOf(root + QLatin1Char('/') + file)) {
            QVERIFY2(!(inc.quoted && windows.contains(inc.name) && inc.name != file),
                     qPrintable(file + QStringLiteral(" -> ") + inc.name));
        }
    }
}

void TestIncludeEdges::mainWindowMembersStayInItsFolder()
{
    const QStringList found = mainWindowMembersOutside(QStringLiteral(QUILLORY_SOURCE_TREE));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
}

void TestIncludeEdges::catalogueHoldsNoWidget()
{
    const QStringList wrong = catalogueEdges(QStringLiteral(QUILLORY_SOURCE_TREE));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void TestIncludeEdges::noCircleSpansTwoFolders()
{
    const QStringList circles = circlesAcrossFolders(QStringLiteral(QUILLORY_SOURCE_TREE));
    QVERIFY2(circles.isEmpty(), qPrintable(circles.join(QStringLiteral("; "))));
}

void TestIncludeEdges::noFolderIncludesAFloorAboveIt()
{
    const QStringList wrong = upwardEdges(QStringLiteral(QUILLORY_SOURCE_TREE));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// The checks on a small tree of their own: a window member defined in groups/, a catalogue
// file that includes a panel and one that reaches a widget through a platform header, a circle
// between two folders beside one inside a folder, and includes up a floor (from the fonts
// above the platform layer too) and across one beside the composition root's, which may include
// anything.
void TestIncludeEdges::theChecksSeeWhatTheyForbid()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    writeFile(root + QStringLiteral("/mainwindow/FontViewerWindow.cpp"),
              "#include \"mainwindow/FontViewerWindow.h\"\nvoid FontViewerWindow::getGroups() {}\n");
    writeFile(root + QStringLiteral("/mainwindow/FontViewerWindow.h"), "#include \"groups/Sidebar.h\"\n");
    writeFile(root + QStringLiteral("/groups/Sidebar.h"), "class Sidebar;\n");
    writeFile(root + QStringLiteral("/groups/Sidebar.cpp"),
              "#include \"groups/Sidebar.h\"\n#include \"mainwindow/FontViewerWindow.h\"\n"
              "// FontViewerWindow::getGroupList() is the window's\n"
              "void FontViewerWindow::getGroupList()\n{\n    FontViewerWindow::instance();\n}\n");
    writeFile(root + QStringLiteral("/catalogue/State.cpp"), "#include \"platform/Box.h\"\n");
    writeFile(root + QStringLiteral("/catalogue/Rows.cpp"), "#include \"groups/Sidebar.h\"\n");
    writeFile(root + QStringLiteral("/platform/Box.h"), "#include <QListWidget>\n");
    writeFile(root + QStringLiteral("/shell/A.cpp"), "#include \"shell/B.h\"\n");
    writeFile(root + QStringLiteral("/shell/B.cpp"), "#include \"shell/A.h\"\n");
    writeFile(root + QStringLiteral("/shell/A.h"), "");
    writeFile(root + QStringLiteral("/shell/B.h"), "");
    writeFile(root + QStringLiteral("/shell/App.cpp"), "#include \"mainwindow/FontViewerWindow.h\"\n");
    writeFile(root + QStringLiteral("/display/Window.cpp"), "#include \"groups/Sidebar.h\"\n");
    writeFile(root + QStringLiteral("/fonts/Kit.h"), "#include \"platform/Box.h\"\n");
    writeFile(root + QStringLiteral("/fonts/Kit.cpp"), "#include \"fonts/Kit.h\"\n#include \"groups/Sidebar.h\"\n");

    QCOMPARE(mainWindowMembersOutside(root), QStringList{"groups/Sidebar.cpp"});
    QCOMPARE(catalogueEdges(root), (QStringList{"catalogue/Rows.cpp -> groups/Sidebar.h",
                                                "catalogue/State.cpp -> platform/Box.h -> <QListWidget>"}));
    QCOMPARE(circlesAcrossFolders(root), QStringList{"groups/Sidebar, mainwindow/FontViewerWindow"});
    QCOMPARE(upwardEdges(root), (QStringList{"catalogue/Rows.cpp -> groups/Sidebar.h",
                                             "display/Window.cpp -> groups/Sidebar.h",
                                             "fonts/Kit.cpp -> groups/Sidebar.h",
                                             "groups/Sidebar.cpp -> mainwindow/FontViewerWindow.h"}));
}

QTEST_GUILESS_MAIN(TestIncludeEdges)
#include "tst_includeedges.moc"
