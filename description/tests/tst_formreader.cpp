#include "TestControls.h"
#include "TestStreams.h"

#include "FormReader.h"
#include "FormStream.h"

#include <QResource>
#include <QTest>

// The description reader with controls of the test's own: a window that the build's converter
// wrote reads with every kind of setting, through the setters in stored order, and with no
// more controls than it describes; what it cannot read (a damaged stream, a class, property,
// handler or control that is not there, a value of the wrong kind) it refuses by name, and
// what a setter throws passes through.
class tst_FormReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsEveryKindOfSetting();
    void settingsThroughSettersInStoredOrder();
    void skipsWhatDescribesNoControl();
    void noResource();
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void damagedStream_data();
    void damagedStream();
    void everyCutOfTheWindowIsRefused();
};

namespace {

using namespace Write;

// The window as the build converted forms/window.ui.
QByteArray storedWindow()
{
    // The bytes are copied as stored, with no inflating, so the resource has to be embedded
    // uncompressed. The copy can then be cut freely.
    const QResource resource(QStringLiteral(":/TESTFORM"));
    return QByteArray(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
}

// The test form's description with the given items; Label1, which the form declares,
// follows them.
QByteArray form(const QByteArray &items, const QList<QByteArray> &stops = {})
{
    // Label1 is added here so that a row about something else does not end in the refusal for a
    // missing declared control. Being last, it also leaves the given items to be read first.
    return stream(component("TestForm", "Form1", items + child(component("Caption", "Label1"))), stops);
}

QByteArray control(const QByteArray &className, const QByteArray &name, const QByteArray &items)
{
    // The control under test sits beside Label1, directly in the form.
    return form(child(component(className, name, items)));
}

QByteArray label(const QByteArray &items)
{
    // The items go into Label1 itself, which is the form's one control here, so form() and its
    // second Label1 are not used.
    return stream(component("TestForm", "Form1", child(component("Caption", "Label1", items))));
}

} // namespace

void tst_FormReader::initTestCase()
{
    // Without this, every description with a control in it would be refused for an unknown class.
    RegisterTestControls();
}

void tst_FormReader::readsEveryKindOfSetting()
{
    // The form is on the stack and owns the controls read into it, so they go when the test ends,
    // and the pointers found below must not outlive it.
    TestForm form;
    ReadComponentRes(&form, QStringLiteral("TestForm"));

    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.size(), QSize(300, 200));
    QCOMPARE(form.font().family(), QStringLiteral("Courier"));
    QCOMPARE(form.font().pointSize(), 9);
    QCOMPARE(form.Color(), QStringLiteral("clWindow"));

    auto *box = form.findChild<Box *>(QStringLiteral("Box1"));
    QVERIFY(box);
    QCOMPARE(box->geometry(), QRect(8, 8, 200, 100));
    QCOMPARE(box->title(), QStringLiteral("Réglages"));
    auto *counter = form.findChild<Counter *>(QStringLiteral("Counter1"));
    QVERIFY(counter);
    // The parent shows that nesting is kept: Counter1 belongs to the box, not directly to the
    // form.
    QCOMPARE(counter->parentWidget(), box);
    // The empty middle line must survive, so a list of three may not come back as two.
    QCOMPARE(counter->Lines(), QStringList({"un", "", "trois"}));

    // The declared field is bound to the control of its name.
    QVERIFY(form.Label1);
    QCOMPARE(form.Label1, form.findChild<Caption *>(QStringLiteral("Label1")));
    QCOMPARE(form.Label1->geometry(), QRect(8, 120, 150, 13));
    QCOMPARE(form.Label1->text(), QStringLiteral("Libellé"));
    QCOMPARE(form.Label1->alignment(), Qt::AlignRight | Qt::AlignBottom);
    QCOMPARE(form.Label1->textFormat(), Qt::PlainText);
    QVERIFY(form.Label1->wordWrap());
    QVERIFY(!form.Label1->AutoSize());
    // Only what a font stores is set; family and size still come from the window.
    QVERIFY(form.Label1->font().bold());
    QVERIFY(form.Label1->font().italic());
    QCOMPARE(form.Label1->font().family(), QStringLiteral("Courier"));
    QCOMPARE(form.Label1->font().pointSize(), 9);

    auto *picture = form.findChild<Picture *>(QStringLiteral("Picture1"));
    QVERIFY(picture);
    // These bytes include a zero and values above 7f, so the comparison holds only if the data
    // pass through as bytes and not as text.
    QCOMPARE(picture->Data(), QByteArray::fromHex("0affd8ffe000"));
    QVERIFY(picture->Stretch());

    auto *button1 = form.findChild<Button *>(QStringLiteral("Button1"));
    auto *button2 = form.findChild<Button *>(QStringLiteral("Button2"));
    auto *button3 = form.findChild<Button *>(QStringLiteral("Button3"));
    QVERIFY(button1 && button2 && button3);
    // The property holds the handler's name as text; the reader has checked that the form has such
    // a slot.
    QCOMPARE(button1->OnClick, QStringLiteral("Button1Click"));
    QCOMPARE(button2->text(), QStringLiteral("Deux"));
    // The stored tab stops put Button3, made last, between the other two.
    QCOMPARE(button1->nextInFocusChain(), button3);
    QCOMPARE(button3->nextInFocusChain(), button2);
}

void tst_FormReader::settingsThroughSettersInStoredOrder()
{
    TestForm window;
    ReadComponentRes(&window, QStringLiteral("TestForm"));
    auto *counter = window.findChild<Counter *>(QStringLiteral("Counter1"));
    QVERIFY(counter);
    // Maximum is stored twice and both calls must reach the setter. The first leaves 100, since 0
    // is not accepted as a maximum, and the second replaces it with 2. The doubled bar in Lines is
    // the empty middle string.
    QCOMPARE(counter->calls, QStringList({"Maximum=0", "Step=7", "Lines=un||trois", "Maximum=2"}));
    QCOMPARE(counter->Maximum(), 2);
    // Left and Top come after the geometry, whose place they override.
    QCOMPARE(window.pos(), QPoint(270, 258));

    // The setter's rule runs: a member written directly would hold -3.
    TestForm ruled;
    ReadComponent(&ruled, control("Counter", "Counter1", setting("Maximum", integer(-3))));
    QCOMPARE(ruled.findChild<Counter *>(QStringLiteral("Counter1"))->Maximum(), 100);

    // The other way round, the geometry's place stands.
    TestForm reversed;
    // Left moves the form to x = 270 first, then the geometry sets x = 1. Any reordering by the
    // reader, such as applying geometry first, would leave 270.
    ReadComponent(&reversed, form(setting("Left", integer(270)) + setting("geometry", rect(1, 2, 30, 40))));
    QCOMPARE(reversed.geometry(), QRect(1, 2, 30, 40));
}

// The converter drops the class element, z-order, custom widget declarations, connections,
// layout defaults, slots and Designer's data: the window holds the described controls only,
// and Designer's connection is not made.
void tst_FormReader::skipsWhatDescribesNoControl()
{
    TestForm form;
    ReadComponentRes(&form, QStringLiteral("TestForm"));
    QStringList controls;
    const auto children = form.findChildren<QWidget *>();
    for (const QWidget *w : children)
        controls << QStringLiteral("%1 %2 in %3")
                        .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                             w->parentWidget()->objectName());
    QCOMPARE(controls,
             QStringList({"Box Box1 in Form1", "Counter Counter1 in Box1", "Caption Label1 in Form1",
                          "Picture Picture1 in Form1", "Button Button1 in Form1", "Button Button2 in Form1",
                          "Button Button3 in Form1"}));
    form.show();
    form.findChild<Button *>(QStringLiteral("Button1"))->click();
    QVERIFY(form.isVisible());
}

void tst_FormReader::noResource()
{
    TestForm form;
    try {
        ReadComponentRes(&form, QStringLiteral("Form9"));
        // QFAIL records the failure and leaves the function, so a read that throws nothing cannot
        // pass unnoticed.
        QFAIL("a description was read");
    } catch (const DescriptionError &e) {
        QCOMPARE(e.kind(), DescriptionError::NoResource);
        // The message gives the class name as the caller wrote it, not the capitals of the
        // resource's name.
        QCOMPARE(e.message(), QStringLiteral("Ressource Form9 non trouvée"));
    }
}

void tst_FormReader::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown control class")
        << form(child(component("SpinEdit", "Spin1"))) << "Classe SpinEdit non trouvée";
    QTest::newRow("another form's description")
        << stream(component("OtherForm", "Form2")) << "Classe OtherForm non trouvée";
    QTest::newRow("a property the control does not have")
        << label(setting("Checked", boolean(true))) << "Label1.Checked : propriété inexistante";
    QTest::newRow("a property that cannot be written")
        << form(setting("x", integer(3))) << "Form1.x : propriété inexistante";
    QTest::newRow("text where a number belongs") << control("Counter", "Counter1", setting("Maximum", string("two")))
                                                 << "Counter1.Maximum : valeur de type chaîne non valide";
    QTest::newRow("a set key that does not exist") << label(setting("alignment", set("Qt::AlignMiddle")))
                                                   << "Label1.alignment : valeur Qt::AlignMiddle non valide";
    QTest::newRow("an enumeration key that does not exist") << label(setting("textFormat", enumeration("Qt::BoldText")))
                                                            << "Label1.textFormat : valeur Qt::BoldText non valide";
    QTest::newRow("a set where no set belongs")
        << label(setting("text", set("Qt::AlignLeft"))) << "Label1.text : valeur Qt::AlignLeft non valide";
    QTest::newRow("a rectangle where a boolean belongs")
        << label(setting("AutoSize", rect(1, 0, 0, 0))) << "Label1.AutoSize : valeur de type rectangle non valide";
    QTest::newRow("text where picture data belong") << control("Picture", "Picture1", setting("Picture", string("0a")))
                                                    << "Picture1.Picture : valeur de type chaîne non valide";
    QTest::newRow("picture data where text belongs")
        << label(setting("text", picture("0a"))) << "Label1.text : valeur de type image non valide";
    QTest::newRow("a place beyond any widget's size") << form(setting("geometry", rect(2000000000, 0, 2000000000, 0)))
                                                      << "Form1.geometry : valeur 2000000000 hors limites";
    QTest::newRow("a number just below any widget's size")
        << control("Counter", "Counter1", setting("Step", integer(-QWIDGETSIZE_MAX - 1)))
        << "Counter1.Step : valeur -16777216 hors limites";
    QTest::newRow("a font of no size") << form(setting("font", pointSize(0)))
                                       << "Form1.font : taille de police 0 non valide";
    QTest::newRow("a tab stop naming no control") << form({}, {"Button9"}) << "Composant Button9 non trouvé";
    QTest::newRow("a handler that is no slot of the form")
        << control("Button", "Button1", setting("OnClick", string("Button9Click")))
        << "Méthode Button9Click non trouvée";
    QTest::newRow("a handler that takes no sender")
        << control("Button", "Button1", setting("OnClick", string("Refresh"))) << "Méthode Refresh non trouvée";
    QTest::newRow("a setter's own refusal: an unknown colour")
        << form(setting("Color", string("clHotPink"))) << "SetterError: couleur inconnue clHotPink";
    QTest::newRow("a declared control missing")
        << stream(component("TestForm", "Form1")) << "Composant Label1 non trouvé";
    QTest::newRow("a declared control of another class")
        << stream(component("TestForm", "Form1", child(component("Button", "Label1"))))
        << "Composant Label1 non trouvé";
}

void tst_FormReader::refusesWhatItCannotRead()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    TestForm form;
    try {
        ReadComponent(&form, stream);
        QFAIL("the description was read");
    } catch (const DescriptionError &e) {
        QCOMPARE(e.kind(), DescriptionError::Unreadable);
        QCOMPARE(e.message(), message);
    } catch (const SetterError &e) {
        // A setter's message wrapped in a DescriptionError would arrive without the prefix and
        // fail in the other branch, so the row also proves that the exception's type is kept.
        QCOMPARE(QStringLiteral("SetterError: ") + e.message(), message);
    }
}

void tst_FormReader::damagedStream_data()
{
    using namespace FormStream;
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");
    const auto damaged = [](const char *what, qsizetype at) {
        return QStringLiteral("Erreur de lecture du flux : %1 (octet %2)").arg(QString::fromUtf8(what)).arg(at);
    };
    // The form opened, before its first item; then Label1 and the form's end.
    const QByteArray opened = header() + str("TestForm") + str("Form1");
    const QByteArray closed = opened + child(component("Caption", "Label1")) + char(End);
    const QByteArray good = closed + u32(0);
    QTest::newRow("well formed (the table's own check)") << good << QString();

    QTest::newRow("empty") << QByteArray() << damaged("signature inconnue", 0);
    QTest::newRow("a signature cut short") << QByteArray("ULK") << damaged("signature inconnue", 0);
    QTest::newRow("a bad signature") << "ULKX" + good.mid(4) << damaged("signature inconnue", 0);
    QTest::newRow("no version") << good.left(4) << damaged("fin des données", 4);
    QTest::newRow("another version") << good.left(4) + char(2) + good.mid(5) << damaged("version 2 inconnue", 5);
    QTest::newRow("an unknown item") << opened + char(7) << damaged("marque 0x07 inconnue", opened.size());

    const QByteArray left = opened + char(Property) + str("Left");
    QTest::newRow("an unknown value kind") << left + char(42) << damaged("genre de valeur 0x2a inconnu", left.size());
    const QByteArray stretch
        = opened + char(Child) + str("Picture") + str("Picture1") + char(Property) + str("Stretch") + char(Boolean);
    QTest::newRow("a boolean that is neither") << stretch + char(2) << damaged("booléen non valide", stretch.size());
    const QByteArray font = opened + char(Property) + str("font") + char(Font);
    QTest::newRow("a font field that does not exist")
        << font + char(16) << damaged("police non valide", font.size() + 1);

    QTest::newRow("a string longer than what is left")
        << header() + u32(1000) + "TestForm" << damaged("fin des données", header().size() + 4);
    QTest::newRow("a string count near 2^32")
        << header() + u32(0xfffffffc) + "TestForm" << damaged("fin des données", header().size() + 4);
    const QByteArray pictureCount = opened + char(Child) + str("Picture") + str("Picture1") + char(Property)
        + str("Picture") + char(FormStream::Picture) + u32(0x7fffffff);
    QTest::newRow("a picture count past the end")
        << pictureCount + "abc" << damaged("fin des données", pictureCount.size());
    const QByteArray listCount = opened + char(Child) + str("Counter") + str("Counter1") + char(Property) + str("Lines")
        + char(StringList) + u32(0x40000000);
    QTest::newRow("a string list count past the end") << listCount << damaged("fin des données", listCount.size());
    QTest::newRow("a tab stop count past the end") << closed + u32(5) << damaged("fin des données", closed.size() + 4);
    QTest::newRow("no end marker") << closed.chopped(1) << damaged("fin des données", closed.size() - 1);
    QTest::newRow("data after the end") << good + "x" << damaged("données après la fin", good.size());

    QByteArray deep = opened;
    for (int depth = 1; depth < MaxDepth; ++depth)
        deep += char(Child) + str("Box") + str("Box" + QByteArray::number(depth));
    deep += char(Child);
    const qsizetype tooDeep = deep.size();
    deep += str("Box") + str("Box16");
    QTest::newRow("controls nested too deep") << deep << damaged("composants imbriqués trop profondément", tooDeep);
}

// Each is refused with what was met and where, and never read past its end.
void tst_FormReader::damagedStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    // A copy of its own, so that a sanitizer sees any read past the end.
    const QByteArray exact(stream.constData(), stream.size());
    TestForm form;
    try {
        ReadComponent(&form, exact);
        // Reached when nothing was thrown, which is right only for the row with the empty message.
        QVERIFY2(message.isEmpty(), "the stream was read");
        QVERIFY(form.Label1);
    } catch (const DescriptionError &e) {
        QCOMPARE(e.kind(), DescriptionError::Unreadable);
        // If the well-formed row throws, its empty message cannot match, so that case fails here
        // as well.
        QCOMPARE(e.message(), message);
    }
}

// The converted window cut at every length: each cut is refused as a damaged stream.
void tst_FormReader::everyCutOfTheWindowIsRefused()
{
    const QByteArray whole = storedWindow();
    {
        TestForm form;
        ReadComponent(&form, whole);
        // The uncut window must read first, or the refusals below would prove nothing. The seven
        // are the box, the counter, the label, the picture and three buttons.
        QCOMPARE(form.findChildren<QWidget *>().size(), 7);
    }
    // Length 0 is the empty stream, and the last cut lacks a single byte. Cuts inside the closing
    // tab stops count too, though every control has been described by then.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const QByteArray cut(whole.constData(), length);
        // A new form for each cut, so that nothing an earlier attempt put into it carries over.
        TestForm form;
        try {
            ReadComponent(&form, cut);
            QFAIL(qPrintable(QStringLiteral("cut at %1 bytes, the description was read").arg(length)));
        } catch (const DescriptionError &e) {
            // The kind would not be enough: a missing control is Unreadable too. The opening words
            // show that the damage itself was noticed; the rest depends on where the cut falls.
            QVERIFY2(e.message().startsWith(QStringLiteral("Erreur de lecture du flux : ")), qPrintable(e.message()));
        }
    }
}

// With the widgets module in use, this main creates the QApplication that must exist before any
// QWidget. The moc file is included below because the class with Q_OBJECT is declared in this
// source and not in a header.
QTEST_MAIN(tst_FormReader)
#include "tst_formreader.moc"
