#include "TaskbarEntry.h"

#include "X11Frame.h"

#include <QString>

// Linux task bars label the main window themselves, from its caption, its class or its icon
// name (X11) or its application id (Wayland); the toolkit sets the last three to the title.
std::unique_ptr<TTaskbarEntry> TTaskbarEntry::For(QWidget *, const QString &)
{
    return nullptr;
}

// Does nothing where the window system has no such hint (Wayland, offscreen).
void KeepOffTaskbar(QWidget *window)
{
    if (const auto frame = TX11Frame::For(window))
        frame->AddStates({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}
