#include "ApplyFixture.h"

#include "LogMemo.h"
#include "Application.h"
#include "StdCtrls.h"
#include "Unit1.h"

#include <QFile>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

// The window as a person uses it, through key and mouse events.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startState();
    void tabCycle_data();
    void tabCycle();
    void spaceTogglesFocusedBox();
    void keysThatDoNothing_data();
    void keysThatDoNothing();
    void buttonClicks_data();
    void buttonClicks();
    void errorBoxTakesInputWhileShown();
    void closingEndsWithoutWriting();
    void growingTakenBack_data();
    void growingTakenBack();
    void resizeByWindowSystemTakenBack();

private:
    QWidget *focused() const { return QApplication::focusWidget(); }
    std::unique_ptr<ApplyFixture> f;
};

void tst_MainWindow::init()
{
    f = std::make_unique<ApplyFixture>();
    f->form().show();
    // Without an active window QApplication::focusWidget() is null, and the focus checks and key
    // clicks would have no target.
    QVERIFY(QTest::qWaitForWindowActive(&f->form()));
}

void tst_MainWindow::cleanup()
{
    // Dropped here and not left to init: the assignment there builds the new fixture before it
    // releases the old one, so two would be alive at once.
    f.reset();
}

void tst_MainWindow::startState()
{
    QCOMPARE(tickedLevels(f->form()), QStringList());
    QCOMPARE(focused(), f->form().CheckBox2);
    QCOMPARE(f->form().Memo1->LineList()->Text(), QStringLiteral("Memo1\r\n"));
    QCOMPARE(f->form().Memo1->MaxLines(), 2);
    QCOMPARE(f->form().windowTitle(), QStringLiteral("ULK - Tarnwick Level Selector"));
    QVERIFY(!QFile::exists(f->listFile()));
}

void tst_MainWindow::growingTakenBack_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("maximized, as Qt's own caption bar asks on Wayland") << Qt::WindowMaximized;
    QTest::newRow("fullscreen, as a window manager's menu asks") << Qt::WindowFullScreen;
}

// The window keeps its one size and place, and the memo, laid out beyond the window's right
// edge, stays out of sight.
void tst_MainWindow::growingTakenBack()
{
    QFETCH(Qt::WindowState, state);
    const QRect before = f->form().geometry();
    // Asked of the QWindow, beneath the widget, as a request from the window system would arrive;
    // the form has to notice and undo it.
    f->form().windowHandle()->setWindowStates(state);
    QCoreApplication::processEvents();
    QCOMPARE(f->form().windowState(), Qt::WindowNoState);
    // The widget and its QWindow each hold a state, so both must be back to normal.
    QCOMPARE(f->form().windowHandle()->windowStates(), Qt::WindowNoState);
    // Polled, because the old geometry may come back later than the state does.
    QTRY_COMPARE(f->form().geometry(), before);
    QVERIFY(!f->form().rect().intersects(f->form().Memo1->geometry()));
}

// The window system makes the window larger with no window state, as weston's X window
// manager does at a double click on the caption bar: the window asks for its one size again.
void tst_MainWindow::resizeByWindowSystemTakenBack()
{
    const QSize before = f->form().size();
    f->form().windowHandle()->resize(before * 3);
    QTRY_COMPARE(f->form().windowHandle()->size(), before);
    QCOMPARE(f->form().size(), before);
    QVERIFY(!f->form().rect().intersects(f->form().Memo1->geometry()));
}

// Expected focus order, 14 stops: CheckBox2 to CheckBox13, then Button1 and Memo1.
static QStringList tabOrder()
{
    QStringList names;
    for (int i = 2; i <= 13; ++i)
        names.append(QStringLiteral("CheckBox%1").arg(i));
    return names << QStringLiteral("Button1") << QStringLiteral("Memo1");
}

void tst_MainWindow::tabCycle_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QStringList>("expected");
    const QStringList forward = tabOrder();
    // Focus starts on CheckBox2, so a full round ends there in both directions. Forward expects
    // CheckBox3 to CheckBox13, Button1, Memo1, CheckBox2; backward expects Memo1, Button1,
    // CheckBox13 down to CheckBox3, CheckBox2. Both are 14 presses.
    QStringList backward(forward.rbegin(), forward.rend());
    backward.removeLast();
    QTest::newRow("Tab: boxes by number, Button1, the unseen memo, and round")
        << Qt::Key_Tab << forward.mid(1) + QStringList{"CheckBox2"};
    QTest::newRow("Shift+Tab: the memo first, then backwards")
        << Qt::Key_Backtab << backward + QStringList{"CheckBox2"};
}

void tst_MainWindow::tabCycle()
{
    QFETCH(Qt::Key, key);
    QFETCH(QStringList, expected);

    QStringList seen;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        seen.append(focused() ? focused()->objectName() : QStringLiteral("<none>"));
    }
    QCOMPARE(seen, expected);
}

void tst_MainWindow::spaceTogglesFocusedBox()
{
    QTest::keyClick(f->form().CheckBox2, Qt::Key_Space);
    QCOMPARE(tickedLevels(f->form()), QStringList{"CheckBox2"});
    QTest::keyClick(f->form().CheckBox2, Qt::Key_Tab);
    // Three presses on CheckBox3 go on, off, on, so it ends ticked; an even number would hide a
    // box that ignores Space.
    QTest::keyClick(f->form().CheckBox3, Qt::Key_Space);
    QTest::keyClick(f->form().CheckBox3, Qt::Key_Space);
    QTest::keyClick(f->form().CheckBox3, Qt::Key_Space);
    QCOMPARE(tickedLevels(f->form()), QStringList({"CheckBox2", "CheckBox3"}));
    QTest::mouseClick(f->form().CheckBox13, Qt::LeftButton);
    QCOMPARE(tickedLevels(f->form()), QStringList({"CheckBox2", "CheckBox3", "CheckBox13"}));
}

void tst_MainWindow::keysThatDoNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Qt::Key>("key");
    // In a plain QDialog, Enter can press a default button and Escape closes the window. These
    // rows pin that neither happens here.
    QTest::newRow("Enter on a box") << "CheckBox5" << Qt::Key_Return;
    QTest::newRow("keypad Enter on a box") << "CheckBox5" << Qt::Key_Enter;
    QTest::newRow("Escape on a box") << "CheckBox5" << Qt::Key_Escape;
    QTest::newRow("Escape on Button1") << "Button1" << Qt::Key_Escape;
    QTest::newRow("typing into the memo") << "Memo1" << Qt::Key_A;
}

void tst_MainWindow::keysThatDoNothing()
{
    QFETCH(QString, target);
    QFETCH(Qt::Key, key);

    auto *widget = f->form().findChild<QWidget *>(target);
    widget->setFocus();
    MessageBoxCloser closer;
    QTest::keyClick(widget, key);
    QCoreApplication::processEvents();

    QCOMPARE(closer.boxes.size(), 0);
    QVERIFY(f->form().isVisible());
    QVERIFY(!f->application().Terminated());
    QCOMPARE(tickedLevels(f->form()), QStringList());
    QCOMPARE(f->form().Memo1->LineList()->Text(), QStringLiteral("Memo1\r\n"));
    QVERIFY(!QFile::exists(f->listFile()));
}

void tst_MainWindow::buttonClicks_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse click") << "mouse";
    QTest::newRow("Space on the focused button") << "space";
    QTest::newRow("Enter on the focused button") << "enter";
}

void tst_MainWindow::buttonClicks()
{
    QFETCH(QString, how);

    QTest::mouseClick(f->form().CheckBox7, Qt::LeftButton);
    QTest::mouseClick(f->form().CheckBox11, Qt::LeftButton);
    TButton *button = f->form().Button1;
    MessageBoxCloser closer;
    if (how == QLatin1String("mouse")) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        button->setFocus();
        QTest::keyClick(button, how == QLatin1String("space") ? Qt::Key_Space : Qt::Key_Return);
    }
    QCoreApplication::processEvents();

    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].caption, QStringLiteral("Information"));
    QVERIFY(!closer.boxes[0].endRequestedWhileShown);
    QVERIFY(f->application().Terminated());
    QCOMPARE(readFile(f->listFile()),
             crlfLines({"\"ITALY\"", "\"SPACE SPEEDWAY\"", "\"Empty\"", "\"Empty\"", "\"Empty\"", "\"Empty\"",
                        "\"Empty\"", "\"Empty\""}));
}

void tst_MainWindow::errorBoxTakesInputWhileShown()
{
    // A folder under the list's own name makes the save fail and brings up the error box.
    QVERIFY(QDir(f->folder()).mkdir(QStringLiteral("loadsave.dat")));
    bool blocked = false;
    QString text;
    // A std::function, so that it can schedule itself again until the box is up. It captures
    // locals by reference, which holds because the click on Button1 returns only after the probe
    // has closed the box.
    std::function<void()> probe = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(1, probe);
            return;
        }
        // While the error box is up, the window takes no input. The click goes to the
        // window as the window system would send it, where modality applies.
        TCheckBox *check = f->form().CheckBox4;
        QTest::mouseClick(f->form().windowHandle(), Qt::LeftButton, {},
                          check->mapTo(&f->form(), check->rect().center()));
        blocked = !check->isChecked();
        // Read before Ok is clicked, while the box surely still exists.
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    };
    // Armed before the click, since the click blocks in the box's own event loop, where this timer
    // fires.
    QTimer::singleShot(1, probe);
    QTest::mouseClick(f->form().Button1, Qt::LeftButton);
    // Starts out false, so this also fails if the probe never reached a box.
    QVERIFY(blocked);
    QCOMPARE(text, QStringLiteral("Impossible de créer le fichier %1.").arg(f->listFile()));

    // Usable again once the box is closed.
    QTest::mouseClick(f->form().CheckBox4, Qt::LeftButton);
    QCOMPARE(tickedLevels(f->form()), QStringList{"CheckBox4"});
}

void tst_MainWindow::closingEndsWithoutWriting()
{
    // Known content, so that any write on closing would show up in the byte comparison below.
    writeFile(f->listFile(), "\"KEEP\"\r\n");
    // The fixture's form is not the application's main form; make one that is.
    TForm1 *main = nullptr;
    f->application().CreateForm(main);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    MessageBoxCloser closer;
    QVERIFY(main->close());
    QCoreApplication::processEvents();

    QCOMPARE(closer.boxes.size(), 0);
    QVERIFY(f->application().Terminated());
    QCOMPARE(readFile(f->listFile()), QByteArray("\"KEEP\"\r\n"));
    QCOMPARE(strayFiles(f->folder(), {"loadsave.dat"}), QStringList());
}

// Supplies main() with a QApplication. The class with Q_OBJECT lives in a .cpp file, so moc's
// output is included after it.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
