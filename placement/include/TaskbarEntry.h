#pragma once

#include <memory>

class QString;
class QWidget;

// The application's entry on the task bar, named with the application's title rather than the
// main window's caption.
//
// Windows names an entry after the window that has it, so there a window of its own, of no
// size and titled with the application's title, has the entry and owns the main window (an
// owned window has none); it passes its activation on to the main window (or to the box that
// blocks it), minimizes and restores the main window with itself, and passes a close on.
// Linux task bars label the main window themselves (placement/x11/TaskbarEntry.cpp).
class TTaskbarEntry
{
public:
    // Call before mainWindow is first shown, and destroy the entry after mainWindow. nullptr
    // where the window system needs no entry of the application's own.
    static std::unique_ptr<TTaskbarEntry> For(QWidget *mainWindow, const QString &title);
    virtual ~TTaskbarEntry() = default;
};

// Keeps a window that belongs to another (a modal box of the main window) off the task bar
// and the pager, where the window system would list it on its own (IceWM lists transient
// windows). Call before the window is first mapped (from its first showEvent). Windows lists
// no window that has an owner, so there it does nothing.
void KeepOffTaskbar(QWidget *window);
