#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>

#include <functional>

class QRect;
class QSize;
class QWidget;

// Top-left corner that centres a window of the given outer size in an area of the given
// size, each coordinate rounded down and never below 0.
QPoint CentredTopLeft(const QSize &area, const QSize &outer);

// Centres a top-level window, frame included, in an area of the screen, once. Start() at the
// first show places it with the frame known at that moment (none, before the window manager
// has framed it); when the window manager then reports the frame, the window is placed again,
// one time. A move made by anyone else ends it, so the window stays where the user puts it;
// so does a window manager that reports no frame within three seconds.
class TWindowCentring : public QObject
{
public:
    using TArea = std::function<QRect(const QWidget *window)>;

    TWindowCentring(QWidget *window, TArea area);

    void Start();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    void Place();
    void FrameReported();
    void Finish();

    QWidget *FWindow;
    TArea FArea;
    QPoint FPlacedAt;
    QMargins FFrame;
    bool FActive = false;
    int FTimer = 0;
    int FTicks = 0;
};
