/*
 * Holds the one product record of the process. The getter and the setter reach it through the same
 * static object, which is filled from the build's values at first use, whichever of the two comes
 * first.
 */
#include "packages/productidentityrecord.h"

#include "foundation/productidentity.h"
#include "packages/versionrange.h"

namespace {

ProductIdentityRecord &productidentityrecordCurrent()
{
    // Made once, thread-safely, from the build's values.
    static ProductIdentityRecord record = ProductIdentityRecord::fromBuild();
    return record;
}

} // namespace

ProductIdentityRecord ProductIdentityRecord::make(int targetId, const QString &productName,
                                                  const QString &versionText)
{
    ProductIdentityRecord record;
    record.targetId = targetId;
    record.productName = productName;
    record.versionText = versionText;
    parseVersion(versionText, &record.version.major, &record.version.minor, &record.version.revision,
                 &record.version.text, &record.version.build);
    return record;
}

ProductIdentityRecord ProductIdentityRecord::fromBuild()
{
    ProductIdentityRecord record =
        make(::targetId(), QString::fromUtf8(::productName()), QString::fromUtf8(::versionText()));
    record.rewritePackageReferences = ::rewritesPackageReferences();
    return record;
}

const ProductIdentityRecord &productIdentityRecord()
{
    return productidentityrecordCurrent();
}

void setProductIdentityRecord(const ProductIdentityRecord &record)
{
    // Overwrites that object in place, so references got earlier from productIdentityRecord() show
    // the new values, and no other thread may be reading it meanwhile.
    productidentityrecordCurrent() = record;
}
