#include "LogMemo.h"
#include "Application.h"
#include "Image.h"
#include "Jpeg.h"
#include "Placement.h"
#include "StdCtrls.h"
#include "Levels.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QTest>

// The main window as its stored description makes it.
class tst_Description : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void window();
    void controls_data();
    void controls();
    void levelBoxesMatchTheCatalogue();
    void labelSizing();
    void memoSettings();
    void eventBinding();
    void scaling_data();
    void scaling();
    void centredAtFirstShow();
    void readingLoadsNoPlugin();

private:
    // Members are destroyed in reverse order, so the form goes before the application even where
    // cleanupTestCase has not run.
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TForm1> form;
};

void tst_Description::initTestCase()
{
    application = std::make_unique<TApplication>();
    form = std::make_unique<TForm1>(nullptr);
    // Geometry below holds as stored only where the form's face measures the stored
    // text height; the set-up installs that face.
    QCOMPARE(QFontMetrics(form->font()).height(), 13);
}

void tst_Description::cleanupTestCase()
{
    form.reset();
    application.reset();
}

void tst_Description::window()
{
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->windowTitle(), QStringLiteral("ULK - Tarnwick Level Selector"));
    QCOMPARE(form->size(), QSize(271, 287));
    // Minimum and maximum equal to the size are what keep the user from resizing the window.
    QCOMPARE(form->minimumSize(), QSize(271, 287));
    QCOMPARE(form->maximumSize(), QSize(271, 287));
    QCOMPARE(form->BorderStyle(), QStringLiteral("bsToolWindow"));
    QCOMPARE(form->Position(), QStringLiteral("poDesktopCenter"));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Qt::Dialog and Qt::Tool contain the Qt::Window bit too, so the whole type mask is compared:
    // for all its tool-window border style, the form has to be a plain top-level window.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
}

void tst_Description::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("tabIndex");

    QTest::newRow("Label2") << "Label2"
                            << "TLabel"
                            << "Form1" << QRect(2, 241, 271, 13) << "Remember : Only 8 Levels Are Displayed In SaveGame"
                            << -1;
    QTest::newRow("Image1") << "Image1"
                            << "TImage"
                            << "Form1" << QRect(8, 8, 257, 57) << "" << -1;
    QTest::newRow("Label3") << "Label3"
                            << "TLabel"
                            << "Form1" << QRect(8, 69, 257, 13) << "Tarnwick - Level Selector" << -1;
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "TGroupBox"
                               << "Form1" << QRect(8, 88, 257, 145) << " Choose 8 Levels To Put In SaveData " << -1;
    QTest::newRow("Label1") << "Label1"
                            << "TLabel"
                            << "GroupBox1" << QRect(8, 124, 241, 13) << "Freeware - Made By Players, For Players" << -1;
    const struct
    {
        const char *name;
        int x, y, w;
        const char *caption;
    } boxes[] = {
        {"CheckBox2", 16, 112, 97, "Brazil"},       {"CheckBox3", 16, 128, 121, "Chilly International"},
        {"CheckBox4", 16, 144, 97, "Vegas Runway"}, {"CheckBox5", 16, 160, 97, "Woody Glen"},
        {"CheckBox6", 16, 176, 97, "Death Valley"}, {"CheckBox7", 152, 112, 97, "Italy"},
        {"CheckBox8", 152, 128, 97, "Japan"},       {"CheckBox9", 152, 144, 97, "Junk Yard"},
        {"CheckBox10", 152, 160, 97, "Loch Ness"},  {"CheckBox11", 152, 176, 105, "Space Speedway"},
        {"CheckBox12", 152, 192, 97, "Quarry"},     {"CheckBox13", 16, 192, 81, "SteelWorks"},
    };
    int tab = 0;
    for (const auto &b : boxes)
        QTest::newRow(b.name) << b.name << "TCheckBox"
                              << "Form1" << QRect(b.x, b.y, b.w, 17) << b.caption << tab++;
    QTest::newRow("Button1") << "Button1"
                             << "TButton"
                             << "Form1" << QRect(8, 264, 257, 17) << "Apply Changes To SaveData          -->>" << 12;
    QTest::newRow("Memo1") << "Memo1"
                           << "TLogMemo"
                           << "Form1" << QRect(312, 24, 265, 217) << "" << 13;
}

static QList<QWidget *> focusChain(QWidget *form)
{
    QList<QWidget *> chain;
    // Qt's focus chain is a ring, so the walk ends when it comes back to the form. It also holds
    // widgets that Tab does not stop at, and the policy test drops those.
    for (QWidget *w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.append(w);
    }
    return chain;
}

void tst_Description::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, tabIndex);

    QWidget *control = form->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // Label2 is auto-sized, so its width follows the font and not the stored 271; labelSizing
    // checks it instead.
    if (name != QLatin1String("Label2"))
        QCOMPARE(control->geometry(), geometry);
    // Image1 and Memo1 have no caption to compare. A group box keeps its caption in "title", the
    // others in "text".
    if (!caption.isEmpty())
        QCOMPARE(control->property(qobject_cast<QGroupBox *>(control) ? "title" : "text").toString(), caption);
    QCOMPARE(focusChain(form.get()).indexOf(control), tabIndex);
    // The form's field of that name is bound to the control.
    QCOMPARE(form->property(name.toLatin1()).value<QObject *>(), control);
}

void tst_Description::levelBoxesMatchTheCatalogue()
{
    for (const TLevel &level : Levels) {
        // Box is a pointer to a member of the form, so each catalogue entry leads straight to its
        // check box without a lookup by name.
        TCheckBox *box = form.get()->*level.Box;
        QVERIFY(box);
        QCOMPARE(box->text(), QString::fromLatin1(level.Caption));
        QVERIFY(!box->isTristate());
        QVERIFY(!box->isChecked());
    }
}

void tst_Description::labelSizing()
{
    // Auto-sized: Label2 takes its caption's size and keeps its left edge.
    const QFontMetrics fm(form->font());
    const QString caption = form->Label2->text();
    QCOMPARE(form->Label2->geometry(), QRect(2, 241, fm.horizontalAdvance(caption), fm.height()));
    QCOMPARE(form->Label2->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    // Fixed boxes centre their captions.
    QVERIFY(!form->Label3->AutoSize());
    QVERIFY(!form->Label1->AutoSize());
    QCOMPARE(form->Label1->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    QCOMPARE(form->Label1->palette().color(QPalette::WindowText),
             QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
}

void tst_Description::memoSettings()
{
    TLogMemo *memo = form->Memo1;
    QCOMPARE(memo->LineList()->Text(), QStringLiteral("Memo1\r\n"));
    QCOMPARE(memo->MaxLines(), 2);
    QCOMPARE(memo->CheckTimeout(), 200);
    QCOMPARE(memo->FileAppend(), true);
    QCOMPARE(memo->FileName(), QString());
    QVERIFY(memo->ReadOnly());
    QVERIFY(memo->isVisibleTo(form.get()));
    QVERIFY(memo->isEnabled());
    QVERIFY(memo->x() >= form->width());
}

void tst_Description::eventBinding()
{
    QCOMPARE(form->Button1->OnClickName(), QStringLiteral("Button1Click"));
    QVERIFY(!form->Button1->isDefault());
    QVERIFY(!form->Button1->autoDefault());
}

void tst_Description::scaling_data()
{
    QTest::addColumn<int>("measured");
    QTest::newRow("taller face, 16") << 16;
    QTest::newRow("shorter face, 12") << 12;
    QTest::newRow("much taller face, 20") << 20;
}

void tst_Description::scaling()
{
    QFETCH(int, measured);
    // A window of its own, since scaling changes the geometry that the other tests expect of the
    // shared form.
    TForm1 scaled(nullptr);
    const QRect groupBefore = scaled.GroupBox1->geometry();
    const QFont labelFontBefore = scaled.Label1->font();
    scaled.ScaleBy(measured, 13);

    // Multiplies before dividing, in floating point, and rounds to the nearest pixel: at 16, the
    // width 271 gives 333.5 and so 334.
    auto s = [measured](int v) { return int(std::lround(double(v) * measured / 13)); };
    QCOMPARE(scaled.size(), QSize(s(271), s(287)));
    // QRect's second corner lies inside the rectangle, hence the -1 after scaling each far edge.
    // At 12 the box runs from s(8) = 7 to s(265) = 245 and is 238 wide, where scaling its width of
    // 257 alone would give 237.
    QCOMPARE(scaled.GroupBox1->geometry(),
             QRect(QPoint(s(groupBefore.left()), s(groupBefore.top())),
                   QPoint(s(groupBefore.left() + groupBefore.width()) - 1,
                          s(groupBefore.top() + groupBefore.height()) - 1)));
    // Neighbours keep their spacing: each right edge is scaled, not each width.
    QCOMPARE(scaled.CheckBox2->x() + scaled.CheckBox2->width(), s(16 + 97));
    QCOMPARE(scaled.CheckBox3->y(), s(128));
    QVERIFY(scaled.Memo1->x() >= scaled.width());
    // Its own font is scaled to a whole number of pixels, as the window's was stored.
    QCOMPARE(labelFontBefore.pixelSize(), 11);
    QCOMPARE(scaled.Label1->font().pixelSize(), s(11));
    // The size limits have to be scaled as well: a maximum left at 271 by 287 would hold a larger
    // window back.
    QCOMPARE(scaled.maximumSize(), scaled.size());
}

void tst_Description::centredAtFirstShow()
{
    TForm1 shown(nullptr);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    const QRect desktop = shown.screen()->virtualGeometry();
    QCOMPARE(shown.frameGeometry().topLeft(), CentredTopLeft(desktop.size(), shown.frameGeometry().size()));
    shown.hide();
    shown.move(10, 10);
    shown.show();
    QCOMPARE(shown.pos(), QPoint(10, 10));
}

// Reading the window and painting it, banner included, loads none of Qt's plugins beyond the
// platform's own: no Designer plugin (no form loader reads the description) and no image
// format plugin (the banner goes through libjpeg, the icon is raw pixels).
void tst_Description::readingLoadsNoPlugin()
{
    TForm1 shown(nullptr);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    (void)shown.grab();
    QVERIFY(shown.Image1->JpegImage()->Decoded());

    const QString plugins = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).canonicalPath() + QLatin1Char('/');
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    // Its size reads as 0: read to the end, not up to the size.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    QStringList platform;
    QStringList others;
    for (const QByteArray &line : lines) {
        // address, permissions, offset, device, inode, then the mapped file's path
        const QString path = QString::fromLocal8Bit(line).section(QLatin1Char(' '), 5, -1, QString::SectionSkipEmpty);
        if (!path.startsWith(plugins))
            continue;
        QStringList &kind = path.startsWith(plugins + QLatin1String("platforms/")) ? platform : others;
        if (!kind.contains(path))
            kind << path;
    }
    // The platform's plugin is seen where Qt's plugins are: the look is in the right place.
    QVERIFY2(!platform.isEmpty(), qPrintable(plugins));
    QCOMPARE(others, QStringList());
}

QTEST_MAIN(tst_Description)
#include "tst_description.moc"
