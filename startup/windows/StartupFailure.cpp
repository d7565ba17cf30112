#include "HeldMessages.h"
#include "Startup.h"

#include <QLibraryInfo>

#include <windows.h>

const char *ProgramName(const char *argv0)
{
    if (!argv0)
        return "";
    const char *last = argv0;
    for (const char *p = argv0; *p; ++p) {
        if (*p == '/' || *p == '\\')
            last = p + 1;
    }
    return last;
}

// A program without a console has nowhere to print: Qt's reason goes into a box of the same
// caption as the tool's other start-up errors. Qt 6.4's release build has already shown that
// box where the process has no console (Startup.cpp names its caption); a second one would
// only repeat it.
void ReportStartupFailure(const char *, const QString &fatal, const QList<HeldMessage> &)
{
    if (!QLibraryInfo::isDebugBuild() && !::GetConsoleWindow())
        return;
    const QString reason = fatal.section(QLatin1Char('\n'), 0, 0);
    ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(reason.utf16()), L"Erreur d'application",
                  MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
