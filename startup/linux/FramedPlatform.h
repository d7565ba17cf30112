#pragma once

// On Wayland Qt draws the window's frame itself (the compositor may draw none), and it can do
// so only where EGL initialises on the Wayland display; elsewhere the window would have no
// caption bar and no close button. Call before the application object is made: where Qt
// would try Wayland first, EGL does not work there and an X display is named too, Qt is told
// to use X (XWayland), where the window manager frames the window.
//
// Relies on Qt 6.4's Wayland plugin drawing its decoration only with a client buffer
// integration (EGL): qtwayland 6.4 has no decoration for windows drawn by the CPU alone.
// tests/wayland-frame.sh starts the tool with EGL's drivers hidden and an X display named,
// and fails unless the window comes up framed on X.
void PreferFramedPlatform();
