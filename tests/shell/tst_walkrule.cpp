// Every loop that lets events run is a walk (platform::Walk): the source lets events run only
// in the walk's own implementation, and a breath taken while no walk runs lets nothing run and
// says so, which fails every test that asks for it.

#include "platform/Walk.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Where events may run outside a walk, and why.
const QStringList kAllowed = {
    // The walk's own implementation: its breath, and the application's loop.
    QStringLiteral("platform/Application.h"),
    QStringLiteral("platform/Application.cpp"),
    QStringLiteral("main.cpp"),
    // Modal dialogs of the platform layer (message box, folder chooser, print dialog): while
    // one is up no other window takes input.
    QStringLiteral("platform/Desktop.cpp"),
    QStringLiteral("platform/Printing.cpp"),
};

// "file:line: text" for every line under `root` that lets events run outside the allowed
// files: processEvents, letEventsRun, an event loop of its own or a nested exec().
QStringList eventsOutsideWalks(const QString &root)
{
    static const QRegularExpression letsEventsRun(
        QStringLiteral(R"(\bprocessEvents\b|\bletEventsRun\b|\bQEventLoop\b|\bexec\s*\(\s*\))"));
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = QDir(root).relativeFilePath(path);
        if (kAllowed.contains(file))
            continue;
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        int number = 0;
        while (!source.atEnd()) {
            ++number;
            const QString line = QString::fromUtf8(source.readLine()).trimmed();
            if (line.startsWith(QLatin1String("//")))
                continue;
            if (letsEventsRun.match(line).hasMatch())
                found << file + QLatin1Char(':') + QString::number(number) + QStringLiteral(": ") + line;
        }
    }
    found.sort();
    return found;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QVERIFY(testsupport::writeBytes(path, text));
}

} // namespace

class TestWalkRule : public QObject
{
    Q_OBJECT
private slots:
    void noEventsRunOutsideAWalk();
    void theScanSeesABreathOutsideAWalk();
    void aBreathWithNoWalkLetsNothingRun_data();
    void aBreathWithNoWalkLetsNothingRun();
    void aWalkBreathes();
};

void TestWalkRule::noEventsRunOutsideAWalk()
{
    const QString root = QStringLiteral(QUILLORY_SOURCE_TREE);
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/platform/Walk.h")));
    const QStringList found = eventsOutsideWalks(root);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
}

// The same scan on a small tree of its own: every way of letting events run is seen; the
// allowed files and comments are not.
void TestWalkRule::theScanSeesABreathOutsideAWalk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("platform/Application.cpp")), "QCoreApplication::processEvents();\n");
    writeFile(dir.filePath(QStringLiteral("catalogue/Favourites.cpp")),
              "void read()\n{\n    // letEventsRun() is not called here\n    platform::Application::letEventsRun();\n}\n");
    writeFile(dir.filePath(QStringLiteral("groups/Dialog.cpp")), "QEventLoop loop;\nloop.exec();\n");
    writeFile(dir.filePath(QStringLiteral("mainwindow/Go.cpp")), "qApp->processEvents(QEventLoop::AllEvents);\n");
    writeFile(dir.filePath(QStringLiteral("display/Box.cpp")), "box.exec( );\nexecute();\n");
    QCOMPARE(eventsOutsideWalks(dir.path()),
             (QStringList{QStringLiteral("catalogue/Favourites.cpp:4: platform::Application::letEventsRun();"),
                          QStringLiteral("display/Box.cpp:1: box.exec( );"),
                          QStringLiteral("groups/Dialog.cpp:1: QEventLoop loop;"),
                          QStringLiteral("groups/Dialog.cpp:2: loop.exec();"),
                          QStringLiteral("mainwindow/Go.cpp:1: qApp->processEvents(QEventLoop::AllEvents);")}));
}

void TestWalkRule::aBreathWithNoWalkLetsNothingRun_data()
{
    QTest::addColumn<bool>("now");
    QTest::newRow("breatheNow") << true;
    QTest::newRow("breathe on the pace") << false;
}

// A breath with no walk running lets no event run and warns; a test that fails on the warning
// (QTest::failOnWarning) fails on every such breath of the program.
void TestWalkRule::aBreathWithNoWalkLetsNothingRun()
{
    QFETCH(bool, now);
    QVERIFY(!platform::Walk::current());
    bool ran = false;
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a breath with no walk running")));
    const bool goesOn = now ? platform::breatheNow() : platform::breathe(platform::Walk::rowsPerBreath());
    QVERIFY(goesOn);
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
}

// Inside a walk the same breath lets the pending event run, and warns of nothing.
void TestWalkRule::aWalkBreathes()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("a breath with no walk running")));
    platform::Walk walk;
    QVERIFY(walk.started());
    bool ran = false;
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    QVERIFY(platform::breatheNow());
    QVERIFY(ran);
}

QTEST_MAIN(TestWalkRule)
#include "tst_walkrule.moc"
