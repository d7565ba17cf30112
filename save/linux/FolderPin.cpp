#include "FolderHandle.h"

#include "FolderPin.h"
#include "FileHandle.h"
#include "ProcLink.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_PATH needs no read permission: a folder that the user may only search and write is
// written as well as any other.
qintptr FolderHandle::Open(const QByteArray &folder)
{
    return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void FolderHandle::Close(qintptr handle)
{
    ::close(int(handle));
}

QByteArray FolderHandle::PathNow(qintptr handle)
{
    return ProcLinkPath(HandlePath(int(handle)));
}

QByteArray FolderHandle::PathThrough(qintptr handle)
{
    return HandlePath(int(handle));
}

// An executable that has lost its name is in no folder, and there is nothing to compare.
bool FolderHandle::HoldsRunningExecutable(const FolderPin &pin, const QByteArray &name)
{
    const FileHandle self(::open("/proc/self/exe", O_PATH | O_CLOEXEC));
    struct stat running;
    if (!self.valid() || ::fstat(self.get(), &running) != 0)
        return false;
    if (running.st_nlink == 0)
        return true;
    struct stat entry;
    return ::fstatat(int(pin.Handle()), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0
           && entry.st_dev == running.st_dev && entry.st_ino == running.st_ino;
}
