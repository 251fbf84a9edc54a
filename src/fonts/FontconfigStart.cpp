#include "fonts/FontconfigStart.h"

#include "fonts/FontKit.h"
#include "fonts/FontSetIndex.h"
#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QTextBoundaryFinder>
#include <QThread>

#include <thread>

#include <fontconfig/fontconfig.h>

namespace fonts {

namespace {

// Qt finds where a line of Thai text may break with libthai, which reads its word dictionary the
// first time it is asked, without a lock: 20 ms here, over a second in a sanitized build, in
// the middle of the first paint of a Thai name. Asked once beside the reading instead, while
// the main thread lays out no text at all (it lays out none until the reading has ended).
void findThaiLineBreaks()
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line,
                               QStringLiteral("\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22 \u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a"));
    while (breaks.toNextBoundary() >= 0) {
    }
}

} // namespace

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
    // second or more, which the splash spends turning its wheel. Beside it, a second thread
    // lists the same fonts into the program's own index and indexes their files for Qt's
    // matches (a few hundred milliseconds more at that size), so that the main window's first
    // listing finds everything made.
    if (!reading)
        reading = [this] {
            FcInit();
            std::thread lister([this] {
                FontKit::prepareFirstIndex(&m_stop);
                if (!m_stop.load())
                    FontSetIndex::instance().prepare();
            });
            std::thread breaks(findThaiLineBreaks);
            QFontDatabase::families();
            lister.join();
            breaks.join();
        };
    // A quit during the reading does not wait for it here: the program's listing gives up at
    // once, and Qt's reading cannot be stopped. The program's end waits for it for what is
    // left of the quit's time, and ends without it when it waits in the system for good (a
    // font file that is a named pipe, a font folder on a mount that does not answer), so that
    // the application is never torn down under it.
    if (QCoreApplication *app = QCoreApplication::instance(); app && !m_quitWatched) {
        m_quitWatched = true;
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_stop = true; });
    }
    QThread *thread = QThread::create([reading = std::move(reading)] {
        const platform::ProgramEnd::Leavable leavable("fontconfig's reading of the installed fonts");
        reading();
    });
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

} // namespace fonts
