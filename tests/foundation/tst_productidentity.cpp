/*
 * Pins the names, version texts, legal lines and logo that the program shows, so that a change to
 * them is noticed. Most checks compare fixed values; build-dependent texts are checked for form or
 * for not being empty.
 */
#include "foundation/productidentity.h"
#include "foundation/producttexts.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ProductIdentity, NamesAndTarget)
{
    EXPECT_STREQ(productName(), "Morvec Halvorin");
    EXPECT_STREQ(productTitle(), "Morvec Halvorin for ARM");
    EXPECT_STREQ(applicationTitle(), productTitle());
    EXPECT_STREQ(targetFamilyName(), "ARM");
    EXPECT_EQ(targetId(), 8);
    EXPECT_STREQ(makerName(), "Morvec");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and accepts https too.
    EXPECT_EQ(std::string(makerWebAddress()).rfind("http", 0), 0u);
    EXPECT_STREQ(addressFormat(), "%08x");
    EXPECT_TRUE(supportsCpp());
}

TEST(ProductIdentity, ApplicationTitleCanBeReplaced)
{
    setApplicationTitle("Other");
    EXPECT_STREQ(applicationTitle(), "Other");
    // The title is shared by the whole test program; null brings the default back, which the other
    // tests compare with.
    setApplicationTitle(nullptr);
    EXPECT_STREQ(applicationTitle(), productTitle());
}

TEST(ProductIdentity, VersionTexts)
{
    // The shipped version, 8.2, is shown with a two-digit minor part.
    EXPECT_EQ(majorVersion(), 8);
    EXPECT_STREQ(minorVersionText(), "02");
    const std::string expected = "8.02";
    EXPECT_EQ(versionText(), expected);
    EXPECT_EQ(versionString(), expected);
    EXPECT_EQ(fullVersionString(), expected);
    EXPECT_EQ(versionString(), versionString()); // one static buffer
    const std::string id = buildId();
    ASSERT_EQ(id.size(), 10u);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_GT(std::strlen(buildNumber()), 0u);
    EXPECT_GT(std::strlen(llvmVersion()), 0u);
    EXPECT_GT(std::strlen(gccToolchainVersion()), 0u);
}

TEST(ProductIdentity, LegalNoticeEndsWithNull)
{
    int lines = 0;
    for (const char *const *line = legalNoticeLines(); *line; ++line)
        ++lines;
    EXPECT_GT(lines, 0);
    const QStringList copyright = copyrightLines();
    ASSERT_EQ(copyright.size(), lines);
    EXPECT_EQ(copyright.first(), QString::fromUtf8(legalNoticeLines()[0]));
}

#if defined(__x86_64__)
TEST(ProductIdentity, BuildPlatformOnX86_64)
{
    EXPECT_EQ(buildPlatformText(), "Linux x64");
}
#endif

TEST(ProductIdentity, VendorLogoIsA140By92Png)
{
    int size = 0;
    // The call sets size, which the image loader needs because the data is plain bytes.
    const unsigned char *data = vendorLogoData(size);
    ASSERT_NE(data, nullptr);
    QImage image;
    ASSERT_TRUE(image.loadFromData(data, size, "PNG"));
    EXPECT_EQ(image.size(), QSize(140, 92));
}

} // namespace
