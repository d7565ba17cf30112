#pragma once

class QByteArray;

// What must hold before Qt starts: only Qt's own plugins are ever loaded (none at all in the
// one-file build), no qt.conf beside the executable is read, and the platform that
// Qt starts on can frame the window and take keys. The current directory becomes the root
// folder: nothing of the tool's is there, and nobody else's file there is ever read. Call
// first, with the program's name for messages, the executable's folder and a path that names
// that folder through its pinned handle (each ending with its separator; empty where the folder
// could not be pinned, and then the tool does not start on Linux, as it could write nowhere).
// On Linux the build on the system's Qt also does not start where anyone but its user and root
// may change the executable or a folder on its path: that Qt loads plugins by the path's name.
// Returns false, having said why in one line on stderr, where the tool cannot start.
bool PrepareStartup(const char *program, const QByteArray &exeFolder, const QByteArray &pinnedFolder);

// The name that messages give the program: the last part of the name it was started by.
const char *ProgramName(const char *argv0);

// Holds Qt's messages while the application object is made. Where Qt cannot start a platform,
// says so in one line on stderr ("no display could be opened" when no window system answered,
// else Qt's own reason and the library loader's) and ends the process with exit code 1 instead
// of Qt's abort. Once the application object exists, release() passes on what was held.
class StartupMessages
{
public:
    explicit StartupMessages(const char *program);
    ~StartupMessages();
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

    void release();

private:
    bool FHolding = true;
};
