// The toolbar item "Group Editor": the group editor panel lies beyond the window's right edge,
// and the window widens over it, or narrows back, in visible steps.

#include "mainwindow/FontViewerWindow.h"

#include "groups/GroupEditorPanel.h"
#include "platform/Controls.h"
#include "platform/Walk.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int kStep = 40;
// Steps of 40 pixels while the change is less than 212 (252 - 40): six of them; a last
// setting then makes the change exactly 252.
constexpr int kSteps = 6;
// The panel's width and 23 pixels more stay free at the screen's right edge.
constexpr int kScreenMargin = 275;

} // namespace

void FontViewerWindow::toggleGroupEditor()
{
    // A click while the steps run is ignored: the state changes only after the last step. The
    // steps are a walk: none starts while another walk runs, and a quit meanwhile waits for
    // the last step (the window then quits with its state told right).
    if (m_togglingGroupEditor)
        return;
    platform::Walk walk({this});
    if (!walk.started())
        return;
    m_togglingGroupEditor = true;
    // A pending re-anchoring of the previous toggle waits until this one has finished.
    Timer2()->setMode(platform::Timer::Off);
    const int minimumHeight = content()->minimumHeight();

    if (!m_groupEditor->isShown()) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            if (area.width() < contentWidth() + kScreenMargin)
                setContentWidth(area.width() - kScreenMargin);
            const int frameExtra = frameGeometry().width() - contentWidth();
            if (area.left() + area.width() < left() + contentWidth() + kScreenMargin)
                setLeft(area.left() + area.width() - contentWidth() - kScreenMargin - frameExtra);
            // Never past the screen's left edge, however narrow the screen.
            if (left() < area.left())
                setLeft(area.left());
        }
        unlockRight();
        const int start = contentWidth();
        for (int step = 1; step <= kSteps; ++step) {
            setContentWidth(start + step * kStep);
            if (!walk.breatheNow())
                break;
        }
        setContentWidth(start + kGroupPanelWidth);
        Timer2()->setMode(platform::Timer::Single);
        m_groupEditor->setShown(true);
        setMinimumContentSize(content()->minimumWidth() + kGroupPanelWidth, minimumHeight);
    } else {
        // The minimum comes down first, or the window could not narrow to its end.
        setMinimumContentSize(content()->minimumWidth() - kGroupPanelWidth, minimumHeight);
        unlockRight();
        const int start = contentWidth();
        for (int step = 1; step <= kSteps; ++step) {
            setContentWidth(start - step * kStep);
            if (!walk.breatheNow())
                break;
        }
        setContentWidth(start - kGroupPanelWidth);
        Timer2()->setMode(platform::Timer::Single);
        m_groupEditor->setShown(false);
    }
    m_togglingGroupEditor = false;
}
