// A process that saves level lists, for the tests that kill, race and break saves.
//
//   saver loop DIR            says "saving", then saves list A and list B in turn until killed
//   saver race DIR A|B N      saves one list N times; prints "ok N" or the first error
//   saver once DIR A|B        saves one list once; prints "ok" or the error
//   saver apply DIR           Apply through the window, twice; prints every box, and after
//                             each Apply the list file's bytes (hex) and any stray files
//   saver here [wait]         Apply through the window once, beside this executable itself;
//                             prints the executable's path it went by (hex), then every box;
//                             with wait, says "ready" once the window is made and presses
//                             Apply only when a line comes in on stdin
#include "../ApplyFixture.h"

#include "ExePath.h"
#include "FolderPin.h"
#include "Application.h"
#include "Classes.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Unit1.h"

#include <QApplication>
#include <QTextStream>

#include <cstring>

namespace {

QString listText(const QString &which)
{
    if (which == QLatin1String("A"))
        return QStringLiteral("\"BRAZIL\"\r\n\"JAPAN\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\"\r\n\"Empty\""
                              "\r\n\"Empty\"\r\n");
    return QStringLiteral(
        "\"CHILLY INTERNATIONAL\"\r\n\"VEGAS RUNWAY\"\r\n\"WOODY GLEN\"\r\n\"DEATHVALLEY\"\r\n"
        "\"ITALY\"\r\n\"JUNKYARD\"\r\n\"LOCH NESS\"\r\n\"SPACE SPEEDWAY\"\r\n\"QUARRY\"\r\n\"STEELWORKS\"\r\n");
}

// Saves the list the given number of times; returns the first error, or an empty string.
QString save(const QString &folder, const QString &which, long times)
{
    TStrings lines;
    lines.SetText(listText(which));
    const FolderPin pin(QFile::encodeName(folder + QLatin1Char('/')));
    for (long i = 0; i < times; ++i) {
        try {
            lines.SaveToFile(pin, "loadsave.dat");
        } catch (const Exception &e) {
            return QStringLiteral("%1: %2").arg(QString::fromLatin1(e.ClassName()), e.Message());
        }
    }
    return {};
}

int report(const QString &error, const QString &success, QTextStream &out)
{
    out << (error.isEmpty() ? success : error) << '\n';
    return error.isEmpty() ? 0 : 1;
}

int apply(const QString &folder, QTextStream &out)
{
    ApplyFixture f(folder);
    tickLevels(f.form(), {"CheckBox12"});
    for (int round = 0; round < 2; ++round) {
        for (const auto &box : f.click())
            out << "box " << box.caption << '\t' << box.text << '\n';
        out << "file " << readFile(f.listFile()).toHex() << '\n';
        out << "stray " << strayFiles(folder, {"loadsave.dat"}).join(QLatin1Char(',')) << '\n';
        out.flush();
    }
    return 0;
}

// The application as the tool makes it: the executable's own path decides where the list goes.
int applyHere(QTextStream &out, bool wait)
{
    const QByteArray exe = ExecutablePath();
    TApplication application(FolderPin::ofRunningExecutable(exe));
    application.SetTitle(QStringLiteral("ULK-LEV_SELECTOR"));
    TForm1 form(nullptr);
    tickLevels(form, {"CheckBox12"});
    if (wait) {
        out << "ready" << Qt::endl;
        QTextStream(stdin).readLine();
    }
    out << "exe " << exe.toHex() << '\n';
    MessageBoxCloser closer;
    form.Button1->click();
    QCoreApplication::processEvents();
    for (const auto &box : closer.boxes)
        out << "box " << box.caption << '\t' << box.text << '\n';
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextStream out(stdout);
    if (argc >= 3 && std::strcmp(argv[1], "apply") == 0) {
        QApplication app(argc, argv);
        return apply(QString::fromLocal8Bit(argv[2]), out);
    }
    if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "here") == 0) {
        const bool wait = argc == 3 && std::strcmp(argv[2], "wait") == 0;
        QApplication app(argc, argv);
        return applyHere(out, wait);
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("loop")) {
        out << "saving" << Qt::endl;
        for (;;) {
            save(args[2], QStringLiteral("A"), 1);
            save(args[2], QStringLiteral("B"), 1);
        }
    }
    if (args.size() == 5 && args[1] == QLatin1String("race"))
        return report(save(args[2], args[3], args[4].toLong()), QStringLiteral("ok ") + args[4], out);
    if (args.size() == 4 && args[1] == QLatin1String("once"))
        return report(save(args[2], args[3], 1), QStringLiteral("ok"), out);
    out << "usage: saver loop DIR | race DIR A|B N | once DIR A|B | apply DIR | here [wait]\n";
    return 2;
}
