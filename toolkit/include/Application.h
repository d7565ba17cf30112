#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Exception;
class FolderPin;
class QWidget;
class TTaskbarEntry;

// The application object: title, forms it owns, the event loop, the end request and the
// display of unhandled errors. One exists at a time, reachable as Application.
class TApplication : public QObject
{
    Q_OBJECT

public:
    // Needs a QApplication. exeFolder is the executable's folder, pinned: saves beside the
    // executable go to that folder, wherever it is by then, and never by its path's text.
    // Takes the icon resource MAINICON as the application's icon. Without an executable, a
    // save beside it fails.
    TApplication();
    explicit TApplication(FolderPin exeFolder, QObject *parent = nullptr);
    ~TApplication() override;

    QString Title() const { return FTitle; }
    // Names the application to the window system; set it before the first form is made.
    void SetTitle(const QString &title);

    const FolderPin &ExeFolder() const { return *FExeFolder; }

    QWidget *MainForm() const { return FMainForm; }

    // Makes a form owned by the application; the first one becomes the main form. ref points
    // to it while it is built, and is reset to nullptr if building it fails.
    template <class T> void CreateForm(T *&ref)
    {
        ref = nullptr;
        try {
            std::unique_ptr<T> form(new T(nullptr));
            ref = form.get();
            Adopt(std::move(form));
        } catch (...) {
            ref = nullptr;
            throw;
        }
    }

    // Shows the main form, listed on the task bar under the title, and runs the event loop
    // until the end request is taken.
    void Run();
    // Posts the end request and returns at once; nothing is closed or asked.
    void Terminate();
    // Whether the loop has taken the end request.
    bool Terminated() const { return FTerminated; }

    // The display of unhandled errors: shows e in a modal box captioned with the title
    // (nothing for EAbort) and returns.
    void HandleException(const Exception &e);
    // Shows an error that escaped start-up, naming its kind.
    void ShowStartupError(const Exception &e);

    // Destroys the forms, the main form included, and the application's task-bar entry.
    void DestroyForms();

protected:
    bool event(QEvent *e) override;

private:
    void Adopt(std::unique_ptr<QWidget> form);

    QString FTitle;
    std::unique_ptr<FolderPin> FExeFolder;
    QWidget *FMainForm = nullptr;
    std::vector<std::unique_ptr<QWidget>> FForms;
    std::unique_ptr<TTaskbarEntry> FTaskbarEntry;
    bool FTerminated = false;
    bool FRunning = false;
};

extern TApplication *Application;

// Runs an event handler: an error escaping it goes to the display of unhandled errors, so
// that no error ever unwinds through Qt.
void Dispatch(const std::function<void()> &handler);

// The message with a full stop appended when its last character sorts after ".".
QString AddTerminator(const QString &message);
