#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The system's Qt reads the executable's path again while the application object is made and
// loads plugins from the folder it names. Whoever may rename a folder on that path, or write
// into it, chooses what that folder is by then. These are the facts of one entry on the path (the
// executable, or a folder from its own up to the root) that decide whether anyone but the
// runner and root may change it.

// One entry of a POSIX access ACL, as the system.posix_acl_access attribute stores it.
struct AclEntry
{
    enum Tag : unsigned short { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Group = 0x08, Mask = 0x10, Other = 0x20 };
    unsigned short tag = 0;
    unsigned short perm = 0;
    unsigned int id = 0;
};

struct PathEntry
{
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;   // st_mode: the sticky bit and the permission bits are read
    QList<AclEntry> acl; // empty where the entry has no ACL
    bool aclUnreadable = false;
    bool onFuse = false;
    std::optional<unsigned> fuseUser; // who runs that FUSE file system, where it could be found
    bool belowIsOwn = false;          // the entry under this folder on the path belongs to the runner or root
};

// The users of a group, by its primary and supplementary members; nullopt where the group
// cannot be listed.
using GroupMembers = std::function<std::optional<QList<unsigned>>(unsigned gid)>;

// Why someone other than runner or root may change entry, in a few words; empty where nobody
// may. A group counts as nobody else only where its members are the runner alone; a sticky
// folder written by others is safe where the entry under it is the runner's or root's, as
// nobody else may rename that entry.
QString WhyOthersMayChange(const PathEntry &entry, unsigned runner, const GroupMembers &members);

// The entries of the attribute's value (version 2, then entries of 8 bytes, little-endian);
// nullopt where the value is not in that form.
std::optional<QList<AclEntry>> ParseAccessAcl(const QByteArray &value);

// Who runs the FUSE file system of the mount with the given "major:minor", by the user_id= of
// its options in /proc/self/mountinfo's text; nullopt where that mount or that option is not
// there.
std::optional<unsigned> FuseUser(const QByteArray &mountinfo, const QByteArray &device);

// The first entry, from the executable over its pinned folder (a path that names it, ending
// with its separator) up to the root, that someone other than the user running the tool and
// root may change: its path as the system names it now and why. nullopt where there is none.
struct PathVerdict
{
    QByteArray path;
    QString why;
};
std::optional<PathVerdict> FirstEntryOthersMayChange(const QByteArray &pinnedFolder);
