/*
 * Checks how a refresh builds the package list from manifests, which give the installed versions,
 * and from a catalogue, which gives the versions on offer. Each Catalogue test writes these files
 * under packagesDir, calls refreshPackageList and looks at system->packages, the change signal and
 * the messages shown. A catalogue that is too large, cut short or too costly to expand must leave
 * the earlier offers in place. The last tests save a PackageDescriptionFile directly and check
 * that a refused or failed save keeps the file that was there.
 */
#include "packagetestsupport.h"

#include "common/debugprintcapture.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"

#include "downloads/downloadswindow.h"
#include "foundation/hexception.h"
#include "packages/packagedescriptionfile.h"
#include "settings/environmentpropertyvalue.h"

#include <QSignalSpy>
#include <QUrl>

using namespace packagetest;

namespace {

// Knows the two places a refresh reads from under packagesDir: one manifest for each package in
// packages, and a single catalogue in downloads.
class Catalogue : public PackageFixture
{
protected:
    QString manifestPath(const QString &name) const { return packagesDir + "/packages/" + name + "_package.xml"; }
    QString cataloguePath() const { return packagesDir + "/downloads/available_packages.xml"; }
};

// Collects the error text of failed downloads. refreshPackageList is given the slot's name as a
// string, so renaming downloadFailed breaks the connection without a compile error. Q_OBJECT in a
// .cpp file is also why the .moc file is included at the end.
class ErrorReceiver : public QObject
{
    Q_OBJECT
public slots:
    void downloadFailed(const DownloadInfo &download) { errors.append(download.errorText); }

public:
    QStringList errors;
};

TEST_F(Catalogue, RefreshReadsManifestsThenTheLocalCatalogue)
{
    writeFile(manifestPath("a"), description(QStringLiteral("name=\"a\" version=\"1.0\"")));
    // The element is never closed. This manifest must drop out without stopping the others from
    // being read.
    writeFile(manifestPath("broken"), "<package name=\"broken\"");
    // "a" is in both sources and must end up as one entry with both versions. "c" has a version
    // condition that the product under test does not meet.
    writeFile(cataloguePath(), "<packages><package name=\"a\" version=\"1.5\"/><package name=\"b\" version=\"2.0\"/>"
                               "<package name=\"c\" qsx_versions=\"8:9.00-\" version=\"1.0\" dependencies=\"a\"/></packages>");
    QSignalSpy changed(system.get(), &PackageSystem::packageListChanged);
    system->refreshPackageList();
    // One refresh signals twice when its catalogue is read. When the catalogue is refused the
    // count is one, as the test for a catalogue that is too large checks.
    EXPECT_EQ(changed.count(), 2);
    ASSERT_NE(system->packages.find("a"), nullptr);
    EXPECT_EQ(system->packages.find("a")->installedVersion.toString(), "1.00");
    EXPECT_EQ(system->packages.find("a")->availableVersion.toString(), "1.05");
    EXPECT_NE(system->packages.find("b"), nullptr);
    EXPECT_EQ(system->packages.find("c"), nullptr) << "made for later product versions";
    // Only "a" and "b" remain: neither the broken manifest nor "c" left an entry behind.
    EXPECT_EQ(system->packages.size(), 2);
}

// A catalogue too large to read is refused with a word to the user and the
// log, and the packages on offer stay those of the catalogue read before.
TEST_F(Catalogue, ACatalogueTooLargeIsReportedAndTheLastOneStays)
{
    // A good catalogue comes first, so that there is an offer that the refused one could wrongly
    // remove.
    writeFile(cataloguePath(), "<packages><package name=\"b\" version=\"2.0\"/></packages>");
    system->refreshPackageList();
    ASSERT_NE(system->packages.find("b"), nullptr);

    {
        // The inner block closes the file before the refresh reads it. Its text is a valid
        // catalogue offering "z", so if "z" turned up, the size check had been passed over. The
        // size is 64 * 1024 * 1024 + 1 = 67108865 bytes, the number the message must name.
        QFile big(cataloguePath());
        ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
        big.write("<packages><package name=\"z\" version=\"1.0\"/></packages>\n");
        // Sparse: the size is real, the disk is not filled.
        ASSERT_TRUE(big.resize(64 * 1024 * 1024 + 1));
    }
    // The log capture, the scripted answer and the spy must all exist before the refresh, as the
    // message and the signal come during that call.
    DebugPrintCapture log(1);
    ScriptedAnswers answers("OK");
    QSignalSpy changed(system.get(), &PackageSystem::packageListChanged);
    system->refreshPackageList();
    ASSERT_EQ(answers.headings, QStringList {"Package catalogue too large"});
    EXPECT_TRUE(answers.messages.first().contains("available_packages.xml"));
    EXPECT_TRUE(answers.messages.first().contains("67108865 bytes"));
    EXPECT_TRUE(log.output().contains("was not read")) << log.output().toStdString();
    EXPECT_EQ(changed.count(), 1);
    ASSERT_NE(system->packages.find("b"), nullptr);
    EXPECT_EQ(system->packages.find("b")->availableVersion.toString(), "2.00");
    EXPECT_EQ(system->packages.find("z"), nullptr);
}

// A catalogue cut short (a full disk, a crash while it was written) is no
// empty catalogue: it is moved aside untouched, the user is told once what
// happened and what to do, and the packages read before stay on offer.
TEST_F(Catalogue, ADamagedCatalogueIsKeptAsideAndToldOnce)
{
    writeFile(cataloguePath(), "<packages><package name=\"b\" version=\"2.0\"/></packages>");
    system->refreshPackageList();
    ASSERT_NE(system->packages.find("b"), nullptr);

    // The text breaks off inside an attribute, after a complete entry that offers "b" as 2.1. Had
    // the readable part been used, "b" would show 2.01 below instead of 2.00.
    const QByteArray cut = "<packages><package name=\"b\" version=\"2.1\"/><package name=\"c\" vers";
    writeFile(cataloguePath(), cut);
    // The plain .damaged name is already taken, so the move has to choose .damaged-2 and must not
    // overwrite the older copy.
    writeFile(cataloguePath() + ".damaged", "an older damaged copy");
    ScriptedAnswers answers("OK");
    system->refreshPackageList();
    ASSERT_EQ(answers.headings, QStringList { "Package catalogue damaged" });
    const QString message = answers.messages.first();
    EXPECT_TRUE(message.contains(cataloguePath())) << message.toStdString();
    EXPECT_TRUE(message.contains("moved to " + cataloguePath() + ".damaged-2")) << message.toStdString();
    EXPECT_TRUE(message.contains("Refresh the package list")) << message.toStdString();
    // The file is moved and not copied. The second refresh below therefore finds no catalogue to
    // complain about, and the user is told only once.
    EXPECT_FALSE(QFileInfo::exists(cataloguePath()));
    EXPECT_EQ(readFile(cataloguePath() + ".damaged-2"), cut);
    EXPECT_EQ(readFile(cataloguePath() + ".damaged"), "an older damaged copy");
    ASSERT_NE(system->packages.find("b"), nullptr);
    EXPECT_EQ(system->packages.find("b")->availableVersion.toString(), "2.00");

    system->refreshPackageList();
    EXPECT_EQ(answers.headings.size(), 1) << "told once";
    ASSERT_NE(system->packages.find("b"), nullptr);
}

// A catalogue whose directives would make more than a run may (a 256 KiB
// macro placed in a thousand attributes, half a gigabyte) is not read: the
// user is told which limit it passed, and the packages read before stay.
TEST_F(Catalogue, ACatalogueThatMakesTooMuchIsNotRead)
{
    writeFile(cataloguePath(), "<packages><package name=\"b\" version=\"2.0\"/></packages>");
    system->refreshPackageList();
    ASSERT_NE(system->packages.find("b"), nullptr);

    // The file itself stays below 1 MB, so the limit on file size does not apply. Each of the 1000
    // elements expands the macro of 262144 characters, which makes at least 262144000 bytes in
    // all, nearly four times the 67108864 allowed.
    writeFile(cataloguePath(), "<packages><define_macro name=\"m\" value=\"" + QByteArray(256 * 1024, 'x') + "\"/>"
                                   + QByteArray("<package name=\"z\" version=\"1.0\" description=\"$(m)\" "
                                                "expand_attributes=\"description\"/>")
                                         .repeated(1000)
                                   + "</packages>");
    ScriptedAnswers answers("OK");
    system->refreshPackageList();
    // The heading is the same as for a catalogue cut short. Only the message tells which limit was
    // passed.
    ASSERT_EQ(answers.headings, QStringList { "Package catalogue damaged" });
    const QString message = answers.messages.first();
    EXPECT_TRUE(message.contains("more than 67108864 bytes made by macro expansion and copies in one run"))
        << message.toStdString();
    EXPECT_EQ(system->packages.find("z"), nullptr);
    ASSERT_NE(system->packages.find("b"), nullptr);
    EXPECT_EQ(system->packages.find("b")->availableVersion.toString(), "2.00");
}

TEST_F(Catalogue, FamiliesWithoutCatalogueReadOnlyManifests)
{
    // With this identity the package system has no catalogue. The test offers it both ways in, a
    // local file and a forced fetch with the option set to Yes, and neither may add a package.
    setProductIdentityRecord(ProductIdentityRecord::make(5, QStringLiteral("Halvorin"), QStringLiteral("5.30")));
    writeFile(cataloguePath(), "<packages><package name=\"b\" version=\"2.0\"/></packages>");
    system->fetchOnRefreshOption()->setValue(QStringLiteral("Yes"));
    system->refreshPackageList(true, nullptr, nullptr);
    // Lets work queued by the refresh run before the list is checked. Without it, a late change
    // could go unseen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(system->packages.isEmpty());
    system->fetchOnRefreshOption()->setValue(QStringLiteral("No"));
}

TEST_F(Catalogue, ForcedDownloadReadsTheCatalogueWhenItHasArrived)
{
    // A local folder plays the server, reached through a file URL, so the test needs no network.
    const QString server = root + QStringLiteral("/server");
    writeFile(server + "/available_packages.xml", "<packages><package name=\"b\" version=\"2.0\"/></packages>");
    system->packagesUrlOption()->setValue(QUrl::fromLocalFile(server).toString());
    DownloadsWindow downloads;
    QSignalSpy changed(system.get(), &PackageSystem::packageListChanged);
    system->refreshPackageList(true, nullptr, nullptr);
    // With a forced download the call returns before anything is read. The list stays empty until
    // the signal tells that the file has arrived and been read.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(system->packages.isEmpty());
    // wait() runs the event loop that the download needs. The two minutes are only an upper bound,
    // and it returns as soon as the signal comes.
    ASSERT_TRUE(changed.wait(120000));
    EXPECT_NE(system->packages.find("b"), nullptr);
    EXPECT_TRUE(QFile::exists(cataloguePath()));

    // A failed download is reported, and the copy from before is read.
    system->packagesUrlOption()->setValue(QUrl::fromLocalFile(root + "/gone").toString());
    ErrorReceiver receiver;
    // The folder "gone" does not exist, so the download fails. The receiver gets the error through
    // its named slot, and the refresh still goes on to signal a change.
    system->refreshPackageList(true, &receiver, "downloadFailed");
    ASSERT_TRUE(changed.wait(120000));
    EXPECT_EQ(receiver.errors.size(), 1);
    // "b" can only come from the catalogue saved by the first download.
    EXPECT_NE(system->packages.find("b"), nullptr);
    system->packagesUrlOption()->setValue(QString());
}

TEST_F(Catalogue, IncludesOfTheCatalogueAreNotApplied)
{
    writeFile(root + "/secret.xml", "<package name=\"secret\" version=\"1.0\"/>");
    writeFile(root + "/local.xml", "<history><version name=\"1.0\"><description>Local notes</description>"
                                   "</version></history>");
    writeFile(root + "/other.xml", "<package name=\"other\" version=\"1.0\"/>");
    // The included file exists and is valid, so a missing "secret" shows that the include was not
    // followed, not that its file could not be read.
    writeFile(cataloguePath(), QStringLiteral("<packages><include filename=\"%1/secret.xml\"/>"
                                              "<package name=\"b\" version=\"2.0\"/></packages>").arg(root).toUtf8());
    // One include stands inside the package element and brings its history. The other stands
    // beside it and brings a second package.
    writeFile(manifestPath("m"), QStringLiteral("<packages><package name=\"m\" version=\"1.0\">"
                                                "<include filename=\"%1/local.xml\"/></package>"
                                                "<include filename=\"%1/other.xml\"/></packages>")
                                         .arg(root)
                                         .toUtf8());
    system->refreshPackageList();
    EXPECT_NE(system->packages.find("b"), nullptr);
    EXPECT_EQ(system->packages.find("secret"), nullptr);
    // A manifest is a local file and keeps its includes; it describes its
    // own package only, so a package element an include brings is not
    // listed as installed.
    ASSERT_NE(system->packages.find("m"), nullptr);
    // Release notes are keyed by the displayed form of the version, so the history entry 1.0 is
    // found under "1.00".
    EXPECT_EQ(system->packages.find("m")->releaseNotes.value("1.00").trimmed(), "Local notes");
    EXPECT_EQ(system->packages.find("other"), nullptr);
}

// The raw bytes of a manifest. They are kept as a QByteArray so that no text conversion touches
// them before they are written.
struct EncodingCase
{
    const char *name;
    QByteArray bytes;
};

class ManifestEncoding : public Catalogue, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(ManifestEncoding, ReadsTheTitle)
{
    writeFile(manifestPath("e"), GetParam().bytes);
    system->refreshPackageList();
    ASSERT_NE(system->packages.find("e"), nullptr);
    // Both rows must give the same title. In the Latin-1 row the byte E9 before a space is not
    // valid UTF-8, and the dash is written as a character reference because Latin-1 has no such
    // character.
    EXPECT_EQ(system->packages.find("e")->title, QString::fromUtf8("Caf\xC3\xA9 \xE2\x80\x94 Board"));
}

INSTANTIATE_TEST_SUITE_P(
        Encodings, ManifestEncoding,
        ::testing::Values(
                EncodingCase{ "Utf8WithDeclaration",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package name=\"e\" version=\"1\" "
                              "title=\"Caf\xC3\xA9 \xE2\x80\x94 Board\"/>" },
                EncodingCase{ "Latin1WithoutDeclaration",
                              "<package name=\"e\" version=\"1\" title=\"Caf\xE9 &#8212; Board\"/>" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(PackageDescriptionFile, SaveDoesNotOverwriteUnlessAsked)
{
    QTemporaryDir temp;
    // The folder "m" does not exist yet, so save() has to create it.
    const QString path = temp.path() + "/m/x_package.xml";
    PackageDescriptionFile file;
    file.document.setContent(QString::fromUtf8("<package name=\"x\" title=\"\xC3\xA9\"/>"));
    file.save(path, false);
    const QByteArray first = readFile(path);
    // The document was set without a declaration, so save() must add one that matches the UTF-8
    // bytes it writes.
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(first.contains("\xC3\xA9"));
    // The refused save throws, and the file must stay the same byte for byte.
    EXPECT_THROW(file.save(path, false), HException);
    EXPECT_EQ(readFile(path), first);
    file.save(path, true);
    EXPECT_EQ(file.packageElement().attribute("name"), "x");
}

// A manifest saved over an older one on a full disk keeps the older one
// and says why.
TEST(PackageDescriptionFile, SaveOnAFullDiskKeepsTheOldFile)
{
    QTemporaryDir temp;
    testsupport::ScratchFileSystem disk(temp.path());
    const QString path = disk.filePath(QStringLiteral("x_package.xml"));
    writeFile(path, "<package name=\"x\" version=\"1\"/>");
    PackageDescriptionFile file;
    // The title of 8192 characters makes the new manifest far longer than the old one, so it needs
    // room that the full disk lacks.
    file.document.setContent(QStringLiteral("<package name=\"x\" version=\"2\" title=\"%1\"/>")
                                     .arg(QString(8192, QLatin1Char('t'))));
    ASSERT_TRUE(disk.fill());
    // Stays empty if save() doesn't throw, so the comparison of the text below also catches a
    // missing exception.
    QString message;
    try {
        file.save(path, true);
    } catch (const HException &error) {
        message = error.text();
    }
    disk.empty();
    // The system's reason depends on whether the scratch disk is a mounted file system of its own.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
    EXPECT_EQ(message, QStringLiteral("Cannot write %1: %2.").arg(path, reason));
    EXPECT_EQ(readFile(path), "<package name=\"x\" version=\"1\"/>");
    // No half-written or temporary file may remain beside the old manifest.
    EXPECT_EQ(disk.entries(), QStringList { "x_package.xml" });
}

} // namespace

#include "tst_packagesystem.moc"
