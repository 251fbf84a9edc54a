// The check for a newer version at start, against a small HTTP server of the test's own.

#include "mainwindow/FontViewerWindow.h"
#include "platform/Desktop.h"
#include "settings/FontURLs.h"
#include "settings/NewVersionWindow.h"
#include "settings/PreferenceFile.h"
#include "settings/Preferences.h"
#include "settings/SplashWindow.h"
#include "settings/VersionCheck.h"
#include "shell/App.h"
#include "shell/Module1.h"
#include "shell/SmartWindow.h"
#include "support/FileBytes.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// Answers every request with one canned reply and remembers the paths asked for.
class TinyHttpServer : public QObject
{
public:
    QByteArray reply;
    // When set, the body that follows the reply, sent a byte at a time.
    QByteArray trickle;
    QStringList paths;

    TinyHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto *request = new QByteArray;
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QObject::destroyed, socket, [request] { delete request; });
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    paths << QString::fromLatin1(request->split(' ').value(1));
                    socket->write(reply);
                    if (trickle.isEmpty()) {
                        socket->disconnectFromHost();
                        return;
                    }
                    // One byte of the body at a time, never silent for long, never done.
                    auto *drip = new QTimer(socket);
                    QObject::connect(drip, &QTimer::timeout, socket, [this, socket] {
                        socket->write(trickle.left(1));
                        trickle = trickle.mid(1) + trickle.left(1);
                    });
                    drip->start(100);
                });
            }
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

QByteArray response(const QByteArray &statusLine, const QByteArray &body, bool withLength = true)
{
    QByteArray r = "HTTP/1.1 " + statusLine + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    if (withLength)
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

} // namespace

class tst_VersionCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void isNewer_data();
    void isNewer();
    void replies_data();
    void replies();
    void promptShowsPlainName();
    void aMessageDuringThePromptKeepsItsOwnTitle_data();
    void aMessageDuringThePromptKeepsItsOwnTitle();
    void downloadNowOpensTheDownload();
    void checkAtStart_data();
    void checkAtStart();
    void noRedirectToAnotherServer();
    void tricklingServerGivenUp();
    // Last: it ends the event loop.
    void downloadRunningAtTheQuitEnds();

private:
    // Runs the check the splash starts and waits for it to end.
    bool runCheck(int totalTimeoutMs = 0);

    TinyHttpServer m_server;
    QStringList m_opened;
};

void tst_VersionCheck::initTestCase()
{
    _EarlyStartup();
    qputenv("QUILLORY_SERVER", m_server.address().toUtf8());
    platform::hooks::browser = [this](const QString &url) { m_opened << url; };
}

void tst_VersionCheck::init()
{
    m_server.paths.clear();
    m_server.trickle.clear();
    m_opened.clear();
    Preferences::instance().setCheckForNewVersion(true);
    VersionCheck::theAppName.clear();
    VersionCheck::theVersionString.clear();
}

void tst_VersionCheck::cleanup()
{
    if (auto *prompt = newVersionWindow::existing())
        prompt->close();
    delete SplashWindow::existing();
}

bool tst_VersionCheck::runCheck(int totalTimeoutMs)
{
    // One check per splash, as one per start.
    delete SplashWindow::existing();
    SplashWindow *splash = SplashWindow::instance();
    if (totalTimeoutMs > 0)
        splash->VersionCheckSocket1()->setTotalTimeout(totalTimeoutMs);
    QSignalSpy ended(splash->VersionCheckSocket1(), &VersionCheckSocket::finished);
    splash->Timer1()->stop();
    return ended.wait(5000);
}

void tst_VersionCheck::isNewer_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("newer"); // than 1.0.0
    QTest::newRow("same") << "1.0.0" << false;
    QTest::newRow("patch") << "1.0.1" << true;
    QTest::newRow("two parts") << "1.1" << true;
    QTest::newRow("missing parts are 0") << "1.0" << false;
    QTest::newRow("one part") << "2" << true;
    QTest::newRow("ten, not one-oh") << "10" << true;
    QTest::newRow("minor ten") << "1.10.0" << true;
    QTest::newRow("0.9.10 is older") << "0.9.10" << false;
    QTest::newRow("older") << "0.9.9" << false;
    QTest::newRow("blanks around") << " 1.0.1\t" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "1.0.x" << false;
    QTest::newRow("prefix") << "v2.0" << false;
    QTest::newRow("empty part") << "2..0" << false;
    QTest::newRow("too large a number") << "99999999999" << false;
}

void tst_VersionCheck::isNewer()
{
    QFETCH(QString, candidate);
    QTEST(VersionCheck::isNewer(candidate, QStringLiteral("1.0.0")), "newer");
}

void tst_VersionCheck::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("prompt");
    QTest::newRow("newer") << response("200 OK", "Quillory\n9.0.0\n") << true;
    QTest::newRow("newer, CRLF lines") << response("200 OK", "Quillory\r\n9.0.0\r\n") << true;
    QTest::newRow("same") << response("200 OK", "Quillory\n" QUILLORY_VERSION "\n") << false;
    QTest::newRow("older") << response("200 OK", "Quillory\n0.0.1\n") << false;
    QTest::newRow("not found") << response("404 Not Found", "Quillory\n9.0.0\n") << false;
    QTest::newRow("server error") << response("500 Internal Server Error", "Quillory\n9.0.0\n") << false;
    QTest::newRow("garbage") << response("200 OK", "<html><body>Quillory</body></html>") << false;
    QTest::newRow("no name") << response("200 OK", "\n9.0.0\n") << false;
    const QByteArray oversized = "Quillory\n9.0.0\n" + QByteArray(VersionCheck::kLargestReply, 'x');
    QTest::newRow("oversized") << response("200 OK", oversized) << false;
    QTest::newRow("oversized, no length") << response("200 OK", oversized, false) << false;
}

void tst_VersionCheck::replies()
{
    QFETCH(QByteArray, reply);
    m_server.reply = reply;
    QVERIFY(runCheck());
    QCOMPARE(m_server.paths, QStringList{QStringLiteral("/VersionInfo/Brisklet.txt")});
    QTEST(newVersionWindow::existing() != nullptr, "prompt");
}

void tst_VersionCheck::promptShowsPlainName()
{
    m_server.reply = response("200 OK", "Quillory\n9.0.0\n");
    QVERIFY(runCheck());
    newVersionWindow *prompt = newVersionWindow::existing();
    QVERIFY(prompt);
    QVERIFY(prompt->isVisible());
    QCOMPARE(prompt->StaticText1()->text(),
             QStringLiteral("There is a newer version of Quillory available. Would you like to download it now?"));
    prompt->close();

    // Markup and an endless name from the network are shown as plain, short text.
    const QByteArray name = "<img src=x>" + QByteArray(200, 'Q');
    m_server.reply = response("200 OK", name + "\n9.0.0\n");
    QVERIFY(runCheck());
    prompt = newVersionWindow::existing();
    QVERIFY(prompt);
    QCOMPARE(prompt->StaticText1()->textFormat(), Qt::PlainText);
    QVERIFY(prompt->StaticText1()->text().contains(QLatin1String("<img src=x>QQQ")));
    QVERIFY(prompt->StaticText1()->text().size() < 150);
}

void tst_VersionCheck::aMessageDuringThePromptKeepsItsOwnTitle_data()
{
    QTest::addColumn<QString>("from"); // the window the message is given, or none
    QTest::newRow("a message of no window") << QString();
    QTest::newRow("a message of Font Links") << "Font Links";
    QTest::newRow("a message of the prompt") << "New Version Available";
}

// A message that comes while the update prompt is up and in front bears the title of the window
// it was given, or the program's name when it was given none: never the prompt's, which has
// nothing to do with it.
void tst_VersionCheck::aMessageDuringThePromptKeepsItsOwnTitle()
{
    QFETCH(QString, from);
    QPointer<FontURLs> links = FontURLs::instance();
    links->show();
    QVERIFY(QTest::qWaitForWindowExposed(links));
    m_server.reply = response("200 OK", "Quillory\n9.0.0\n");
    QVERIFY(runCheck());
    newVersionWindow *prompt = newVersionWindow::existing();
    QVERIFY(prompt);
    QVERIFY(QTest::qWaitForWindowActive(prompt));

    QString title;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&title] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    QWidget *given = from.isEmpty() ? nullptr : from == links->windowTitle() ? static_cast<QWidget *>(links) : prompt;
    platform::msgBox(QStringLiteral("Something to tell."), given);
    answer.stop();
    QCOMPARE(title, from.isEmpty() ? QApplication::applicationDisplayName() : from);
    links->close();
}

void tst_VersionCheck::downloadNowOpensTheDownload()
{
    m_server.reply = response("200 OK", "Quillory\n9.0.0\n");
    QVERIFY(runCheck());
    QPointer<newVersionWindow> prompt = newVersionWindow::existing();
    QVERIFY(prompt);
    prompt->PushButton1()->click();
    QCOMPARE(m_opened, QStringList{m_server.address() + QStringLiteral("/cobblecraft.zip")});
    QTRY_VERIFY(!prompt);

    // "Download Later" closes and opens nothing.
    QVERIFY(runCheck());
    prompt = newVersionWindow::existing();
    QVERIFY(prompt);
    prompt->PushButton2()->click();
    QTRY_VERIFY(!prompt);
    QCOMPARE(m_opened.size(), 1);
}

void tst_VersionCheck::checkAtStart_data()
{
    QTest::addColumn<QString>("checkFlag"); // record 3 of the preference file
    QTest::addColumn<bool>("prompt");
    QTest::newRow("on") << "true" << true;
    QTest::newRow("off") << "false" << false;
}

void tst_VersionCheck::checkAtStart()
{
    QFETCH(QString, checkFlag);
    QFETCH(bool, prompt);
    QVERIFY(testsupport::writeBytes(prefs::path(),
                                    testsupport::pstrings({"30", "true", checkFlag, "Sample", "60", "false", "false"})));
    Module1::resetToLoadValues();
    Preferences::instance().resetToLoadValues();
    smartWindowsGlobals::reset();
    m_server.reply = response("200 OK", "Quillory\n9.0.0\n");

    App::instance()->Event_Open();
    QSignalSpy checked(SplashWindow::existing()->VersionCheckSocket1(), &VersionCheckSocket::finished);
    // The main window comes up after the splash, whatever the check does.
    QTRY_VERIFY_WITH_TIMEOUT(FontViewerWindow::existing() && FontViewerWindow::existing()->isVisible(), 5000);
    if (prompt)
        QTRY_VERIFY(newVersionWindow::existing());
    // The check has ended: after its download when it is on, at once when it is off.
    QTRY_COMPARE(checked.count(), 1);
    QCOMPARE(newVersionWindow::existing() != nullptr, prompt);
    QCOMPARE(m_server.paths.size(), prompt ? 1 : 0);
}

void tst_VersionCheck::noRedirectToAnotherServer()
{
    // The version server sends the check to another server, which would offer a newer version.
    TinyHttpServer elsewhere;
    elsewhere.reply = response("200 OK", "Quillory\n9.0.0\n");
    m_server.reply = "HTTP/1.1 302 Found\r\nLocation: " + elsewhere.address().toLatin1()
                     + "/VersionInfo/Brisklet.txt\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    QVERIFY(runCheck());
    QCOMPARE(m_server.paths.size(), 1);
    QVERIFY(elsewhere.paths.isEmpty());
    QVERIFY(!newVersionWindow::existing());
}

void tst_VersionCheck::tricklingServerGivenUp()
{
    // A byte every tenth of a second: never silent, never done. The check ends at its total
    // time (a short one here) without a prompt.
    m_server.reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
    m_server.trickle = "Quillory\n9.0.0\n";
    QVERIFY(runCheck(800));
    QCOMPARE(m_server.paths.size(), 1);
    QVERIFY(!newVersionWindow::existing());
}

// The event loop ends while a download runs (a quit soon after the start): the download and the
// network machinery end then, while the application object stands, and none starts after.
void tst_VersionCheck::downloadRunningAtTheQuitEnds()
{
    m_server.reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
    m_server.trickle = "Quillory\n9.0.0\n";
    QPointer<VersionCheckSocket> socket = new VersionCheckSocket(QCoreApplication::instance());
    QSignalSpy ended(socket.data(), &VersionCheckSocket::finished);
    socket->download(QUrl(m_server.address() + QStringLiteral("/version.txt")));
    QTRY_COMPARE(m_server.paths.size(), 1);
    QVERIFY(socket->isRunning());

    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    QVERIFY(socket);
    QVERIFY(!socket->isRunning());
    QCOMPARE(ended.count(), 0);
    socket->download(QUrl(m_server.address() + QStringLiteral("/version.txt")));
    QVERIFY(!socket->isRunning());
    delete socket.data();
}

QUILLORY_TEST_MAIN_APP(tst_VersionCheck, App)
#include "tst_versioncheck.moc"
