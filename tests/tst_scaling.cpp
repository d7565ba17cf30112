#include "platform/Application.h"
#include "platform/StdCtrls.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTextStream>

#include <cstring>
#include <unistd.h>

// The window at the display scales desktops set (1, 1.25, 1.5, 2) and without Wine's fonts on
// the system: the letters grow with the scale, and every caption stays inside its box. Each
// case runs in a process of its own, since Qt takes the scale once, at start.
class tst_Scaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captions_data();
    void captions();

private:
    struct Measure {
        QString face;
        int textHeight = 0;
        int inkHeight = 0;
        QStringList cut;
        QString error;
    };
    Measure measure(double scale, bool hideWineFonts);
    int inkAtScale1 = 0;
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
    const int mark = style->pixelMetric(QStyle::PM_IndicatorWidth) + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    out << "ink " << inkHeight(form.CheckBox2, mark) << '\n';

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
    checkFit(form.Button1, form.Button1->text(), form.Button1->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin));
    checkFit(form.GroupBox1, form.GroupBox1->title(), form.GroupBox1->width() - 16);
    return 0;
}

} // namespace

tst_Scaling::Measure tst_Scaling::measure(double scale, bool hideWineFonts)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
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
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    }
    return m;
}

void tst_Scaling::initTestCase()
{
    const Measure m = measure(1, false);
    QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
    inkAtScale1 = m.inkHeight;
    // The classic face's capital letters and descenders in "Brazil".
    QVERIFY2(inkAtScale1 >= 8, qPrintable(QString::number(inkAtScale1)));
}

void tst_Scaling::captions_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("hideWineFonts");
    QTest::addColumn<QString>("face");
    QTest::newRow("scale 1") << 1.0 << false << "MS Sans Serif";
    QTest::newRow("scale 1.25") << 1.25 << false << "Tahoma";
    QTest::newRow("scale 1.5") << 1.5 << false << "Tahoma";
    QTest::newRow("scale 2") << 2.0 << false << "Tahoma";
    QTest::newRow("scale 1, Wine's fonts not installed") << 1.0 << true << "MS Sans Serif";
    QTest::newRow("scale 2, Wine's fonts not installed") << 2.0 << true << "Tahoma";
}

void tst_Scaling::captions()
{
    QFETCH(double, scale);
    QFETCH(bool, hideWineFonts);
    QFETCH(QString, face);
    if (hideWineFonts && ::geteuid() != 0)
        QSKIP("hiding a folder in a mount namespace needs root");

    const Measure m = measure(scale, hideWineFonts);
    QVERIFY2(m.error.isEmpty(), qPrintable(m.error));
    QCOMPARE(m.face, face);
    if (scale == 1.0)
        QCOMPARE(m.textHeight, 13);
    QVERIFY2(m.inkHeight >= 0.85 * scale * inkAtScale1,
             qPrintable(QStringLiteral("letters %1 pixels high at scale %2, %3 at scale 1")
                            .arg(m.inkHeight).arg(scale).arg(inkAtScale1)));
    QVERIFY2(m.cut.isEmpty(), qPrintable(QStringLiteral("cut (name, width, room): ") + m.cut.join(QStringLiteral("; "))));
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
