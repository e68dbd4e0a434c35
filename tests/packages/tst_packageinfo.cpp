/*
 * Small XML catalogues are read into a PackageInfoList to check which elements become records and
 * how those records are linked. Relations are stored as pointers between records in both
 * directions, so a dependency on one side appears as a dependent on the other, and reading more
 * documents into the same list extends the existing records. The compatibility cases depend on a
 * process-wide product identity, which is set before reading and restored after each case. Other
 * tests cover generated titles, ordering, versions and the walk through indirect dependencies.
 */
#include "packagetestsupport.h"

#include "foundation/xml/domdocumentbuilder.h"
#include "packages/packageinfo.h"

#include <QDomDocument>

using namespace packagetest;

namespace {

QDomDocument parse(const QString &text)
{
    QDomDocument document;
    EXPECT_TRUE(DomDocumentBuilder::build(document, text));
    return document;
}

// Names come out in the set's own iteration order, so the expected lists in the tests must follow
// that order and not the order in the XML.
QStringList names(const PackageInfo::Set &set)
{
    QStringList result;
    for (const PackageInfo *package : set)
        result.append(package->name);
    return result;
}

// One row of the table: targetId and productVersion describe the running product, attribute is the
// package's qsx_versions text, and accepted tells whether a record should result. The name becomes
// part of the test name, so it must be unique and limited to letters and digits.
struct CompatibilityCase
{
    const char *name;
    int targetId;
    const char *productVersion;
    const char *attribute;
    bool accepted;
};

class Compatibility : public ::testing::TestWithParam<CompatibilityCase>
{
protected:
    // The identity outlives a single test, so the one from the build is put back to keep a case
    // from influencing the tests that follow.
    void TearDown() override { setProductIdentityRecord(ProductIdentityRecord::fromBuild()); }
};

TEST_P(Compatibility, DecidesWhetherTheElementMakesARecord)
{
    const CompatibilityCase &c = GetParam();
    // Compatibility is decided while reading, so the identity has to be in place before
    // readPackages runs.
    setProductIdentityRecord(ProductIdentityRecord::make(c.targetId, QStringLiteral("Halvorin"),
                                                         QString::fromLatin1(c.productVersion)));
    PackageInfoList list;
    const QDomDocument document = parse(QStringLiteral("<packages><package name=\"p\" qsx_versions=\"%1\"/></packages>")
                                                .arg(QString::fromLatin1(c.attribute)));
    list.readPackages(document, false, true, false, nullptr);
    EXPECT_EQ(list.find(QStringLiteral("p")) != nullptr, c.accepted);

    // The same document and identity are read again with checking off, which ties any rejection
    // above to the check and not to the XML.
    PackageInfoList unchecked;
    unchecked.readPackages(document, false, false, false, nullptr);
    EXPECT_NE(unchecked.find(QStringLiteral("p")), nullptr) << "without checking every element is read";
}

// With 8:5.20-5.68, product 8 at 5.30 passes, 5.70 and 5.10 miss the range, and product 4 fails on
// the family although 5.30 lies inside it. A bare 8 accepts any version, here 9.00. With an empty
// family the range isn't applied either: 1.00 passes despite the lower bound 5.20.
INSTANTIATE_TEST_SUITE_P(
        Targets, Compatibility,
        ::testing::Values(CompatibilityCase{ "FamilyAndVersionMatch", 8, "5.30", "8:5.20-5.68", true },
                          CompatibilityCase{ "OtherFamily", 4, "5.30", "8:5.20-5.68", false },
                          CompatibilityCase{ "VersionAboveRange", 8, "5.70", "8:5.20-5.68", false },
                          CompatibilityCase{ "VersionBelowRange", 8, "5.10", "8:5.20-5.68", false },
                          CompatibilityCase{ "FamilyOnly", 8, "9.00", "8", true },
                          CompatibilityCase{ "FamilyOnlyOther", 9, "5.30", "8", false },
                          CompatibilityCase{ "EmptyFamilyRejectsNothing", 4, "1.00", ":5.20-", true },
                          CompatibilityCase{ "NoAttribute", 4, "1.00", "", true }),
        [](const auto &info) { return std::string(info.param.name); });

// The star is narrowed by dependent_types, so core gains b1 and c1 but not lib, pat or other.
// Neither b1 nor c1 has a type attribute; their board_name and cpu_name decide the kind. The
// pattern c? needs exactly one character after the c, so it matches c1 and not core. An unknown
// type such as gadget is reported as other.
TEST(PackageInfoList, StarDependentsLinkBoardsAndCpusOnly)
{
    PackageInfoList list;
    list.readPackages(parse(QStringLiteral(
                              "<packages>"
                              "<package name=\"core\" type=\"core\" dependents=\"*\" dependent_types=\"board;cpu\"/>"
                              "<package name=\"b1\" board_name=\"Eval\"/>"
                              "<package name=\"c1\" cpu_name=\"M4\"/>"
                              "<package name=\"lib\" type=\"library\"/>"
                              "<package name=\"other\" type=\"gadget\"/>"
                              "<package name=\"pat\" type=\"library\" dependents=\"c?;lib\"/>"
                              "</packages>")),
                      false, true, false, nullptr);
    PackageInfo *core = list.find(QStringLiteral("core"));
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(names(core->dependents), QStringList({ "b1", "c1" }));
    EXPECT_EQ(names(list.find(QStringLiteral("b1"))->dependencies), QStringList({ "core" }));
    EXPECT_TRUE(list.find(QStringLiteral("lib"))->dependencies.count(list.find(QStringLiteral("pat"))));
    EXPECT_EQ(names(list.find(QStringLiteral("pat"))->dependents), QStringList({ "c1", "lib" }));
    EXPECT_EQ(list.find(QStringLiteral("other"))->typeWord(), "other");
}

TEST(PackageInfoList, RecordsLinkAcrossDocumentsWithoutDuplicates)
{
    PackageInfoList list;
    const QDomDocument manifest = parse(QStringLiteral(
            "<package name=\"a\" version=\"1.2\" title=\"Alpha\" dependencies=\"b;nowhere\">"
            "<installed_file file_name=\"x.txt\" crc32=\"0x1f\"/><installed_file file_name=\"y\" crc32=\"zz\"/>"
            "</package>"));
    QStringList missing;
    // Neither dependency has a record yet, so both names are reported as missing. The returned
    // pointer remains valid through the later reads into this list.
    PackageInfo *a = list.readPackages(manifest, true, true, false, &missing);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(missing, QStringList({ "b", "nowhere" }));
    EXPECT_EQ(a->installedFiles.value(QStringLiteral("x.txt")), 0x1fu);
    // The unreadable checksum zz is stored as 0. The fallback of 7 proves that the entry exists,
    // since a missing key would return 7.
    EXPECT_EQ(a->installedFiles.value(QStringLiteral("y"), 7), 0u);

    const QDomDocument catalogue = parse(QStringLiteral(
            "<packages><package name=\"a\" version=\"1.3\" title=\"Changed\" dependencies=\"b\"/>"
            "<package name=\"b\" title=\"alpha\" replaces=\"a\" uninstalls=\"a\" evaluates=\"a\"/></packages>"));
    // The catalogue is read twice on purpose: the second pass must not add a second link or
    // record. Being read as not installed, it sets the available version and leaves the installed
    // one alone.
    list.readPackages(catalogue, false, true, false, nullptr);
    list.readPackages(catalogue, false, true, false, nullptr);
    PackageInfo *b = list.find(QStringLiteral("b"));
    EXPECT_EQ(a->title, "Alpha") << "an existing record keeps its descriptive attributes";
    EXPECT_EQ(a->installedVersion.toString(), "1.02");
    EXPECT_EQ(a->availableVersion.toString(), "1.03");
    // Installed 1.2 and available 1.3 are held as 1.02 and 1.03, and the higher available version
    // gives the update status.
    EXPECT_EQ(a->status(), PackageInfo::UpdateAvailable);
    // The name nowhere never gets a record, so it can't appear among the linked dependencies.
    EXPECT_EQ(names(a->dependencies), QStringList({ "b" }));
    EXPECT_EQ(names(b->dependents), QStringList({ "a" }));
    EXPECT_EQ(names(a->replacedBy), QStringList({ "b" }));
    EXPECT_EQ(names(b->uninstalls), QStringList({ "a" }));
    EXPECT_EQ(b->evaluates, a);
    EXPECT_EQ(a->evaluatedBy, b);
    EXPECT_TRUE(a->uniqueTitle) << "titles that differ only in case are unique";
    // Package b is listed because the installed a needs it and b itself is known but not
    // installed. A name without a record, such as nowhere, is not returned.
    QList<PackageInfo *> missingRecords = list.missingDependencies();
    ASSERT_EQ(missingRecords.size(), 1);
    EXPECT_EQ(missingRecords.first(), b);
}

// Titles are built from manufacturer plus family or board name when none is given. Dev Board
// already ends in Board, so the word isn't repeated, while Eval has it added. A title shared by w
// and v makes both non-unique.
TEST(PackageInfoList, GeneratesTitlesAndOrdersByTitle)
{
    PackageInfoList list;
    list.readPackages(parse(QStringLiteral(
                              "<packages>"
                              "<package name=\"z\" cpu_manufacturer=\"Acme\" cpu_family=\"M0\"/>"
                              "<package name=\"y\" cpu_manufacturer=\"Acme\" board_name=\"Dev Board\"/>"
                              "<package name=\"x\" board_manufacturer=\"Bee\" board_name=\"Eval\"/>"
                              "<package name=\"w\" title=\"same\" type=\"library\"/>"
                              "<package name=\"v\" title=\"same\" type=\"library\"/>"
                              "</packages>")),
                      false, true, false, nullptr);
    EXPECT_EQ(list.find("z")->title, "Acme M0 CPU Support Package");
    EXPECT_EQ(list.find("z")->description,
              "This package contains project templates and system files for the <b>Acme M0</b>.");
    EXPECT_EQ(list.find("y")->title, "Acme Dev Board Support Package");
    EXPECT_EQ(list.find("x")->title, "Bee Eval Board Support Package");
    EXPECT_FALSE(list.find("w")->uniqueTitle);
    EXPECT_FALSE(list.find("v")->uniqueTitle);
    QStringList order;
    for (const PackageInfo *package : list.byTitle())
        order.append(package->name);
    // The two Acme titles sort by their next word, Dev before M0. For the equal titles v precedes
    // w although w comes first in the document, so document order doesn't settle the tie.
    EXPECT_EQ(order, QStringList({ "y", "z", "x", "v", "w" }));
}

// The chain a, b, c leads back to a, so collecting must stop at packages already in the set. The
// starting package ends up in its own result because the cycle reaches it.
TEST(PackageInfo, CollectsIndirectDependenciesThroughCycles)
{
    PackageInfoList list;
    list.readPackages(parse(QStringLiteral("<packages><package name=\"a\" dependencies=\"b\"/>"
                                           "<package name=\"b\" dependencies=\"c\"/>"
                                           "<package name=\"c\" dependencies=\"a\"/></packages>")),
                      false, true, false, nullptr);
    PackageInfo::Set set;
    list.find("a")->collectDependencies(set);
    EXPECT_EQ(names(set), QStringList({ "a", "b", "c" }));
    // With duplicate keys the first pair wins. Keys are case sensitive, and a key that isn't found
    // gives a null string.
    EXPECT_EQ(pairedValue({ { "k", "1" }, { "k", "2" } }, QStringLiteral("k")), "1");
    EXPECT_TRUE(pairedValue({ { "k", "1" } }, QStringLiteral("K")).isNull());
}

} // namespace
