// A plain Qt program, with none of the tool's guards: it asks Qt, by key, for a plugin of
// every kind that the planted plugins claim to be, through Qt's own lookup (its library paths:
// QT_PLUGIN_PATH, the installed plugin folder or the one a qt.conf names, then the
// executable's folder). The platform, platform theme, input context and generic plugins are
// asked for through the variables the caller sets; a style, an image format and an icon
// engine here. tests/planted-plugins.sh runs it where it plants, to show that what it plants
// there would be loaded by a program that does not refuse it.
#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::printf("platform %s, library paths: %s\n", qPrintable(QGuiApplication::platformName()),
                qPrintable(QCoreApplication::libraryPaths().join(QLatin1Char(':'))));

    delete QStyleFactory::create(QStringLiteral("planted"));

    QByteArray bytes("planted");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "planted");
    reader.read();

    const QIcon icon(QStringLiteral("icon.planted"));
    icon.pixmap(16, 16);
    return 0;
}
