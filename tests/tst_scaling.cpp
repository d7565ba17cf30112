#include "Application.h"
#include "Fonts.h"
#include "StdCtrls.h"
#include "Unit1.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMap>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTemporaryFile>
#include <QTest>
#include <QTextStream>

#include <cmath>
#include <cstring>
#include <unistd.h>

// The window at the display scales desktops set (1, 1.25, 1.5, 2), at logical dots per inch
// other than 96 where Qt leaves scaling to the program, and without Wine's fonts on the
// system: the letters grow with the scale, every caption stays inside its box, and where the
// program scales, every box and the client area follow the description's rule. Each case runs
// in a process of its own, since Qt takes the scale once, at start.
class tst_Scaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captions_data();
    void captions();

private:
    struct Measure
    {
        QString face;
        int textHeight = 0;
        int lineHeight = 0; // as window descriptions measure it
        int qtLineHeight = 0;
        int inkHeight = 0;
        QStringList cut;
        QMap<QString, QRect> boxes; // the client area under ""
        QStringList autoSized;
        QString error;
    };
    Measure measure(double scale, bool hideWineFonts, int dpi = 96);
    Measure atScale1;
};

namespace {

// Rows of the caption's drawing that hold any dark pixel, in device pixels.
int inkHeight(QWidget *w, int fromX)
{
    const QImage image = w->grab().toImage();
    const int left = int(fromX * image.devicePixelRatio());
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 96) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// Prints the face, the text height, the ink height of "Brazil", and each caption that does
// not fit its box (name, text width, room), in logical pixels.
int measureChild()
{
    TApplication application;
    TForm1 form(nullptr);
    QTextStream out(stdout);
    out << "scale " << form.screen()->devicePixelRatio() << '\n';
    out << "face " << QFontInfo(form.font()).family() << '\n';
    out << "height " << QFontMetricsF(form.font()).height() << '\n';
    QStyle *style = form.style();
    const int mark
        = style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    out << "ink " << inkHeight(form.CheckBox2, mark) << '\n';
    out << "line " << MeasuredTextHeight(form.font()) << ' ' << QFontMetrics(form.font()).height() << '\n';
    out << "box  0 0 " << form.width() << ' ' << form.height() << '\n';
    for (QWidget *w : form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect g = w->geometry();
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            out << "box " << w->objectName() << ' ' << g.x() << ' ' << g.y() << ' ' << g.width() << ' ' << g.height()
                << '\n';
        for (QWidget *c : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_"))) {
                const QRect r = c->geometry();
                out << "box " << c->objectName() << ' ' << r.x() << ' ' << r.y() << ' ' << r.width() << ' '
                    << r.height() << '\n';
            }
        }
    }
    for (TLabel *label : form.findChildren<TLabel *>()) {
        if (label->AutoSize())
            out << "autosized " << label->objectName() << '\n';
    }

    const auto checkFit = [&](QWidget *w, const QString &text, qreal room) {
        const qreal width = QFontMetricsF(w->font()).horizontalAdvance(text);
        if (width > room)
            out << "cut " << w->objectName() << ' ' << width << ' ' << room << '\n';
    };
    for (TCheckBox *box : form.findChildren<TCheckBox *>())
        checkFit(box, box->text(), box->width() - mark);
    for (TLabel *label : form.findChildren<TLabel *>()) {
        // An auto-sized label takes its caption's width: it must still end where the stored
        // one does, 2 pixels beyond the client area.
        const qreal room = label->AutoSize() ? form.width() + 2 - label->x() : label->width();
        checkFit(label, label->text(), room);
    }
    checkFit(form.Button1, form.Button1->text(),
             form.Button1->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin));
    checkFit(form.GroupBox1, form.GroupBox1->title(), form.GroupBox1->width() - 16);
    return 0;
}

} // namespace

tst_Scaling::Measure tst_Scaling::measure(double scale, bool hideWineFonts, int dpi)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QTemporaryFile config;
    if (dpi != 96) {
        // A screen with that many logical dots per inch, and Qt's own scaling off: Qt then
        // reports the figure to the program instead of scaling by it.
        if (!config.open())
            return {};
        config.write(
            QStringLiteral(
                R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": %1}]})")
                .arg(dpi)
                .toUtf8());
        config.flush();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
        env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    }
    child.setProcessEnvironment(env);
    QStringList command{QCoreApplication::applicationFilePath(), QStringLiteral("--measure")};
    // Where Wine's fonts are not installed, the machine is already as this case wants it.
    if (hideWineFonts && QFileInfo::exists(QStringLiteral("/usr/share/wine"))) {
        // A private mount namespace in which Wine's fonts are an empty folder.
        command = QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount -t tmpfs none /usr/share/wine && exec \"$0\" \"$@\"")}
            + command;
        child.start(QStringLiteral("unshare"), command);
    } else {
        child.start(command.takeFirst(), command);
    }
    Measure m;
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        m.error = QString::fromLocal8Bit(child.readAllStandardError());
        return m;
    }
    const QStringList lines
        = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QString value = line.section(QLatin1Char(' '), 1);
        if (line.startsWith(QLatin1String("scale ")) && qAbs(value.toDouble() - scale) > 0.01)
            m.error = QStringLiteral("the display scale is %1").arg(value);
        else if (line.startsWith(QLatin1String("face ")))
            m.face = value;
        else if (line.startsWith(QLatin1String("height ")))
            m.textHeight = qRound(value.toDouble());
        else if (line.startsWith(QLatin1String("ink ")))
            m.inkHeight = value.toInt();
        else if (line.startsWith(QLatin1String("cut ")))
            m.cut.append(value);
        else if (line.startsWith(QLatin1String("line "))) {
            m.lineHeight = value.section(QLatin1Char(' '), 0, 0).toInt();
            m.qtLineHeight = value.section(QLatin1Char(' '), 1).toInt();
        } else if (line.startsWith(QLatin1String("autosized ")))
            m.autoSized.append(value);
        else if (line.startsWith(QLatin1String("box "))) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.size() == 6)
                m.boxes.insert(f[1], QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()));
        }
    }
    return m;
}

void tst_Scaling::initTestCase()
{
    atScale1 = measure(1, false);
    QVERIFY2(atScale1.error.isEmpty(), qPrintable(atScale1.error));
    // The classic face's capital letters and descenders in "Brazil".
    QVERIFY2(atScale1.inkHeight >= 8, qPrintable(QString::number(atScale1.inkHeight)));
    QCOMPARE(atScale1.boxes.value(QString()), QRect(0, 0, 271, 287));
    QVERIFY(atScale1.boxes.size() > 15);
}

void tst_Scaling::captions_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("hideWineFonts");
    QTest::addColumn<QString>("face");
    QTest::newRow("scale 1") << 1.0 << 96 << false << "MS Sans Serif";
    QTest::newRow("scale 1.25") << 1.25 << 96 << false << "Tahoma";
    QTest::newRow("scale 1.5") << 1.5 << 96 << false << "Tahoma";
    QTest::newRow("scale 2") << 2.0 << 96 << false << "Tahoma";
    QTest::newRow("scale 1, Wine's fonts not installed") << 1.0 << 96 << true << "MS Sans Serif";
    QTest::newRow("scale 2, Wine's fonts not installed") << 2.0 << 96 << true << "Tahoma";
    QTest::newRow("120 dpi, Qt not scaling") << 1.0 << 120 << false << "Tahoma";
    QTest::newRow("144 dpi, Qt not scaling") << 1.0 << 144 << false << "Tahoma";
    QTest::newRow("192 dpi, Qt not scaling") << 1.0 << 192 << false << "Tahoma";
    QTest::newRow("144 dpi, Qt not scaling, scale 1.5 by QT_SCALE_FACTOR") << 1.5 << 144 << false << "Tahoma";
}

void tst_Scaling::captions()
{
    QFETCH(double, scale);
    QFETCH(int, dpi);
    QFETCH(bool, hideWineFonts);
    QFETCH(QString, face);
    if (hideWineFonts && ::geteuid() != 0)
        QSKIP("hiding a folder in a mount namespace needs root");

    const Measure m = measure(scale, hideWineFonts, dpi);
    QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
    QCOMPARE(m.face, face);
    if (scale == 1.0 && dpi == 96)
        QCOMPARE(m.textHeight, 13);
    const double growth = scale * dpi / 96;
    QVERIFY2(m.inkHeight >= 0.85 * growth * atScale1.inkHeight,
             qPrintable(QStringLiteral("letters %1 pixels high at %2 times the size, %3 at scale 1")
                            .arg(m.inkHeight)
                            .arg(growth)
                            .arg(atScale1.inkHeight)));
    QVERIFY2(m.cut.isEmpty(),
             qPrintable(QStringLiteral("cut (name, width, room): ") + m.cut.join(QStringLiteral("; "))));

    // Where the program scales, each edge of each box is the stored one times the height the
    // text takes over the height the window was laid out for (13), to the nearest pixel.
    // Where Qt scales, the boxes are those of the description.
    QVERIFY(m.lineHeight >= m.qtLineHeight);
    const int measured = dpi == 96 ? 13 : m.lineHeight;
    auto scaled = [measured](int v) { return int(std::lround(double(v) * measured / 13)); };
    QCOMPARE(m.boxes.keys(), atScale1.boxes.keys());
    for (auto it = atScale1.boxes.cbegin(); it != atScale1.boxes.cend(); ++it) {
        const QRect stored = it.value();
        const QRect expected(
            QPoint(scaled(stored.left()), scaled(stored.top())),
            QPoint(scaled(stored.left() + stored.width()) - 1, scaled(stored.top() + stored.height()) - 1));
        const QRect actual = m.boxes.value(it.key());
        // An auto-sized label takes its caption's size; only its place follows the rule.
        if (m.autoSized.contains(it.key()))
            QCOMPARE(actual.topLeft(), expected.topLeft());
        else
            QVERIFY2(actual == expected,
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, the rule gives %6,%7 %8x%9")
                                    .arg(it.key().isEmpty() ? QStringLiteral("client area") : it.key())
                                    .arg(actual.x())
                                    .arg(actual.y())
                                    .arg(actual.width())
                                    .arg(actual.height())
                                    .arg(expected.x())
                                    .arg(expected.y())
                                    .arg(expected.width())
                                    .arg(expected.height())));
    }
}

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--measure") == 0) {
        QApplication app(argc, argv);
        return measureChild();
    }
    QApplication app(argc, argv);
    tst_Scaling tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_scaling.moc"
