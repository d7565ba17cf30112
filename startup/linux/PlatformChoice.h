#pragma once

// Call before the application object is made. Where Qt would try Wayland first and a Wayland
// compositor answers, checks what Qt's Wayland plugin needs of the system:
//
// - EGL on the Wayland display: Qt 6.4's Wayland plugin draws the window's frame (the
//   compositor may draw none) only with a client buffer integration (EGL); elsewhere the window
//   would have no caption bar and no close button.
// - xkbcommon's keyboard descriptions: without them the plugin crashes at the first key.
//
// Where either is missing and an X server answers on the display that DISPLAY names, Qt is told
// to use X (XWayland), where the window manager frames the window and the server gives the
// keymap. The system's Qt goes there too from a compositor that draws no frames (mutter,
// weston): its own caption bar would cut the caption and offer buttons that do nothing, where
// the window manager's shows the window as the desktop shows its others. Without X, a missing
// EGL or frame leaves the choice to Qt (some compositors draw the frame themselves); missing
// keyboard descriptions, or a compositor that takes the connection but does not answer within
// a few seconds, are said in one line on stderr, naming program, and false is returned. The
// decision itself is ChoosePlatform (PlatformDecision.h); tests/wayland-frame.sh,
// tests/wayland-edges.sh and tests/caption-bar.sh check it with the tool.
bool ChooseWorkingPlatform(const char *program);

// Whether a Wayland compositor takes a connection where Qt's Wayland plugin would connect.
bool WaylandCompositorAnswers();
