#include "FrameSource.h"

#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

// Windows draws the frame itself, from the window's style: Qt knows it as soon as the native
// window exists, before it is shown, so the first placement is already the final one.
class TWindowsFrame : public TFrameSource
{
public:
    explicit TWindowsFrame(QWindow *handle) : FHandle(handle) {}

    std::optional<QMargins> FinalFrame() const override
    {
        const QMargins m = FHandle->frameMargins();
        const qreal ratio = FHandle->devicePixelRatio();
        auto device = [ratio](int v) { return int(std::lround(v * ratio)); };
        return QMargins(device(m.left()), device(m.top()), device(m.right()), device(m.bottom()));
    }
    void AwaitFinalFrame(TFinal final) override { final(*FinalFrame()); }

private:
    QWindow *FHandle;
};

} // namespace

std::unique_ptr<TFrameSource> TFrameSource::For(QWidget *window)
{
    if (!window)
        return nullptr;
    window->winId();
    QWindow *handle = window->windowHandle();
    return handle ? std::make_unique<TWindowsFrame>(handle) : nullptr;
}
