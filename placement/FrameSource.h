#pragma once

#include <QMargins>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The frame that the window system puts around a top-level window, for TWindowCentring, in
// device pixels. Each window system has its side: x11/ (the window manager makes the frame
// final some time after the window is mapped, and says so in events), windows/ (Windows knows
// the frame as soon as the native window exists).
class TFrameSource
{
public:
    using TFinal = std::function<void(const QMargins &deviceFrame)>;

    // nullptr where the window system tells nothing of frames (Wayland, offscreen). Makes the
    // widget's native window where it has none yet.
    static std::unique_ptr<TFrameSource> For(QWidget *window);
    virtual ~TFrameSource() = default;

    // The frame, where it is final already; none while it is not known yet.
    virtual std::optional<QMargins> FinalFrame() const = 0;
    // Calls final once, with the frame, when it becomes final; never after the source is
    // destroyed, and never again after the call. Call once, from the window's first show and
    // after its first placement, before the window is mapped: the window system may take the
    // window's size and place as they are then. The source may be kept or destroyed from final.
    virtual void AwaitFinalFrame(TFinal final) = 0;
};
