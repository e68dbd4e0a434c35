#include "packages/packageinstaller.h"

#include "foundation/archive/archiveentrypath.h"
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/checksums.h"
#include "foundation/fileoperations.h"
#include "foundation/hexception.h"
#include "foundation/savefile.h"
#include "foundation/xml/macroexpander.h"
#include "gui/zorvancheckmessagebox.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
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

// Removes each folder that is left empty and then its emptied parents, up
// to the stops, which stay; only folders below a stop are touched, so the
// user's folders above a package's folder never go.
void pruneEmptyFolders(const std::vector<QString> &folders, const QStringList &stops)
{
    const auto belowStop = [&stops](const QString &folder) {
        return std::any_of(stops.begin(), stops.end(), [&folder](const QString &stop) {
            return folder != stop && isInside(folder, stop);
        });
    };
    for (const QString &start : folders) {
        for (QString current = start; belowStop(current) && !stops.contains(current) && QFileInfo(current).isDir()
             && QDir(current).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
             && removeDirectory(current);
             current = QFileInfo(current).path()) {
        }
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

// Where a recorded file of a package lives: the manifest below the packages
// directory, every other file below the package's folder. Empty for names
// that would lead elsewhere.
QString installedFilePath(const PackageSystem *system, const QString &folder, const QString &name)
{
    const QString root = name.endsWith(s_packageDescriptionSuffix) ? system->packagesDirectory : folder;
    return archiveEntryTargetPath(root, name);
}

// Whether the installed file at path still holds the bytes the installer
// wrote there: its CRC-32 is the one the manifest recorded. An entry of an
// older manifest without a checksum reads as 0, which only an empty file
// matches; any other such file is kept.
bool stillAsInstalled(const QString &path, quint32 recorded)
{
    quint32 crc = 0;
    return fileCrc32(Path(path), crc) && crc == recorded;
}

// Tells the user which of a package's files were kept because they changed
// since the installer wrote them.
void tellKept(const QString &packageName, const QStringList &kept)
{
    if (kept.isEmpty())
        return;
    QString list;
    for (const QString &file : kept)
        list += QStringLiteral("<li>") + file.toHtmlEscaped() + QStringLiteral("</li>");
    ZorvanMessageBox::popup(ZorvanMessageBox::Information, mainWindow, QStringLiteral("Package Manager"),
                            QStringLiteral("Changed files kept"),
                            QStringLiteral("<p>These files of package '%1' were changed after it installed them "
                                           "and were kept:</p><ul>")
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

bool installPackage(PackageSystem *system, const QString &path, QString &name, bool announce, bool removeFirst,
                    QStringList *missing)
{
    // An installation cut short is finished or undone before another one
    // touches the same files.
    system->recoverInstallations();
    PackageArchive archive(path);
    const QString suffix = lastSuffix(path);

    const PackageArchiveFile *member = archive.findPackageDescription();
    // Without a description there is neither a folder for the entries nor a
    // manifest to remove them by later.
    if (!member)
        throw HException(QLatin1String("package has no description: ") + path);
    PackageDescriptionFile description;
    description.load(archive, member);
    QString memberFileName = member->name();
    memberFileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    memberFileName = memberFileName.section(QLatin1Char('/'), -1);
    const QString manifestName = QLatin1String("packages/") + memberFileName;

    QDomElement package = description.packageElement();
    if (package.isNull())
        throw HException(QLatin1String("package has no description: ") + path);
    if (package.hasAttribute(QStringLiteral("name")))
        name = package.attribute(QStringLiteral("name"));
    else
        package.setAttribute(QStringLiteral("name"), name);

    // The questions come first, all of them; nothing is touched before the
    // last one is answered.
    const QString ownDirectory = package.attribute(QStringLiteral("installation_directory"));
    QString directory = MacroExpander::instance()->expandSystem(ownDirectory);
    const QString prompt = package.attribute(QStringLiteral("installation_directory_prompt"));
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

    if (package.attribute(QStringLiteral("filetype")).isEmpty())
        package.setAttribute(QStringLiteral("filetype"), suffix);
    const QString fileType = package.attribute(QStringLiteral("filetype"));
    const bool isArchive = fileType.compare(QLatin1String("hvArchive"), Qt::CaseInsensitive) == 0
            || fileType.compare(QLatin1String("tzr"), Qt::CaseInsensitive) == 0;

    VersionRange range;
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
        range.parse(compatibility.at(1));
        if (outsideProductVersion(range)
            && !askToContinue(nullptr, QStringLiteral("Package Manager"),
                              QStringLiteral("Installing incompatible package"),
                              QStringLiteral("<p>The package you are installing is incompatible with this release "
                                             "of Tamsolin - version ")
                                      + range.toString() + QStringLiteral(" is required.</p>")
                                      + QLatin1String(s_recommendation))) {
            return false;
        }
    }

    // With removeFirst the installed version's files count as gone: they are
    // replaced without questions.
    PackageInfo *old = removeFirst ? system->packages.find(name) : nullptr;
    if (old && !old->isInstalled())
        old = nullptr;
    // Only the old files that still hold what the installer wrote go with
    // the old version; one the user changed since is theirs and stays.
    std::vector<QString> oldFiles;
    QStringList changedOldFiles;
    QString oldFolder;
    if (old) {
        oldFolder = packageinstallerPackageFolder(system, old->installationDirectory);
        for (auto it = old->installedFiles.cbegin(); it != old->installedFiles.cend(); ++it) {
            const QString file = installedFilePath(system, oldFolder, it.key());
            if (file.isEmpty())
                continue;
            if (it.key().endsWith(s_packageDescriptionSuffix) || stillAsInstalled(file, it.value()))
                oldFiles.push_back(file);
            else if (QFileInfo(file).isFile())
                changedOldFiles.append(file);
        }
        std::sort(oldFiles.begin(), oldFiles.end());
    }
    const auto isOldFile = [&oldFiles](const QString &file) {
        return std::binary_search(oldFiles.begin(), oldFiles.end(), file);
    };

    const QList<PackageArchiveFile *> entries = archive.files();
    std::vector<PlannedEntry> plan;
    plan.reserve(size_t(entries.size()));
    OverwriteAnswer forAll = OverwriteAnswer::None;
    for (const PackageArchiveFile *entry : entries) {
        PlannedEntry planned;
        planned.file = entry;
        if (entry->name().endsWith(s_packageDescriptionSuffix)) {
            plan.push_back(planned); // it becomes the manifest
            continue;
        }
        // The installer's own working names are never a package's to use:
        // a file of such a name would pass for its work at the next start.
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
        planned.target = archiveEntryTargetPath(directory, entry->name());
        // A package that says "installed" must have put every file in place:
        // one that would land elsewhere stops the installation before
        // anything is written.
        if (planned.target.isEmpty()) {
            throw HException(QStringLiteral("The package file %1 is not installed: its path leads out of %2 "
                                            "(through a link, or a name that climbs out of the folder). "
                                            "Nothing of the package was installed.")
                                     .arg(entry->name(), directory));
        }
        const QFileInfo targetInfo(planned.target);
        const bool present = (targetInfo.exists() || targetInfo.isSymLink()) && !isOldFile(planned.target);
        const qint64 entryTime = entry->modificationTime().isValid() ? entry->modificationTime().toSecsSinceEpoch() : 0;
        const qint64 targetTime = present ? qint64(fileModificationTime(planned.target)) : 0;
        if (!present) {
            planned.action = EntryAction::Write;
        } else if (entryTime == targetTime) {
            planned.action = EntryAction::Keep;
        } else if (entryTime < targetTime) {
            if (forAll == OverwriteAnswer::None) {
                const QPixmap icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32);
                ZorvanCheckMessageBox box(nullptr, QStringLiteral("Install Package"),
                                          QStringLiteral("<p>The file <i>") + planned.target.toHtmlEscaped()
                                                  + QStringLiteral("</i> exists and is dated later than package "
                                                                   "file.</p><p>Do you want to overwrite this file?</p>"),
                                          icon, 0x133, ZorvanCheckMessageBox::Yes);
                switch (box.exec()) {
                case ZorvanCheckMessageBox::Yes:
                    planned.action = EntryAction::Write;
                    break;
                case ZorvanCheckMessageBox::YesToAll:
                    forAll = OverwriteAnswer::All;
                    break;
                case ZorvanCheckMessageBox::No:
                    planned.action = EntryAction::Keep;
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
                planned.action = EntryAction::Write;
            else if (forAll == OverwriteAnswer::NoneOfThem)
                planned.action = EntryAction::Keep;
        } else {
            planned.action = EntryAction::Write;
        }
        plan.push_back(planned);
    }

    // The manifest's place is known before anything is written: the
    // journal lists every file the installation touches.
    const QString manifestPath = archiveEntryTargetPath(system->packagesDirectory, manifestName);
    if (manifestPath.isEmpty())
        throw HException(QLatin1String("cannot write package description file ") + manifestName);
    InstallTransaction transaction(InstallTransaction::journalFolderFor(system->packagesDirectory), name);
    for (const PlannedEntry &planned : plan) {
        if (planned.action == EntryAction::Write)
            transaction.addFile(planned.target, isOldFile(planned.target));
    }
    transaction.addFile(manifestPath, true);
    for (const QString &file : oldFiles)
        transaction.addRemoval(file);
    if (!transaction.begin()) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                                QStringLiteral("Package installation error"),
                                QTx::cannotWriteText(transaction.errorPath(), transaction.error()).toHtmlEscaped(),
                                OkOnly);
        return false;
    }

    // Writing: every new file goes to a sibling first.
    std::map<QString, quint32> recorded;
    std::set<QString> writtenTargets;
    const int total = int(plan.size());
    int count = 0;
    for (const PlannedEntry &planned : plan) {
        ++count;
        // A kept file stays the user's: the manifest lists only what the
        // installer wrote, so that removal never takes it.
        if (planned.action == EntryAction::Write) {
            QByteArray bytes = archive.readFileData(planned.file); // a damaged archive throws; all is undone
            if (shouldRewriteReferences(isArchive, range, planned.file->name()))
                bytes = rewriteInstallationReferences(bytes);
            const QFileInfo targetInfo(planned.target);
            const bool folderInTheWay = targetInfo.isDir() && !targetInfo.isSymLink();
            const bool written = !folderInTheWay
                    && transaction.makeParentFolders(planned.target)
                    && transaction.stage(planned.target, bytes, planned.file->isReadOnly(),
                                         std::time_t(planned.file->modificationTime().toSecsSinceEpoch()));
            if (!written
                && !askToContinue(mainWindow, QString(), QStringLiteral("Package installation error"),
                                  QTx::cannotWriteText(planned.target,
                                                       folderInTheWay ? qt_error_string(EISDIR)
                                                                      : transaction.error())
                                          .toHtmlEscaped())) {
                return false; // the transaction restores everything
            }
            if (written) {
                recorded[planned.file->name()] = crc32(bytes.constData(), bytes.size());
                writtenTargets.insert(planned.target);
            }
        }
        emit system->progress(total, count);
    }

    // The manifest lists every file, its own entry with CRC 0.
    recorded[manifestName] = 0;
    QDomDocument &document = description.document;
    for (const auto &file : recorded) {
        QDomElement element = document.createElement(QStringLiteral("installed_file"));
        element.setAttribute(QStringLiteral("file_name"), file.first);
        element.setAttribute(QStringLiteral("crc32"), QLatin1String("0x") + QString::number(file.second, 16));
        package.appendChild(element);
    }
    if (!transaction.makeParentFolders(manifestPath)
        || !transaction.stage(manifestPath, description.toBytes(), false, std::time(nullptr)))
        throw HException(QTx::cannotWriteText(manifestPath, transaction.error()));

    // Putting in place: the old version's files go with the files that are
    // replaced; a failure brings them all back, and so does the next start
    // when this process dies before the point of no return.
    transaction.commit();
    // Only folders below the installation's own folders are left to prune.
    const std::vector<QString> emptiedFolders = transaction.setAsideFolders();

    const QString macroName = package.attribute(QStringLiteral("installation_directory_global_macro_name"));
    if (!prompt.isEmpty() && !macroName.isEmpty()) {
        MacroExpander *macros = MacroExpander::instance();
        macros->globalMacros.insert(macroName, directory);
        internalOption("Environment/Macros/Global Macros")->setValue(joinEscapedList(macroMapToList(macros->globalMacros)));
    }

    if (old) {
        old->installedVersion = Version();
        old->installedFiles.clear();
        emit system->packageRemoved(old);
        pruneEmptyFolders(emptiedFolders, { oldFolder, system->packagesDirectory });
    }
    // What the new version did not write over is still there as the user left it.
    changedOldFiles.erase(std::remove_if(changedOldFiles.begin(), changedOldFiles.end(),
                                         [&writtenTargets](const QString &file) {
                                             return !QFileInfo(file).isFile() || writtenTargets.count(file);
                                         }),
                          changedOldFiles.end());
    tellKept(name, changedOldFiles);

    if (PackageInfo *record = system->packages.readPackages(document, true, true, true, missing))
        emit system->packageInstalled(record);
    if (announce && mainWindow)
        mainWindow->showNote(QStringLiteral("Installed package '%1'").arg(name));
    return true;
}

void removeInstalledPackage(PackageSystem *system, const QString &name, bool changedFilesNamed)
{
    PackageInfo *record = system->packages.find(name);
    if (!record || !record->isInstalled())
        return;
    const QString folder = packageinstallerPackageFolder(system, record->installationDirectory);
    std::vector<QString> folders;
    QStringList kept;
    const int total = int(record->installedFiles.size());
    int count = 0;
    for (auto it = record->installedFiles.cbegin(); it != record->installedFiles.cend(); ++it) {
        ++count;
        const QString file = installedFilePath(system, folder, it.key());
        if (!file.isEmpty()) {
            const QString parent = QFileInfo(file).path();
            if (std::find(folders.begin(), folders.end(), parent) == folders.end())
                folders.push_back(parent);
            // A file goes only while it holds what the installer wrote; the
            // manifest is the installer's own record.
            if (it.key().endsWith(s_packageDescriptionSuffix) || stillAsInstalled(file, it.value()))
                forceRemoveFile(file);
            else if (QFileInfo(file).isFile())
                kept.append(file);
        }
        emit system->progress(total, count);
    }
    record->installedVersion = Version();
    record->installedFiles.clear();

    pruneEmptyFolders(folders, { folder, system->packagesDirectory });
    emit system->packageRemoved(record);
    if (!changedFilesNamed)
        tellKept(name, kept);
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
