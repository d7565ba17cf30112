#include "PathOwnership.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr unsigned short Write = 2;
constexpr unsigned GroupWrite = 0020;
constexpr unsigned OtherWrite = 0002;
constexpr unsigned Sticky = 01000;

// The writers that the mode or the ACL name: users, groups, and whether every user may write.
struct Writers
{
    QList<unsigned> users;
    QList<unsigned> groups;
    bool everyone = false;
};

// Without an ACL the mode's group bits are the owning group's; with one they are the mask's,
// which limits every named entry and the owning group's.
Writers writersOf(const PathEntry &entry)
{
    Writers w;
    if (entry.acl.isEmpty()) {
        // Mode 0775 names the owning group here, and 0757 sets everyone below.
        if (entry.mode & GroupWrite)
            w.groups.append(entry.group);
        w.everyone = entry.mode & OtherWrite;
        return w;
    }
    // An ACL without a mask entry limits nothing. The mask is looked up in a pass of its own, as
    // the entries it limits may come before it.
    unsigned short mask = 07;
    for (const AclEntry &e : entry.acl) {
        if (e.tag == AclEntry::Mask)
            mask = e.perm;
    }
    for (const AclEntry &e : entry.acl) {
        const bool writes = e.perm & Write;
        // The mask does not limit this entry, so it is taken before the mask is tested. A named
        // user with rw (6) under mask r (4) is skipped below, as 4 & 2 is 0.
        if (e.tag == AclEntry::Other && writes)
            w.everyone = true;
        if (!(writes && (mask & Write)))
            continue;
        // The owner's own entry is left out: WhyOthersMayChange judges the owner by its id.
        if (e.tag == AclEntry::User)
            w.users.append(e.id);
        else if (e.tag == AclEntry::GroupObj)
            w.groups.append(entry.group);
        else if (e.tag == AclEntry::Group)
            w.groups.append(e.id);
    }
    return w;
}

QString othersWriting(const Writers &w, unsigned runner, const GroupMembers &members)
{
    if (w.everyone)
        return QStringLiteral("every user may write it");
    for (const unsigned user : w.users) {
        if (user != runner)
            return QStringLiteral("user %1 may write it").arg(user);
    }
    for (const unsigned group : w.groups) {
        const std::optional<QList<unsigned>> users = members(group);
        if (!users)
            return QStringLiteral("group %1 may write it, and its members cannot be listed").arg(group);
        const auto isRunner = [&](unsigned user) { return user == runner; };
        // all_of is true for an empty list, so emptiness is tested apart: a group with no known
        // members does not count as the runner alone.
        const bool runnerAlone = !users->isEmpty() && std::all_of(users->cbegin(), users->cend(), isRunner);
        if (!runnerAlone)
            return QStringLiteral("group %1 may write it, and it has other members").arg(group);
    }
    return {};
}

} // namespace

QString WhyOthersMayChange(const PathEntry &entry, unsigned runner, const GroupMembers &members)
{
    // A FUSE file system whose user is unknown counts as another user's.
    if (entry.onFuse && (!entry.fuseUser || (*entry.fuseUser != runner && *entry.fuseUser != 0)))
        return QStringLiteral("it lies on a FUSE file system run by another user");
    if (entry.owner != runner && entry.owner != 0)
        return QStringLiteral("it belongs to user %1").arg(entry.owner);
    if (entry.aclUnreadable)
        return QStringLiteral("its ACL cannot be read");
    const QString why = othersWriting(writersOf(entry), runner, members);
    // The sticky bit excuses whatever writers were found, but only over an own entry: root's
    // folder with mode 01777 passes above the runner's folder, with 0777 it does not.
    if (why.isEmpty() || ((entry.mode & Sticky) && entry.belowIsOwn))
        return {};
    return why;
}

std::optional<QList<AclEntry>> ParseAccessAcl(const QByteArray &value)
{
    constexpr qsizetype header = 4;
    constexpr qsizetype size = 8;
    if (value.size() < header || (value.size() - header) % size != 0
        || qFromLittleEndian<quint32>(value.constData()) != 2)
        return std::nullopt;
    QList<AclEntry> entries;
    for (qsizetype at = header; at < value.size(); at += size) {
        const char *e = value.constData() + at;
        entries.append(
            {qFromLittleEndian<quint16>(e), qFromLittleEndian<quint16>(e + 2), qFromLittleEndian<quint32>(e + 4)});
    }
    return entries;
}

// A line: "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [TAGS...] - TYPE SOURCE SUPEROPTIONS".
std::optional<unsigned> FuseUser(const QByteArray &mountinfo, const QByteArray &device)
{
    for (const QByteArray &line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of tags varies, so the options are found from the lone dash: in "36 25 0:40 /
        // /mnt rw - fuse src rw,user_id=1000" it is field 6 and the options are field 9.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 3 || fields[2] != device || dash < 0 || dash + 3 >= fields.size())
            continue;
        for (const QByteArray &option : fields[dash + 3].split(',')) {
            bool ok = false;
            const unsigned user = option.startsWith("user_id=") ? option.mid(8).toUInt(&ok) : 0;
            if (ok)
                return user;
        }
        return std::nullopt;
    }
    return std::nullopt;
}
