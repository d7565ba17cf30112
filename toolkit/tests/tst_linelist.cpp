#include "Classes.h"

#include <QTest>

// The line list's rules: CR LF line ends, the empty remainder after a final CR LF is no
// line, Add() after a last line without its CR LF, Delete(0) of the first line only.
class tst_LineList : public QObject
{
    Q_OBJECT

private slots:
    void countAndText_data();
    void countAndText();
    void add_data();
    void add();
    void deleteFirstLine_data();
    void deleteFirstLine();
    void clearEmptiesTheList();
    void bracketsNestAndAnnounceOnce();
};

void tst_LineList::countAndText_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("two lines, final CR LF") << "A\r\nB\r\n" << 2 << "A\r\nB\r\n";
    QTest::newRow("last line without CR LF") << "A\r\nB" << 2 << "A\r\nB\r\n";
    QTest::newRow("one empty line") << "\r\n" << 1 << "\r\n";
    // Only the pair CR LF splits the text, so these five characters stay one line, and Text()
    // appends the pair that was lacking.
    QTest::newRow("lone LF and CR are no line end") << "A\nB\rC" << 1 << "A\nB\rC\r\n";
}

void tst_LineList::countAndText()
{
    QFETCH(QString, raw);
    QFETCH(int, count);
    QFETCH(QString, text);
    TStrings lines;
    lines.SetText(raw);
    QCOMPARE(lines.Count(), count);
    QCOMPARE(lines.Text(), text);
}

void tst_LineList::add_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position");
    QTest::newRow("to an empty list") << ""
                                      << "A"
                                      << "A\r\n"
                                      << 1 << 0;
    QTest::newRow("after a final CR LF") << "A\r\n"
                                         << "B"
                                         << "A\r\nB\r\n"
                                         << 2 << 1;
    QTest::newRow("after a last line without CR LF") << "A"
                                                     << "B"
                                                     << "A\r\nB\r\n"
                                                     << 2 << 1;
    QTest::newRow("an empty line") << "A\r\n"
                                   << ""
                                   << "A\r\n\r\n"
                                   << 2 << 1;
    QTest::newRow("text holding CR LF adds two lines") << ""
                                                       << "X\r\nY"
                                                       << "X\r\nY\r\n"
                                                       << 2 << 0;
}

void tst_LineList::add()
{
    QFETCH(QString, raw);
    QFETCH(QString, added);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, position);
    TStrings lines;
    lines.SetText(raw);
    QCOMPARE(lines.Add(added), position);
    QCOMPARE(lines.Text(), text);
    QCOMPARE(lines.Count(), count);
    // Section -1 is what follows the last CR LF of the added text: Y for the row that adds X and
    // Y, the whole text where it holds no pair.
    QCOMPARE(lines.Strings(count - 1), added.section(QStringLiteral("\r\n"), -1));
}

void tst_LineList::deleteFirstLine_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("three lines") << "A\r\nB\r\nC\r\n"
                                 << "B\r\nC\r\n";
    QTest::newRow("the only line, with CR LF") << "A\r\n"
                                               << "";
    QTest::newRow("the only line, without CR LF") << "A"
                                                  << "";
    QTest::newRow("first of two, last without CR LF") << "A\r\nB"
                                                      << "B\r\n";
    QTest::newRow("empty list stays empty") << ""
                                            << "";
}

void tst_LineList::deleteFirstLine()
{
    QFETCH(QString, raw);
    QFETCH(QString, text);
    TStrings lines;
    lines.SetText(raw);
    lines.Delete(0);
    QCOMPARE(lines.Text(), text);
}

void tst_LineList::clearEmptiesTheList()
{
    TStrings lines;
    lines.SetText(QStringLiteral("A\r\nB"));
    lines.Clear();
    QCOMPARE(lines.Count(), 0);
    QCOMPARE(lines.Text(), QString());
}

void tst_LineList::bracketsNestAndAnnounceOnce()
{
    TStrings lines;
    int changes = 0;
    lines.OnChange = [&changes](QObject *) { ++changes; };

    lines.Add(QStringLiteral("A"));
    QCOMPARE(changes, 1);

    lines.BeginUpdate();
    lines.BeginUpdate();
    lines.Add(QStringLiteral("B"));
    lines.Delete(0);
    // The inner EndUpdate only takes the depth from 2 to 1, so the Add and Delete before it stay
    // unannounced.
    lines.EndUpdate();
    QCOMPARE(changes, 1);
    QCOMPARE(lines.UpdateCount(), 1);
    lines.Add(QStringLiteral("C"));
    // Closing the outer bracket reports the three held changes, Add, Delete and Add, as a single
    // call.
    lines.EndUpdate();
    QCOMPARE(changes, 2);
    QCOMPARE(lines.UpdateCount(), 0);
    QCOMPARE(lines.Text(), QStringLiteral("B\r\nC\r\n"));
}

QTEST_APPLESS_MAIN(tst_LineList)
#include "tst_linelist.moc"
