// Build tool: converts a Qt Designer form into the stored description that the program reads
// (see tools/FormCompiler.h). Fails with the file, the line and what it met.
//
//   formc FORM.ui OUTPUT
#include "FormCompiler.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: formc FORM.ui OUTPUT\n");
        return 2;
    }
    const QString input = QFile::decodeName(argv[1]);
    QFile ui(input);
    if (!ui.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(ui.errorString()));
        return 1;
    }
    QString error;
    const QByteArray stream = CompileForm(&ui, input, &error);
    if (stream.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QSaveFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(stream) != stream.size() || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
