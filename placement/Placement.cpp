#include "Placement.h"

#include "FrameSource.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The frame read from the window tree is looked at this often once the window is framed, and
// counts as final after this many looks unchanged.
const int TickMs = 20;
const int SteadyTicks = 100 / TickMs;
const int GiveUpMs = 3000;

} // namespace

void KeepOffTaskbar(QWidget *window)
{
    if (const auto frame = TFrameSource::For(window))
        frame->KeepOffTaskbar();
}

QPoint CentredTopLeft(const QSize &area, const QSize &outer)
{
    // Integer division rounds toward zero; a negative result becomes 0.
    return {std::max(0, (area.width() - outer.width()) / 2), std::max(0, (area.height() - outer.height()) / 2)};
}

TWindowCentring::TWindowCentring(QWidget *window, TArea area)
    : QObject(window), FWindow(window), FArea(std::move(area))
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
    QMargins stated;
    if (FFrame && FFrame->StatedFrame(&stated))
        return PlaceFinally(stated);
    Place(QMargins());
    if (!FFrame)
        return Finish();
    QCoreApplication::instance()->installNativeEventFilter(this);
    if (FFrame->StatesFrames()) {
        // The window manager takes the native window as it is when asked: a window made
        // before its size was settled (a message box) is given its size and place first.
        FWindow->windowHandle()->setGeometry(FWindow->geometry());
        FFrame->RequestFrameExtents();
    }
    // Nothing runs while the window manager is awaited, only this once, at the end.
    FGiveUpTimer = startTimer(GiveUpMs);
}

bool TWindowCentring::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!FActive || !FFrame)
        return false;
    switch (FFrame->Classify(eventType, message)) {
    case TFrameSource::Event::FrameStated:
        // A window manager may place a window as it maps it, whatever was asked before: the
        // final place is asked for once the window is mapped.
        if (QMargins stated; FFrame->StatedFrame(&stated)) {
            if (FMapped)
                PlaceFinally(stated);
            else
                FStated = stated;
        }
        break;
    case TFrameSource::Event::Mapped:
        FMapped = true;
        if (FStated)
            PlaceFinally(*FStated);
        break;
    case TFrameSource::Event::Reparented:
        FSteadyTicks = 0;
        if (!FFrame->StatesFrames() && !FPollTimer)
            FPollTimer = startTimer(TickMs);
        break;
    case TFrameSource::Event::Other:
        break;
    }
    return false;
}

void TWindowCentring::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == FGiveUpTimer)
        return Finish();
    const QMargins frame = FFrame->TreeFrame();
    if (frame != FTreeFrame) {
        FTreeFrame = frame;
        FSteadyTicks = 0;
    } else if (++FSteadyTicks >= SteadyTicks) {
        PlaceFinally(frame);
    }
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

void TWindowCentring::Finish()
{
    for (int *timer : {&FGiveUpTimer, &FPollTimer}) {
        if (*timer)
            killTimer(*timer);
        *timer = 0;
    }
    if (FActive && FFrame && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    FActive = false;
    FFrame.reset();
}
