#pragma once

// A process's log of a run: one JSON object a line, appended and flushed as each event ends, so
// that what a process did before it was stopped or crashed is still there for the checker.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdio>

namespace fuzz {

class EventLog
{
public:
    EventLog() = default;
    ~EventLog();
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    bool open(const QString &path);
    void write(const QJsonObject &event);

    // Every event of a log, in the order written (a last line cut short is left out).
    static QList<QJsonObject> read(const QString &path);

    // Bytes of a file as JSON text, one character a byte (every byte kept).
    static QString text(const QByteArray &bytes) { return QString::fromLatin1(bytes); }
    static QByteArray bytes(const QString &text) { return text.toLatin1(); }

private:
    std::FILE *m_file = nullptr;
};

} // namespace fuzz
