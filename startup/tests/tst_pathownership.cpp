#include "PathOwnership.h"

#include <QTest>

// Whether anyone but the runner and root may change an entry on the executable's path, from
// its owner, mode, ACL, file system and the groups' members; and the system's forms of those
// facts read as they are stored.
class tst_PathOwnership : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs these by name: each function ending in _data fills a table, and the function
    // without the ending then runs once for each row.
    void whyOthersMayChange_data();
    void whyOthersMayChange();
    void parseAccessAcl_data();
    void parseAccessAcl();
    void fuseUser_data();
    void fuseUser();
};

// Lets a table column hold a PathEntry; the macro has to stand at global scope, so it comes before
// the unnamed namespace.
Q_DECLARE_METATYPE(PathEntry)

namespace {

constexpr unsigned alice = 1000;
constexpr unsigned mallory = 1001;
constexpr unsigned aliceGroup = 1000;
constexpr unsigned gamers = 60;
constexpr unsigned unlisted = 4242;
constexpr unsigned emptyGroup = 50;
// The directory type bits of a mode: entry() adds them to the permissions, so 0755 becomes
// 0040755.
constexpr unsigned folder = 0040000;

std::optional<QList<unsigned>> members(unsigned gid)
{
    switch (gid) {
    case 0:
        return QList<unsigned>{0};
    case aliceGroup:
        return QList<unsigned>{alice};
    case gamers:
        return QList<unsigned>{alice, mallory};
    case emptyGroup:
        return QList<unsigned>();
    default:
        return std::nullopt;
    }
}

PathEntry entry(unsigned owner, unsigned group, unsigned mode, QList<AclEntry> acl = {})
{
    PathEntry e;
    e.owner = owner;
    e.group = group;
    e.mode = folder | mode;
    e.acl = acl;
    return e;
}

// Says whose the next entry down the path is, which decides in a sticky folder: there a user who
// may write still cannot rename or remove what belongs to somebody else.
PathEntry below(PathEntry e, bool own)
{
    e.belowIsOwn = own;
    return e;
}

PathEntry onFuse(PathEntry e, std::optional<unsigned> user)
{
    e.onFuse = true;
    e.fuseUser = user;
    return e;
}

// An ACL with the three base entries, the extra ones and a mask. The mask caps named users and
// groups and the owning group, but neither the owner nor Other. The owning group has 05 here, so
// it cannot write even under the default mask 07.
QList<AclEntry> acl(std::initializer_list<AclEntry> extra, unsigned short mask = 07)
{
    QList<AclEntry> entries{{AclEntry::UserObj, 07, 0}, {AclEntry::GroupObj, 05, 0}, {AclEntry::Other, 05, 0}};
    entries.append(QList<AclEntry>(extra));
    entries.append({AclEntry::Mask, mask, 0});
    return entries;
}

} // namespace

void tst_PathOwnership::whyOthersMayChange_data()
{
    QTest::addColumn<PathEntry>("entry");
    QTest::addColumn<unsigned>("runner");
    QTest::addColumn<QString>("why");

    const QString nobody;
    QTest::newRow("the runner's own folder") << entry(alice, aliceGroup, 0755) << alice << nobody;
    QTest::newRow("root's folder") << entry(0, 0, 0755) << alice << nobody;
    QTest::newRow("another user's folder, closed to writes")
        << entry(mallory, gamers, 0755) << alice << QStringLiteral("it belongs to user 1001");
    QTest::newRow("root in another user's folder")
        << entry(alice, aliceGroup, 0700) << 0u << QStringLiteral("it belongs to user 1000");
    QTest::newRow("a private group of the runner alone may write") << entry(alice, aliceGroup, 0775) << alice << nobody;
    QTest::newRow("root's group may write, root running") << entry(0, 0, 0775) << 0u << nobody;
    QTest::newRow("a shared group may write")
        << entry(0, gamers, 02775) << alice << QStringLiteral("group 60 may write it, and it has other members");
    QTest::newRow("a group that cannot be listed may write")
        << entry(alice, unlisted, 0775) << alice
        << QStringLiteral("group 4242 may write it, and its members cannot be listed");
    QTest::newRow("a group with no members may write (setgid programs may)")
        << entry(0, emptyGroup, 02775) << alice << QStringLiteral("group 50 may write it, and it has other members");
    QTest::newRow("a shared group without write") << entry(alice, gamers, 02755) << alice << nobody;
    QTest::newRow("every user may write") << entry(0, 0, 0777) << alice << QStringLiteral("every user may write it");
    QTest::newRow("sticky, the entry under it the runner's") << below(entry(0, 0, 01777), true) << alice << nobody;
    QTest::newRow("sticky, the entry under it another user's")
        << below(entry(0, 0, 01777), false) << alice << QStringLiteral("every user may write it");
    QTest::newRow("sticky and group-writable, the entry under it the runner's")
        << below(entry(0, gamers, 03775), true) << alice << nobody;
    QTest::newRow("not sticky, the entry under it the runner's")
        << below(entry(0, 0, 0777), true) << alice << QStringLiteral("every user may write it");
    QTest::newRow("ACL: another user may write") << entry(alice, aliceGroup, 0775, acl({{AclEntry::User, 07, mallory}}))
                                                 << alice << QStringLiteral("user 1001 may write it");
    QTest::newRow("ACL: another user's write masked off")
        << entry(alice, aliceGroup, 0755, acl({{AclEntry::User, 07, mallory}}, 05)) << alice << nobody;
    QTest::newRow("ACL: the runner named")
        << entry(alice, aliceGroup, 0775, acl({{AclEntry::User, 07, alice}})) << alice << nobody;
    QTest::newRow("ACL: a shared group may write")
        << entry(alice, aliceGroup, 0775, acl({{AclEntry::Group, 07, gamers}})) << alice
        << QStringLiteral("group 60 may write it, and it has other members");
    QTest::newRow("ACL: the mask's group bits, the owning group read-only")
        << entry(alice, gamers, 0775, acl({{AclEntry::User, 07, alice}})) << alice << nobody;
    QTest::newRow("ACL: every user may write") << entry(
        alice, aliceGroup, 0757,
        {{AclEntry::UserObj, 07, 0}, {AclEntry::GroupObj, 05, 0}, {AclEntry::Other, 07, 0}, {AclEntry::Mask, 05, 0}})
                                               << alice << QStringLiteral("every user may write it");
    PathEntry unreadable = entry(alice, aliceGroup, 0755);
    unreadable.aclUnreadable = true;
    QTest::newRow("an ACL that cannot be read") << unreadable << alice << QStringLiteral("its ACL cannot be read");
    QTest::newRow("FUSE run by the runner") << onFuse(entry(alice, aliceGroup, 0755), alice) << alice << nobody;
    QTest::newRow("FUSE run by root") << onFuse(entry(alice, aliceGroup, 0755), 0u) << alice << nobody;
    QTest::newRow("FUSE run by another user") << onFuse(entry(alice, aliceGroup, 0755), mallory) << alice
                                              << QStringLiteral("it lies on a FUSE file system run by another user");
    QTest::newRow("FUSE run by someone unknown") << onFuse(entry(alice, aliceGroup, 0755), std::nullopt) << alice
                                                 << QStringLiteral("it lies on a FUSE file system run by another user");
}

void tst_PathOwnership::whyOthersMayChange()
{
    QFETCH(PathEntry, entry);
    QFETCH(unsigned, runner);
    QFETCH(QString, why);
    // A null QString equals an empty one, so the rows with nobody accept either.
    QCOMPARE(WhyOthersMayChange(entry, runner, members), why);
}

void tst_PathOwnership::parseAccessAcl_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("entries");
    QTest::addColumn<unsigned>("secondId");

    // As setfacl -m u:1001:rwx stores it: user::rwx, user:1001:rwx, group::r-x, mask::rwx, other::r-x.
    const QByteArray stored = QByteArray::fromHex("02000000"
                                                  "01000700ffffffff"
                                                  "02000700e9030000"
                                                  "04000500ffffffff"
                                                  "10000700ffffffff"
                                                  "20000500ffffffff");
    // 44 bytes: 4 for the version, then 8 for each of five entries. The second entry's id,
    // e9030000, is little-endian for 0x3e9, which is 1001.
    QTest::newRow("as setfacl stores it") << stored << true << 5 << 1001u;
    QTest::newRow("version 2 without entries") << QByteArray::fromHex("02000000") << true << 0 << 0u;
    // 12 bytes, a whole header and a whole entry, so that only the version can be what is turned
    // down.
    QTest::newRow("another version") << QByteArray::fromHex("0300000001000700ffffffff") << false << 0 << 0u;
    // 41 bytes leave 37 after the header, no multiple of 8: the whole value is refused, not just
    // its last entry.
    QTest::newRow("an entry cut short") << stored.chopped(3) << false << 0 << 0u;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0u;
}

void tst_PathOwnership::parseAccessAcl()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, valid);
    QFETCH(int, entries);
    QFETCH(unsigned, secondId);
    const std::optional<QList<AclEntry>> parsed = ParseAccessAcl(value);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(parsed->size(), entries);
    // Only the setfacl row has a second entry to look at; at(1) on the list without entries would
    // be out of range.
    if (entries > 1) {
        QCOMPARE(parsed->at(1).tag, AclEntry::User);
        QCOMPARE(parsed->at(1).perm, 07);
        QCOMPARE(parsed->at(1).id, secondId);
    }
}

void tst_PathOwnership::fuseUser_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<bool>("known");
    QTest::addColumn<unsigned>("user");

    QTest::newRow("sshfs run by a user") << QByteArray("0:52") << true << 1001u;
    // The tags shared:40 and master:2 push the later fields along, so the options can be found
    // only from the lone "-". User 0 is root, a known answer and not a missing one.
    QTest::newRow("a mount with optional tags") << QByteArray("0:53") << true << 0u;
    QTest::newRow("FUSE without user_id") << QByteArray("0:54") << false << 0u;
    QTest::newRow("no such mount") << QByteArray("0:99") << false << 0u;
    // 8:1 stands in the last line as part of the mount point and as the source, while its device
    // field is 0:55. A search of the whole line would wrongly give user 7.
    QTest::newRow("the device in another field only") << QByteArray("8:1") << false << 0u;
}

void tst_PathOwnership::fuseUser()
{
    QFETCH(QByteArray, device);
    QFETCH(bool, known);
    QFETCH(unsigned, user);
    const QByteArray mountinfo
        = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
          "90 22 0:52 / /srv/games rw,nosuid,nodev - fuse.sshfs mallory@host:/g rw,user_id=1001,group_id=1001\n"
          "91 22 0:53 / /mnt/usb rw,nosuid shared:40 master:2 - fuseblk /dev/sdb1 rw,user_id=0,group_id=0,allow_other\n"
          "92 22 0:54 / /mnt/odd rw - fuse.odd odd rw,default_permissions\n"
          "93 22 0:55 / /mnt/8:1 rw - tmpfs 8:1 rw,user_id=7\n";
    const std::optional<unsigned> found = FuseUser(mountinfo, device);
    QCOMPARE(found.has_value(), known);
    if (known)
        QCOMPARE(*found, user);
}

QTEST_APPLESS_MAIN(tst_PathOwnership)
#include "tst_pathownership.moc"
