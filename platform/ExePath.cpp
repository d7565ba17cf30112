#include "ExePath.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char SelfLink[] = "/proc/self/exe";

// The kernel appends this to the link's target once the file has no name left.
const QByteArray DeletedMark = " (deleted)";

bool executableDeleted()
{
    const int fd = ::open(SelfLink, O_PATH | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool deleted = ::fstat(fd, &st) == 0 && st.st_nlink == 0;
    ::close(fd);
    return deleted;
}

} // namespace

QByteArray ExecutablePath()
{
    QByteArray path(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(SelfLink, path.data(), size_t(path.size()));
        if (n < 0)
            return {};
        if (n < path.size()) {
            path.truncate(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    // A file may really be named so; only a deleted executable loses the mark.
    if (path.endsWith(DeletedMark) && executableDeleted())
        path.chop(DeletedMark.size());
    return path;
}
