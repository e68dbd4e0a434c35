#include "packages/packageinstaller.h"

#include "foundation/archive/archiveentrypath.h"
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/checksums.h"
#include "foundation/fileoperations.h"
#include "foundation/hexception.h"
#include "foundation/savefile.h"
#include "foundation/xml/domdocumentbuilder.h"
#include "foundation/xml/macroexpander.h"
#include "foundation/xml/xmlpp.h"
#include "gui/zorvancheckmessagebox.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "packages/installsteps_p.h"
#include "packages/installtransaction.h"
#include "packages/packagedescriptionfile.h"
#include "gui/filedialog.h"
#include "packages/packagesystem.h"
#include "packages/productidentityrecord.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int OkOnly = ZorvanDialog::Ok | ZorvanDialog::DefaultButton;
constexpr int CancelButton = ZorvanDialog::Cancel | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton;

const QString s_packageDescriptionSuffix = QStringLiteral("_package.xml");

const char *const s_recommendation =
        "<p>We recommend that you terminate the installation as it is unlikely that the package will function "
        "correctly.</p><p>Click <b>Cancel</b> to cancel the installation or <b>OK</b> to continue.</p>";

// An option the host keeps in its settings; made on first use.
EnvironmentPropertyValue *internalOption(const char *key)
{
    static std::map<QString, std::pair<std::unique_ptr<PropertyClass>, std::unique_ptr<EnvironmentPropertyValue>>>
            options;
    auto &slot = options[QLatin1String(key)];
    if (!slot.second) {
        const QString page = QStringLiteral("(Internal)");
        slot.first = std::make_unique<PropertyClass>(QLatin1String(key), page, page, page, page, QString(),
                                                     PropertyClass::Text);
        slot.second = std::make_unique<EnvironmentPropertyValue>(slot.first.get(), 0);
    }
    return slot.second.get();
}

bool askToContinue(QWidget *parent, const QString &caption, const QString &heading, const QString &message)
{
    return ZorvanMessageBox::popup(ZorvanMessageBox::Error, parent, caption, heading, message, ZorvanDialog::Ok,
                                   CancelButton)
            == ZorvanDialog::Ok;
}

void tellCancelled(const QString &heading, const QString &message)
{
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(), heading, message, OkOnly);
}

// Whether a regular file, not a link to one, stands at path.
bool isRegularFileAt(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

QString lastSuffix(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString cleanAbsolute(const QString &path, const QString &base)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : base + QLatin1Char('/') + path);
}

// The folder itself or one below it, by its real location where it exists.
bool isInside(const QString &path, const QString &folder)
{
    const auto real = [](const QString &p) {
        const QString canonical = QFileInfo(p).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(p) : canonical;
    };
    const QString inner = real(path);
    const QString outer = real(folder);
    return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}

// Removes the folders that are empty, deepest first: folders the
// installer made itself and that lie below the package's folder by their
// real location.
void removeEmptyOwnFolders(std::vector<QString> folders, const QString &packageFolder)
{
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        const qsizetype depthA = a.count(QLatin1Char('/'));
        const qsizetype depthB = b.count(QLatin1Char('/'));
        return depthA != depthB ? depthA > depthB : a < b;
    });
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const QString &folder : folders) {
        if (folder.isEmpty() || !isInside(folder, packageFolder) || isInside(packageFolder, folder))
            continue;
        // rmdir takes neither a link nor a folder that holds anything.
        ::rmdir(QFile::encodeName(folder).constData());
    }
}

// The folder a package's files live in, as recorded: empty means the
// packages directory itself; a relative folder is taken below it.
QString packageinstallerPackageFolder(const PackageSystem *system, const QString &installationDirectory)
{
    if (installationDirectory.isEmpty())
        return system->packagesDirectory;
    const QString expanded = MacroExpander::instance()->expandSystem(installationDirectory);
    if (expanded.isEmpty())
        return system->packagesDirectory;
    return cleanAbsolute(expanded, system->packagesDirectory);
}

// Whether the manifest still holds the bytes the record was read from.
bool manifestAsRead(const PackageInfo::InstallerRecord &record)
{
    const QFileInfo info(record.manifestPath);
    if (record.manifestPath.isEmpty() || !info.isFile() || info.isSymLink())
        return false;
    QFile file(record.manifestPath);
    return file.open(QIODevice::ReadOnly) && manifestChecksum(file.readAll()) == record.manifestChecksum;
}

// Drops every installer record that a package's description brought along,
// wherever it stands: the installer's record of what it wrote is its own.
void dropBroughtRecords(QDomNode node)
{
    for (QDomNode child = node.firstChild(); !child.isNull();) {
        const QDomNode next = child.nextSibling();
        QDomElement element = child.toElement();
        if (!element.isNull()
            && (element.tagName() == QLatin1String("installed_file")
                || element.tagName() == QLatin1String("installed_folder"))) {
            node.removeChild(child);
        } else {
            if (!element.isNull())
                element.removeAttribute(QStringLiteral("installer_records"));
            dropBroughtRecords(child);
        }
        child = next;
    }
}

// What a package archive shows the installer wrote: an entry's bytes, by
// their CRC-32, as they are and with their references rewritten. Used for
// the records of an earlier installer, which alone prove nothing.
class ArchiveProof
{
public:
    void add(std::unique_ptr<PackageArchive> archive)
    {
        if (archive)
            m_archives.push_back(std::move(archive));
    }
    bool holds(const QString &entryName, quint32 crc)
    {
        auto found = m_crcs.find(entryName);
        if (found == m_crcs.end()) {
            std::set<quint32> crcs;
            for (const auto &archive : m_archives) {
                try {
                    for (const PackageArchiveFile *entry : archive->files()) {
                        if (entry->name() != entryName)
                            continue;
                        const QByteArray bytes = archive->readFileData(entry);
                        crcs.insert(crc32(bytes.constData(), bytes.size()));
                        const QByteArray rewritten = rewriteInstallationReferences(bytes);
                        crcs.insert(crc32(rewritten.constData(), rewritten.size()));
                    }
                } catch (const HException &) {
                    // A damaged archive proves nothing.
                }
            }
            found = m_crcs.emplace(entryName, std::move(crcs)).first;
        }
        return found->second.count(crc) > 0;
    }

private:
    std::vector<std::unique_ptr<PackageArchive>> m_archives;
    std::map<QString, std::set<quint32>> m_crcs;
};

// The archive of the installed version of the package when the downloads
// folder still holds it: the archive of its name whose description names
// the package and the installed version.
std::unique_ptr<PackageArchive> installedVersionArchive(const PackageSystem *system, const PackageInfo *record)
{
    const QString path = system->packagesDirectory + QStringLiteral("/downloads/") + record->fileName;
    const QFileInfo info(path);
    if (record->fileName.isEmpty() || !info.isFile())
        return {};
    try {
        auto archive = std::make_unique<PackageArchive>(path);
        const PackageArchiveFile *member = archive->findPackageDescription();
        if (!member)
            return {};
        PackageDescriptionFile description;
        description.load(*archive, member);
        PackageInfoList list;
        const PackageInfo *described = list.readPackages(description.document, true, false, false, nullptr);
        if (!described || described->name != record->name || !(described->installedVersion == record->installedVersion))
            return {};
        return archive;
    } catch (const HException &) {
        return {};
    }
}

// How a recorded file of an installed version stands.
enum class Recorded { Own, Changed, Unproven };

// A file the installer recorded is its own while it holds the recorded
// bytes and, for a record of an earlier installer, a package archive at
// hand shows those bytes are the package's. checked receives what the file
// was when its bytes were read, for the journal: a file that changes later
// is not the one checked. Only a regular file is read: a link or anything
// else at the name is the user's.
Recorded recordedFileState(const QString &path, const QString &name, quint32 recorded, int format,
                           ArchiveProof &proof, InstallTransaction::Checked *checked)
{
    quint32 crc = 0;
    if (!InstallTransaction::check(path, &crc, checked) || crc != recorded)
        return Recorded::Changed;
    if (format == InstallerRecordFormat || proof.holds(name, crc))
        return Recorded::Own;
    return Recorded::Unproven;
}

// Tells the user which of a package's files were kept because they changed
// since the installer wrote them, or it cannot show that it wrote them.
void tellKept(const QString &packageName, const QStringList &kept)
{
    if (kept.isEmpty())
        return;
    QString list;
    for (const QString &file : kept)
        list += QStringLiteral("<li>") + file.toHtmlEscaped() + QStringLiteral("</li>");
    ZorvanMessageBox::popup(ZorvanMessageBox::Information, mainWindow, QStringLiteral("Package Manager"),
                            QStringLiteral("Changed files kept"),
                            QStringLiteral("<p>These files of package '%1' were changed after it installed them, "
                                           "or were there before, and were kept:</p><ul>")
                                            .arg(packageName.toHtmlEscaped())
                                    + list + QStringLiteral("</ul>"),
                            OkOnly);
}

bool shouldRewriteReferences(bool isArchive, const VersionRange &range, const QString &entryName)
{
    if (!productIdentityRecord().rewritePackageReferences || isArchive)
        return false;
    if (range.low.major >= 2)
        return false;
    const QString suffix = lastSuffix(entryName);
    return suffix == QLatin1String("xml") || suffix == QLatin1String("htm")
            || suffix.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0;
}

bool isReferenceEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '"' || c == '<'
            || c == ';';
}

bool isReferenceStart(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '"' || c == '>'
            || c == ';';
}

// What the installer does with one archive entry.
enum class EntryAction { PassOver, Write, Keep };

struct PlannedEntry
{
    const PackageArchiveFile *file = nullptr;
    QString target;
    EntryAction action = EntryAction::PassOver;
    bool replacesOwnFolder = false; // a folder of the old version that it empties
    InstallTransaction::Checked was; // the file it replaces, as the plan checked it
};

enum class OverwriteAnswer { None, All, NoneOfThem };

} // namespace

QByteArray rewriteInstallationReferences(const QByteArray &bytes)
{
    static const QByteArray marker = QByteArrayLiteral("$(ZorvanDir)/");
    QByteArray text = bytes;
    bool replaced = false;
    qsizetype from = 0;
    MacroExpander *macros = MacroExpander::instance();
    while ((from = text.indexOf(marker, from)) >= 0) {
        if (from == 0 || !isReferenceStart(text.at(from - 1))) {
            ++from;
            continue;
        }
        qsizetype end = from + marker.size();
        while (end < text.size() && !isReferenceEnd(text.at(end)))
            ++end;
        QString reference = QString::fromLatin1(text.mid(from, end - from));
        if (reference.endsWith(QLatin1Char('.')))
            reference.chop(1);
        QString resolved = macros->expandSystem(reference);
        const qsizetype macroStart = resolved.indexOf(QLatin1String("$("));
        const qsizetype macroEnd = resolved.lastIndexOf(QLatin1Char(')'));
        if (macroStart >= 0 && macroEnd > macroStart)
            resolved.replace(macroStart, macroEnd - macroStart + 1, QLatin1String("*"));
        const QFileInfo info(resolved);
        const QDir folder = info.dir();
        const bool held = folder.exists()
                && !folder.entryList({ info.fileName() }, QDir::AllEntries | QDir::Hidden | QDir::System
                                                                  | QDir::NoDotAndDotDot)
                            .isEmpty();
        if (held) {
            from = end;
        } else {
            text.replace(from, 12, "$(PackagesDir)");
            replaced = true;
            from += 14;
        }
    }
    return replaced ? text : bytes;
}

namespace {

// One installation as its steps share it: the archive's description and
// what the questions settled.
struct Installation
{
    PackageSystem *system = nullptr;
    QString path;
    QString name;
    PackageDescriptionFile description;
    QDomElement package;
    QString manifestName; // the description's entry name below packages/
    QString manifestPath;
    QString directory; // where the entries go
    QString prompt;    // the question that chose the directory, if any
    bool isArchive = false;
    VersionRange range;
};

// The installed version an upgrade replaces, as the plan found it.
struct OldVersion
{
    PackageInfo *record = nullptr;
    QString folder;
    // Its files that still hold what the installer wrote (and its manifest
    // while it holds what was read), sorted: they go with it. checked: what
    // each file was when that was seen.
    std::vector<QString> files;
    std::map<QString, InstallTransaction::Checked> checked;
    // Its files that are the user's: changed since, or not shown to be its own.
    std::map<QString, Recorded> usersFiles;
    QStringList changedFiles;
    // The folders it made.
    std::set<QString> ownFolders;

    bool isOwnFile(const QString &file) const { return std::binary_search(files.begin(), files.end(), file); }
    // A folder it made that holds nothing but its own files and folders
    // goes with them: a file of the new version may take its place.
    bool emptiedOwnFolder(const QString &folder) const
    {
        if (!ownFolders.count(folder))
            return false;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isDir() && !info.isSymLink() ? !ownFolders.count(entry) : !isOwnFile(entry))
                return false;
        }
        return true;
    }
};

// Reads the archive's description: the package element, its name (name
// when it has none) and the manifest's entry name.
void readDescription(Installation &installation, PackageArchive &archive)
{
    const PackageArchiveFile *member = archive.findPackageDescription();
    // Without a description there is neither a folder for the entries nor a
    // manifest to remove them by later.
    if (!member)
        throw HException(QLatin1String("package has no description: ") + installation.path);
    installation.description.load(archive, member);
    dropBroughtRecords(installation.description.document);
    QString memberFileName = member->name();
    memberFileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    memberFileName = memberFileName.section(QLatin1Char('/'), -1);
    installation.manifestName = QLatin1String("packages/") + memberFileName;

    QDomElement &package = installation.package = installation.description.packageElement();
    if (package.isNull())
        throw HException(QLatin1String("package has no description: ") + installation.path);
    if (package.hasAttribute(QStringLiteral("name")))
        installation.name = package.attribute(QStringLiteral("name"));
    else
        package.setAttribute(QStringLiteral("name"), installation.name);
}

// The question of where the files go, when the package asks it or names
// a folder outside the packages folder. False when the user cancels.
bool askWhere(Installation &installation)
{
    const PackageSystem *system = installation.system;
    QDomElement &package = installation.package;
    const QString ownDirectory = package.attribute(QStringLiteral("installation_directory"));
    QString &directory = installation.directory = MacroExpander::instance()->expandSystem(ownDirectory);
    const QString &prompt = installation.prompt =
            package.attribute(QStringLiteral("installation_directory_prompt"));
    if (directory.isEmpty() && prompt.isEmpty()) {
        directory = system->packagesDirectory;
    } else if (!prompt.isEmpty()) {
        FileDialogRequest request;
        request.directory = true;
        request.mustExist = true;
        request.folder = directory;
        request.title = prompt;
        const FileDialogAnswer answer = runFileDialog(request);
        const QString chosen = answer.accepted ? answer.files.value(0) : QString();
        if (chosen.isEmpty()) {
            tellCancelled(QStringLiteral("Installation cancelled"), QStringLiteral("Package installation cancelled."));
            return false;
        }
        directory = QDir::cleanPath(chosen);
        // Removal finds the files by the manifest's folder, so it must name
        // the folder the user chose.
        if (cleanAbsolute(MacroExpander::instance()->expandSystem(ownDirectory), system->packagesDirectory)
            != directory)
            package.setAttribute(QStringLiteral("installation_directory"), directory);
    } else {
        directory = cleanAbsolute(directory, system->packagesDirectory);
        // A package may not pick a place outside the packages folder by
        // itself: the user names it or agrees to it.
        if (!isInside(directory, system->packagesDirectory)
            && !askToContinue(nullptr, QStringLiteral("Package Manager"),
                              QStringLiteral("Installing outside the packages folder"),
                              QStringLiteral("<p>The package installs its files into <i>")
                                      + directory.toHtmlEscaped()
                                      + QStringLiteral("</i>, outside the packages folder.</p>"
                                                       "<p>Click <b>OK</b> to install there or <b>Cancel</b> to "
                                                       "cancel the installation.</p>"))) {
            return false;
        }
    }
    return true;
}

// The questions about a package made for another product or version.
// False when the user cancels.
bool askCompatibility(Installation &installation)
{
    QDomElement &package = installation.package;
    if (package.attribute(QStringLiteral("filetype")).isEmpty())
        package.setAttribute(QStringLiteral("filetype"), lastSuffix(installation.path));
    const QString fileType = package.attribute(QStringLiteral("filetype"));
    installation.isArchive = fileType.compare(QLatin1String("hvArchive"), Qt::CaseInsensitive) == 0
            || fileType.compare(QLatin1String("tzr"), Qt::CaseInsensitive) == 0;

    const QStringList compatibility = compatibleVersionsAttribute(package).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!compatibility.isEmpty()) {
        bool isNumber = false;
        const uint target = compatibility.at(0).toUInt(&isNumber);
        if (isNumber && target != uint(productIdentityRecord().targetId)
            && !askToContinue(nullptr, QStringLiteral("Package Manager"),
                              QStringLiteral("Installing incompatible package"),
                              QStringLiteral("<p>The package you are installing is incompatible with this release "
                                             "of Tamsolin.</p>")
                                      + QLatin1String(s_recommendation))) {
            return false;
        }
    }
    if (compatibility.size() > 1) {
        installation.range.parse(compatibility.at(1));
        if (outsideProductVersion(installation.range)
            && !askToContinue(nullptr, QStringLiteral("Package Manager"),
                              QStringLiteral("Installing incompatible package"),
                              QStringLiteral("<p>The package you are installing is incompatible with this release "
                                             "of Tamsolin - version ")
                                      + installation.range.toString() + QStringLiteral(" is required.</p>")
                                      + QLatin1String(s_recommendation))) {
            return false;
        }
    }
    return true;
}

// The manifest's place, known before anything is written: it replaces
// only a manifest of this package, never another installed package's
// record.
void checkManifestPlace(Installation &installation)
{
    const QString &name = installation.name;
    const QString &manifestPath = installation.manifestPath =
            archiveEntryTargetPath(installation.system->packagesDirectory, installation.manifestName);
    if (manifestPath.isEmpty())
        throw HException(QLatin1String("cannot write package description file ") + installation.manifestName);
    const QFileInfo manifestInfo(manifestPath);
    if (!manifestInfo.exists() && !manifestInfo.isSymLink())
        return;
    QString owner;
    if (manifestInfo.isFile() && !manifestInfo.isSymLink()) {
        QFile file(manifestPath);
        QDomDocument present;
        if (manifestInfo.size() <= XmlPP::MaxIncludeSize && file.open(QIODevice::ReadOnly)
            && DomDocumentBuilder::build(present, decodeDescriptionBytes(file.readAll()), nullptr, nullptr, nullptr))
            readInstallerRecord(present, &owner);
    }
    if (owner != name) {
        throw HException((owner.isEmpty() ? QStringLiteral("The package '%1' is not installed: its description would "
                                                           "replace %2, which is no record of this package.")
                                          : QStringLiteral("The package '%1' is not installed: its description would "
                                                           "replace %2, the record of installed package '%3'."))
                                 .arg(name, manifestPath, owner)
                         + QStringLiteral(" Nothing of the package was installed."));
    }
}

// The plan's check of the installed version an upgrade replaces: only the
// old files that still hold what the installer wrote go with the old
// version; one the user changed since, or one an earlier installer's
// record cannot show it wrote, is the user's and stays unless the user
// lets the new version replace it.
OldVersion checkOldVersion(const Installation &installation, PackageInfo *old)
{
    OldVersion version;
    version.record = old;
    if (!old)
        return version;
    const PackageInfo::InstallerRecord &own = old->installerRecord;
    version.folder = packageinstallerPackageFolder(installation.system, own.installationDirectory);
    ArchiveProof proof;
    if (own.format != InstallerRecordFormat) {
        proof.add(std::make_unique<PackageArchive>(installation.path));
        proof.add(installedVersionArchive(installation.system, old));
    }
    for (auto it = own.files.cbegin(); it != own.files.cend(); ++it) {
        const QString file = archiveEntryTargetPath(version.folder, it.key());
        if (file.isEmpty() || !QFileInfo(file).isFile())
            continue;
        InstallTransaction::Checked checked;
        const Recorded state = recordedFileState(file, it.key(), it.value(), own.format, proof, &checked);
        if (state == Recorded::Own) {
            version.files.push_back(file);
            version.checked.emplace(file, checked);
        } else {
            version.usersFiles.emplace(file, state);
            version.changedFiles.append(file);
        }
    }
    if (manifestAsRead(own))
        version.files.push_back(own.manifestPath);
    std::sort(version.files.begin(), version.files.end());
    for (const QString &folderName : own.folders) {
        const QString folder = archiveEntryTargetPath(version.folder, folderName);
        if (!folder.isEmpty())
            version.ownFolders.insert(folder);
    }
    return version;
}

// The overwrite questions: about a file dated later than its entry, and
// about a file of the old version that is the user's; each kind with its
// own answer for all.
class OverwriteQuestions
{
public:
    // Sets action as the user answers the question of text (or as an
    // answer for all said); false when the user cancels.
    bool ask(const QString &text, bool aboutUsersOldFile, EntryAction &action)
    {
        OverwriteAnswer &forAll = aboutUsersOldFile ? m_forAllUsers : m_forAllLater;
        if (forAll == OverwriteAnswer::None) {
            const QPixmap icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32);
            ZorvanCheckMessageBox box(nullptr, QStringLiteral("Install Package"), text, icon, 0x133,
                                      ZorvanCheckMessageBox::Yes);
            switch (box.exec()) {
            case ZorvanCheckMessageBox::Yes:
                action = EntryAction::Write;
                break;
            case ZorvanCheckMessageBox::YesToAll:
                forAll = OverwriteAnswer::All;
                break;
            case ZorvanCheckMessageBox::No:
                action = EntryAction::Keep;
                break;
            case ZorvanCheckMessageBox::NoToAll:
                forAll = OverwriteAnswer::NoneOfThem;
                break;
            default:
                tellCancelled(QStringLiteral("Package installation cancelled"),
                              QStringLiteral("The package installation was cancelled."));
                return false;
            }
        }
        if (forAll == OverwriteAnswer::All)
            action = EntryAction::Write;
        else if (forAll == OverwriteAnswer::NoneOfThem)
            action = EntryAction::Keep;
        return true;
    }

private:
    OverwriteAnswer m_forAllLater = OverwriteAnswer::None;
    OverwriteAnswer m_forAllUsers = OverwriteAnswer::None;
};

// An entry's name the installer refuses: one the manifest cannot hold (it
// would leave a record that cannot be read, and files nothing removes), or
// one of the installer's own working names (a file of such a name would
// pass for its work at the next start).
void checkEntryName(const PackageArchiveFile *entry)
{
    if (const qsizetype at = firstCharacterXmlCannotHold(entry->name()); at >= 0) {
        QString shown = entry->name();
        shown[at] = QChar::ReplacementCharacter;
        throw HException(QStringLiteral("The package file %1 is not installed: its name holds the character "
                                        "U+%2, which the record of installed files cannot keep. Nothing of "
                                        "the package was installed.")
                                 .arg(shown)
                                 .arg(uint(entry->name().at(at).unicode()), 4, 16, QLatin1Char('0')));
    }
    if (entry->name().endsWith(s_packageDescriptionSuffix))
        return;
    static const QRegularExpression separator(QStringLiteral("[/\\\\]"));
    const QStringList parts = entry->name().split(separator);
    if (std::any_of(parts.begin(), parts.end(), [](const QString &part) {
            return part.startsWith(QLatin1String(".install-")) || part.startsWith(QLatin1String(".rollback-"));
        })) {
        throw HException(QStringLiteral("The package file %1 is not installed: the installer keeps names "
                                        "beginning with .install- and .rollback- for its own work. Nothing "
                                        "of the package was installed.")
                                 .arg(entry->name()));
    }
}

// What to do with one entry, asking the user where a file is there.
// False when the user cancels.
bool planEntry(const Installation &installation, const OldVersion &old, OverwriteQuestions &questions,
               PlannedEntry &planned)
{
    const PackageArchiveFile *entry = planned.file;
    planned.target = archiveEntryTargetPath(installation.directory, entry->name());
    // A package that says "installed" must have put every file in place:
    // one that would land elsewhere stops the installation before
    // anything is written.
    if (planned.target.isEmpty()) {
        throw HException(QStringLiteral("The package file %1 is not installed: its path leads out of %2 "
                                        "(through a link, or a name that climbs out of the folder). "
                                        "Nothing of the package was installed.")
                                 .arg(entry->name(), installation.directory));
    }
    const QFileInfo targetInfo(planned.target);
    const bool folderThere = targetInfo.isDir() && !targetInfo.isSymLink();
    planned.replacesOwnFolder = folderThere && old.emptiedOwnFolder(planned.target);
    const bool present = (targetInfo.exists() || targetInfo.isSymLink()) && !old.isOwnFile(planned.target)
            && !planned.replacesOwnFolder;
    if (const auto own = old.checked.find(planned.target); own != old.checked.end())
        planned.was = own->second;
    if (present && !folderThere && !isRegularFileAt(planned.target)) {
        // A link, FIFO or device at the entry's name is the user's: the
        // entry is not written there, and the user stops the installation
        // or goes on without it.
        planned.action = EntryAction::Keep;
        return askToContinue(nullptr, QStringLiteral("Package Manager"), QStringLiteral("Package installation error"),
                             QTx::cannotWriteText(planned.target, QStringLiteral("it is not a regular file"))
                                     .toHtmlEscaped());
    }
    const qint64 entryTime = entry->modificationTime().isValid() ? entry->modificationTime().toSecsSinceEpoch() : 0;
    const qint64 targetTime = present ? qint64(fileModificationTime(planned.target)) : 0;
    const auto usersOldFile = old.usersFiles.find(planned.target);
    if (!present) {
        planned.action = EntryAction::Write;
    } else if (folderThere) {
        // No file to overwrite: writing says that a folder is in the way,
        // and the user stops the installation or goes on without it.
        planned.action = EntryAction::Write;
    } else if (usersOldFile != old.usersFiles.end()) {
        // The old version's file is the user's, whatever its date: it is
        // replaced only when the user says so.
        const QString text = usersOldFile->second == Recorded::Changed
                ? QStringLiteral("<p>The file <i>%1</i> was changed after the package installed it.</p>"
                                 "<p>Do you want to overwrite this file?</p>")
                : QStringLiteral("<p>The file <i>%1</i> is listed by the installed version of the package, "
                                 "but the installer cannot show that it wrote the file as it is now: it may be "
                                 "one that was there before.</p><p>Do you want to overwrite this file?</p>");
        return questions.ask(text.arg(planned.target.toHtmlEscaped()), true, planned.action);
    } else if (entryTime == targetTime) {
        planned.action = EntryAction::Keep;
    } else if (entryTime < targetTime) {
        return questions.ask(QStringLiteral("<p>The file <i>") + planned.target.toHtmlEscaped()
                                     + QStringLiteral("</i> exists and is dated later than package "
                                                      "file.</p><p>Do you want to overwrite this file?</p>"),
                             false, planned.action);
    } else {
        planned.action = EntryAction::Write;
    }
    return true;
}

// What a file the plan replaces is when the plan has settled on it: one
// that changes later is not replaced.
void checkReplaced(PlannedEntry &planned)
{
    quint32 crc = 0;
    if (planned.action == EntryAction::Write && !planned.was.known() && isRegularFileAt(planned.target)
        && !InstallTransaction::check(planned.target, &crc, &planned.was)) {
        // One that changes while it is read has changed since the question.
        planned.was.checksum = QByteArray(64, '0');
    }
}

// The plan: what becomes of each entry, every question asked. False when
// the user cancels.
bool planEntries(const Installation &installation, const OldVersion &old, const QList<PackageArchiveFile *> &entries,
                 std::vector<PlannedEntry> &plan)
{
    plan.reserve(size_t(entries.size()));
    OverwriteQuestions questions;
    for (const PackageArchiveFile *entry : entries) {
        checkEntryName(entry);
        PlannedEntry planned;
        planned.file = entry;
        // The description becomes the manifest.
        if (!entry->name().endsWith(s_packageDescriptionSuffix)) {
            if (!planEntry(installation, old, questions, planned))
                return false;
            checkReplaced(planned);
        }
        plan.push_back(planned);
    }
    return true;
}

// What staging wrote: each entry's CRC-32 of the bytes written, and the
// targets written.
struct Staged
{
    std::map<QString, quint32> recorded;
    std::set<QString> targets;
};

// Writes every planned file beside its target. False when a file cannot
// be written and the user stops the installation.
bool stageEntries(const Installation &installation, PackageArchive &archive, const std::vector<PlannedEntry> &plan,
                  InstallTransaction &transaction, Staged &staged)
{
    const int total = int(plan.size());
    int count = 0;
    for (const PlannedEntry &planned : plan) {
        ++count;
        // A kept file stays the user's: the manifest lists only what the
        // installer wrote, so that removal never takes it.
        if (planned.action == EntryAction::Write) {
            QByteArray bytes = archive.readFileData(planned.file); // a damaged archive throws; all is undone
            if (shouldRewriteReferences(installation.isArchive, installation.range, planned.file->name()))
                bytes = rewriteInstallationReferences(bytes);
            const QFileInfo targetInfo(planned.target);
            const bool folderInTheWay = targetInfo.isDir() && !targetInfo.isSymLink() && !planned.replacesOwnFolder;
            const bool written = !folderInTheWay && transaction.makeParentFolders(planned.target)
                    && transaction.stage(planned.target, bytes, planned.file->isReadOnly(),
                                         std::time_t(planned.file->modificationTime().toSecsSinceEpoch()));
            if (!written
                && !askToContinue(mainWindow, QString(), QStringLiteral("Package installation error"),
                                  QTx::cannotWriteText(planned.target,
                                                       folderInTheWay ? qt_error_string(EISDIR) : transaction.error())
                                          .toHtmlEscaped())) {
                return false; // the transaction restores everything
            }
            if (written) {
                staged.recorded[planned.file->name()] = crc32(bytes.constData(), bytes.size());
                staged.targets.insert(planned.target);
            }
        }
        emit installation.system->progress(total, count);
    }
    return true;
}

// The installer's record as the manifest holds it.
struct Record
{
    PackageInfo::InstallerRecord own;
    // The old version's folders that hold files of the new one.
    std::set<QString> carriedFolders;
};

// Adds the installer's record to the description: every file it wrote
// with the CRC-32 of the bytes written, and the folders it made below the
// package's folder. The old version's folders that hold files of the new
// one stay its own. The manifest's own entry, with CRC 0, is for earlier
// readers' lists; the manifest itself is known by its path.
Record recordInstallation(Installation &installation, const OldVersion &old, const InstallTransaction &transaction,
                          Staged &staged)
{
    QDomElement &package = installation.package;
    Record record;
    PackageInfo::InstallerRecord &own = record.own;
    own.format = InstallerRecordFormat;
    own.installationDirectory = package.attribute(QStringLiteral("installation_directory"));
    own.manifestPath = installation.manifestPath;
    const QString below = installation.directory + QLatin1Char('/');
    const QString manifestFolder = installation.system->packagesDirectory + QStringLiteral("/packages");
    std::set<QString> ownFolders;
    for (const QString &made : transaction.createdFolders()) {
        if (made == manifestFolder)
            own.madeManifestFolder = true;
        else if (made.startsWith(below))
            ownFolders.insert(made);
    }
    if (old.record) {
        own.madeManifestFolder = own.madeManifestFolder || old.record->installerRecord.madeManifestFolder;
        QStringList staying(staged.targets.begin(), staged.targets.end());
        staying += old.changedFiles;
        for (const QString &folderName : old.record->installerRecord.folders) {
            const QString folder = archiveEntryTargetPath(old.folder, folderName);
            if (folder.isEmpty() || !folder.startsWith(below))
                continue;
            if (std::any_of(staying.begin(), staying.end(),
                            [&folder](const QString &file) { return file.startsWith(folder + QLatin1Char('/')); })) {
                ownFolders.insert(folder);
                record.carriedFolders.insert(folder);
            }
        }
    }
    for (const QString &folder : ownFolders)
        own.folders.append(folder.mid(below.size()));
    staged.recorded[installation.manifestName] = 0;
    package.setAttribute(QStringLiteral("installer_records"), QString::number(InstallerRecordFormat));
    QDomDocument &document = installation.description.document;
    for (const auto &file : staged.recorded) {
        QDomElement element = document.createElement(QStringLiteral("installed_file"));
        element.setAttribute(QStringLiteral("file_name"), file.first);
        element.setAttribute(QStringLiteral("crc32"), QLatin1String("0x") + QString::number(file.second, 16));
        package.appendChild(element);
        if (!file.first.endsWith(s_packageDescriptionSuffix))
            own.files.insert(file.first, file.second);
    }
    for (const QString &folder : std::as_const(own.folders)) {
        QDomElement element = document.createElement(QStringLiteral("installed_folder"));
        element.setAttribute(QStringLiteral("folder_name"), folder);
        package.appendChild(element);
    }
    if (own.madeManifestFolder) {
        QDomElement element = document.createElement(QStringLiteral("installed_folder"));
        element.setAttribute(QStringLiteral("folder_name"), QStringLiteral("packages"));
        element.setAttribute(QStringLiteral("base"), QStringLiteral("packages_directory"));
        package.appendChild(element);
    }
    return record;
}

// The manifest's bytes, once it is known that the next start reads them
// back: one that would not read back (a package named after its file, or a
// chosen folder, holding a character XML cannot) undoes the installation.
QByteArray manifestBytes(const Installation &installation)
{
    const QByteArray bytes = installation.description.toBytes();
    QDomDocument readBack;
    QString unreadable;
    int line = 0;
    int column = 0;
    if (!DomDocumentBuilder::build(readBack, decodeDescriptionBytes(bytes), &unreadable, &line, &column))
        throw HException(QStringLiteral("The package %1 is not installed: the record of its installed files would "
                                        "not read back (%2 at line %3, column %4). Nothing of the package was "
                                        "installed.")
                                 .arg(installation.path, unreadable)
                                 .arg(line)
                                 .arg(column));
    return bytes;
}

// The next start finds the package by its manifest alone: a description
// whose package it would not list as installed (a package element without
// a version, or one inside a condition) is refused before anything is
// written, for its files would belong to nobody and Remove would never be
// offered.
void checkListedAtNextStart(Installation &installation)
{
    installation.package.setAttribute(QStringLiteral("installer_records"), QString::number(InstallerRecordFormat));
    if (!PackageSystem::listsInstalled(manifestBytes(installation), installation.manifestPath, installation.name))
        throw HException(QStringLiteral("The package '%1' is not installed: its description %2 would not list it as "
                                        "installed when the program starts next (a package element needs a version "
                                        "and must not stand inside a condition). Nothing of the package was "
                                        "installed.")
                                 .arg(installation.name, installation.path));
}

// After the commit: the folder macro the user chose, the old version's
// record and emptied folders gone, the user told what was kept, and the
// new version listed.
void finishInstallation(Installation &installation, OldVersion &old, const Record &record, const Staged &staged,
                        const QStringList &keptAtCommit, bool announce, QStringList *missing)
{
    PackageSystem *system = installation.system;
    const QString &name = installation.name;
    const QString macroName = installation.package.attribute(QStringLiteral("installation_directory_global_macro_name"));
    if (!installation.prompt.isEmpty() && !macroName.isEmpty()) {
        MacroExpander *macros = MacroExpander::instance();
        macros->globalMacros.insert(macroName, installation.directory);
        internalOption("Environment/Macros/Global Macros")->setValue(joinEscapedList(macroMapToList(macros->globalMacros)));
    }

    if (PackageInfo *replaced = old.record) {
        replaced->installedVersion = Version();
        replaced->installedFiles.clear();
        emit system->packageRemoved(replaced);
        // The old version's own folders that it left empty go with it.
        std::vector<QString> emptied;
        for (const QString &folderName : replaced->installerRecord.folders) {
            const QString folder = archiveEntryTargetPath(old.folder, folderName);
            if (!record.carriedFolders.count(folder))
                emptied.push_back(folder);
        }
        replaced->installerRecord = {};
        removeEmptyOwnFolders(emptied, old.folder);
    }
    // What the new version did not write over is still there as the user left it.
    QStringList &kept = old.changedFiles;
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&staged](const QString &file) {
                                  return !QFileInfo(file).isFile() || staged.targets.count(file);
                              }),
               kept.end());
    // And so is a file the user changed after the plan checked it.
    for (const QString &file : keptAtCommit) {
        if (!kept.contains(file))
            kept.append(file);
    }
    tellKept(name, kept);

    QDomDocument &document = installation.description.document;
    keepOwnPackageElement(document, name);
    PackageInfo *listed = system->packages.readPackages(document, true, true, true, missing);
    if (PackageInfo *installed = system->packages.find(name); installed && installed->isInstalled())
        installed->installerRecord = record.own;
    if (listed)
        emit system->packageInstalled(listed);
    if (announce && mainWindow)
        mainWindow->showNote(QStringLiteral("Installed package '%1'").arg(name));
}

} // namespace

bool installPackage(PackageSystem *system, const QString &path, QString &name, bool announce, bool removeFirst,
                    QStringList *missing)
{
    // An installation cut short is finished or undone before another one
    // touches the same files.
    system->recoverInstallations();
    PackageArchive archive(path);
    Installation installation;
    installation.system = system;
    installation.path = path;
    installation.name = name;
    readDescription(installation, archive);
    name = installation.name;

    // The questions come first, all of them; nothing is touched before the
    // last one is answered.
    if (!askWhere(installation) || !askCompatibility(installation))
        return false;
    checkManifestPlace(installation);
    checkListedAtNextStart(installation);

    // With removeFirst the installed version's files count as gone: they are
    // replaced without questions.
    PackageInfo *installed = removeFirst ? system->packages.find(name) : nullptr;
    OldVersion old = checkOldVersion(installation, installed && installed->isInstalled() ? installed : nullptr);
    std::vector<PlannedEntry> plan;
    if (!planEntries(installation, old, archive.files(), plan))
        return false;

    // The journal lists every file the installation touches.
    InstallTransaction transaction(InstallTransaction::journalFolderFor(system->packagesDirectory), name,
                                   { installation.directory, old.folder, QFileInfo(installation.manifestPath).path(),
                                     old.record ? QFileInfo(old.record->installerRecord.manifestPath).path()
                                                : QString() });
    for (const PlannedEntry &planned : plan) {
        if (planned.action == EntryAction::Write)
            transaction.addFile(planned.target, old.isOwnFile(planned.target), planned.was);
    }
    transaction.addFile(installation.manifestPath, true);
    for (const QString &file : old.files) {
        const auto checked = old.checked.find(file);
        transaction.addRemoval(file, checked == old.checked.end() ? InstallTransaction::Checked() : checked->second);
    }
    PackageFiles::reachInstallStep(PackageFiles::InstallStep::Checked);
    if (!transaction.begin()) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                                QStringLiteral("Package installation error"),
                                QTx::cannotWriteText(transaction.errorPath(), transaction.error()).toHtmlEscaped(),
                                OkOnly);
        return false;
    }

    // Writing: every new file goes to a sibling first, the manifest last.
    Staged staged;
    if (!stageEntries(installation, archive, plan, transaction, staged))
        return false;
    // The manifest's folder is made first: the record names every folder
    // the installation made.
    if (!transaction.makeParentFolders(installation.manifestPath))
        throw HException(QTx::cannotWriteText(installation.manifestPath, transaction.error()));
    Record record = recordInstallation(installation, old, transaction, staged);
    const QByteArray manifest = manifestBytes(installation);
    record.own.manifestChecksum = manifestChecksum(manifest);
    if (!transaction.stage(installation.manifestPath, manifest, false, std::time(nullptr)))
        throw HException(QTx::cannotWriteText(installation.manifestPath, transaction.error()));

    // Putting in place: the old version's files go with the files that are
    // replaced; a failure brings them all back, and so does the next start
    // when this process dies before the point of no return.
    PackageFiles::reachInstallStep(PackageFiles::InstallStep::Staged);
    transaction.commit();
    finishInstallation(installation, old, record, staged, transaction.keptFiles(), announce, missing);
    return true;
}

void removeInstalledPackage(PackageSystem *system, const QString &name, bool changedFilesNamed)
{
    // An installation or removal cut short is finished or undone before
    // this one touches the same files.
    system->recoverInstallations();
    PackageInfo *record = system->packages.find(name);
    if (!record || !record->isInstalled())
        return;
    // Only what the installer's own record shows it wrote goes, each file
    // while it holds the bytes written; for an earlier installer's record
    // the installed version's archive, when at hand, shows which bytes are
    // the package's.
    const PackageInfo::InstallerRecord own = record->installerRecord;
    const QString folder = packageinstallerPackageFolder(system, own.installationDirectory);
    ArchiveProof proof;
    if (own.format != InstallerRecordFormat)
        proof.add(installedVersionArchive(system, record));
    // The files go as a whole, manifest included, or not at all: a removal
    // killed half-way is finished or undone by the next start, so that no
    // package stays listed with half its files.
    InstallTransaction transaction(InstallTransaction::journalFolderFor(system->packagesDirectory), name,
                                   { folder, QFileInfo(own.manifestPath).path() },
                                   InstallTransaction::Action::Remove);
    QStringList toTell;
    const int total = int(own.files.size()) + 1;
    int count = 0;
    for (auto it = own.files.cbegin(); it != own.files.cend(); ++it) {
        ++count;
        const QString file = archiveEntryTargetPath(folder, it.key());
        InstallTransaction::Checked checked;
        if (!file.isEmpty() && QFileInfo(file).isFile()) {
            switch (recordedFileState(file, it.key(), it.value(), own.format, proof, &checked)) {
            case Recorded::Own:
                transaction.addRemoval(file, checked);
                break;
            case Recorded::Changed:
                // The package manager's summary named these already.
                if (!changedFilesNamed)
                    toTell.append(file);
                break;
            case Recorded::Unproven:
                toTell.append(file);
                break;
            }
        }
        emit system->progress(total, count);
    }
    if (manifestAsRead(own)) {
        transaction.addRemoval(own.manifestPath);
    } else if (QFileInfo::exists(own.manifestPath)) {
        toTell.append(own.manifestPath);
    }
    // Nothing is removed when the journal cannot be written, and all is put
    // back when one file cannot be taken away: the package stays installed
    // and the caller learns why.
    const auto notRemoved = [&name](const QString &why) {
        return HException(QStringLiteral("Package '%1' was not removed and stays installed as it was. %2")
                                  .arg(name, why));
    };
    PackageFiles::reachInstallStep(PackageFiles::InstallStep::Checked);
    if (!transaction.begin())
        throw notRemoved(QTx::cannotWriteText(transaction.errorPath(), transaction.error()));
    try {
        transaction.commit();
    } catch (const HException &error) {
        throw notRemoved(error.text());
    }
    emit system->progress(total, total);
    record->installedVersion = Version();
    record->installedFiles.clear();
    record->installerRecord = {};

    // An earlier installer recorded no folders: it prunes none.
    std::vector<QString> folders;
    for (const QString &folderName : own.folders)
        folders.push_back(archiveEntryTargetPath(folder, folderName));
    removeEmptyOwnFolders(folders, folder);
    if (own.madeManifestFolder)
        removeEmptyOwnFolders({ system->packagesDirectory + QStringLiteral("/packages") }, system->packagesDirectory);
    emit system->packageRemoved(record);
    // A file the user changed after it was checked stays too.
    for (const QString &file : transaction.keptFiles()) {
        if (!toTell.contains(file))
            toTell.append(file);
    }
    tellKept(name, toTell);
}

void chooseAndInstallPackageFiles(PackageSystem *system, QStringList *missing)
{
    EnvironmentPropertyValue *folderOption = internalOption("Environment/Packages/Install Package Files Folder");
    FileDialogRequest request;
    request.multiple = true;
    request.mustExist = true;
    request.owner = mainWindow;
    request.title = QStringLiteral("Install Target Support Packages");
    request.filters = QStringList { QStringLiteral("Support Package Files (*.hvPackage *.hvArchive)") };
    request.selectedFilter = 1;
    request.folder = folderOption->value();
    request.acceptText = QStringLiteral("&Install");
    const FileDialogAnswer answer = runFileDialog(request);
    const QStringList files = answer.accepted ? answer.files : QStringList();
    if (files.isEmpty())
        return;
    folderOption->setValue(QFileInfo(files.first()).absolutePath());
    for (const QString &file : files) {
        QString name = QFileInfo(file).completeBaseName();
        try {
            installPackage(system, file, name, true, true, missing);
        } catch (const HException &error) {
            // One bad file must not keep the others from being installed.
            ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QStringLiteral("Install Package"),
                                    QStringLiteral("Package installation error"), error.text().toHtmlEscaped(),
                                    OkOnly);
        }
    }
    if (mainWindow) {
        if (files.size() == 1)
            mainWindow->showNote(QStringLiteral("Installed package '%1'").arg(QFileInfo(files.first()).completeBaseName()));
        else
            mainWindow->showNote(QStringLiteral("Installed %1 packages").arg(files.size()));
        // An open solution may use what was just installed: it is read anew.
        if (projectSystem && projectSystem->solution()) {
            ProjectElement *solution = projectSystem->solution();
            solution->resolvePath(QStringLiteral("Common"));
            const QString solutionFile = solution->resolvedPath.toString();
            if (mainWindow->closeSolution(QStringLiteral("Install Package"))) {
                try {
                    mainWindow->openSolution(solutionFile, true);
                } catch (const HException &error) {
                    ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QStringLiteral("Install Package"),
                                            QStringLiteral("Cannot open solution"), error.text().toHtmlEscaped(),
                                            OkOnly);
                }
            }
        }
        mainWindow->viewPackages();
    }
}
