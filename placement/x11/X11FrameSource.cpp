#include "FrameSource.h"

#include "X11Frame.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QTimerEvent>

namespace {

// The frame read from the window tree is looked at this often once the window is framed, and
// counts as final after this many looks unchanged.
const int TickMs = 20;
const int SteadyTicks = 100 / TickMs;

// The frame is final when the window manager has stated it (_NET_FRAME_EXTENTS) and the window
// is mapped: a window manager may place a window as it maps it, whatever was asked before. The
// frame is not asked for before the map (_NET_REQUEST_FRAME_EXTENTS): openbox answers that with
// a ConfigureNotify placing the window in a frame it has not made, Qt takes that position as the
// window's, and QWidget::setGeometry then drops the final placement as a move to where the
// window already is (tests/x11-edges.sh, its early-answering window manager). A window manager
// that states no frames has the frame final once the frame read from the window tree has
// stayed the same for 100 ms after the window was reparented.
class TX11FrameSource : public QObject, public QAbstractNativeEventFilter, public TFrameSource
{
public:
    explicit TX11FrameSource(std::unique_ptr<TX11Frame> x11) : FX11(std::move(x11)) {}
    ~TX11FrameSource() override { Stop(); }

    std::optional<QMargins> FinalFrame() const override
    {
        QMargins stated;
        if (FX11->StatedFrame(&stated))
            return stated;
        return std::nullopt;
    }

    void AwaitFinalFrame(TFinal final) override
    {
        FFinal = std::move(final);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!FFinal)
            return false;
        switch (FX11->Classify(eventType, message)) {
        case TX11Frame::Event::FrameStated:
            if (const std::optional<QMargins> stated = FinalFrame()) {
                if (FMapped)
                    Final(*stated);
                else
                    FStated = stated;
            }
            break;
        case TX11Frame::Event::Mapped:
            FMapped = true;
            if (FStated)
                Final(*FStated);
            break;
        case TX11Frame::Event::Reparented:
            FSteadyTicks = 0;
            if (!FX11->StatesFrames() && !FPollTimer)
                FPollTimer = startTimer(TickMs);
            break;
        case TX11Frame::Event::Other:
            break;
        }
        return false;
    }

protected:
    void timerEvent(QTimerEvent *e) override
    {
        if (e->timerId() != FPollTimer)
            return QObject::timerEvent(e);
        const QMargins frame = FX11->TreeFrame();
        if (frame != FTreeFrame) {
            FTreeFrame = frame;
            FSteadyTicks = 0;
        } else if (++FSteadyTicks >= SteadyTicks) {
            Final(frame);
        }
    }

private:
    void Stop()
    {
        if (FPollTimer)
            killTimer(FPollTimer);
        FPollTimer = 0;
        if (FFinal && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        FFinal = nullptr;
    }

    // The last thing the source does: final may destroy it.
    void Final(QMargins frame)
    {
        const TFinal final = FFinal;
        Stop();
        final(frame);
    }

    std::unique_ptr<TX11Frame> FX11;
    TFinal FFinal;
    bool FMapped = false;
    std::optional<QMargins> FStated;
    int FPollTimer = 0;
    int FSteadyTicks = 0;
    QMargins FTreeFrame;
};

} // namespace

std::unique_ptr<TFrameSource> TFrameSource::For(QWidget *window)
{
    auto x11 = TX11Frame::For(window);
    if (!x11)
        return nullptr;
    return std::make_unique<TX11FrameSource>(std::move(x11));
}
