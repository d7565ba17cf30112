#pragma once

class QByteArray;

// Full path of the running executable as the file system names it, bytes as they are (a
// path need not be valid text). When the executable was deleted after it was started, the
// path it had. Empty when the system does not tell.
QByteArray ExecutablePath();
