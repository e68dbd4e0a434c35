// The running product as the package manager judges packages against it:
// the target family's id, the product name and the version. One record for
// the whole process, taken from the build's identity unless a test puts its
// own in place.
#pragma once

#include "foundation/version.h"

#include <QString>

struct ProductIdentityRecord
{
    int targetId = 0;
    QString productName;
    QString versionText; // major "." minor
    Version version;     // versionText parsed as a package version
    // Whether installing an old package rewrites its references to files
    // the product lacks (a build setting; off in a made record).
    bool rewritePackageReferences = false;

    // The build's own identity.
    static ProductIdentityRecord fromBuild();
    static ProductIdentityRecord make(int targetId, const QString &productName, const QString &versionText);
};

// The record in force.
const ProductIdentityRecord &productIdentityRecord();
// Puts a record in place of the build's; setting the build's record again
// restores it. Meant for start-up and tests, not while packages are read.
void setProductIdentityRecord(const ProductIdentityRecord &record);
