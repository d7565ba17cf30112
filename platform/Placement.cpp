#include "Placement.h"

#include <QEvent>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The frame as the window system reports it. While a window manager is still reparenting
// the window, Qt may work it out from a frame window not yet sized, giving negative
// margins: no frame is known then.
QMargins knownFrame(const QWidget *window)
{
    const QMargins m = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 ? m : QMargins();
}

} // namespace

QPoint CentredTopLeft(const QSize &area, const QSize &outer)
{
    // Integer division rounds toward zero; a negative result becomes 0.
    return {std::max(0, (area.width() - outer.width()) / 2), std::max(0, (area.height() - outer.height()) / 2)};
}

TWindowCentring::TWindowCentring(QWidget *window, TArea area)
    : QObject(window), FWindow(window), FArea(std::move(area))
{
}

void TWindowCentring::Start()
{
    if (FActive)
        return;
    FActive = true;
    Place();
    FWindow->installEventFilter(this);
    // Window managers report the frame at moments that no event of the window's marks, so
    // it is also looked for a few times a second, for a while.
    FTimer = startTimer(50);
}

void TWindowCentring::timerEvent(QTimerEvent *)
{
    if (++FTicks > 60)
        Finish();
    else
        FrameReported();
}

void TWindowCentring::FrameReported()
{
    if (const QMargins frame = knownFrame(FWindow); frame != FFrame) {
        Place();
        Finish();
    }
}


void TWindowCentring::Place()
{
    FFrame = knownFrame(FWindow);
    const QRect area = FArea(FWindow);
    const QPoint frame = area.topLeft() + CentredTopLeft(area.size(), FWindow->size().grownBy(FFrame));
    // The client area is placed, not the frame: window managers read a frame's position in
    // more than one way, while the client's own position means the same to all of them.
    FPlacedAt = frame + QPoint(FFrame.left(), FFrame.top());
    FWindow->setGeometry(QRect(FPlacedAt, FWindow->size()));
}

void TWindowCentring::Finish()
{
    FWindow->removeEventFilter(this);
    if (FTimer)
        killTimer(FTimer);
    FTimer = 0;
    FActive = false;
}

bool TWindowCentring::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != FWindow || !FActive)
        return false;
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        break;
    default:
        return false;
    }
    // Moved by the user, or by the window manager's own placement: it stays there.
    if (e->type() == QEvent::Move && knownFrame(FWindow) == FFrame && FWindow->geometry().topLeft() != FPlacedAt)
        Finish();
    else
        FrameReported();
    return false;
}
