// Runs part of a test as an ordinary user when the suite runs as root (as CI
// does), so that file permissions are enforced: the effective user and group
// become nobody's while the object lives and root's again after. The real and
// saved IDs stay root's, which is what lets the destructor switch back; glibc
// applies the change to every thread of the process. Run by an ordinary user,
// it changes nothing.
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

class AsUnprivilegedUser
{
public:
    AsUnprivilegedUser()
    {
        if (::geteuid() != 0)
            return;
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            return;
        m_user = nobody->pw_uid;
        m_group = nobody->pw_gid;
        // The group first: once the user is no longer root, it may not change.
        m_active = ::setresgid(gid_t(-1), m_group, gid_t(-1)) == 0
                   && ::setresuid(uid_t(-1), m_user, uid_t(-1)) == 0;
    }
    ~AsUnprivilegedUser()
    {
        if (m_user != uid_t(-1)) {
            [[maybe_unused]] const int user = ::setresuid(uid_t(-1), 0, uid_t(-1));
            [[maybe_unused]] const int group = ::setresgid(gid_t(-1), 0, gid_t(-1));
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser &) = delete;
    AsUnprivilegedUser &operator=(const AsUnprivilegedUser &) = delete;

    // Whether the effective user is no longer root (false for an ordinary
    // user, who needs no switch).
    bool switched() const { return m_active; }
    // Whether permissions now bind the test: an ordinary user, or root
    // switched to nobody.
    bool bound() const { return ::geteuid() != 0; }

    // Hands a folder and everything below it to the user the object switches
    // to; call it before the switch (only root may). Does nothing for an
    // ordinary user.
    static bool giveToNobody(const QString &folder)
    {
        if (::geteuid() != 0)
            return true;
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            return false;
        bool all = chownOne(folder, nobody->pw_uid, nobody->pw_gid);
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all = chownOne(it.next(), nobody->pw_uid, nobody->pw_gid) && all;
        return all;
    }

private:
    static bool chownOne(const QString &path, uid_t user, gid_t group)
    {
        // lchown: a link is handed over itself, not what it points to.
        return ::lchown(QFile::encodeName(path).constData(), user, group) == 0;
    }

    uid_t m_user = uid_t(-1);
    gid_t m_group = gid_t(-1);
    bool m_active = false;
};

} // namespace testsupport
