#include "FileSave.h"

#include "FolderPin.h"
#include "TemporaryName.h"
#include "FileAttributes.h"
#include "FileHandle.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Folder
{
    int fd = -1;
    const FolderPin *pin = nullptr;

    // The error names the folder where it is now.
    [[noreturn]] void createError(const QByteArray &name) const
    {
        throw SaveError(SaveError::Create, pin->currentFolder() + name);
    }
    [[noreturn]] void writeError(const QByteArray &name) const
    {
        throw SaveError(SaveError::Write, pin->currentFolder() + name);
    }
};

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A file that cannot be synced at all (EINVAL) has nothing to lose by it.
bool syncData(int fd)
{
    return ::fdatasync(fd) == 0 || errno == EINVAL;
}

// The folder refuses new entries or their removal, and the runner may write the file: it
// is written over in place. Writing before truncating takes no new block where the list
// shrinks or keeps its size, so a full disk cannot leave the file empty.
void rewriteInPlace(const Folder &dir, const QByteArray &name, const QByteArray &data)
{
    // Looked at before it is opened for writing, so that a device or FIFO is never opened.
    const FileHandle at(::openat(dir.fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    // A second name would let whoever made it aim the write at a file of their choice.
    if (!at.valid() || ::fstat(at.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        dir.createError(name);
    // The handle's own link leads to the file just checked, whatever the name holds by now.
    const FileHandle file(::open(HandlePath(at.get()).constData(), O_WRONLY | O_CLOEXEC));
    if (!file.valid())
        dir.createError(name);
    if (!writeAll(file.get(), data) || ::ftruncate(file.get(), off_t(data.size())) != 0 || !syncData(file.get()))
        dir.writeError(name);
}

// The new file, unnamed where the file system allows it; else under a fresh name.
struct NewFile
{
    FileHandle handle;
    QByteArray name; // empty while unnamed
};

// Whether the save may make an entry of its own in the folder: not where no name made there
// could be removed again (an append-only or immutable folder).
enum class FreshNames { Allowed, Refused };

// What stands at the name before the save.
enum class AtName { Nothing, Entry };

bool unsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool createNew(int dir, const QByteArray &name, FreshNames freshNames, NewFile &file)
{
    file.handle.reset(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.handle.valid() || !unsupported(errno) || freshNames == FreshNames::Refused)
        return file.handle.valid();
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray tmp = TemporaryName(name);
        file.handle.reset(::openat(dir, tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (file.handle.valid()) {
            file.name = tmp;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Gives an unnamed file a fresh name in the folder.
bool nameUnnamed(int dir, const NewFile &file, const QByteArray &name, QByteArray *given)
{
    const QByteArray self = HandlePath(file.handle.get());
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray tmp = TemporaryName(name);
        // AT_EMPTY_PATH would need CAP_DAC_READ_SEARCH; the /proc link serves any user.
        if (::linkat(AT_FDCWD, self.constData(), dir, tmp.constData(), AT_SYMLINK_FOLLOW) == 0) {
            *given = tmp;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Puts the written file under name. Where nothing has that name yet, an unnamed file gets it
// directly; otherwise the file gets a fresh name that one rename moves over the old entry.
void commit(const Folder &dir, const QByteArray &name, AtName atName, FreshNames freshNames, const NewFile &file)
{
    QByteArray named = file.name;
    if (named.isEmpty()) {
        const QByteArray self = HandlePath(file.handle.get());
        const bool nameFree = atName == AtName::Nothing;
        if (nameFree && ::linkat(AT_FDCWD, self.constData(), dir.fd, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return;
        if (freshNames == FreshNames::Refused || (nameFree && errno != EEXIST)
            || !nameUnnamed(dir.fd, file, name, &named))
            dir.createError(name);
    }
    if (::renameat(dir.fd, named.constData(), dir.fd, name.constData()) != 0) {
        ::unlinkat(dir.fd, named.constData(), 0);
        dir.createError(name);
    }
}

// Whether the folder is append-only or immutable: no name made in it could be removed again.
// statx reads the flags through a handle opened for no access at all.
bool lockedFolder(int dir)
{
    struct statx sx;
    if (::statx(dir, "", AT_EMPTY_PATH, 0, &sx) != 0)
        return false;
    const quint64 locks = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    return (sx.stx_attributes & sx.stx_attributes_mask & locks) != 0;
}

// After the rename the new list is in place; only its durability is in doubt. Syncing the
// folder needs it open for reading: a folder that the runner may only search keeps that step
// to the file system.
void syncFolder(const Folder &dir, const QByteArray &name)
{
    const FileHandle readable(::openat(dir.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.valid() && ::fsync(readable.get()) != 0 && errno != EINVAL)
        dir.writeError(name);
}

} // namespace

void SaveFileAtomically(const FolderPin &folder, const QByteArray &name, const QByteArray &data)
{
    const Folder dir{int(folder.handle()), &folder};
    // Never the current directory, and never a path below the folder.
    if (!folder.isPinned() || name.isEmpty() || name.contains('/'))
        dir.createError(name);

    struct stat old;
    const bool exists = ::fstatat(dir.fd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode))
        dir.createError(name);
    const bool regular = exists && S_ISREG(old.st_mode);
    // A file that nobody may write stays as it is, whoever runs the tool: root's rights
    // would pass the access check below.
    if (regular && (old.st_mode & 0222) == 0)
        dir.createError(name);
    // A rename would replace a file the runner may not write; the file keeps its content.
    if (exists && ::faccessat(dir.fd, name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        dir.createError(name);

    const bool locked = lockedFolder(dir.fd);
    if (locked && regular)
        return rewriteInPlace(dir, name, data);
    if (locked && exists)
        dir.createError(name);
    const FreshNames freshNames = locked ? FreshNames::Refused : FreshNames::Allowed;

    NewFile file;
    if (!createNew(dir.fd, name, freshNames, file)) {
        if ((errno == EACCES || errno == EPERM) && regular)
            return rewriteInPlace(dir, name, data);
        dir.createError(name);
    }
    auto removeNamed = [&] {
        if (!file.name.isEmpty())
            ::unlinkat(dir.fd, file.name.constData(), 0);
    };

    if (regular)
        KeepFileAttributes(dir.fd, name, old, file.handle.get());
    if (!writeAll(file.handle.get(), data) || !syncData(file.handle.get())) {
        removeNamed();
        dir.writeError(name);
    }
    commit(dir, name, exists ? AtName::Entry : AtName::Nothing, freshNames, file);
    syncFolder(dir, name);
}
