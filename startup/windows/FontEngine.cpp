#include "FontEngine.h"

#include <QByteArray>
#include <QtGlobal>

#include <windows.h>

#include <cwchar>

namespace {

int CALLBACK found(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM seen)
{
    *reinterpret_cast<bool *>(seen) = true;
    return 0;
}

// The face itself, installed: Windows enumerates no substitute under the name asked for.
bool hasFace(const wchar_t *face)
{
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool seen = false;
    if (const HDC screen = ::GetDC(nullptr)) {
        ::EnumFontFamiliesExW(screen, &wanted, found, reinterpret_cast<LPARAM>(&seen), 0);
        ::ReleaseDC(nullptr, screen);
    }
    return seen;
}

} // namespace

void ChooseFontEngine()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || hasFace(L"Microsoft Sans Serif"))
        return;
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}
