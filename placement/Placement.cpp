#include "Placement.h"

#include "FrameSource.h"

#include <QTimerEvent>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

const int GiveUpMs = 3000;

} // namespace

QPoint CentredTopLeft(const QSize &area, const QSize &outer)
{
    // Integer division rounds toward zero; a negative result becomes 0.
    return {std::max(0, (area.width() - outer.width()) / 2), std::max(0, (area.height() - outer.height()) / 2)};
}

TWindowCentring::TWindowCentring(QWidget *window, TArea area) : QObject(window), FWindow(window), FArea(std::move(area))
{
}

TWindowCentring::~TWindowCentring()
{
    Finish();
}

void TWindowCentring::Start()
{
    if (FActive)
        return;
    FActive = true;
    FFrame = TFrameSource::For(FWindow);
    if (const std::optional<QMargins> frame = FFrame ? FFrame->FinalFrame() : std::nullopt)
        return PlaceFinally(*frame);
    Place(QMargins());
    if (!FFrame)
        return Finish();
    FFrame->AwaitFinalFrame([this](const QMargins &frame) { PlaceFinally(frame); });
    // Nothing runs while the window system is awaited, only this once, at the end.
    FGiveUpTimer = startTimer(GiveUpMs);
}

void TWindowCentring::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != FGiveUpTimer)
        return QObject::timerEvent(e);
    // Destroying the source stops the wait.
    FFrame.reset();
    Finish();
}

void TWindowCentring::PlaceFinally(const QMargins &deviceFrame)
{
    Place(deviceFrame);
    Finish();
}

// Worked out in device pixels, where the frame is stated, then given to Qt in its own
// coordinates: at display scales other than 1 Qt rounds that position to device pixels, so the
// frame lands within one device pixel of the centre.
void TWindowCentring::Place(const QMargins &deviceFrame)
{
    const qreal ratio = FWindow->windowHandle() ? FWindow->windowHandle()->devicePixelRatio() : 1.0;
    auto device = [ratio](int v) { return int(std::lround(v * ratio)); };
    const QRect area = FArea(FWindow);
    const QSize deviceArea(device(area.width()), device(area.height()));
    const QSize deviceClient(device(FWindow->width()), device(FWindow->height()));
    const QPoint frameAt = CentredTopLeft(deviceArea, deviceClient.grownBy(deviceFrame));
    // The client area is placed, not the frame: window managers read a frame's position in
    // more than one way, while the client's own position means the same to all of them.
    const QPoint clientAt = frameAt + QPoint(deviceFrame.left(), deviceFrame.top());
    const QPoint logical(int(std::lround(clientAt.x() / ratio)), int(std::lround(clientAt.y() / ratio)));
    FWindow->setGeometry(QRect(area.topLeft() + logical, FWindow->size()));
}

// The source is kept: Finish may run inside the source's own call of final, and the source must
// still be there when that call returns.
void TWindowCentring::Finish()
{
    if (FGiveUpTimer)
        killTimer(FGiveUpTimer);
    FGiveUpTimer = 0;
    FActive = false;
}
