// Writes the qt.conf that the tool carries inside itself: the paths that the Qt it is built
// with has compiled in, each named absolutely. Carried in, it takes the place of a qt.conf
// beside the executable, and it must not move any of Qt's own paths.
//
//   qtconf OUTPUT
#include <QFile>
#include <QLibraryInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const struct
    {
        const char *key;
        QLibraryInfo::LibraryPath path;
    } paths[] = {
        {"Prefix", QLibraryInfo::PrefixPath},
        {"Documentation", QLibraryInfo::DocumentationPath},
        {"Headers", QLibraryInfo::HeadersPath},
        {"Libraries", QLibraryInfo::LibrariesPath},
        {"LibraryExecutables", QLibraryInfo::LibraryExecutablesPath},
        {"Binaries", QLibraryInfo::BinariesPath},
        {"Plugins", QLibraryInfo::PluginsPath},
        {"QmlImports", QLibraryInfo::QmlImportsPath},
        {"ArchData", QLibraryInfo::ArchDataPath},
        {"Data", QLibraryInfo::DataPath},
        {"Translations", QLibraryInfo::TranslationsPath},
        {"Examples", QLibraryInfo::ExamplesPath},
        {"Tests", QLibraryInfo::TestsPath},
    };
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&file);
    out << "[Paths]\n";
    for (const auto &p : paths)
        out << p.key << '=' << QLibraryInfo::path(p.path) << '\n';
    out.flush();
    return file.error() == QFile::NoError ? 0 : 1;
}
