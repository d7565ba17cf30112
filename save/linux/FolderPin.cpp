#include "FolderHandle.h"

#include "FolderPin.h"
#include "FileHandle.h"
#include "ProcLink.h"

#include <QByteArrayList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_PATH needs no read permission: a folder that the user may only search and write is
// written as well as any other.
qintptr FolderHandle::open(const QByteArray &folder)
{
    return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void FolderHandle::close(qintptr handle)
{
    ::close(int(handle));
}

QByteArray FolderHandle::pathNow(qintptr handle)
{
    return ProcLinkPath(HandlePath(int(handle)));
}

QByteArray FolderHandle::pathThrough(qintptr handle)
{
    return HandlePath(int(handle));
}

namespace {

// The folder by a walk from the root, one name at a time, following no link: a link anywhere on
// the way fails the open, so that whoever may rename a folder on the path cannot lead the walk
// into a folder of her choice. -1 where that fails.
int openFollowingNoLink(const QByteArray &folder)
{
    FileHandle at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const QByteArray &part : folder.split('/')) {
        if (part.isEmpty())
            continue;
        if (part == "." || part == "..")
            return -1;
        at.reset(::openat(at.get(), part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!at.valid())
            return -1;
    }
    return at.release();
}

} // namespace

// The running file is judged by its link count, not by the " (deleted)" that the kernel
// appends to its path: a file may really be named so. Once it has no name, its folder is
// whatever its old path names now, which anyone who may rename that path chooses.
qintptr FolderHandle::openExecutableFolder(const QByteArray &folder, const QByteArray &name)
{
    const FileHandle self(::open("/proc/self/exe", O_PATH | O_CLOEXEC));
    struct stat running;
    if (!folder.startsWith('/') || !self.valid() || ::fstat(self.get(), &running) != 0 || running.st_nlink == 0)
        return FolderPin::Invalid;
    FileHandle pinned(openFollowingNoLink(folder));
    struct stat entry;
    if (!pinned.valid() || ::fstatat(pinned.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0
        || entry.st_dev != running.st_dev || entry.st_ino != running.st_ino)
        return FolderPin::Invalid;
    return pinned.release();
}
