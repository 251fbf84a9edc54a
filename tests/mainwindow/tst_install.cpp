// Install of the selected fonts of a folder of uninstalled fonts: activated for all programs,
// their files moved into the user's Fonts folder, every failure said.

#include "catalogue/DictGlobals.h"
#include "mainwindow/FontViewerWindow.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/FontKit.h"
#include "shell/Module1.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"
#include "support/WindowProbes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace testsupport;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A click on a row as the user makes it (Ctrl adds to the selection).
void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    platform::Listbox *list = mainList();
    list->scrollTo(list->model()->index(row, 0));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installTwo();
    void fontsFolderNotWritable();
    void sameNamedFileAlreadyThere();
    void onlyInTheFolderView();

private:
    // Lists a folder of three new families as the toolbar's "Folder" does.
    void listDownloads();

    QStringList m_messages;
    QString m_chosen;
    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_blocker;
};

void TestInstall::initTestCase()
{
    Module1::defaultSampleText = QStringLiteral("Sample");
    platform::hooks::messageBox = [this](const QString &text) { m_messages << text; };
    platform::hooks::folderChooser = [this](const QString &, const QString &) { return m_chosen; };
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestInstall::init()
{
    Sandbox::restoreFixtureFonts();
    window()->uninstalledFolders.clear();
    window()->activatedFontList()->deleteAllRows();
    m_messages.clear();
    m_dir = std::make_unique<QTemporaryDir>(Sandbox::tempDir() + QStringLiteral("/installXXXXXX"));
    QVERIFY(m_dir->isValid());
    listDownloads();
    QCOMPARE(listedFamilies(), (QStringList{QStringLiteral("Install Alpha"), QStringLiteral("Install Beta"),
                                            QStringLiteral("Install Gamma")}));
}

void TestInstall::cleanup()
{
    QFile::setPermissions(Sandbox::userFontsDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::FontKit::instance().setUserFontsFolder(QString());
}

void TestInstall::listDownloads()
{
    m_folder = m_dir->filePath(QStringLiteral("Downloads"));
    QDir().mkpath(m_folder);
    FontMaker::makeFontFile(QStringLiteral("Install Alpha"), m_folder);
    FontMaker::makeFontFile(QStringLiteral("Install Beta"), m_folder);
    FontMaker::makeFontFile(QStringLiteral("Install Gamma"), m_folder);
    m_chosen = m_folder;
    window()->toolbarFolder_Action();
}

void TestInstall::installTwo()
{
    const QString alphaFile = FontMaker::defaultFileName(QStringLiteral("Install Alpha"));
    const QString gammaFile = FontMaker::defaultFileName(QStringLiteral("Install Gamma"));
    clickRow(sampleRowOf(QStringLiteral("Install Alpha")));
    clickRow(sampleRowOf(QStringLiteral("Install Gamma")), Qt::ControlModifier);
    QCOMPARE(mainList()->selCount(), 2);

    window()->installSelectedFonts();

    QCOMPARE(m_messages, QStringList{QStringLiteral("Selected font(s) installed.")});
    for (const QString &name : {alphaFile, gammaFile}) {
        QVERIFY2(QFileInfo::exists(Sandbox::userFontsDir() + QLatin1Char('/') + name), qPrintable(name));
        QVERIFY2(!QFileInfo::exists(m_folder + QLatin1Char('/') + name), qPrintable(name));
    }
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Install Beta")});
    // The listed folder, not the folder the files went to.
    QCOMPARE(statusLine(), QStringLiteral("Downloads: 1"));
    QCOMPARE(recordedFamilies(), QStringList{QStringLiteral("Install Beta")});

    // Other programs see them now.
    const QStringList others = familiesOfFcList();
    QVERIFY(others.contains(QStringLiteral("Install Alpha")));
    QVERIFY(others.contains(QStringLiteral("Install Gamma")));
    QVERIFY(!others.contains(QStringLiteral("Install Beta")));
    // And this program draws them from their new place.
    auto &kit = platform::FontKit::instance();
    QCOMPARE(kit.familyFile(QStringLiteral("Install Alpha")), Sandbox::userFontsDir() + QLatin1Char('/') + alphaFile);

    // Installed fonts have left the cache: listing the folder again shows what is left there.
    window()->listFontsFast(QStringLiteral("All"));
    m_chosen = m_folder;
    window()->toolbarFolder_Action();
    QCOMPARE(listedFamilies(), QStringList{QStringLiteral("Install Beta")});
}

void TestInstall::fontsFolderNotWritable()
{
    auto &kit = platform::FontKit::instance();
    QFile::setPermissions(Sandbox::userFontsDir(), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(Sandbox::userFontsDir() + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        // The superuser writes anywhere: a Fonts folder whose parent is a file cannot be made.
        probe.close();
        probe.remove();
        m_blocker = m_dir->filePath(QStringLiteral("blocker"));
        FontMaker::makeEmptyFile(m_blocker);
        kit.setUserFontsFolder(m_blocker + QStringLiteral("/fonts"));
    }

    const QString betaFile = FontMaker::defaultFileName(QStringLiteral("Install Beta"));
    clickRow(sampleRowOf(QStringLiteral("Install Beta")));
    window()->installSelectedFonts();

    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QLatin1Char('\'') + betaFile + QLatin1Char('\'')), qPrintable(m_messages.first()));
    QVERIFY(!m_messages.contains(QStringLiteral("Selected font(s) installed.")));
    QVERIFY(QFileInfo::exists(m_folder + QLatin1Char('/') + betaFile));
    QVERIFY(!QFileInfo::exists(Sandbox::userFontsDir() + QLatin1Char('/') + betaFile));
    QCOMPARE(listedFamilies().size(), 3);
    QCOMPARE(recordedFamilies().size(), 3);
    QCOMPARE(statusLine(), QStringLiteral("Downloads: 3"));
}

void TestInstall::sameNamedFileAlreadyThere()
{
    // The user's own font under the file name the folder's font has.
    const QString betaFile = FontMaker::defaultFileName(QStringLiteral("Install Beta"));
    const QString theirs = FontMaker::makeFontFile(QStringLiteral("Users Own"), Sandbox::userFontsDir(),
                                                   FontMaker::Style::Regular, betaFile);
    const QByteArray theirBytes = contents(theirs);
    const QByteArray ourBytes = contents(m_folder + QLatin1Char('/') + betaFile);

    clickRow(sampleRowOf(QStringLiteral("Install Beta")));
    window()->installSelectedFonts();

    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QStringLiteral("already in your Fonts folder")));
    QVERIFY(m_messages.first().contains(betaFile));
    QCOMPARE(contents(theirs), theirBytes);
    QCOMPARE(contents(m_folder + QLatin1Char('/') + betaFile), ourBytes);
    QCOMPARE(listedFamilies().size(), 3);
}

void TestInstall::onlyInTheFolderView()
{
    window()->listFontsFast(QStringLiteral("All"));
    const int row = sampleRowOf(QStringLiteral("Library Serif"));
    QVERIFY(row > 0);
    clickRow(row);
    window()->installSelectedFonts();
    QVERIFY(m_messages.isEmpty());
    QVERIFY(QFileInfo::exists(Sandbox::fixtureFile(QStringLiteral("Library Serif"))));
    QVERIFY(listedFamilies().contains(QStringLiteral("Library Serif")));
}

QUILLORY_TEST_MAIN(TestInstall)
#include "tst_install.moc"
