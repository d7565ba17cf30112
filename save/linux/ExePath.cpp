#include "ExePath.h"
#include "ProcLink.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel appends this to the link's target once the object has no name left.
const QByteArray DeletedMark = " (deleted)";

bool lostItsName(const QByteArray &link)
{
    const int fd = ::open(link.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool deleted = ::fstat(fd, &st) == 0 && st.st_nlink == 0;
    ::close(fd);
    return deleted;
}

} // namespace

QByteArray ProcLinkPath(const QByteArray &link)
{
    QByteArray path(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.constData(), path.data(), size_t(path.size()));
        if (n < 0)
            return {};
        if (n < path.size()) {
            path.truncate(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    if (!path.startsWith('/'))
        return {};
    // A file may really be named so; only an object without a name loses the mark.
    if (path.endsWith(DeletedMark) && lostItsName(link))
        path.chop(DeletedMark.size());
    return path;
}

QByteArray ExecutablePath()
{
    return ProcLinkPath("/proc/self/exe");
}

QString PathText(const QByteArray &path)
{
    return QFile::decodeName(path);
}
