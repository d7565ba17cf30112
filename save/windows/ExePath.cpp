#include "ExePath.h"

#include "WidePath.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <windows.h>

QByteArray ExecutablePath()
{
    // The call truncates silently when the buffer is short; a name may be up to 32767
    // characters long.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return ProgramPath(path);
        }
        if (path.size() > 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

QString PathText(const QByteArray &path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}
