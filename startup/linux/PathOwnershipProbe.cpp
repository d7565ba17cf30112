#include "PathOwnership.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr long FuseMagic = 0x65735546;

// Owns the descriptor and closes it once; a failed open is kept as a negative fd, for the caller
// to test.
struct Descriptor
{
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd;
};

// Descriptors opened with O_PATH are refused by fgetxattr, so the attribute is read through this
// link, which leads to the open object itself.
QByteArray throughHandle(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

QByteArray pathNow(int fd)
{
    QByteArray path(4096, '\0');
    const ssize_t n = ::readlink(throughHandle(fd).constData(), path.data(), size_t(path.size()));
    // readlink writes no terminating zero; the length it returns cuts the buffer.
    return n > 0 ? path.left(n) : QByteArray("(unknown)");
}

std::optional<unsigned> userNamed(const char *name)
{
    std::vector<char> buffer(1024);
    struct passwd pw;
    struct passwd *found = nullptr;
    int rc;
    // ERANGE means that the entry did not fit, so the buffer is doubled until it does.
    while ((rc = ::getpwnam_r(name, &pw, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || !found)
        return std::nullopt;
    return unsigned(pw.pw_uid);
}

// The group's supplementary members from the group database, its primary ones from the user
// database. Called only for a folder that a group may write: enumerating users is not free.
std::optional<QList<unsigned>> groupMembers(unsigned gid)
{
    std::vector<char> buffer(4096);
    struct group gr;
    struct group *found = nullptr;
    int rc;
    while ((rc = ::getgrgid_r(gid_t(gid), &gr, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || !found)
        return std::nullopt;
    QList<unsigned> users;
    for (char **member = gr.gr_mem; *member; ++member) {
        const std::optional<unsigned> user = userNamed(*member);
        // One unknown name makes the whole list unusable: leaving it out could make the runner
        // look like the only member.
        if (!user)
            return std::nullopt;
        users.append(*user);
    }
    ::setpwent();
    // The enumeration keeps its position in state shared by the whole process, so nothing else may
    // walk the user database meanwhile.
    while (const struct passwd *pw = ::getpwent()) {
        if (pw->pw_gid == gid_t(gid))
            users.append(unsigned(pw->pw_uid));
    }
    ::endpwent();
    // A user may be both a primary and a supplementary member; unique drops only neighbouring
    // duplicates, hence the sort.
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    return users;
}

PathEntry entryOf(int fd, const struct stat &st, bool belowIsOwn)
{
    PathEntry entry;
    entry.owner = unsigned(st.st_uid);
    entry.group = unsigned(st.st_gid);
    entry.mode = unsigned(st.st_mode);
    entry.belowIsOwn = belowIsOwn;
    QByteArray acl(1024, '\0');
    const ssize_t n
        = ::getxattr(throughHandle(fd).constData(), "system.posix_acl_access", acl.data(), size_t(acl.size()));
    if (n >= 0) {
        const std::optional<QList<AclEntry>> entries = ParseAccessAcl(acl.left(n));
        entry.aclUnreadable = !entries;
        entry.acl = entries.value_or(QList<AclEntry>());
    } else if (errno != ENODATA && errno != EOPNOTSUPP) {
        entry.aclUnreadable = true;
    }
    // A file system that does not say what it is counts as one run by someone else.
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0 || fs.f_type == FuseMagic) {
        entry.onFuse = true;
        QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
        if (mountinfo.open(QIODevice::ReadOnly)) {
            const QByteArray device = QByteArray::number(major(st.st_dev)) + ':' + QByteArray::number(minor(st.st_dev));
            entry.fuseUser = FuseUser(mountinfo.readAll(), device);
        }
    }
    return entry;
}

bool sameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

// Walked from the pinned folder's handle through "..", never by a path that could be renamed
// meanwhile.
std::optional<PathVerdict> FirstEntryOthersMayChange(const QByteArray &pinnedFolder)
{
    const unsigned runner = unsigned(::geteuid());
    const auto own = [&](const struct stat &st) { return st.st_uid == runner || st.st_uid == 0; };
    // The link leads to the file being run, whatever its name is now; O_PATH needs no read
    // permission on it.
    const Descriptor exe(::open("/proc/self/exe", O_PATH | O_CLOEXEC));
    struct stat below;
    if (exe.fd < 0 || ::fstat(exe.fd, &below) != 0)
        return PathVerdict{"/proc/self/exe", QStringLiteral("it cannot be examined")};
    if (QString why = WhyOthersMayChange(entryOf(exe.fd, below, false), runner, groupMembers); !why.isEmpty())
        return PathVerdict{pathNow(exe.fd), why};

    auto folder = std::make_unique<Descriptor>(::open(pinnedFolder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (;;) {
        struct stat st;
        if (folder->fd < 0 || ::fstat(folder->fd, &st) != 0)
            return PathVerdict{pinnedFolder, QStringLiteral("it cannot be examined")};
        // Here below is still the entry examined last: the executable for the first folder, then
        // the folder beneath this one. Its owner decides whether a sticky bit helps.
        if (QString why = WhyOthersMayChange(entryOf(folder->fd, st, own(below)), runner, groupMembers); !why.isEmpty())
            return PathVerdict{pathNow(folder->fd), why};
        auto parent = std::make_unique<Descriptor>(::openat(folder->fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat up;
        if (parent->fd < 0 || ::fstat(parent->fd, &up) != 0)
            return PathVerdict{pathNow(folder->fd) + "/..", QStringLiteral("it cannot be examined")};
        // The root's ".." is the root itself, which ends the walk.
        if (sameEntry(up, st))
            return std::nullopt;
        below = st;
        // The child's descriptor is closed only now, after its parent was opened relative to it.
        folder = std::move(parent);
    }
}
