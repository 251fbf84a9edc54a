// Installing the program: `cmake --install` into a prefix of the test's own puts the program,
// its pictures and scripts, a desktop entry and the icon where a Linux desktop finds them, and
// the installed program runs from there, not from the source tree.

#include "shell/DesktopIdentity.h"
#include "support/Sandbox.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kId = QStringLiteral("org.quillory.Quillory");

} // namespace

class TestInstallation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void desktopEntryValidates();
    void desktopEntryQuotesItsProgram();
    void installedProgramRunsFromItsPrefix();
    void windowsShowTheIcon();

private:
    QTemporaryDir m_prefix;
};

void TestInstallation::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(QUILLORY_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QUILLORY_BUILD_DIR), QStringLiteral("--prefix"),
                   m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAllStandardError().constData());
}

void TestInstallation::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << "bin/quillory" << true;
    QTest::newRow("a picture") << "share/quillory/pictures/NewInstall32.png" << false;
    QTest::newRow("a TIFF picture") << "share/quillory/pictures/printer4.tiff" << false;
    for (int script = 171; script <= 176; ++script)
        QTest::newRow(qPrintable(QStringLiteral("script %1").arg(script)))
            << QStringLiteral("share/quillory/scripts/%1").arg(script) << true;
    QTest::newRow("desktop entry") << "share/applications/" + kId + ".desktop" << false;
    for (int size : {64, 96, 128})
        QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
            << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kId) << false;
}

void TestInstallation::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(m_prefix.filePath(path));
    QVERIFY2(info.isFile(), qPrintable(path));
    QCOMPARE(info.isExecutable(), executable);
}

void TestInstallation::desktopEntryValidates()
{
    const QString entry = m_prefix.filePath(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop"));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(validate.waitForFinished(30000), "desktop-file-validate (desktop-file-utils) did not run");
    const QString said = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    QCOMPARE(validate.exitCode(), 0);
    QVERIFY2(!said.contains(QLatin1String("error:")) && !said.contains(QLatin1String("warning:")), qPrintable(said));

    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The program by its absolute path: a menu finds it whatever the session's PATH holds.
    const QString program = QDir(m_prefix.path()).absoluteFilePath(QStringLiteral("bin/quillory"));
    QVERIFY(QFileInfo(program).isExecutable());
    for (const QString &line : {QStringLiteral("Name=Quillory"), QStringLiteral("GenericName=Font Manager"),
                                QStringLiteral("Exec=") + program, QStringLiteral("Icon=") + kId}) {
        QVERIFY2(text.contains(line + QLatin1Char('\n')), qPrintable(line));
    }
    // One main category, so that menus list the program once.
    const QRegularExpressionMatch categories = QRegularExpression(QStringLiteral("\nCategories=([^\n]*)")).match(text);
    QVERIFY(categories.hasMatch());
    const QStringList mainCategories{
        QStringLiteral("AudioVideo"), QStringLiteral("Audio"),    QStringLiteral("Video"),   QStringLiteral("Development"),
        QStringLiteral("Education"),  QStringLiteral("Game"),     QStringLiteral("Graphics"), QStringLiteral("Network"),
        QStringLiteral("Office"),     QStringLiteral("Science"),  QStringLiteral("Settings"), QStringLiteral("System"),
        QStringLiteral("Utility")};
    QStringList named;
    for (const QString &category : categories.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (mainCategories.contains(category))
            named << category;
    }
    QCOMPARE(named, QStringList{QStringLiteral("Graphics")});
}

// A packager's install: a prefix with a space and a "$" in it, staged under DESTDIR. The entry
// names the program where it will stand (the prefix, without DESTDIR), quoted as the desktop
// entry rules ask, and validates.
void TestInstallation::desktopEntryQuotesItsProgram()
{
    QTemporaryDir staged;
    QVERIFY(staged.isValid());
    const QString prefix = m_prefix.filePath(QStringLiteral("my fonts $HOME"));
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), staged.path());
    install.setProcessEnvironment(env);
    install.start(QStringLiteral(QUILLORY_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QUILLORY_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAllStandardError().constData());
    QVERIFY(QFileInfo(staged.path() + prefix + QStringLiteral("/bin/quillory")).isExecutable());
    const QString entry = staged.path() + prefix + QStringLiteral("/share/applications/") + kId + QStringLiteral(".desktop");
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY(validate.waitForFinished(30000));
    const QString said = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    QVERIFY2(validate.exitCode() == 0 && !said.contains(QLatin1String("error:")), qPrintable(said));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Quoted, "$" escaped within the quotes, and that backslash escaped as in every string value.
    QString quoted = prefix;
    quoted.replace(QStringLiteral("$"), QStringLiteral("\\\\$"));
    const QString line = QStringLiteral("\nExec=\"") + quoted + QStringLiteral("/bin/quillory\"\n");
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(line), qPrintable(text));
}

// The installed program starts (offscreen, in the sandbox) and takes its pictures from the
// prefix: the resources folder it tells is the prefix's, and the main window's pictures load
// from there.
void TestInstallation::installedProgramRunsFromItsPrefix()
{
    const QString resources = QFileInfo(m_prefix.filePath(QStringLiteral("share/quillory"))).canonicalFilePath();
    QProcessEnvironment env = testsupport::Sandbox::processEnvironment();
    env.remove(QStringLiteral("QUILLORY_RESOURCES"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillory.resources.info=true"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setWorkingDirectory(testsupport::Sandbox::tempDir());
    program.start(m_prefix.filePath(QStringLiteral("bin/quillory")), {});
    QVERIFY(program.waitForStarted(10000));

    // The toolbar's Install picture belongs to the main window, which the splash opens after
    // one second.
    const QString mainWindowPicture = resources + QStringLiteral("/pictures/NewInstall32.png");
    QString said;
    const QDeadlineTimer deadline(30000);
    while (!said.contains(mainWindowPicture) && !deadline.hasExpired()
           && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        said += QString::fromUtf8(program.readAll());
    }
    program.kill();
    program.waitForFinished(10000);
    said += QString::fromUtf8(program.readAll());

    QVERIFY2(said.contains(mainWindowPicture), qPrintable(said));
    const QStringList lines = said.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("resources folder:")))
            QCOMPARE(line.section(QLatin1String("resources folder: "), 1), resources);
        if (line.contains(QLatin1String("picture:")))
            QVERIFY2(line.contains(QLatin1String("picture: ") + resources + QLatin1Char('/')), qPrintable(line));
    }
    QVERIFY(said.contains(QLatin1String("resources folder: ") + resources));

    // The scripts live beside the pictures; one runs from there.
    QProcess script;
    script.setProcessEnvironment(env);
    // The collections scripts read the collections file from their standard input.
    script.setStandardInputFile(QProcess::nullDevice());
    script.start(resources + QStringLiteral("/scripts/175"), {});
    QVERIFY(script.waitForFinished(30000));
    QCOMPARE(script.exitCode(), 0);
}

void TestInstallation::windowsShowTheIcon()
{
    DesktopIdentity::apply();
    QCOMPARE(QGuiApplication::desktopFileName(), kId);
    const QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
    for (int size : {64, 96, 128})
        QVERIFY(sizes.contains(QSize(size, size)));
    QWidget window;
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.windowIcon().availableSizes(), sizes);
}

QUILLORY_TEST_MAIN(TestInstallation)
#include "tst_installation.moc"
