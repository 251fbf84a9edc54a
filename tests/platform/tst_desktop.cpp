#include "fonts/FontKit.h"
#include "fonts/NameText.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "support/FontMaker.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>

using namespace platform;

// Pages and files handed to the desktop: the real opener runs in a PATH of the test's own,
// where xdg-open is missing or a script that ends as the real one does.
class tst_Desktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void notOpenedIsTold_data();
    void notOpenedIsTold();
    void openerStillRunningEndsAtTheQuit();
    void messagesFitTheirTitle_data();
    void messagesFitTheirTitle();
    void messagesShowTheirTextWhole_data();
    void messagesShowTheirTextWhole();
    void aTypedFolderIsChosen_data();
    void aTypedFolderIsChosen();

private:
    // Puts an xdg-open into the PATH that records its argument and ends with `exitCode`, after
    // running `then` (shell lines) when given.
    void installOpener(int exitCode, const QString &then = QString());

    QString m_bin;
    QByteArray m_savedPath;
    QStringList m_messages;
};

void tst_Desktop::initTestCase()
{
    m_bin = testsupport::Sandbox::sandboxRoot() + QStringLiteral("/bin");
    m_savedPath = qgetenv("PATH");
    // No browser of Qt's own finding either: only the PATH below.
    for (const char *name : {"BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);
    hooks::messageBox = [this](const QString &text) { m_messages << text; };
}

void tst_Desktop::init()
{
    QDir(m_bin).removeRecursively();
    QDir().mkpath(m_bin);
    qputenv("PATH", QFile::encodeName(m_bin));
    m_messages.clear();
}

void tst_Desktop::cleanup()
{
    qputenv("PATH", m_savedPath);
}

void tst_Desktop::installOpener(int exitCode, const QString &then)
{
    QFile script(m_bin + QStringLiteral("/xdg-open"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1/opened'\n%3\nexit %2\n")
                     .arg(m_bin)
                     .arg(exitCode)
                     .arg(then)
                     .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void tst_Desktop::notOpenedIsTold_data()
{
    QTest::addColumn<bool>("page");
    QTest::addColumn<int>("opener");   // xdg-open's exit code; -1: no xdg-open at all
    QTest::addColumn<QString>("reason"); // empty: opened, nothing told
    QTest::newRow("page, no opener") << true << -1 << "no web browser was found";
    QTest::newRow("page, no browser behind the opener") << true << 3 << "no web browser was found";
    QTest::newRow("page, opener fails") << true << 4 << "the program that opens it failed";
    QTest::newRow("page opened") << true << 0 << "";
    QTest::newRow("file, no opener") << false << -1 << "no program that opens files of its kind was found";
    QTest::newRow("file, no program for its kind") << false << 3 << "no program that opens files of its kind";
    QTest::newRow("file opened") << false << 0 << "";
}

void tst_Desktop::notOpenedIsTold()
{
    QFETCH(bool, page);
    QFETCH(int, opener);
    QFETCH(QString, reason);
    if (opener >= 0)
        installOpener(opener);
    const QString target = page ? QStringLiteral("https://fonts.example/guide page.pdf")
                                : testsupport::Sandbox::homeDir() + QStringLiteral("/Fonts here/Face.ttf");
    if (page)
        showUrl(target);
    else
        showFile(target);

    if (reason.isEmpty()) {
        QTRY_VERIFY(QFile::exists(m_bin + QStringLiteral("/opened")));
        QTest::qWait(100);
        QCOMPARE(m_messages, QStringList());
    } else {
        QTRY_COMPARE(m_messages.size(), 1);
        const QString &message = m_messages.constFirst();
        QVERIFY2(message.contains(QLatin1Char('\'') + target + QLatin1Char('\'')), qPrintable(message));
        QVERIFY2(message.contains(page ? QStringLiteral("The page") : QStringLiteral("The file")), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
    }
    // The opener is given the page or the file whole, as one argument.
    if (opener >= 0) {
        QFile opened(m_bin + QStringLiteral("/opened"));
        QVERIFY(opened.open(QIODevice::ReadOnly));
        const QString handed = QString::fromUtf8(opened.readAll());
        QCOMPARE(handed, page ? QStringLiteral("https://fonts.example/guide%20page.pdf") : target);
    }
    // An opener that has ended is freed.
    QTRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess *>().isEmpty());
}

// The program quits while the opener still runs (as it does while it waits for the browser it
// started): the opener is ended and freed with the program, and nothing is told.
void tst_Desktop::openerStillRunningEndsAtTheQuit()
{
    installOpener(0, QStringLiteral("echo $$ > '%1/pid'\nexec /bin/sleep 30").arg(m_bin));
    showUrl(QStringLiteral("https://fonts.example/support.html"));
    QTRY_VERIFY(QFile::exists(m_bin + QStringLiteral("/pid")));
    QFile pidFile(m_bin + QStringLiteral("/pid"));
    QTRY_VERIFY(pidFile.size() > 0);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    QVERIFY(pid > 0);
    QCOMPARE(QCoreApplication::instance()->findChildren<QProcess *>().size(), 1);

    Application::instance()->quitApplication();
    const auto again = qScopeGuard([] { Application::instance()->resetQuitting(); });
    QTRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess *>().isEmpty());
    // Ended and reaped: no such process is left.
    QVERIFY(::kill(pid, 0) != 0);
    QTest::qWait(50);
    QCOMPARE(m_messages, QStringList());
}

void tst_Desktop::messagesFitTheirTitle_data()
{
    QTest::addColumn<QString>("owner"); // the title of the window it belongs to; none: the program's
    QTest::addColumn<bool>("question");
    QTest::newRow("no window") << QString() << false;
    QTest::newRow("Preferences") << QStringLiteral("Preferences") << false;
    QTest::newRow("a long title") << QStringLiteral("Font File Information of Zapfino Extra LT Pro") << false;
    QTest::newRow("a question") << QStringLiteral("Group Manager") << true;
}

// A message with a short text is still as wide as the window manager needs to draw its title
// whole: the title in a bold face, and the title bar's buttons at either side.
void tst_Desktop::messagesFitTheirTitle()
{
    QFETCH(QString, owner);
    QFETCH(bool, question);
    const auto messageHook = std::exchange(hooks::messageBox, nullptr);
    const auto confirmHook = std::exchange(hooks::confirm, nullptr);
    const auto restore = qScopeGuard([&] {
        hooks::messageBox = messageHook;
        hooks::confirm = confirmHook;
    });
    QWidget window;
    window.setWindowTitle(owner);
    window.resize(400, 300);
    if (!owner.isEmpty()) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QString title;
    int width = 0;
    QTimer::singleShot(0, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            width = box->width();
            box->reject();
        }
    });
    if (question)
        confirm(QStringLiteral("Delete?"), QString(), QStringLiteral("OK"), QStringLiteral("Cancel"), &window);
    else
        msgBox(QStringLiteral("Done."), owner.isEmpty() ? nullptr : &window);
    QVERIFY(!title.isEmpty());
    if (!owner.isEmpty())
        QCOMPARE(title, owner);
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Three buttons a line wide at each side.
    const int needed = metrics.horizontalAdvance(title) + 6 * metrics.height();
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 wide for a title that needs %2").arg(width).arg(needed)));
}

namespace {

// Names in the fallback faces of the sandbox: the Devanagari fixture (a real face, whose lines
// are taller than the interface font's and whose marks reach below them) and a face that draws
// its Thaana letters two and a bit times as large as the interface font its Latin ones.
const QString kDevanagariFamily = QStringLiteral("Quillory Fixture Devanagari");
const QString kTallFamily = QStringLiteral("Desktop Tall Thaana");
const QStringList kDevanagariNames = {QStringLiteral(u"हिन्दी"), QStringLiteral(u"फ़ॉन्ट"),
                                      QStringLiteral(u"हिन्दी फ़ॉन्ट"), QStringLiteral(u"फ़ॉन्ट हिन्दी"),
                                      QStringLiteral(u"दी फ़ॉन्ट"), QStringLiteral(u"हिन्दी दी")};
const QStringList kTallNames = {QStringLiteral(u"ދިވެހި"), QStringLiteral(u"ވެހި ދި")};

// Makes the fallback faces once.
bool installFallbackFaces()
{
    fonts::FontKit &kit = fonts::FontKit::instance();
    if (kit.families().contains(kDevanagariFamily) && kit.families().contains(kTallFamily))
        return true;
    const QString dir = testsupport::Sandbox::systemFontsDir() + QStringLiteral("/messages");
    QDir().mkpath(dir);
    QFile::copy(testsupport::FontMaker::fixtureFontsDir() + QStringLiteral("/QuilloryFixtureDevanagari-Regular.ttf"),
                dir + QStringLiteral("/devanagari.ttf"));
    testsupport::FontMaker::FaceSpec tall;
    tall.family = kTallFamily;
    for (const QChar c : QStringView(u"ދިވެހި"))
        tall.characters.append({c.unicode(), U'g'});
    tall.glyphScale = 2.2;
    testsupport::FontMaker::makeFontFile(tall, dir, QStringLiteral("tall.ttf"));
    kit.invalidate();
    return kit.families().contains(kDevanagariFamily) && kit.families().contains(kTallFamily);
}

// What the box cuts of a label's text: the rows of its ink that the label's own drawing, done
// without the label's bounds, puts above or below the label ("" when none).
QString inkCutOff(const QLabel *label)
{
    constexpr int kRoom = 60;
    QImage drawn(label->width(), label->height() + 2 * kRoom, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        painter.setFont(label->font());
        painter.setPen(Qt::black);
        painter.translate(0, kRoom);
        const int margin = label->margin();
        int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment()));
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        label->style()->drawItemText(&painter, label->contentsRect().adjusted(margin, margin, -margin, -margin), flags,
                                     label->palette(), true, label->text());
    }
    int first = -1;
    int last = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        if (std::any_of(row, row + drawn.width(), [](QRgb pixel) { return qGray(pixel) < 250; })) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    if (first < 0)
        return QStringLiteral("no ink");
    QStringList cut;
    if (first < kRoom)
        cut << QStringLiteral("%1 rows above it").arg(kRoom - first);
    if (last >= kRoom + label->height())
        cut << QStringLiteral("%1 rows below it").arg(last - kRoom - label->height() + 1);
    return cut.join(QStringLiteral(", "));
}

} // namespace

void tst_Desktop::messagesShowTheirTextWhole_data()
{
    QTest::addColumn<QString>("kind"); // "message", "details" (shown), "question"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    const QString undone = QStringLiteral("The %1, added to the group 'Work', were taken out of it again by another "
                                          "program, which saved its file '/home/user/Groups/Work'.");
    const QString devanagari = namedItems(QStringLiteral("family"), QStringLiteral("families"), kDevanagariNames);
    const QString tall = namedItems(QStringLiteral("family"), QStringLiteral("families"), kTallNames);
    QTest::newRow("names over several lines") << "message" << undone.arg(devanagari.mid(4)) << "";
    QTest::newRow("names in full below") << "details" << undone.arg(devanagari.mid(4)) << "";
    QTest::newRow("one line in a taller face") << "message" << QStringLiteral("Removed %1.").arg(tall) << "";
    QTest::newRow("a question in a taller face")
        << "question" << undone.arg(tall.mid(4))
        << QStringLiteral("The families %1 and %2 are left as they are.").arg(kTallNames.join(QStringLiteral(", ")),
                                                                              kDevanagariNames.join(QStringLiteral(", ")));
}

// Texts naming families in faces that fall back, whose lines are taller and whose glyphs are
// wider and reach further than the interface font's, are drawn whole in their message boxes:
// every line, no ink beyond the label, no line cut short.
void tst_Desktop::messagesShowTheirTextWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QVERIFY(installFallbackFaces());
    const QFont before = QApplication::font();
    const auto messageHook = std::exchange(hooks::messageBox, nullptr);
    const auto confirmHook = std::exchange(hooks::confirm, nullptr);
    QStringList shown;
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(before);
        hooks::messageBox = messageHook;
        hooks::confirm = confirmHook;
        fonts::NameText::drawnHook = nullptr;
    });
    // The interface font as the program makes it: its own glyphs alone.
    fonts::FontKit &kit = fonts::FontKit::instance();
    QApplication::setFont(kit.fontFor(testsupport::Sandbox::fixtureFamily()));
    QVERIFY(fonts::NameText::needsFallback(text, QApplication::font()));
    fonts::NameText::drawnHook = [&shown](const QString &drawn, int, const QFont &) { shown << drawn; };

    QStringList problems;
    int labels = 0;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (kind == QLatin1String("details")) {
            for (QAbstractButton *button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                    button->click();
        }
        // The box as it settles.
        QTest::qWait(300);
        shown.clear();
        box->grab();
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text().isEmpty() || !label->isVisible())
                continue;
            ++labels;
            const QString cut = inkCutOff(label);
            if (!cut.isEmpty())
                problems << QStringLiteral("%1: ink %2").arg(label->objectName(), cut);
            if (!shown.contains(label->text()))
                problems << QStringLiteral("%1: drawn as %2").arg(label->objectName(), shown.join(QStringLiteral(" | ")));
        }
        box->reject();
    });
    if (kind == QLatin1String("question"))
        confirm(text, informative, QStringLiteral("Replace"), QStringLiteral("Keep"));
    else if (kind == QLatin1String("details"))
        detailedMsgBox(text, itemsInFull(kDevanagariNames));
    else
        msgBox(text);
    QCOMPARE(labels, informative.isEmpty() ? 1 : 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void tst_Desktop::aTypedFolderIsChosen_data()
{
    QTest::addColumn<QString>("typed"); // from the folder the chooser shows; "~" is the home folder
    QTest::addColumn<QString>("chosen");
    QTest::newRow("an empty folder by its path") << "<root>/a/empty" << "a/empty";
    QTest::newRow("a folder with files by its path") << "<root>/a/full" << "a/full";
    QTest::newRow("a path from the folder shown") << "a/empty" << "a/empty";
    QTest::newRow("a folder's name") << "b" << "b";
    QTest::newRow("from the home folder") << "~/Typed Fonts" << "~/Typed Fonts";
}

// A folder typed into the chooser's name field and taken with Return is the folder chosen,
// never one that the completion selected on the way.
void tst_Desktop::aTypedFolderIsChosen()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    const QString root = testsupport::Sandbox::tempDir() + QStringLiteral("/chooser");
    QDir(root).removeRecursively();
    for (const char *folder : {"a/empty", "a/full/sub", "b"})
        QVERIFY(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder)));
    QFile font(root + QStringLiteral("/a/full/Face.ttf"));
    QVERIFY(font.open(QIODevice::WriteOnly));
    font.close();
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/Typed Fonts")));
    typed.replace(QStringLiteral("<root>"), root);
    chosen = chosen.startsWith(QLatin1Char('~')) ? QDir::homePath() + chosen.mid(1) : root + QLatin1Char('/') + chosen;

    const auto chooserHook = std::exchange(hooks::folderChooser, nullptr);
    const auto restore = qScopeGuard([&] { hooks::folderChooser = chooserHook; });
    bool typedIn = false;
    // The chooser shows the root's folders, then the path is typed a key at a time and taken.
    QTimer tick;
    tick.setInterval(50);
    int step = 0;
    connect(&tick, &QTimer::timeout, this, [&] {
        // Qt's own word that no such folder is there.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->reject();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *model = dialog->findChild<QFileSystemModel *>();
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!model || !field)
            return;
        if (step == 0) {
            dialog->setDirectory(root);
            step = 1;
        } else if (step == 1 && model->rowCount(model->index(root)) == 2) {
            step = 2;
        } else if (step >= 2 && step < 30) {
            // As a person starts typing, once the chooser has settled.
            if (++step == 30) {
                field->setFocus();
                QTest::keyClicks(field, typed);
            }
        } else if (step >= 30 && ++step == 46) {
            // A moment for the folders the completion reads.
            typedIn = true;
            QTest::keyClick(field, Qt::Key_Return);
        } else if (step > 60) {
            dialog->reject();
        }
    });
    tick.start();
    const QString answer = selectFolder(QStringLiteral("Choose a folder"), QStringLiteral("Choose"));
    tick.stop();
    QVERIFY(typedIn);
    QCOMPARE(answer, chosen);
}

QUILLORY_TEST_MAIN_APP(tst_Desktop, platform::Application)

#include "tst_desktop.moc"
