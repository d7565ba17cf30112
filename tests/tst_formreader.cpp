/*
 * Feeds descriptions to the reader and checks the window or the refusal that results. They come
 * from two sources: form() and compiled() turn Designer's XML into the stored form, while the
 * damaged-stream tests put the bytes together by hand or cut the real file short. Either way the
 * stream goes to the constructor of TTestForm, which reads it into itself, so a refusal arrives as
 * an exception from that constructor. The Designer comparison instead builds TForm1 twice,
 * swapping the resource it reads in between.
 */
#include "TestSupport.h"

#include "components/LogMemo.h"
#include "toolkit/Application.h"
#include "description/FormReader.h"
#include "description/FormStream.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/SysUtils.h"
#include "tools/FormCompiler.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QBuffer>
#include <QMetaProperty>
#include <QResource>
#include <QTest>
#include <QtEndian>

// The stored form of a description written as Designer writes it.
QByteArray compiled(const QByteArray &ui)
{
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    const QByteArray stream = CompileForm(&buffer, QStringLiteral("test.ui"), &error);
    // The conversion has to succeed even for the descriptions meant to be refused, so that the
    // refusal tested is the reader's and not the converter's.
    if (stream.isEmpty())
        qFatal("the test's description does not convert: %s", qPrintable(error));
    return stream;
}

// A form of its own that declares one label, so that a description can be read into it. It
// takes the window's own description too, under its class name.
class TTestForm : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)

public:
    // Reading happens in this class's own constructor body. By then the meta-object is
    // TTestForm's, with its Label1 property, and the null initialiser of Label1 has already run,
    // so it cannot wipe out the pointer that the reader sets.
    explicit TTestForm(const QByteArray &stream) : TForm(nullptr) { ReadComponent(this, stream); }

    // The window's own description names this handler for Button1; with it here, that description
    // can be read into this form as well.
    Q_INVOKABLE void Button1Click(QObject *) {}

    TLabel *Label1 = nullptr;
};

// The description reader: what Qt Designer writes reads to the same window, settings go
// through their setters in stored order, and what it cannot read (a damaged stream, a class,
// property or control that is not there, a value of the wrong kind) it refuses by name.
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
    void damagedStream_data();
    void damagedStream();
    void everyCutOfTheWindowIsRefused();

private:
    std::unique_ptr<TApplication> application;
};

namespace {

const QByteArray label1 = "<widget class=\"TLabel\" name=\"Label1\"/>";

// A description of the test form; Label1, which the form declares, follows the body's
// controls unless the body holds one.
QByteArray form(const QByteArray &body, const QByteArray &outside = {})
{
    // A description without the declared Label1 is refused, so one is added unless the body brings
    // its own. The search is for the quoted name attribute, so the name in a zorder element does
    // not count.
    const QByteArray declared = body.contains("name=\"Label1\"") ? QByteArray() : label1;
    return compiled("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n"
                    "<widget class=\"TTestForm\" name=\"Form1\">\n" + body + declared + "</widget>\n" + outside + "</ui>\n");
}

// Gives a property value as text for the snapshots to compare. Of a palette only the two colours
// that descriptions set are written, and a type with no text form appears as its type name alone.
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
            // Pointers are written as object names, because two windows hold the same controls at
            // different addresses.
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
    // The reader finds control classes by name, and the descriptions below use TLogMemo.
    RegisterClasses<TLogMemo>();
}

// The fixture is Unit1.ui opened in Qt Designer 6.4 and saved unchanged: the form's class
// element renamed, its x and y zeroed, stdset="0" on every property of ours, the properties
// reordered and every <extends> dropped.
void tst_FormReader::designerSaveReadsTheSameWindow()
{
    TForm1 stored(nullptr);
    const QStringList expected = snapshot(&stored);
    // The saved file has x and y zeroed, so this place can only come through from Left and Top.
    QCOMPARE(stored.pos(), QPoint(270, 258));

    // The built-in resource has to go before the saved one is registered, so that the next TForm1
    // finds the saved description where it looks for its own. The first window was made before the
    // swap.
    Q_CLEANUP_RESOURCE(window);
    QVERIFY(QResource::registerResource(QStringLiteral(DESIGNER_SAVED)));
    // A failed QCOMPARE returns at once, so a scope guard puts the built-in description back on
    // that path too.
    auto restore = qScopeGuard([] {
        QResource::unregisterResource(QStringLiteral(DESIGNER_SAVED));
        Q_INIT_RESOURCE(window);
    });
    TForm1 saved(nullptr);
    const QStringList actual = snapshot(&saved);
    // Guards against two snapshots that agree only because they are nearly empty.
    QVERIFY(expected.size() > 300);
    // Lines are compared before the counts, so that a failure names the first property that
    // differs.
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
    auto *memo = twice.findChild<TLogMemo *>(QStringLiteral("Memo1"));
    QVERIFY(memo);
    // A stored 0 does not stay 0: the setter turns it into 100, which shows that the value went
    // through the setter and not straight into the field.
    QCOMPARE(memo->MaxLines(), 100);
    QCOMPARE(memo->CheckTimeout(), 7);

    TTestForm ordered(form("<widget class=\"TLogMemo\" name=\"Memo1\">"
                           "<property name=\"MaxLines\"><number>-3</number></property>"
                           "<property name=\"MaxLines\"><number>2</number></property>"
                           "</widget>"));
    // The later 2 wins over the earlier -3; a reader that reordered or merged repeated settings
    // could end elsewhere.
    QCOMPARE(ordered.findChild<TLogMemo *>(QStringLiteral("Memo1"))->MaxLines(), 2);

    // The pixel height as stored, and the left and top that Designer's geometry loses.
    TTestForm placed(form("<property name=\"geometry\"><rect><x>0</x><y>0</y><width>50</width><height>40</height></rect></property>"
                          "<property name=\"Left\" stdset=\"0\"><number>270</number></property>"
                          "<property name=\"Top\" stdset=\"0\"><number>258</number></property>"
                          "<property name=\"FontHeight\" stdset=\"0\"><number>-11</number></property>"
                          "<widget class=\"TLabel\" name=\"Label1\">"
                          "<property name=\"alignment\"><set>Qt::AlignRight|Qt::AlignBottom</set></property>"
                          "<property name=\"FontHeight\"><number>-16</number></property>"
                          "</widget>"));
    // The geometry puts the form at 0,0 and the later Left and Top move it to 270,258, leaving the
    // size at 50 by 40.
    QCOMPARE(placed.geometry(), QRect(270, 258, 50, 40));
    QCOMPARE(placed.font().pixelSize(), 11);
    // A negative height gives the font's size in pixels: -11 is stored, the font has 11, and the
    // property still reads back as -11.
    QCOMPARE(placed.FontHeight(), -11);
    QCOMPARE(placed.Label1->font().pixelSize(), 16);
    QCOMPARE(placed.Label1->alignment(), Qt::AlignRight | Qt::AlignBottom);
}

void tst_FormReader::skipsWhatDescribesNoControl()
{
    // The connection's sender "a" names no control, yet the description has to be read: these
    // elements are passed over, not looked up.
    TTestForm f(form("<zorder>Label1</zorder>" + label1,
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
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown control class") << form("<widget class=\"TSpinEdit\" name=\"Spin1\"/>")
                                              << "Classe TSpinEdit non trouvée";
    // Compiled directly, because form() would name the test form's own class.
    QTest::newRow("another form's description")
        << compiled("<ui version=\"4.0\"><widget class=\"TForm2\" name=\"Form2\"/></ui>") << "Classe TForm2 non trouvée";
    QTest::newRow("a property the control does not have")
        << form("<widget class=\"TLabel\" name=\"Label1\"><property name=\"Checked\"><bool>true</bool></property></widget>")
        << "Label1.Checked : propriété inexistante";
    QTest::newRow("text where a number belongs")
        << form("<widget class=\"TLogMemo\" name=\"Memo1\"><property name=\"MaxLines\"><string>two</string></property></widget>")
        << "Memo1.MaxLines : valeur de type chaîne non valide";
    QTest::newRow("a set key that does not exist")
        << form("<widget class=\"TLabel\" name=\"Label1\"><property name=\"alignment\"><set>Qt::AlignMiddle</set></property></widget>")
        << "Label1.alignment : valeur Qt::AlignMiddle non valide";
    QTest::newRow("a rectangle where a boolean belongs")
        << form("<widget class=\"TLabel\" name=\"Label1\"><property name=\"AutoSize\"><rect><x>1</x></rect></property></widget>")
        << "Label1.AutoSize : valeur de type rectangle non valide";
    QTest::newRow("text where picture data belong")
        << form("<widget class=\"TImage\" name=\"Image1\"><property name=\"Picture\"><string>0a</string></property></widget>")
        << "Image1.Picture : valeur de type chaîne non valide";
    // The cstring element carries picture data, which is why the message speaks of an image.
    QTest::newRow("picture data where text belongs")
        << form("<widget class=\"TLabel\" name=\"Label1\"><property name=\"text\"><cstring>0a</cstring></property></widget>")
        << "Label1.text : valeur de type image non valide";
    // Each number fits an int, but left plus width would be 4000000000, past the largest int,
    // 2147483647. The reader must refuse the value before such a sum is made.
    QTest::newRow("a place beyond any widget's size")
        << form("<property name=\"geometry\"><rect><x>2000000000</x><width>2000000000</width></rect></property>")
        << "Form1.geometry : valeur 2000000000 hors limites";
    QTest::newRow("a font of no size")
        << form("<property name=\"font\"><font><pointsize>0</pointsize></font></property>")
        << "Form1.font : taille de police 0 non valide";
    QTest::newRow("a tab stop naming no control")
        << form("", "<tabstops><tabstop>Button9</tabstop></tabstops>") << "Composant Button9 non trouvé";
    QTest::newRow("a setter's own refusal") << form("<property name=\"Color\"><string>clHotPink</string></property>")
                                            << "Form1 : couleur inconnue clHotPink";
    // Bypasses form(), which would supply the missing Label1.
    QTest::newRow("a declared control missing")
        << compiled("<ui version=\"4.0\"><widget class=\"TTestForm\" name=\"Form1\"/></ui>") << "Composant Label1 non trouvé";
    // The name alone is not enough: a button called Label1 cannot fill a field declared as TLabel,
    // so it counts as not found.
    QTest::newRow("a declared control of another class")
        << compiled("<ui version=\"4.0\"><widget class=\"TTestForm\" name=\"Form1\">"
                    "<widget class=\"TButton\" name=\"Label1\"/></widget></ui>")
        << "Composant Label1 non trouvé";
}

void tst_FormReader::refusesWhatItCannotRead()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    // DescriptionError and Exception spell their accessor differently, so each has a handler of
    // its own; both are held to the exact text.
    try {
        TTestForm f(stream);
        QFAIL("the description was read");
    } catch (const DescriptionError &e) {
        QCOMPARE(e.message(), message);
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), message);
    }
}

namespace {

// Counts in the stream are four bytes, lowest byte first, whatever the machine's own order.
QByteArray u32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A string is its byte count followed by its bytes, with no terminator: "Left" takes 4 + 4 = 8
// bytes.
QByteArray str(const QByteArray &s)
{
    return u32(quint32(s.size())) + s;
}

// Five bytes: the signature and one byte of version.
const QByteArray header = QByteArray("ULKF") + char(FormStream::Version);
// The test form with Label1 and no tab stops, byte by byte.
const QByteArray label = str("TLabel") + str("Label1") + char(FormStream::End);
// Takes 13 + 9 = 22 bytes, so the first item after the header and this stands at offset 27, the
// base of the offsets expected below.
const QByteArray emptyWindow = str("TTestForm") + str("Form1");

} // namespace

void tst_FormReader::damagedStream_data()
{
    using namespace FormStream;
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");
    // The final zero is the count of tab stops, which follows the form's end marker. The whole
    // comes to 54 bytes.
    const QByteArray good = header + emptyWindow + char(Child) + label + char(End) + u32(0);
    // An empty message means that the stream must be read. If this row failed, the hand-made bytes
    // would be wrong and the refusals below would prove little.
    QTest::newRow("well formed (the table's own check)") << good << QString();
    QTest::newRow("empty") << QByteArray() << "Erreur de lecture du flux : signature inconnue (octet 0)";
    QTest::newRow("a bad signature") << "ULKX" + good.mid(4) << "Erreur de lecture du flux : signature inconnue (octet 0)";
    // The version byte is at offset 4; the message gives the offset just after it.
    QTest::newRow("another version") << QByteArray("ULKF\x02") + good.mid(5)
                                     << "Erreur de lecture du flux : version 2 inconnue (octet 5)";
    QTest::newRow("an unknown item") << header + emptyWindow + char(7)
                                     << "Erreur de lecture du flux : marque 0x07 inconnue (octet 27)";
    // The mark at 27 and the 8 bytes of "Left" put the kind byte at 36.
    QTest::newRow("an unknown value kind") << header + emptyWindow + char(Property) + str("Left") + char(42)
                                           << "Erreur de lecture du flux : genre de valeur 0x2a inconnu (octet 36)";
    QTest::newRow("a boolean that is neither")
        << header + emptyWindow + char(Child) + str("TImage") + str("Image1") + char(Property) + str("Stretch")
               + char(Boolean) + char(2)
        << "Erreur de lecture du flux : booléen non valide (octet 61)";
    QTest::newRow("a string longer than what is left")
        << header + u32(1000) + "TTestForm" << "Erreur de lecture du flux : fin des données (octet 9)";
    // The count is chosen to wrap: 9 + 0xfffffffc is 5 in 32 bits, which would pass a check that
    // adds before comparing with the stream's length.
    QTest::newRow("a string count near 2^32") << header + u32(0xfffffffc) + "TTestForm"
                                              << "Erreur de lecture du flux : fin des données (octet 9)";
    QTest::newRow("a picture count past the end")
        << header + emptyWindow + char(Child) + str("TImage") + str("Image1") + char(Property) + str("Picture")
               + char(Picture) + u32(0x7fffffff) + "abc"
        << "Erreur de lecture du flux : fin des données (octet 65)";
    // At four bytes for each string's count, 0x40000000 strings need 2^32 bytes, which is 0 in 32
    // bits. The list must be refused for lack of data, not given room on the strength of its
    // count.
    QTest::newRow("a string list count past the end")
        << header + emptyWindow + char(Child) + str("TLabel") + str("Label1") + char(Property) + str("text")
               + char(StringList) + u32(0x40000000)
        << "Erreur de lecture du flux : fin des données (octet 62)";
    QTest::newRow("a tab stop count past the end") << header + emptyWindow + char(Child) + label + char(End) + u32(5)
                                                   << "Erreur de lecture du flux : fin des données (octet 54)";
    QTest::newRow("no end marker") << header + emptyWindow + char(Child) + label
                                   << "Erreur de lecture du flux : fin des données (octet 49)";
    QTest::newRow("data after the end") << good + "x" << "Erreur de lecture du flux : données après la fin (octet 54)";
    QByteArray deep = header + emptyWindow;
    // No end markers are needed, since the depth is refused on the way down. Box0 to Box9 take 22
    // bytes each and Box10 to Box14 take 23, so 27 + 220 + 115 = 362, and the mark that opens
    // Box15 brings the offset to 363.
    for (int i = 0; i < MaxDepth; ++i)
        deep += char(Child) + str("TGroupBox") + str("Box" + QByteArray::number(i));
    QTest::newRow("controls nested too deep") << deep << "Erreur de lecture du flux : composants imbriqués trop profondément (octet 363)";
}

// Each is refused with what was met and where, and never read past its end.
void tst_FormReader::damagedStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    // A copy of its own, so that a sanitizer sees any read past the end.
    const QByteArray exact(stream.constData(), stream.size());
    try {
        TTestForm f(exact);
        // Reached only when nothing was thrown, so any row that expects a message fails here.
        QVERIFY2(message.isEmpty(), "the stream was read");
        QVERIFY(f.Label1);
    } catch (const DescriptionError &e) {
        QCOMPARE(e.message(), message);
    }
}

// The window's own stored description, read into the test form, cut at every length up to
// 200 bytes and at every seventh after: each cut is refused as a damaged stream.
void tst_FormReader::everyCutOfTheWindowIsRefused()
{
    QFile stored(QStringLiteral(STORED_FORM));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QByteArray whole = stored.readAll();
    const QByteArray windowClass = str("TForm1");
    QVERIFY(whole.mid(header.size(), windowClass.size()) == windowClass);
    // The test form accepts a description only under its own class name. Count and name are
    // replaced together, 10 bytes by 13, so the string stays well formed.
    whole.replace(header.size(), windowClass.size(), str("TTestForm"));
    QVERIFY(whole.size() > 3000);
    // The uncut description has to read first; otherwise the refusals below could have another
    // cause than the cut.
    QCOMPARE(TTestForm(whole).findChildren<QWidget *>().size() > 20, true);
    // Goes byte by byte up to 200 and then by sevens, and stops short of the full length, which is
    // no cut.
    for (qsizetype length = 0; length < whole.size(); length += length < 200 ? 1 : 7) {
        const QByteArray cut(whole.constData(), length);
        try {
            TTestForm form(cut);
            QFAIL(qPrintable(QStringLiteral("cut at %1 bytes, the description was read").arg(length)));
        } catch (const DescriptionError &e) {
            // Only the opening words are compared, as the reason and the offset change with the
            // cut. They still tell a damaged stream from a refusal over a class or a property.
            QVERIFY2(e.message().startsWith(QStringLiteral("Erreur de lecture du flux : ")), qPrintable(e.message()));
        }
    }
}

QTEST_MAIN(tst_FormReader)
#include "tst_formreader.moc"
