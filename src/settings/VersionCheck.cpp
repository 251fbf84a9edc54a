#include "settings/VersionCheck.h"

#include "settings/DialogHelpers.h"
#include "settings/NewVersionWindow.h"
#include "settings/Preferences.h"
#include "settings/SplashWindow.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace VersionCheck {

QString makerServer()
{
    QString server = qEnvironmentVariable("QUILLORY_SERVER").trimmed();
    if (server.isEmpty())
        server = QString::fromLatin1(kBuiltInServer);
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

QString versionFileUrl()
{
    return makerServer() + QLatin1String(kVersionFilePath);
}

void doVersionCheck(const QString &url)
{
    VersionCheckSocket *socket = SplashWindow::instance()->VersionCheckSocket1();
    if (!socket)
        return;
    // The splash opens before start-up reads the preference file: the preference is
    // consulted once start-up has returned to the event loop.
    QTimer::singleShot(0, socket, [socket, url] {
        if (Preferences::instance().checkForNewVersion())
            socket->download(QUrl(url));
        else
            socket->skip();
    });
}

std::optional<QList<quint32>> parseVersion(const QString &text)
{
    const QString version = text.trimmed();
    if (version.isEmpty())
        return std::nullopt;
    QList<quint32> parts;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        // Plain decimal numbers only, small enough to hold.
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        parts.append(part.toUInt());
    }
    return parts;
}

bool isNewer(const QString &candidate, const QString &current)
{
    const auto a = parseVersion(candidate);
    const auto b = parseVersion(current);
    if (!a || !b)
        return false;
    const qsizetype count = qMax(a->size(), b->size());
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 x = a->value(i, 0);
        const quint32 y = b->value(i, 0);
        if (x != y)
            return x > y;
    }
    return false;
}

} // namespace VersionCheck

namespace {

// The name as the prompt shows it: one line of plain text, its length capped.
QString shownName(const QString &name)
{
    QString shown = name;
    shown.remove(QRegularExpression(QStringLiteral("[\\x{0000}-\\x{001F}\\x{007F}-\\x{009F}]")));
    return shown.left(VersionCheck::kLongestName);
}

} // namespace

VersionCheckSocket::VersionCheckSocket(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
    // A download still running when the event loop ends is ended then, with the network
    // machinery, while the application object stands: left to the application's own delete,
    // its end would need an event loop that is gone, and what it holds would never be freed.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &VersionCheckSocket::endAtQuit);
}

void VersionCheckSocket::endAtQuit()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // Ended without a word: the check's outcome no longer matters.
        reply->disconnect(this);
        reply->abort();
        delete reply;
    }
    delete m_manager;
    m_manager = nullptr;
}

VersionCheckSocket::~VersionCheckSocket()
{
    if (m_reply)
        m_reply->abort();
}

void VersionCheckSocket::download(const QUrl &url)
{
    // One at a time, and none once the event loop has ended.
    if (m_reply || !m_manager)
        return;
    m_body.clear();
    m_tooLarge = false;
    QNetworkRequest request(url);
    // A redirect to another server would hand the check to whoever that is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(VersionCheck::kSilenceTimeoutMs);
    m_reply = m_manager->get(request);
    // A server that keeps sending a byte now and then is never silent: the whole download
    // has its own limit.
    QTimer::singleShot(m_totalTimeoutMs, m_reply, [reply = m_reply.data()] { reply->abort(); });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        // A reply that announces more than the largest size is not read at all.
        const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > VersionCheck::kLargestReply) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &VersionCheckSocket::readReply);
    connect(m_reply, &QNetworkReply::finished, this, &VersionCheckSocket::replyFinished);
}

bool VersionCheckSocket::takeBody(QNetworkReply *reply)
{
    if (!m_tooLarge) {
        m_body += reply->read(VersionCheck::kLargestReply + 1 - m_body.size());
        m_tooLarge = m_body.size() > VersionCheck::kLargestReply;
    }
    return !m_tooLarge;
}

void VersionCheckSocket::readReply()
{
    if (m_reply && !m_tooLarge && !takeBody(m_reply))
        m_reply->abort();
}

void VersionCheckSocket::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    // What arrived with the end of the reply counts against the largest size too.
    takeBody(reply);
    const bool whole = !m_tooLarge && reply->error() == QNetworkReply::NoError && reply->bytesAvailable() == 0;
    // A failed, refused or oversized download ends the check without a word.
    if (whole) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Event_DownloadComplete(reply->url(), status, m_body);
    }
    m_body.clear();
    emit finished();
    // One check per run: the socket has done its work.
    deleteLater();
}

void VersionCheckSocket::Event_DownloadComplete(const QUrl &, int status, const QByteArray &body)
{
    // Only a found file is a version file: an error page is not read.
    if (status != 200)
        return;
    const QStringList lines = QString::fromUtf8(body).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    VersionCheck::theAppName = lines.value(0);
    VersionCheck::theVersionString = lines.value(1);
    if (VersionCheck::theAppName.isEmpty())
        return;
    if (!VersionCheck::isNewer(VersionCheck::theVersionString, QStringLiteral(QUILLORY_VERSION)))
        return;
    newVersionWindow *prompt = newVersionWindow::instance();
    prompt->StaticText1()->setText(QStringLiteral("There is a newer version of ") + shownName(VersionCheck::theAppName)
                                   + QStringLiteral(" available. Would you like to download it now?"));
    settings::showInFront(prompt);
}
