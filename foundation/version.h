// A version number whose parts may be left unspecified (-1); an unspecified
// part makes two versions compare equal from that part on.
#pragma once

#include <QString>
#include <utility>

struct Version
{
    int major = -1;
    int minor = -1;
    int revision = -1;
    QString text; // free text beside the numbers; never compared
    int build = -1;

    Version() = default;
    Version(int ma, int mi = -1, int rev = -1, int bld = -1, QString txt = {})
        : major(ma), minor(mi), revision(rev), text(std::move(txt)), build(bld) {}

    // Negative, zero or positive, by the unspecified-part rule.
    static int compare(const Version &a, const Version &b);

    bool operator==(const Version &o) const { return compare(*this, o) == 0; }
    bool operator<(const Version &o) const { return compare(*this, o) < 0; }
    bool operator<=(const Version &o) const { return compare(*this, o) <= 0; }
    bool operator>=(const Version &o) const { return compare(*this, o) >= 0; }
};

// A version range: lower and upper bound, both unspecified when made.
using VersionRange = std::pair<Version, Version>;
