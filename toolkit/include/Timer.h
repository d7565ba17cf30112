#pragma once

#include "Classes.h"

#include <QObject>

class QTimer;

// A timer component: a system timer runs only while the timer is enabled, has a non-zero
// interval and has a handler. Ticks are delivered by the event loop; an error escaping the
// handler goes to the display of unhandled errors.
class TTimer : public QObject
{
    Q_OBJECT

public:
    explicit TTimer(QObject *owner);

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned value);
    const TNotifyEvent &OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent handler);

    // Whether a system timer is running now.
    bool Running() const;

private:
    void UpdateTimer();
    void Timer();

    bool FEnabled = true;
    unsigned FInterval = 1000;
    TNotifyEvent FOnTimer;
    QTimer *FSystemTimer = nullptr;
};
