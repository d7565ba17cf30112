/*
 * Checks how an error message is punctuated, then how an error that escapes a handler is reported.
 * The second test hands Dispatch a handler that throws and then one that sets a flag: the flag
 * shows that later handlers still run, and the closer's list of boxes shows what the user was
 * told.
 */
#include "TestSupport.h"

#include "toolkit/Application.h"
#include "toolkit/SysUtils.h"

#include <QTest>

// The display of unhandled errors, for an error escaping an event handler.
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
    // The rows fit one rule: a stop is added when the last character's code is above that of the
    // full stop. Blank, "!", ")", "," and "." are not above it and stay as they are, "/" is the
    // very next code and gets one, and an empty message stays empty.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Erreur d'écriture dans le flux" << "Erreur d'écriture dans le flux.";
    QTest::newRow("digit") << "Erreur E/S 5" << "Erreur E/S 5.";
    QTest::newRow("question mark") << "Vraiment?" << "Vraiment?.";
    QTest::newRow("colon") << "Cause :" << "Cause :.";
    QTest::newRow("full stop") << "Fini." << "Fini.";
    QTest::newRow("exclamation mark") << "Fini!" << "Fini!";
    QTest::newRow("closing parenthesis") << "(code 5)" << "(code 5)";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("blank") << "fin " << "fin ";
    QTest::newRow("slash, just after the full stop") << "a/" << "a/.";
    QTest::newRow("accented letter") << "créé" << "créé.";
    QTest::newRow("empty") << "" << "";
}

void tst_ErrorDisplay::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(AddTerminator(message), shown);
}

void tst_ErrorDisplay::escapingErrorIsShownAndTheLoopGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("text");
    QTest::newRow("EWriteError") << 0 << 1 << "Erreur d'écriture dans le flux.";
    QTest::newRow("EAbort shows nothing") << 1 << 0 << "";
    QTest::newRow("a C++ library error") << 2 << 1 << "vector.";
}

void tst_ErrorDisplay::escapingErrorIsShownAndTheLoopGoesOn()
{
    QFETCH(int, kind);
    QFETCH(int, boxes);
    QFETCH(QString, text);

    TApplication application;
    application.SetTitle(QStringLiteral("ULK-LEV_SELECTOR"));
    bool after = false;
    MessageBoxCloser closer;
    Dispatch([kind] {
        if (kind == 0)
            throw EWriteError(Messages::WriteError());
        if (kind == 1)
            throw EAbort(QStringLiteral("silent"));
        throw std::length_error("vector");
    });
    Dispatch([&after] { after = true; });

    // Stays false if the first handler's error kept the second from running.
    QVERIFY(after);
    QCOMPARE(closer.boxes.size(), boxes);
    // An EAbort row expects no box, so there is no first entry to look at.
    if (boxes) {
        QCOMPARE(closer.boxes[0].caption, QStringLiteral("ULK-LEV_SELECTOR"));
        QCOMPARE(closer.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(closer.boxes[0].text, text);
    }
    QVERIFY(!application.Terminated());
}

QTEST_MAIN(tst_ErrorDisplay)
#include "tst_errordisplay.moc"
