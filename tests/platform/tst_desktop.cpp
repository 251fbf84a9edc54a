#include "platform/Application.h"
#include "platform/Desktop.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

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

QUILLORY_TEST_MAIN_APP(tst_Desktop, platform::Application)

#include "tst_desktop.moc"
