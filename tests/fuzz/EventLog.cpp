/*
 * Appends events as compact one-line JSON through a stdio handle opened in append mode, flushing
 * after each write. read() parses a log back, stopping at the first line without its line end and
 * skipping lines that are not JSON objects.
 */
#include "fuzz/EventLog.h"

#include <QFile>
#include <QJsonDocument>

namespace fuzz {

EventLog::~EventLog()
{
    if (m_file)
        std::fclose(m_file);
}

bool EventLog::open(const QString &path)
{
    m_file = std::fopen(QFile::encodeName(path).constData(), "a");
    return m_file != nullptr;
}

void EventLog::write(const QJsonObject &event)
{
    // A log that was never opened, or failed to open, drops its events without a word.
    if (!m_file)
        return;
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), m_file);
    std::fflush(m_file);
}

QList<QJsonObject> EventLog::read(const QString &path)
{
    QList<QJsonObject> events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.endsWith('\n'))
            break;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            events << document.object();
    }
    return events;
}

} // namespace fuzz
