#include "TaskbarEntry.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <windows.h>

namespace {

constexpr wchar_t ClassName[] = L"UlkApplicationWindow";
// Posted to itself when the entry's window takes the keyboard: the main window is activated
// once the activation that brought it there is over.
constexpr UINT PassActivation = WM_APP;

HWND MainWindowOf(HWND entry)
{
    return reinterpret_cast<HWND>(GetWindowLongPtrW(entry, GWLP_USERDATA));
}

LRESULT CALLBACK EntryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        // Activated from the task bar or by Alt+Tab, and not minimized.
        PostMessageW(hwnd, PassActivation, 0, 0);
        return 0;
    case PassActivation:
        if (const HWND main = MainWindowOf(hwnd); main && GetActiveWindow() == hwnd) {
            // The main window, or the box over it that was last active, as Windows itself
            // picks for an entry's window that owns others.
            const HWND target = GetLastActivePopup(main);
            if (IsWindowVisible(target))
                SetActiveWindow(target);
        }
        return 0;
    case WM_CLOSE:
        // The task bar's "Close window": the main window decides, as for its own close box.
        if (const HWND main = MainWindowOf(hwnd))
            PostMessageW(main, WM_CLOSE, 0, 0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

class TWindowsTaskbarEntry : public TTaskbarEntry, public QAbstractNativeEventFilter
{
public:
    TWindowsTaskbarEntry(HWND entry, HWND main) : FEntry(entry), FMain(main)
    {
        SetWindowLongPtrW(FEntry, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(FMain));
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TWindowsTaskbarEntry() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        // Windows destroys the windows that a window owns with it; the main window is Qt's.
        if (IsWindow(FMain) && GetWindow(FMain, GW_OWNER) == FEntry)
            SetWindowLongPtrW(FMain, GWLP_HWNDPARENT, 0);
        DestroyWindow(FEntry);
    }

    // Qt makes a top-level window's owner its transient parent each time it shows it, which
    // here is none (Qt 6.4, QWindowsWindow::show_sys). The owner is set on the message that
    // the show sends before the window is visible, so that Windows never lists it
    // (tst_taskbarentry: onlyEntryIsTheTitle).
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->hwnd == FMain && msg->message == WM_SHOWWINDOW && msg->wParam && GetWindow(FMain, GW_OWNER) != FEntry)
            SetWindowLongPtrW(FMain, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(FEntry));
        return false;
    }

private:
    HWND FEntry;
    HWND FMain;
};

bool RegisterEntryClass(HINSTANCE instance)
{
    static const bool registered = [instance] {
        WNDCLASSEXW c = {};
        c.cbSize = sizeof c;
        c.lpfnWndProc = EntryProc;
        c.hInstance = instance;
        // The executable's icon (resource 1) at the sizes of the task bar and Alt+Tab.
        c.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), 0));
        c.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        c.lpszClassName = ClassName;
        return RegisterClassExW(&c) != 0;
    }();
    return registered;
}

} // namespace

std::unique_ptr<TTaskbarEntry> TTaskbarEntry::For(QWidget *mainWindow, const QString &title)
{
    if (!mainWindow)
        return nullptr;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterEntryClass(instance))
        return nullptr;
    // A pop-up window with a caption, a system menu and a minimize box, as the task bar's menu
    // offers them, of no size at the screen's centre: visible to the task bar, never drawn.
    const HWND entry = CreateWindowExW(0, ClassName, reinterpret_cast<const wchar_t *>(title.utf16()),
                                       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
                                       GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                       nullptr, nullptr, instance, nullptr);
    if (!entry)
        return nullptr;
    const auto main = reinterpret_cast<HWND>(mainWindow->winId());
    auto result = std::make_unique<TWindowsTaskbarEntry>(entry, main);
    // Not ShowWindow: Windows documents that a process's first ShowWindow takes the show
    // command that the process was started with (a shortcut's "Maximized") in place of its
    // own; that is the main window's to take or refuse. (Wine applies it to neither.)
    SetWindowPos(entry, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return result;
}

void KeepOffTaskbar(QWidget *)
{
}
