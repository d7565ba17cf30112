#include "Application.h"
#include "SysUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// The display of unhandled errors: an error escaping an event handler is shown in a box and
// the event loop goes on; its text ends with a full stop.
class tst_ErrorDisplay : public QObject
{
    Q_OBJECT

private slots:
    void fullStop_data();
    void fullStop();
    void escapingErrorIsShownAndTheLoopGoesOn_data();
    void escapingErrorIsShownAndTheLoopGoesOn();
};

void tst_ErrorDisplay::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Erreur d'écriture dans le flux"
                            << "Erreur d'écriture dans le flux.";
    QTest::newRow("digit") << "Erreur E/S 5"
                           << "Erreur E/S 5.";
    QTest::newRow("question mark") << "Vraiment?"
                                   << "Vraiment?.";
    QTest::newRow("colon") << "Cause :"
                           << "Cause :.";
    QTest::newRow("full stop") << "Fini."
                               << "Fini.";
    QTest::newRow("exclamation mark") << "Fini!"
                                      << "Fini!";
    QTest::newRow("closing parenthesis") << "(code 5)"
                                         << "(code 5)";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("blank") << "fin "
                           << "fin ";
    QTest::newRow("slash, just after the full stop") << "a/"
                                                     << "a/.";
    QTest::newRow("accented letter") << "créé"
                                     << "créé.";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_ErrorDisplay::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(AddTerminator(message), shown);
}

namespace {

enum Error { WriteError, Abort, LibraryError };

struct ShownBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    bool modal;
};

// The message box among the top-level widgets, if one is shown.
QMessageBox *shownBox()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        // Hidden boxes do not count, so a closed one that still exists is not taken for a shown
        // one.
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

void tst_ErrorDisplay::escapingErrorIsShownAndTheLoopGoesOn_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("EWriteError") << int(WriteError) << "Erreur d'écriture dans le flux.";
    // An empty text stands for no box at all, not for a box without text.
    QTest::newRow("EAbort shows nothing") << int(Abort) << "";
    // The text expected is the exception's what(), "vector", with the full stop added.
    QTest::newRow("a C++ library error") << int(LibraryError) << "vector.";
}

// The error escapes a handler that the running loop calls; the box comes up while the loop
// runs, is closed the way a person would (OK), and a later event is still handled before the
// end request ends the loop.
void tst_ErrorDisplay::escapingErrorIsShownAndTheLoopGoesOn()
{
    QFETCH(int, error);
    QFETCH(QString, text);

    TApplication application;
    application.SetTitle(QStringLiteral("ULK-LEV_SELECTOR"));
    QWidget *mainForm = nullptr;
    application.CreateForm(mainForm);

    QList<ShownBox> boxes;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&boxes] {
        if (QMessageBox *box = shownBox()) {
            boxes.append({box->windowTitle(), box->text(), box->icon(), box->isModal()});
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(5);
    bool timedOut = false;
    QTimer::singleShot(20000, &application, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });

    QStringList events;
    QMetaObject::invokeMethod(
        &application,
        [&] {
            try {
                Dispatch([error] {
                    if (error == WriteError)
                        throw EWriteError(Messages::WriteError());
                    if (error == Abort)
                        throw EAbort(QStringLiteral("silent"));
                    throw std::length_error("vector");
                });
                events << QStringLiteral("handler returned");
            } catch (...) {
                events << QStringLiteral("error escaped");
            }
            QMetaObject::invokeMethod(
                &application,
                [&] {
                    events << QStringLiteral("later event, no box up: %1").arg(shownBox() ? "false" : "true");
                    application.Terminate();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);

    application.Run();

    QVERIFY(!timedOut);
    QVERIFY(application.Terminated());
    QCOMPARE(events, QStringList({"handler returned", "later event, no box up: true"}));
    if (text.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, QStringLiteral("ULK-LEV_SELECTOR"));
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].text, text);
    QVERIFY(boxes[0].modal);
}

QTEST_MAIN(tst_ErrorDisplay)
#include "tst_errordisplay.moc"
