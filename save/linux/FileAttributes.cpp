#include "FileAttributes.h"

#include "FileHandle.h"

#include <QByteArray>
#include <QList>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Best effort: an attribute the runner may not set is left behind.
void copyExtendedAttributes(int dir, const QByteArray &name, int to)
{
    const QByteArray from = HandlePath(dir) + '/' + name;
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

} // namespace

// Owner and group first: changing them clears the set-id bits that the mode then restores.
void KeepFileAttributes(int dir, const QByteArray &name, const struct stat &old, int to)
{
    if (::fchown(to, old.st_uid, old.st_gid) != 0)
        (void)::fchown(to, uid_t(-1), old.st_gid);
    (void)::fchmod(to, old.st_mode & 07777);
    copyExtendedAttributes(dir, name, to);
}
