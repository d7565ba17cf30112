/*
 * Owns the program's windows from adoption to destruction, runs the main event loop and turns
 * exceptions into message boxes. Forms are adopted first, then Run() shows the first of them and
 * blocks until an end request arrives as a posted event. Handlers called through Dispatch() have
 * their errors reported by the object that the global Application pointer names, which the
 * constructor sets.
 */
#include "Application.h"

#include "Dialogs.h"
#include "Fonts.h"
#include "SysUtils.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QWidget>

TApplication *Application = nullptr;

namespace {
const QEvent::Type EndRequest = QEvent::Type(QEvent::registerEventType());
}

TApplication::TApplication(QObject *parent)
    : QObject(parent), FExeName(QCoreApplication::applicationFilePath())
{
    Application = this;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The classic look the window descriptions are laid out for: a group box's caption
    // stands in its frame line, check boxes and buttons are drawn at their stored sizes.
    QApplication::setStyle(QStringLiteral("Windows"));
    if (QFile::exists(QStringLiteral(":/MAINICON")))
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    RegisterSystemFonts();
}

TApplication::~TApplication()
{
    // Application still points here while the forms go, so a handler run by their destruction can
    // still report an error.
    DestroyForms();
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetTitle(const QString &title)
{
    FTitle = title;
    QCoreApplication::setApplicationName(title);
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
    // Cleared first, so that nothing run by a form's destruction takes the main form as a parent;
    // the forms then go newest first, the main one last.
    FMainForm = nullptr;
    while (!FForms.empty())
        FForms.pop_back();
}

void TApplication::Run()
{
    if (!FMainForm)
        return;
    FMainForm->show();
    // show() can run a nested loop that already handles the end request; the main loop started
    // after that would have no request left to stop it.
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
    const QString text = QStringLiteral("%1 : %2")
                             .arg(QString::fromLatin1(e.ClassName()), AddTerminator(e.Message()));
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
    // A last character above "." in code order gets a full stop: "disk full" gains one, while
    // "Done." and "Stop!" stay as they are.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
