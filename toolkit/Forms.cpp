#include "Forms.h"

#include "Application.h"
#include "Fonts.h"
#include "Graphics.h"
#include "Image.h"
#include "Memo.h"
#include "StdCtrls.h"
#include "SysUtils.h"

#include "FormReader.h"
#include "Placement.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScreen>

#include <cmath>

namespace {

// Reads the description into form; the reader's errors become the platform's error kinds.
void readDescription(QWidget *form, const QString &className)
{
    try {
        ReadComponentRes(form, className);
    } catch (const DescriptionError &e) {
        if (e.kind() == DescriptionError::NoResource)
            throw EResNotFound(e.message());
        throw EReadError(e.message());
    }
}

// Each button's stored handler name bound to the form's slot of that name taking the sender.
void bindEvents(QWidget *form)
{
    const auto buttons = form->findChildren<TButton *>();
    for (TButton *button : buttons) {
        const QString name = button->OnClickName();
        if (name.isEmpty())
            continue;
        const int index = HandlerIndex(form, name);
        // Called through the form's own meta-call so that an error thrown by the handler
        // unwinds through our code only, up to Dispatch.
        button->SetOnClick([form, index](QObject *sender) {
            void *args[] = {nullptr, &sender};
            form->qt_metacall(QMetaObject::InvokeMetaMethod, index, args);
        });
    }
}

// Each control's own end of set-up, once the whole description is read and fitted.
void finishControls(QWidget *form)
{
    const auto controls = form->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (control->metaObject()->indexOfMethod("Loaded()") >= 0)
            QMetaObject::invokeMethod(control, "Loaded", Qt::DirectConnection);
    }
}

} // namespace

TForm::TForm(QWidget *owner) : QWidget(owner)
{
    static const bool registered = [] {
        RegisterClasses<TLabel, TGroupBox, TCheckBox, TButton, TMemo, TImage>();
        return true;
    }();
    Q_UNUSED(registered);
}

void TForm::SetBorderStyle(const QString &style)
{
    if (style != QLatin1String("bsToolWindow") && style != QLatin1String("bsSizeable"))
        throw EReadError(QStringLiteral("BorderStyle %1 inconnu").arg(style));
    FBorderStyle = style;
    ApplyBorderStyle();
}

void TForm::ApplyBorderStyle()
{
    if (FBorderStyle != QLatin1String("bsToolWindow"))
        return;
    // Not Qt::Tool: task bars hide a utility window, and it would not be the main window.
    const Qt::WindowFlags toolWindow
        = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (windowFlags() != toolWindow)
        setWindowFlags(toolWindow);
    if (minimumSize() != size() || maximumSize() != size())
        setFixedSize(size());
}

void TForm::SetPosition(const QString &position)
{
    if (position != QLatin1String("poDesktopCenter") && position != QLatin1String("poDesigned"))
        throw EReadError(QStringLiteral("Position %1 inconnue").arg(position));
    FPosition = position;
}

void TForm::SetColor(const QString &name)
{
    FColor = name;
    SetWidgetColor(this, QPalette::Window, name);
}

int TForm::FontHeight() const
{
    return GetFontHeight(this);
}

void TForm::SetFontHeight(int height)
{
    ::SetFontHeight(this, height);
}

void TForm::InitInheritedComponent(const QString &className)
{
    readDescription(this, className);
    bindEvents(this);
    FitTextToDisplay();
    finishControls(this);
    ApplyBorderStyle();
}

// Where Qt scales the window itself it reports 96 dots per inch; any other figure means the
// program is to scale: the font's height by dpi/96, then the layout by the height that the
// text now takes against the height it was laid out for. A display scale with no strike of
// the classic face takes the scalable one; the layout stays as Qt scales it.
void TForm::FitTextToDisplay()
{
    const int dpi = qRound(screen()->logicalDotsPerInchY());
    ScaleFontToDpi(dpi);
    const bool classic = ClassicFaceFits(screen()->devicePixelRatio(), font().pixelSize());
    if (!classic)
        UseScalableFace();
    ScaleToTextHeight(dpi, classic);
}

void TForm::ScaleFontToDpi(int dpi)
{
    if (dpi == 96 || font().pixelSize() <= 0)
        return;
    QFont f = font();
    f.setPixelSize(int(std::lround(f.pixelSize() * dpi / 96.0)));
    setFont(f);
}

// At 96 dpi only the classic face is measured, whose line Qt measures as laid out.
void TForm::ScaleToTextHeight(int dpi, bool classic)
{
    int measured;
    if (dpi != 96)
        measured = MeasuredTextHeight(font());
    else if (classic)
        measured = QFontMetrics(font()).height();
    else
        return;
    if (measured != FTextHeight)
        ScaleBy(measured, FTextHeight);
}

void TForm::UseScalableFace()
{
    const QString classic = font().family();
    const QString face = ScalableFace();
    QList<QWidget *> widgets = findChildren<QWidget *>();
    widgets.prepend(this);
    // The form and the controls with a font of their own; the others inherit it.
    for (QWidget *w : widgets) {
        if (w->testAttribute(Qt::WA_SetFont)) {
            QFont f = w->font();
            if (f.family() == classic) {
                f.setFamilies({face});
                w->setFont(f);
            }
        }
    }
}

void TForm::ScaleBy(int m, int d)
{
    auto scale = [m, d](int v) { return int(std::lround(double(v) * m / d)); };
    const auto controls = findChildren<QWidget *>();
    for (QWidget *control : controls) {
        const QRect g = control->geometry();
        const int left = scale(g.left());
        const int top = scale(g.top());
        control->setGeometry(left, top, scale(g.left() + g.width()) - left, scale(g.top() + g.height()) - top);
        if (control->testAttribute(Qt::WA_SetFont)) {
            QFont f = control->font();
            if (f.pixelSize() > 0)
                f.setPixelSize(scale(f.pixelSize()));
            else
                f.setPointSizeF(f.pointSizeF() * m / d);
            control->setFont(f);
        }
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(scale(width()), scale(height()));
    ApplyBorderStyle();
}

void TForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (FShown)
        return;
    FShown = true;
    if (FPosition == QLatin1String("poDesktopCenter")) {
        // The desktop is the area that spans all screens.
        auto *centring = new TWindowCentring(this, [](const QWidget *w) { return w->screen()->virtualGeometry(); });
        centring->Start();
    }
}

void TForm::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || FBorderStyle != QLatin1String("bsToolWindow"))
        return;
    // A window manager may offer fullscreen for any window (IceWM's window menu), and Qt's own
    // caption bar on Wayland offers maximize; a window of one size takes neither.
    const Qt::WindowStates grown = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowState() & grown)
        setWindowState(windowState() & ~grown);
}

void TForm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // weston's X window manager maximizes any window at a double click on its caption bar,
    // size limits or not, and says so in no window state: the window asks for its size again.
    if (FBorderStyle == QLatin1String("bsToolWindow") && minimumSize() == maximumSize() && e->size() != minimumSize())
        resize(minimumSize());
}

void TForm::closeEvent(QCloseEvent *e)
{
    QWidget::closeEvent(e);
    if (e->isAccepted() && Application && Application->MainForm() == this)
        Application->Terminate();
}
