#include "FileSave.h"

#include "SysUtils.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class FileHandle
{
public:
    explicit FileHandle(int fd = -1) : FFd(fd) {}
    ~FileHandle()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    int get() const { return FFd; }
    bool valid() const { return FFd >= 0; }
    void reset(int fd)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

[[noreturn]] void createError(const QByteArray &path)
{
    // The path is only shown: bytes that are not valid text become replacement characters.
    throw EFCreateError(Messages::FCreateError(QFile::decodeName(path)));
}

[[noreturn]] void writeError()
{
    throw EWriteError(Messages::WriteError());
}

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

QByteArray temporaryName(const QByteArray &name)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tmp = name + '.';
    for (int i = 0; i < 6; ++i)
        tmp += digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))];
    return tmp;
}

// The open file or folder fd, by a path any user may follow.
QByteArray handlePath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// Best effort: an attribute the runner may not set is left behind.
void copyExtendedAttributes(int dir, const QByteArray &name, int to)
{
    const QByteArray from = handlePath(dir) + '/' + name;
    const ssize_t size = ::llistxattr(from.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray keys(size, '\0');
    const ssize_t got = ::llistxattr(from.constData(), keys.data(), size_t(keys.size()));
    if (got <= 0)
        return;
    keys.truncate(got);
    for (const QByteArray &key : keys.split('\0')) {
        if (key.isEmpty())
            continue;
        const ssize_t length = ::lgetxattr(from.constData(), key.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t read = ::lgetxattr(from.constData(), key.constData(), value.data(), size_t(value.size()));
        if (read >= 0)
            ::fsetxattr(to, key.constData(), value.constData(), size_t(read), 0);
    }
}

// Owner and group first: changing them clears the set-id bits that the mode then restores.
void keepAttributes(int dir, const QByteArray &name, const struct stat &old, int to)
{
    if (::fchown(to, old.st_uid, old.st_gid) != 0)
        (void)::fchown(to, uid_t(-1), old.st_gid);
    (void)::fchmod(to, old.st_mode & 07777);
    copyExtendedAttributes(dir, name, to);
}

// The folder refuses new entries or their removal, and the runner may write the file: it
// is written over in place. Writing before truncating takes no new block where the list
// shrinks or keeps its size, so a full disk cannot leave the file empty.
void rewriteInPlace(int dir, const QByteArray &name, const QByteArray &path, const QByteArray &data)
{
    // Not blocking: a FIFO put there since the check must not hang the tool.
    const FileHandle file(::openat(dir, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    // A second name would let whoever made it aim the write at a file of their choice.
    if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        createError(path);
    if (!writeAll(file.get(), data) || ::ftruncate(file.get(), off_t(data.size())) != 0
        || !syncData(file.get()))
        writeError();
}

// The new file, unnamed where the file system allows it; else under a fresh name.
struct NewFile
{
    FileHandle handle;
    QByteArray name; // empty while unnamed
};

bool unsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool createNew(int dir, const QByteArray &name, bool mayName, NewFile &file)
{
    file.handle.reset(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.handle.valid() || !unsupported(errno) || !mayName)
        return file.handle.valid();
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray tmp = temporaryName(name);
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
    const QByteArray self = handlePath(file.handle.get());
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray tmp = temporaryName(name);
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
void commit(int dir, const QByteArray &name, const QByteArray &path, bool exists, bool mayRename,
            const NewFile &file)
{
    QByteArray named = file.name;
    if (named.isEmpty()) {
        const QByteArray self = handlePath(file.handle.get());
        if (!exists && ::linkat(AT_FDCWD, self.constData(), dir, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return;
        if (!mayRename || (!exists && errno != EEXIST) || !nameUnnamed(dir, file, name, &named))
            createError(path);
    }
    if (::renameat(dir, named.constData(), dir, name.constData()) != 0) {
        ::unlinkat(dir, named.constData(), 0);
        createError(path);
    }
}

} // namespace

void SaveFileAtomically(const QByteArray &path, const QByteArray &data)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    // Never the current directory: a path without its folder is a failure, not a default.
    if (slash < 0 || name.isEmpty())
        createError(path);
    const FileHandle dir(::open(path.left(slash + 1).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        createError(path);

    struct stat old;
    const bool exists = ::fstatat(dir.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(old.st_mode))
        createError(path);
    // A rename would replace a file the runner may not write; the file keeps its content.
    if (exists && ::faccessat(dir.get(), name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        createError(path);
    const bool regular = exists && S_ISREG(old.st_mode);

    // In an append-only or immutable folder no name could be removed again.
    int flags = 0;
    const bool locked = ::ioctl(dir.get(), FS_IOC_GETFLAGS, &flags) == 0
                        && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL));
    if (locked && regular)
        return rewriteInPlace(dir.get(), name, path, data);
    if (locked && exists)
        createError(path);

    NewFile file;
    if (!createNew(dir.get(), name, !locked, file)) {
        if ((errno == EACCES || errno == EPERM) && regular)
            return rewriteInPlace(dir.get(), name, path, data);
        createError(path);
    }
    auto removeNamed = [&] {
        if (!file.name.isEmpty())
            ::unlinkat(dir.get(), file.name.constData(), 0);
    };

    if (regular)
        keepAttributes(dir.get(), name, old, file.handle.get());
    if (!writeAll(file.handle.get(), data) || !syncData(file.handle.get())) {
        removeNamed();
        writeError();
    }
    commit(dir.get(), name, path, exists, !locked, file);

    // After the rename the new list is in place; only its durability is in doubt.
    if (::fsync(dir.get()) != 0 && errno != EINVAL)
        writeError();
}
