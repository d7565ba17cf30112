#include "FormStream.h"
#include "FormCompiler.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The build's converter from Qt Designer's forms to the stored form: a small form's bytes,
// and what it refuses, with the file and the line.
class tst_FormCompiler : public QObject
{
    Q_OBJECT

private slots:
    void storedForm();
    void refusals_data();
    void refusals();
    void buildToolFailsWithFileAndLine();
    void pictureFromFile_data();
    void pictureFromFile();
};

namespace {

// The name serves for messages and for the folder of pictures; no file form.ui is opened.
QByteArray compile(const QByteArray &ui, QString *error)
{
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    return CompileForm(&buffer, QStringLiteral("form.ui"), error);
}

// A stored string with its four-byte length, of which only the lowest byte is filled, so it holds
// for at most 255 bytes. TForm1 gives 06 00 00 00 and six letters.
QByteArray str(const QByteArray &s)
{
    return QByteArray(1, char(s.size())) + QByteArray(3, '\0') + s;
}

} // namespace

// Every kind of value, each with its own tag; Designer-only parts left out; hex picture data
// as bytes.
void tst_FormCompiler::storedForm()
{
    using namespace FormStream;
    QString error;
    const QByteArray stream
        = compile("<ui version=\"4.0\"><class>Form1</class>\n"
                  "<widget class=\"TForm1\" name=\"Form1\">"
                  "<property name=\"Left\"><number>-2</number></property>"
                  "<property name=\"geometry\"><rect><width>3</width><x>1</x></rect></property>"
                  "<widget class=\"TImage\" name=\"I\"><property name=\"Picture\"><cstring>0aff</cstring></property>"
                  "<property name=\"Stretch\"><bool>true</bool></property></widget>"
                  "<property name=\"font\"><font><pointsize>8</pointsize><bold>false</bold></font></property>"
                  "<property name=\"alignment\"><set>A|B</set></property>"
                  "<property name=\"list\"><stringlist><string>é</string></stringlist></property>"
                  "<zorder>I</zorder></widget>"
                  "<tabstops><tabstop>I</tabstop></tabstops><connections/></ui>",
                  &error);
    QCOMPARE(error, QString());
    const QByteArray expected = QByteArray("ULKF") + char(Version) + str("TForm1") + str("Form1") + char(Property)
        + str("Left") + char(Integer) + QByteArray("\xfe\xff\xff\xff", 4) + char(Property) + str("geometry")
        + char(Rect) + QByteArray("\1\0\0\0\0\0\0\0\3\0\0\0\0\0\0\0", 16) + char(Child) + str("TImage") + str("I")
        + char(Property) + str("Picture") + char(Picture) + QByteArray("\2\0\0\0\x0a\xff", 6) + char(Property)
        + str("Stretch") + char(Boolean) + char(1) + char(End) + char(Property) + str("font") + char(Font)
        + char(PointSize | Bold) + QByteArray("\x08\0\0\0\0", 5) + char(Property) + str("alignment") + char(Set)
        + str("A|B") + char(Property) + str("list") + char(StringList) + QByteArray("\1\0\0\0", 4) + str("\xc3\xa9")
        + char(End) + QByteArray("\1\0\0\0", 4) + str("I");
    QCOMPARE(stream.toHex(' '), expected.toHex(' '));
}

void tst_FormCompiler::refusals_data()
{
    QTest::addColumn<QByteArray>("ui");
    QTest::addColumn<QString>("error");
    QTest::newRow("a layout") << QByteArray(
        "<ui>\n<widget class=\"TForm1\" name=\"Form1\">\n<layout class=\"QVBoxLayout\"/>"
        "</widget></ui>") << "form.ui:3: element <layout> is not read";
    QTest::newRow("an unknown element") << QByteArray("<ui><widget class=\"TForm1\" name=\"Form1\"/>\n<buddy/></ui>")
                                        << "form.ui:2: element <buddy> is not read";
    QTest::newRow("an unknown value kind")
        << QByteArray("<ui><widget class=\"TForm1\" name=\"Form1\">\n\n<property name=\"icon\"><pixmap>a.png</pixmap>"
                      "</property></widget></ui>")
        << "form.ui:3: value kind <pixmap> is not read";
    QTest::newRow("a number that is none")
        << QByteArray("<ui><widget class=\"TForm1\" name=\"Form1\"><property name=\"Left\"><number>two</number>"
                      "</property></widget></ui>")
        << "form.ui:1: <number> holds two, not a whole number";
    QTest::newRow("a picture that is not hex")
        << QByteArray("<ui><widget class=\"TForm1\" name=\"Form1\"><property name=\"Picture\"><cstring>0aXYZ</cstring>"
                      "</property></widget></ui>")
        << "form.ui:1: picture data that are not hex digits";
    QTest::newRow("an element inside a number")
        << QByteArray("<ui><widget class=\"TForm1\" name=\"Form1\"><property name=\"Left\"><number><b/></number>"
                      "</property></widget></ui>")
        << "form.ui:1: Expected character data.";
    QTest::newRow("a second window") << QByteArray("<ui><widget class=\"TForm1\" name=\"Form1\"/>\n"
                                                   "<widget class=\"TForm1\" name=\"Form2\"/></ui>")
                                     << "form.ui:2: a second window (Form2)";
    QTest::newRow("no window") << QByteArray("<ui>\n</ui>") << "form.ui:2: no window";
    QTest::newRow("not well formed") << QByteArray("<ui><widget class=\"TForm1\" name=\"Form1\">\n<widget>")
                                     << "form.ui:2: Premature end of document.";
}

void tst_FormCompiler::refusals()
{
    QFETCH(QByteArray, ui);
    QFETCH(QString, error);
    QString said;
    // This call also fills said, so it must come before the message is compared. The result must
    // be empty even where part of the stream was already built.
    QCOMPARE(compile(ui, &said), QByteArray());
    QCOMPARE(said, error);
}

// The build tool on the window's own form cut short: no output, exit code 1, the place said.
void tst_FormCompiler::buildToolFailsWithFileAndLine()
{
    QFile whole(QStringLiteral(UNIT1_UI));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QTemporaryDir temp;
    const QString cut = temp.filePath(QStringLiteral("Unit1.ui"));
    QFile out(cut);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // The cut has to fall inside the document, on a line whose number begins with 2, because the
    // check of the message below asks for that digit only.
    out.write(whole.read(700));
    // Closing writes out what is still buffered, so that the other process sees all 700 bytes.
    out.close();

    QProcess formc;
    formc.start(QStringLiteral(FORMC), {cut, temp.filePath(QStringLiteral("TFORM1"))});
    // The exit code and the full error text are there only once the process has ended.
    QVERIFY(formc.waitForFinished(30000));
    QCOMPARE(formc.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(formc.readAllStandardError());
    QVERIFY2(said.startsWith(cut + QStringLiteral(":2")) && said.contains(QLatin1String("Premature end of document")),
             qPrintable(said));
    // The tool opens its output only after the form has compiled, so a refused form leaves no
    // file.
    QVERIFY(!QFile::exists(temp.filePath(QStringLiteral("TFORM1"))));
}

// A picture named by its file, beside the form, becomes JPEG picture data with its header; a
// file that is not there or not a JPEG is refused with the place.
void tst_FormCompiler::pictureFromFile_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("error");
    QTest::newRow("a JPEG beside the form") << "@banner.jpg" << QString();
    QTest::newRow("a JPEG in a folder beside it") << "@pictures/banner.jpg" << QString();
    QTest::newRow("a file that is not there") << "@gone.jpg"
                                              << "form.ui:1: %1/gone.jpg: No such file or directory";
    QTest::newRow("a picture that is not a JPEG") << "@icon.png"
                                                  << "form.ui:1: a picture that is not a .jpg file (%1/icon.png)";
}

void tst_FormCompiler::pictureFromFile()
{
    QFETCH(QString, named);
    QFETCH(QString, error);
    QTemporaryDir temp;
    const QByteArray jpeg("\xff\xd8 not much of a picture \xff\xd9", 27);
    QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("pictures")));
    for (const char *name : {"banner.jpg", "pictures/banner.jpg", "icon.png"}) {
        QFile f(temp.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size());
    }
    QBuffer ui;
    ui.setData("<ui><widget class=\"TForm1\" name=\"Form1\"><property name=\"Picture\"><cstring>" + named.toUtf8()
               + "</cstring></property></widget></ui>");
    QVERIFY(ui.open(QIODevice::ReadOnly));
    QString said;
    const QByteArray stream = CompileForm(&ui, temp.filePath(QStringLiteral("form.ui")), &said);
    if (!error.isEmpty()) {
        QCOMPARE(said,
                 error.arg(temp.path()).replace(QStringLiteral("form.ui"), temp.filePath(QStringLiteral("form.ui"))));
        QCOMPARE(stream, QByteArray());
        return;
    }
    QCOMPARE(said, QString());
    const QByteArray picture = QByteArray("\x0aTJPEGImage\x1b\0\0\0", 15) + jpeg;
    QVERIFY2(stream.contains(str("Picture") + char(FormStream::Picture) + QByteArray("\x2a\0\0\0", 4) + picture),
             stream.toHex().constData());
}

QTEST_MAIN(tst_FormCompiler)
#include "tst_formcompiler.moc"
