#pragma once

#include <string>

class QByteArray;

// The program keeps paths as UTF-8 with '/' separators, as on Linux; Win32 takes them wide
// with its own separators.
std::wstring WidePath(const QByteArray &path);
// A path that Win32 gave back, in the program's form. The "\\?\" prefixes of long and final
// paths are dropped, as nobody types them ("\\?\UNC\server\share" becomes "//server/share").
QByteArray ProgramPath(const std::wstring &path);
