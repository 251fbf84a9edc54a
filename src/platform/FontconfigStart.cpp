#include "platform/FontconfigStart.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QThread>

#include <fontconfig/fontconfig.h>

namespace platform {

FontconfigStart &FontconfigStart::instance()
{
    static FontconfigStart start;
    return start;
}

void FontconfigStart::begin(std::function<void()> reading)
{
    if (m_reading)
        return;
    m_reading = true;
    // FcInit reads the configuration and every font folder (building the caches that are
    // missing) and makes the result the configuration everyone else uses. Qt's font database
    // then reads every installed font from it, here too: with 20,000 families that takes a
    // second or more, which the splash spends turning its wheel.
    if (!reading)
        reading = [] {
            FcInit();
            QFontDatabase::families();
        };
    QThread *thread = QThread::create(std::move(reading));
    m_thread = thread;
    thread->setObjectName(QStringLiteral("fontconfig start"));
    // Told by the thread that ran it (a reading that ended in waitFor has been told already).
    connect(thread, &QThread::finished, this, [this, thread] {
        if (thread == m_thread)
            finish();
    }, Qt::QueuedConnection);
    thread->start();
}

bool FontconfigStart::waitFor(int ms)
{
    if (!m_reading)
        return true;
    if (!m_thread->wait(QDeadlineTimer(ms)))
        return false;
    finish();
    return true;
}

void FontconfigStart::finish()
{
    if (!m_reading)
        return;
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    m_reading = false;
    emit ready();
}

void FontconfigStart::whenReady(QObject *context, std::function<void()> action)
{
    if (!m_reading) {
        action();
        return;
    }
    connect(this, &FontconfigStart::ready, context, std::move(action),
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

} // namespace platform
