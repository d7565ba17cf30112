#include "Application.h"

#include "Dialogs.h"
#include "Fonts.h"
#include "SysUtils.h"

#include "TaskbarEntry.h"
#include "FolderPin.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtEndian>
#include <QWidget>

TApplication *Application = nullptr;

namespace {

const QEvent::Type EndRequest = QEvent::Type(QEvent::registerEventType());

// The icon resource holds raw pixels: width and height (32-bit little-endian), then 32-bit
// ARGB words. Reading it takes no image decoder, format plugin or MIME database.
void SetIconFromResource(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray raw = file.readAll();
    if (raw.size() < 8)
        return;
    const quint32 width = qFromLittleEndian<quint32>(raw.constData());
    const quint32 height = qFromLittleEndian<quint32>(raw.constData() + 4);
    if (width == 0 || height == 0 || width > 1024 || height > 1024
        || quint64(raw.size()) != 8 + quint64(width) * height * 4)
        return;
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qFromLittleEndian<quint32>(raw.constData() + 8 + (qsizetype(y) * width + x) * 4);
    }
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
}

} // namespace

TApplication::TApplication() : TApplication(FolderPin(QByteArray()))
{
}

TApplication::TApplication(FolderPin exeFolder, QObject *parent)
    : QObject(parent), FExeFolder(std::make_unique<FolderPin>(std::move(exeFolder)))
{
    Application = this;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The classic look the window descriptions are laid out for: a group box's caption
    // stands in its frame line, check boxes and buttons are drawn at their stored sizes.
    QApplication::setStyle(QStringLiteral("Windows"));
    SetIconFromResource(QStringLiteral(":/MAINICON"));
    RegisterCarriedClassicFace();
}

TApplication::~TApplication()
{
    DestroyForms();
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetTitle(const QString &title)
{
    FTitle = title;
    QCoreApplication::setApplicationName(title);
    // Wayland's app_id, as WM_CLASS is on X11: the title, whatever the executable is called.
    QGuiApplication::setDesktopFileName(title);
    if (FMainForm)
        FMainForm->setWindowIconText(title);
}

void TApplication::Adopt(std::unique_ptr<QWidget> form)
{
    if (!FMainForm) {
        FMainForm = form.get();
        FMainForm->setWindowIconText(FTitle);
    }
    FForms.push_back(std::move(form));
}

void TApplication::DestroyForms()
{
    FMainForm = nullptr;
    while (!FForms.empty())
        FForms.pop_back();
    FTaskbarEntry.reset();
}

void TApplication::Run()
{
    if (!FMainForm)
        return;
    if (!FTaskbarEntry)
        FTaskbarEntry = TTaskbarEntry::For(FMainForm, FTitle);
    FMainForm->show();
    if (FTerminated)
        return;
    FRunning = true;
    QCoreApplication::exec();
    FRunning = false;
}

void TApplication::Terminate()
{
    QCoreApplication::postEvent(this, new QEvent(EndRequest));
}

bool TApplication::event(QEvent *e)
{
    if (e->type() != EndRequest)
        return QObject::event(e);
    FTerminated = true;
    // Only the loop that Run() started: exit() outside it would make every later loop, a
    // message box's among them, return at once.
    if (FRunning)
        QCoreApplication::exit(0);
    return true;
}

void TApplication::HandleException(const Exception &e)
{
    if (dynamic_cast<const EAbort *>(&e))
        return;
    ShowMessageBox(FMainForm, FTitle, AddTerminator(e.Message()), TMsgBoxIcon::Error);
}

void TApplication::ShowStartupError(const Exception &e)
{
    const QString text = QStringLiteral("%1 : %2").arg(QString::fromLatin1(e.ClassName()), AddTerminator(e.Message()));
    ShowMessageBox(nullptr, QStringLiteral("Erreur d'application"), text, TMsgBoxIcon::Error);
}

void Dispatch(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const Exception &e) {
        if (Application)
            Application->HandleException(e);
    } catch (const std::exception &e) {
        if (Application)
            Application->HandleException(Exception(QString::fromLocal8Bit(e.what())));
    }
}

QString AddTerminator(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
