#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

#include <QNetworkReply>

class QNetworkAccessManager;

// The check for a newer version at start: the version file (the application's name, then its
// newest version as numbers joined by dots) is fetched from the maker's web server into
// memory, and a newer version than this program's is offered in the update prompt.
namespace VersionCheck {

// The maker's web server, where the version file, the download, the guide and the support page
// live: QUILLORY_SERVER (scheme included) when it is set, else the built-in address.
inline constexpr const char *kBuiltInServer = "https://www.quillory.example";
QString makerServer();

// Where the version file lies on the maker's web server.
inline constexpr const char *kVersionFilePath = "/VersionInfo/Brisklet.txt";
// The largest reply read; a longer one is no version file.
inline constexpr qint64 kLargestReply = 4096;
// The longest application name the prompt shows.
inline constexpr int kLongestName = 64;
// How long the check waits for the server: in all, and without a byte arriving.
inline constexpr int kTotalTimeoutMs = 15000;
inline constexpr int kSilenceTimeoutMs = 15000;

// The two lines of the version file read last (empty until one was read).
inline QString theAppName;
inline QString theVersionString;

// The version file's address on the maker's web server.
QString versionFileUrl();
// Starts the download of the version file through the splash window's socket. It starts
// once start-up has read the preferences, and only while "Check for new version at launch"
// is on; the download goes on in the background.
void doVersionCheck(const QString &url);

// A version as its dot-separated numbers ("1.2.3"); nothing for a text that is not one.
std::optional<QList<quint32>> parseVersion(const QString &text);
// Whether `candidate` is a greater version than `current`, part by part, missing parts
// counting 0; false when either is not a version.
bool isNewer(const QString &candidate, const QString &current);

} // namespace VersionCheck

// The HTTP client of the version check: downloads into memory, with the reply's size capped.
class VersionCheckSocket : public QObject
{
    Q_OBJECT
public:
    explicit VersionCheckSocket(QObject *parent = nullptr);
    ~VersionCheckSocket() override;

    // Starts the download (one at a time; a second call while one runs does nothing, and so
    // does a call once the event loop has ended). It
    // follows a redirect only on the same server, and gives up after the total time as well
    // as after a silence.
    void download(const QUrl &url);
    // The total time a download may take (for tests; set before it starts).
    void setTotalTimeout(int ms) { m_totalTimeoutMs = ms; }
    bool isRunning() const { return m_reply != nullptr; }
    // Ends the check without asking the server ("Check for new version at launch" is off).
    void skip() { emit finished(); }

    // The download has completed with a whole reply of at most the largest size.
    void Event_DownloadComplete(const QUrl &url, int status, const QByteArray &body);

signals:
    // The check has ended, whatever its outcome.
    void finished();

private:
    // Adds what the reply holds to the body; false once the body is past the largest size.
    bool takeBody(QNetworkReply *reply);
    void readReply();
    void replyFinished();
    void endAtQuit();

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooLarge = false;
    int m_totalTimeoutMs = VersionCheck::kTotalTimeoutMs;
};
