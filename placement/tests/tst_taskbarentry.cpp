#include "TaskbarEntry.h"

#include <QCloseEvent>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <windows.h>

#include <memory>

namespace {

const QString title = QStringLiteral("ULK-LEV_SELECTOR");
const QString caption = QStringLiteral("ULK - Tarnwick Level Selector");

class TMainWindow : public QWidget
{
public:
    TMainWindow()
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    {
        setWindowTitle(caption);
        resize(271, 287);
    }
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++closes;
        QWidget::closeEvent(e);
    }
};

// The windows of this process that Windows lists on the task bar: visible top-level windows
// that have no owner and are no tool windows, or that ask for an entry.
QList<HWND> listedWindows()
{
    QList<HWND> listed;
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(hwnd, &process);
            const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
            const bool asks = ex & WS_EX_APPWINDOW;
            const bool refuses = (ex & WS_EX_TOOLWINDOW) || GetWindow(hwnd, GW_OWNER);
            if (process == GetCurrentProcessId() && IsWindowVisible(hwnd) && (asks || !refuses))
                reinterpret_cast<QList<HWND> *>(data)->append(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&listed));
    return listed;
}

QString windowText(HWND hwnd)
{
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return QString::fromWCharArray(text);
}

HWND handleOf(const QWidget *w)
{
    return reinterpret_cast<HWND>(w->winId());
}

} // namespace

// The application's one task-bar entry on Windows: titled with the application's title while
// the main window keeps its caption, and working as the main window's own entry would.
class tst_TaskbarEntry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyEntryIsTheTitle();
    void activationPassedOn_data();
    void activationPassedOn();
    void minimizedAndRestoredWithIt();
    void closePassedOn();
    void mainWindowOutlivesEntry();

private:
    std::unique_ptr<TMainWindow> mainForm;
    std::unique_ptr<TTaskbarEntry> entry;
    HWND entryWindow = nullptr;
};

void tst_TaskbarEntry::init()
{
    mainForm = std::make_unique<TMainWindow>();
    entry = TTaskbarEntry::For(mainForm.get(), title);
    QVERIFY(entry);
    mainForm->show();
    QVERIFY(QTest::qWaitForWindowActive(mainForm.get()));
    const QList<HWND> listed = listedWindows();
    QVERIFY(!listed.isEmpty());
    entryWindow = listed.first();
}

void tst_TaskbarEntry::cleanup()
{
    mainForm.reset();
    entry.reset();
}

void tst_TaskbarEntry::onlyEntryIsTheTitle()
{
    QStringList listed;
    for (HWND hwnd : listedWindows())
        listed << windowText(hwnd);
    QCOMPARE(listed, QStringList{title});
    QCOMPARE(GetWindow(handleOf(mainForm.get()), GW_OWNER), entryWindow);
    QCOMPARE(windowText(handleOf(mainForm.get())), caption);
    RECT r;
    GetWindowRect(entryWindow, &r);
    QVERIFY2(r.right == r.left && r.bottom == r.top, "the entry's window is drawn");
}

void tst_TaskbarEntry::activationPassedOn_data()
{
    QTest::addColumn<bool>("boxUp");
    QTest::newRow("to the main window") << false;
    QTest::newRow("to the modal box that blocks it") << true;
}

// Clicking the entry or picking it with Alt+Tab activates its window; the keyboard must land
// where it would on the main window's own entry.
void tst_TaskbarEntry::activationPassedOn()
{
    QFETCH(bool, boxUp);
    QDialog box(mainForm.get());
    QWidget *expected = mainForm.get();
    if (boxUp) {
        box.setModal(true);
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        expected = &box;
    }
    SetActiveWindow(entryWindow);
    QTRY_COMPARE(GetActiveWindow(), handleOf(expected));
    QTRY_VERIFY(expected->isActiveWindow());
}

void tst_TaskbarEntry::minimizedAndRestoredWithIt()
{
    const HWND mainWindow = handleOf(mainForm.get());
    SendMessageW(entryWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    QTRY_VERIFY(!IsWindowVisible(mainWindow));
    QVERIFY(IsIconic(entryWindow));

    SendMessageW(entryWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
    QTRY_VERIFY(IsWindowVisible(mainWindow));
    QTRY_COMPARE(GetActiveWindow(), mainWindow);
    QCOMPARE(listedWindows(), QList<HWND>{entryWindow});
}

void tst_TaskbarEntry::closePassedOn()
{
    SendMessageW(entryWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    QTRY_COMPARE(mainForm->closes, 1);
    QVERIFY(!mainForm->isVisible());
    QVERIFY2(IsWindow(handleOf(mainForm.get())), "the main window went with its entry");
}

// Windows destroys what a window owns with it; the main window is Qt's to destroy.
void tst_TaskbarEntry::mainWindowOutlivesEntry()
{
    const HWND mainWindow = handleOf(mainForm.get());
    entry.reset();
    QVERIFY(IsWindow(mainWindow));
    QVERIFY(mainForm->isVisible());
    QCOMPARE(GetWindow(mainWindow, GW_OWNER), HWND(nullptr));
}

QTEST_MAIN(tst_TaskbarEntry)
#include "tst_taskbarentry.moc"
