// What a user sets on a file beside its bytes, for the tests of the writers
// and copies that replace one: a POSIX ACL, an extended attribute, a group
// other than the process's own. Set and read through the system calls, so
// that no ACL tools need be installed.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

inline QByteArray fileAttribute(const QString &path, const char *name)
{
    QByteArray value(4096, '\0');
    const ssize_t length
        = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return length < 0 ? QByteArray() : value.left(length);
}

inline bool setFileAttribute(const QString &path, const char *name, const QByteArray &value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0)
        == 0;
}

inline uid_t nobodyUserId()
{
    const passwd *nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

// A POSIX ACL in the kernel's extended-attribute form
// ("system.posix_acl_access"): owner rw, the user nobody rw, owning group r,
// mask rw, others nothing. A chmod to 0644 would cut its mask to r.
inline QByteArray aclGivingNobodyReadWrite()
{
    QByteArray acl;
    const auto put32 = [&acl](quint32 v) {
        for (int i = 0; i < 4; ++i)
            acl.append(char((v >> (8 * i)) & 0xff));
    };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(char(tag & 0xff)).append(char(tag >> 8)).append(char(perm & 0xff)).append(char(perm >> 8));
        put32(id);
    };
    put32(2);
    entry(0x01, 6, 0xffffffff);
    entry(0x02, 6, nobodyUserId());
    entry(0x04, 4, 0xffffffff);
    entry(0x10, 6, 0xffffffff);
    entry(0x20, 0, 0xffffffff);
    return acl;
}

// A group the process may give its files other than its own: any group for
// root, else one of its supplementary groups; gid_t(-1) when there is none.
inline gid_t anotherGroup()
{
    if (::geteuid() == 0)
        return 4242;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, groups.data()) == count) {
        for (const gid_t group : groups) {
            if (group != ::getegid())
                return group;
        }
    }
    return gid_t(-1);
}

inline struct stat statusOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace testsupport
