#include "FolderPin.h"

#include "ExePath.h"
#include "FileHandle.h"

#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QList<const FolderPin *> &pins()
{
    static QList<const FolderPin *> all;
    return all;
}

// Whether the entry name in folder is the running executable. An executable that has lost
// its name is in no folder, and there is nothing to compare.
bool holdsRunningExecutable(int folder, const QByteArray &name)
{
    const int self = ::open("/proc/self/exe", O_PATH | O_CLOEXEC);
    if (self < 0)
        return false;
    struct stat running;
    const bool known = ::fstat(self, &running) == 0;
    ::close(self);
    if (!known)
        return false;
    if (running.st_nlink == 0)
        return true;
    struct stat entry;
    return ::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0
           && entry.st_dev == running.st_dev && entry.st_ino == running.st_ino;
}

} // namespace

FolderPin::FolderPin(const QByteArray &folder, const QByteArray &mustHold)
    : FFolder(folder)
{
    // O_PATH needs no read permission: a folder that the user may only search and write is
    // written as well as any other.
    const int fd = folder.isEmpty() ? -1 : ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && !mustHold.isEmpty() && !holdsRunningExecutable(fd, mustHold))
        ::close(fd);
    else
        FHandle = fd;
    pins().append(this);
}

FolderPin::~FolderPin()
{
    pins().removeOne(this);
    if (FHandle >= 0)
        ::close(FHandle);
}

QByteArray FolderPin::CurrentFolder() const
{
    QByteArray path = FHandle < 0 ? QByteArray() : ProcLinkPath(HandlePath(FHandle));
    if (path.isEmpty())
        return FFolder;
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

const FolderPin *FolderPin::Find(const QByteArray &folder)
{
    const QList<const FolderPin *> &all = pins();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->FFolder == folder)
            return *it;
    }
    return nullptr;
}
