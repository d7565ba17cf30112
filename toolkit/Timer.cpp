#include "Timer.h"

#include "Application.h"

#include <QTimer>

TTimer::TTimer(QObject *owner) : QObject(owner)
{
}

void TTimer::SetEnabled(bool value)
{
    // Setting the same value again must not restart the interval under way.
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    FOnTimer = std::move(handler);
    UpdateTimer();
}

bool TTimer::Running() const
{
    return FSystemTimer && FSystemTimer->isActive();
}

void TTimer::UpdateTimer()
{
    if (FSystemTimer)
        FSystemTimer->stop();
    if (!FEnabled || FInterval == 0 || !FOnTimer)
        return;
    if (!FSystemTimer) {
        // Made at first need and then reused; as its parent, this object deletes it.
        FSystemTimer = new QTimer(this);
        connect(FSystemTimer, &QTimer::timeout, this, &TTimer::Timer);
    }
    FSystemTimer->start(int(FInterval));
}

void TTimer::Timer()
{
    Dispatch([this] { FOnTimer(this); });
}
