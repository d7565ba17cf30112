#pragma once

class QByteArray;
class QString;

// Full path of the running executable as the file system names it, bytes as they are (a
// path need not be valid text), with '/' separators; on Windows in UTF-8. When the executable
// was deleted after it was started, the path it had. Empty when the system does not tell.
QByteArray ExecutablePath();

// A path in that form as its user reads it: on Linux the file system's bytes decoded as Qt
// decodes file names, on Windows the UTF-8 with the system's '\' separators.
QString PathText(const QByteArray &path);
