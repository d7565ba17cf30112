#include "TestSupport.h"

#include "Program.h"
#include "ExePath.h"
#include "FolderPin.h"
#include "Application.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QResource>
#include <QScreen>
#include <QTest>
#include <QTimer>

// The shell: start-up, the main loop, the end, and start-up failures.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void closingTheWindowEndsWithZero();
    void damagedDescription_data();
    void damagedDescription();
    void missingDescription();
};

namespace {

// The program as main runs it, for this test's own executable.
int runProgram()
{
    return RunProgram(FolderPin::ofRunningExecutable(ExecutablePath()));
}

} // namespace

void tst_Startup::closingTheWindowEndsWithZero()
{
    const QString besideExe = QCoreApplication::applicationDirPath() + QStringLiteral("/loadsave.dat");
    QFile::remove(besideExe);
    QString title, iconText, caption;
    QImage icon;
    bool shownAsMainForm = false;
    QPoint at, centred;
    QString focused;
    // Read once the window is shown and has given its first box the focus, which a loaded
    // machine may take a while to do; after five seconds whatever is there is read.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!(Form1 && Form1->isVisible() && QApplication::focusWidget()) && waited.elapsed() < 5000)
            return;
        poll.stop();
        icon = Form1->windowIcon().pixmap(32, 32).toImage();
        title = QCoreApplication::applicationName();
        iconText = Form1->windowIconText();
        caption = Form1->windowTitle();
        shownAsMainForm = Application->MainForm() == Form1 && Form1->isVisible();
        // Offscreen, the window system tells no frame: the client area is what is centred.
        const QRect desktop = Form1->screen()->virtualGeometry();
        at = Form1->geometry().topLeft();
        centred = desktop.topLeft()
            + QPoint((desktop.width() - Form1->width()) / 2, (desktop.height() - Form1->height()) / 2);
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        Form1->close();
    });
    poll.start();
    MessageBoxCloser closer;
    QCOMPARE(runProgram(), 0);
    QCOMPARE(closer.boxes.size(), 0);
    QCOMPARE(title, QStringLiteral("ULK-LEV_SELECTOR"));
    QCOMPARE(iconText, QStringLiteral("ULK-LEV_SELECTOR"));
    QCOMPARE(caption, QStringLiteral("ULK - Tarnwick Level Selector"));
    QVERIFY(shownAsMainForm);
    QCOMPARE(at, centred);
    QCOMPARE(focused, QStringLiteral("CheckBox2"));
    // The icon resource MAINICON: 32 x 32, a frame in the corners, a chequered flag inside.
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(icon.pixelColor(5, 5), QColor(0x11, 0x11, 0x11));
    QCOMPARE(icon.pixelColor(12, 6), QColor(Qt::white));
    QVERIFY(!Form1);
    QVERIFY(!Application);
    QVERIFY(!QFile::exists(besideExe));
}

void tst_Startup::damagedDescription_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("a control of an unknown class") << "unknown-class"
                                                   << "EReadError : Classe TSpinEdit non trouvée.";
    QTest::newRow("a handler the form does not have") << "missing-handler"
                                                      << "EReadError : Méthode Button2Click non trouvée.";
    QTest::newRow("an unknown colour") << "unknown-colour"
                                       << "EReadError : Form1 : couleur inconnue clHotPink.";
    QTest::newRow("another window's description") << "other-class"
                                                  << "EReadError : Classe TForm2 non trouvée.";
    QTest::newRow("a picture cut short") << "bad-picture"
                                         << "EReadError : Image1 : Données d'image tronquées.";
}

void tst_Startup::damagedDescription()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    // Taken out first, so that the run cannot read the sound description instead of the damaged
    // one.
    Q_CLEANUP_RESOURCE(window);
    const QString rcc = QStringLiteral(DAMAGED_FORMS "/%1.rcc").arg(name);
    QVERIFY(QResource::registerResource(rcc));
    // A failed QCOMPARE returns from the function at once; the guard still restores the resource
    // for the tests that follow.
    auto restore = qScopeGuard([&] {
        QResource::unregisterResource(rcc);
        Q_INIT_RESOURCE(window);
    });

    MessageBoxCloser closer;
    QCOMPARE(runProgram(), 1);
    // Checked before boxes[0] is read: a mismatch returns here.
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].caption, QStringLiteral("Erreur d'application"));
    QCOMPARE(closer.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(closer.boxes[0].text, text);
    QVERIFY(!Form1);
    // Hidden windows count too, so a half-built form left over would show up here.
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/loadsave.dat")));
}

void tst_Startup::missingDescription()
{
    // Nothing is registered in its place, so the lookup itself fails and the error is
    // EResNotFound, not the EReadError of a description that is found but cannot be used.
    Q_CLEANUP_RESOURCE(window);
    auto restore = qScopeGuard([] { Q_INIT_RESOURCE(window); });

    MessageBoxCloser closer;
    QCOMPARE(runProgram(), 1);
    QCOMPARE(closer.boxes.size(), 1);
    QCOMPARE(closer.boxes[0].caption, QStringLiteral("Erreur d'application"));
    QCOMPARE(closer.boxes[0].text, QStringLiteral("EResNotFound : Ressource TForm1 non trouvée."));
    QVERIFY(!Form1);
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/loadsave.dat")));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
