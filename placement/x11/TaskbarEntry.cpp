#include "placement/TaskbarEntry.h"

#include <QString>

// Linux task bars label the main window themselves, from its caption, its class or its icon
// name (X11) or its application id (Wayland); the toolkit sets the last three to the title.
std::unique_ptr<TTaskbarEntry> TTaskbarEntry::For(QWidget *, const QString &)
{
    return nullptr;
}
