#include "save/FolderPin.h"

#include "save/ExePath.h"
#include "FileHandle.h"
#include "ProcLink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Whether the entry name in folder is the running executable. An executable that has lost
// its name is in no folder, and there is nothing to compare.
bool holdsRunningExecutable(int folder, const QByteArray &name)
{
    const FileHandle self(::open("/proc/self/exe", O_PATH | O_CLOEXEC));
    struct stat running;
    if (!self.valid() || ::fstat(self.get(), &running) != 0)
        return false;
    if (running.st_nlink == 0)
        return true;
    struct stat entry;
    return ::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0
           && entry.st_dev == running.st_dev && entry.st_ino == running.st_ino;
}

// O_PATH needs no read permission: a folder that the user may only search and write is
// written as well as any other.
int openFolder(const QByteArray &folder)
{
    return folder.isEmpty() ? -1 : ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

FolderPin::FolderPin(const QByteArray &folder)
    : FFolder(folder), FHandle(openFolder(folder))
{
}

FolderPin FolderPin::OfRunningExecutable(const QByteArray &exe)
{
    FolderPin pin;
    const qsizetype slash = exe.lastIndexOf('/');
    pin.FFolder = exe.left(slash + 1);
    const int fd = openFolder(pin.FFolder);
    if (fd >= 0 && holdsRunningExecutable(fd, exe.mid(slash + 1)))
        pin.FHandle = fd;
    else if (fd >= 0)
        ::close(fd);
    return pin;
}

FolderPin::~FolderPin()
{
    if (FHandle != Invalid)
        ::close(int(FHandle));
}

QByteArray FolderPin::PathThroughHandle() const
{
    return FHandle == Invalid ? FFolder : HandlePath(int(FHandle)) + '/';
}

QByteArray FolderPin::CurrentFolder() const
{
    QByteArray path = FHandle == Invalid ? QByteArray() : ProcLinkPath(HandlePath(int(FHandle)));
    if (path.isEmpty())
        return FFolder;
    if (!path.endsWith('/'))
        path += '/';
    return path;
}
