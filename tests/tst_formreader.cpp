#include "TestSupport.h"

#include "components/LogMemo.h"
#include "platform/Application.h"
#include "platform/FormReader.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QBuffer>
#include <QMetaProperty>
#include <QResource>
#include <QTest>

// A form of its own, so that a description can be read into it from a test's text.
class TTestForm : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)
    Q_PROPERTY(TLogMemo *Memo1 MEMBER Memo1)

public:
    explicit TTestForm(const QByteArray &description) : TForm(nullptr)
    {
        QBuffer buffer;
        buffer.setData(description);
        buffer.open(QIODevice::ReadOnly);
        ReadComponent(this, &buffer);
    }

    TLabel *Label1 = nullptr;
    TLogMemo *Memo1 = nullptr;
};

// The description reader: what Qt Designer writes reads to the same window, settings go
// through their setters in stored order, and what it cannot read it refuses by name.
class tst_FormReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void designerSaveReadsTheSameWindow();
    void settingsThroughSettersInStoredOrder();
    void skipsWhatDescribesNoControl();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();

private:
    std::unique_ptr<TApplication> application;
};

namespace {

QByteArray form(const QByteArray &body, const QByteArray &outside = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n"
           "<widget class=\"TTestForm\" name=\"Form1\">\n" + body + "</widget>\n" + outside + "</ui>\n";
}

QString valueText(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QFont>())
        return v.value<QFont>().toString();
    if (v.metaType() == QMetaType::fromType<QRect>()) {
        const QRect r = v.toRect();
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    if (v.metaType() == QMetaType::fromType<QStringList>())
        return v.toStringList().join(QLatin1Char('|'));
    if (v.metaType() == QMetaType::fromType<QPalette>())
        return v.value<QPalette>().color(QPalette::Window).name() + v.value<QPalette>().color(QPalette::WindowText).name();
    return v.canConvert<QString>() ? v.toString() : QStringLiteral("<%1>").arg(QLatin1String(v.typeName()));
}

// Every control with its class, parent and every property that a description can set or
// that follows from one, one line each; then the tab chain.
QStringList snapshot(QWidget *form)
{
    QStringList lines;
    QList<QWidget *> widgets{form};
    widgets += form->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QMetaObject *mo = w->metaObject();
        const QString who = QStringLiteral("%1 (%2) in %3").arg(w->objectName(), QLatin1String(mo->className()),
                                                             w->parentWidget() ? w->parentWidget()->objectName() : QString());
        lines << who;
        for (int i = 0; i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (p.metaType().flags() & QMetaType::PointerToQObject)
                lines << QStringLiteral("  %1 = %2").arg(QLatin1String(p.name()), p.read(w).value<QObject *>()
                                                                                      ? p.read(w).value<QObject *>()->objectName()
                                                                                      : QStringLiteral("null"));
            else
                lines << QStringLiteral("  %1 = %2").arg(QLatin1String(p.name()), valueText(p.read(w)));
        }
    }
    QStringList chain;
    for (QWidget *w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
        chain << w->objectName();
    lines << QStringLiteral("tab chain: ") + chain.join(QLatin1Char(' '));
    return lines;
}

} // namespace

void tst_FormReader::initTestCase()
{
    application = std::make_unique<TApplication>();
}

// The fixture is Unit1.ui opened in Qt Designer 6.4 and saved unchanged: the form's class
// element renamed, its x and y zeroed, stdset="0" on every property of ours, the properties
// reordered and every <extends> dropped.
void tst_FormReader::designerSaveReadsTheSameWindow()
{
    TForm1 stored(nullptr);
    const QStringList expected = snapshot(&stored);
    QCOMPARE(stored.pos(), QPoint(270, 258));

    Q_CLEANUP_RESOURCE(resources);
    QVERIFY(QResource::registerResource(QStringLiteral(DESIGNER_SAVED)));
    auto restore = qScopeGuard([] {
        QResource::unregisterResource(QStringLiteral(DESIGNER_SAVED));
        Q_INIT_RESOURCE(resources);
    });
    TForm1 saved(nullptr);
    const QStringList actual = snapshot(&saved);
    QVERIFY(expected.size() > 300);
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());
}

void tst_FormReader::settingsThroughSettersInStoredOrder()
{
    // MaxLines runs its rule at each assignment; the last stored value stands.
    TTestForm twice(form("<widget class=\"TLogMemo\" name=\"Memo1\">"
                         "<property name=\"MaxLines\"><number>0</number></property>"
                         "<property name=\"CheckTimeout\"><number>7</number></property>"
                         "</widget>"));
    QVERIFY(twice.Memo1);
    QCOMPARE(twice.Memo1->MaxLines(), 100);
    QCOMPARE(twice.Memo1->CheckTimeout(), 7);

    TTestForm ordered(form("<widget class=\"TLogMemo\" name=\"Memo1\">"
                           "<property name=\"MaxLines\"><number>-3</number></property>"
                           "<property name=\"MaxLines\"><number>2</number></property>"
                           "</widget>"));
    QCOMPARE(ordered.Memo1->MaxLines(), 2);

    // The pixel height as stored, and the left and top that Designer's geometry loses.
    TTestForm placed(form("<property name=\"geometry\"><rect><x>0</x><y>0</y><width>50</width><height>40</height></rect></property>"
                          "<property name=\"Left\" stdset=\"0\"><number>270</number></property>"
                          "<property name=\"Top\" stdset=\"0\"><number>258</number></property>"
                          "<property name=\"FontHeight\" stdset=\"0\"><number>-11</number></property>"
                          "<widget class=\"TLabel\" name=\"Label1\">"
                          "<property name=\"alignment\"><set>Qt::AlignRight|Qt::AlignBottom</set></property>"
                          "<property name=\"FontHeight\"><number>-16</number></property>"
                          "</widget>"));
    QCOMPARE(placed.geometry(), QRect(270, 258, 50, 40));
    QCOMPARE(placed.font().pixelSize(), 11);
    QCOMPARE(placed.FontHeight(), -11);
    QCOMPARE(placed.Label1->font().pixelSize(), 16);
    QCOMPARE(placed.Label1->alignment(), Qt::AlignRight | Qt::AlignBottom);
}

void tst_FormReader::skipsWhatDescribesNoControl()
{
    TTestForm f(form("<zorder>Label1</zorder><widget class=\"TLabel\" name=\"Label1\"/>",
                     "<class>Form1</class><customwidgets><customwidget><class>TLabel</class>"
                     "<extends>QLabel</extends></customwidget></customwidgets><resources/>"
                     "<connections><connection><sender>a</sender></connection></connections>"
                     "<layoutdefault spacing=\"6\" margin=\"11\"/><slots><slot>x()</slot></slots>"
                     "<designerdata><property name=\"gridDeltaX\"><number>10</number></property></designerdata>"));
    QVERIFY(f.Label1);
    QCOMPARE(f.Label1->parentWidget(), &f);
}

void tst_FormReader::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("message");
    QTest::newRow("a layout") << form("<layout class=\"QVBoxLayout\" name=\"l\"/>")
                              << "Élément layout non pris en charge";
    QTest::newRow("an unknown value type")
        << form("<widget class=\"TLabel\" name=\"Label1\"><property name=\"text\"><pixmap>a.png</pixmap></property></widget>")
        << "Label1.text : type de valeur pixmap inconnu";
    QTest::newRow("an unknown control class") << form("<widget class=\"TSpinEdit\" name=\"Spin1\"/>")
                                              << "Classe TSpinEdit non trouvée";
    QTest::newRow("another form's description")
        << QByteArray("<ui version=\"4.0\"><widget class=\"TForm2\" name=\"Form2\"/></ui>") << "Classe TForm2 non trouvée";
    QTest::newRow("a property the control does not have")
        << form("<widget class=\"TLabel\" name=\"Label1\"><property name=\"Checked\"><bool>true</bool></property></widget>")
        << "Label1 : propriété Checked inexistante";
    QTest::newRow("a number that is none")
        << form("<widget class=\"TLogMemo\" name=\"Memo1\"><property name=\"MaxLines\"><number>two</number></property></widget>")
        << "MaxLines : valeur two non valide";
    QTest::newRow("a set key that does not exist")
        << form("<widget class=\"TLabel\" name=\"Label1\"><property name=\"alignment\"><set>Qt::AlignMiddle</set></property></widget>")
        << "alignment : valeur Qt::AlignMiddle non valide";
    QTest::newRow("a value of the wrong kind")
        << form("<widget class=\"TLabel\" name=\"Label1\"><property name=\"AutoSize\"><rect><x>1</x></rect></property></widget>")
        << "Label1.AutoSize : valeur non valide";
    QTest::newRow("a tab stop naming no control")
        << form("", "<tabstops><tabstop>Button9</tabstop></tabstops>") << "Composant Button9 non trouvé";
    QTest::newRow("a setter's own refusal") << form("<property name=\"Color\"><string>clHotPink</string></property>")
                                            << "Form1 : couleur inconnue clHotPink";
    QTest::newRow("not well formed") << form("<widget class=\"TLabel\" name=\"Label1\">") << "Erreur de lecture du flux";
    QTest::newRow("no window at all") << QByteArray("<ui version=\"4.0\"></ui>") << "Erreur de lecture du flux";
}

void tst_FormReader::refusesWhatItCannotRead()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, message);
    try {
        TTestForm f(description);
        QFAIL("the description was read");
    } catch (const EReadError &e) {
        QCOMPARE(e.Message(), message);
    }
}

QTEST_MAIN(tst_FormReader)
#include "tst_formreader.moc"
