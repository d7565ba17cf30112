#include "Placement.h"

#include <QEvent>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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
}

void TWindowCentring::Place()
{
    FFrame = FWindow->windowHandle() ? FWindow->windowHandle()->frameMargins() : QMargins();
    const QRect area = FArea(FWindow);
    // A window's position is that of its frame.
    FPlacedAt = area.topLeft() + CentredTopLeft(area.size(), FWindow->size().grownBy(FFrame));
    FWindow->move(FPlacedAt);
}

void TWindowCentring::Finish()
{
    FWindow->removeEventFilter(this);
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
    // Once mapped, the window has been framed by a window manager that frames windows.
    if (const QMargins frame = FWindow->windowHandle()->frameMargins(); frame != FFrame) {
        Place();
        Finish();
    } else if (e->type() == QEvent::Move && FWindow->pos() != FPlacedAt) {
        // Moved by the user, or by the window manager's own placement: it stays there.
        Finish();
    }
    return false;
}
