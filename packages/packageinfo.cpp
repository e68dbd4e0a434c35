/*
 * Keeps the package records built from catalogue and manifest XML, linked to each other by raw
 * pointers, and answers questions about them such as status, search hits and changed files.
 * readPackages() drives the reading: its first pass creates or updates records by name through
 * createRecord(), and the later passes link them, so an element may refer to one further down the
 * document. PackageInfoList owns the records in m_byName, while m_byTitle and its cached list only
 * point at them. keepOwnPackageElement() and readInstallerRecord() work on a single manifest;
 * calling the first beforehand makes the second read the wanted package element.
 */
#include "packages/packageinfo.h"

#include "foundation/checksums.h"
#include "foundation/wildcard.h"
#include "foundation/xml/macroexpander.h"
#include "packages/packagedocumentation.h"
#include "packages/productidentityrecord.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

namespace {

const QString s_package = QStringLiteral("package");

// An absent attribute and an empty one both give an empty string, so callers test with isEmpty()
// only.
QString attribute(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name));
}

// Empty parts are dropped, so "a;;b;" gives "a" and "b"; spaces around a part are kept. Pass 2 of
// readPackages() relies on this, since typeOf() would take an empty word for a CPU package.
QStringList splitList(const QString &text)
{
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The elements in document order, taken once: the passes must not walk a
// live node list per element.
std::vector<QDomElement> packageElements(const QDomDocument &document)
{
    std::vector<QDomElement> elements;
    const QDomNodeList list = document.elementsByTagName(s_package);
    elements.reserve(size_t(list.size()));
    for (int i = 0; i < list.size(); ++i)
        elements.push_back(list.item(i).toElement());
    return elements;
}

QDomElement firstDescendant(const QDomElement &element, const QString &tag)
{
    return element.elementsByTagName(tag).item(0).toElement();
}

PackageInfo::PackageType typeOf(const QString &word, const QString &boardName)
{
    // Without a type word the board name decides: a package that names a board is a board package,
    // any other a CPU package. A word that is present but not in the table gives Other, and the
    // comparison is case-sensitive.
    if (word.isEmpty())
        return boardName.isEmpty() ? PackageInfo::Cpu : PackageInfo::Board;
    static const struct { const char *word; PackageInfo::PackageType type; } types[] = {
        { "cpu", PackageInfo::Cpu },         { "board", PackageInfo::Board },
        { "library", PackageInfo::Library }, { "core", PackageInfo::Core },
        { "staging", PackageInfo::Staging },
    };
    for (const auto &entry : types) {
        if (word == QLatin1String(entry.word))
            return entry.type;
    }
    return PackageInfo::Other;
}

// Records one dependency in both directions: the dependent needs the package. Both sides have to
// be set together, because collectDependencies() and collectDependents() each follow just one of
// them.
void link(PackageInfo *package, PackageInfo *dependent)
{
    package->addDependent(dependent);
    dependent->addDependency(package);
}

} // namespace

PackageInfo::PackageStatus PackageInfo::status() const
{
    if (!isInstalled())
        return NotInstalled;
    // The unset check comes first because a package without a known available version has nothing
    // to compare with. An installed version equal to or newer than the available one counts as
    // plain Installed.
    if (!VersionRange::isUnset(availableVersion) && installedVersion < availableVersion)
        return UpdateAvailable;
    return Installed;
}

QString PackageInfo::statusText() const
{
    switch (status()) {
    case NotInstalled:
        return QStringLiteral("Not Installed");
    case UpdateAvailable:
        return QStringLiteral("Update Available");
    default:
        return QStringLiteral("Installed");
    }
}

QString PackageInfo::typeText() const
{
    // Indexed by the type's enum value, so the texts must stay in the order of PackageType, as
    // must the words in typeWord().
    static const char *const texts[] = { "CPU Support Package", "Board Support Package", "Library Package",
                                         "Core Support Package", "Staging Package", "Package" };
    return QLatin1String(texts[type]);
}

QString PackageInfo::company() const
{
    if (!companyName.isEmpty())
        return companyName;
    if (!boardManufacturer.isEmpty())
        return boardManufacturer;
    if (!cpuManufacturer.isEmpty())
        return cpuManufacturer;
    return QStringLiteral("Generic");
}

// Holds the two tests of matches() that searchText() leaves out: a whole keyword, and the word
// "legacy". Together with a search in that text it covers what matches() looks at, so a change to
// one of the three methods usually needs a change in the others.
bool PackageInfo::matchesBesidesText(const QString &word) const
{
    if (!keywords.isEmpty() && keywords.contains(word.toLower()))
        return true;
    // Any beginning of "legacy" finds the replaced packages, so typing "leg" already lists them.
    return !replacedBy.empty() && QStringLiteral("legacy").startsWith(word, Qt::CaseInsensitive);
}

bool PackageInfo::matches(const QString &word) const
{
    const auto has = [&word](const QString &text) { return text.contains(word, Qt::CaseInsensitive); };
    if (has(title) || has(name))
        return true;
    if (!keywords.isEmpty() && keywords.contains(word.toLower()))
        return true;
    if (has(releaseNotesHtml))
        return true;
    // Board and CPU fields count only for the types they describe; a library that carries a
    // cpu_name is not found by it. searchText() applies the same conditions.
    if (type == Board && (has(boardName) || has(boardManufacturer)))
        return true;
    if ((type == Board || type == Cpu) && (has(cpuName) || has(cpuManufacturer) || has(cpuFamily)))
        return true;
    for (const auto &section : documentationSections) {
        if (has(section.second))
            return true;
    }
    return !replacedBy.empty() && QStringLiteral("legacy").startsWith(word, Qt::CaseInsensitive);
}

// Joins the searchable fields into one case-folded UTF-8 text, so that a search needs a single
// pass over bytes. The word looked for has to be folded and encoded in the same way before it is
// compared.
QByteArray PackageInfo::searchText() const
{
    QString text;
    const auto add = [&text](const QString &part) {
        text += part;
        // The separator after each part keeps a word from matching across the end of one field and
        // the start of the next.
        text += QLatin1Char(SearchSeparator);
    };
    add(title);
    add(name);
    add(releaseNotesHtml);
    if (type == Board) {
        add(boardName);
        add(boardManufacturer);
    }
    if (type == Board || type == Cpu) {
        add(cpuName);
        add(cpuManufacturer);
        add(cpuFamily);
    }
    for (const auto &section : documentationSections)
        add(section.second);
    return text.toCaseFolded().toUtf8();
}

// The result may still hold a macro such as $(PackagesDir); it has to be expanded before it is
// used as a path, as modifiedFiles() does.
QString PackageInfo::effectiveInstallationDirectory() const
{
    return installationDirectory.isEmpty() ? QStringLiteral("$(PackagesDir)") : installationDirectory;
}

QStringList PackageInfo::modifiedFiles() const
{
    // The recorded file names are relative to this folder, which is why it is expanded once and
    // put in front of each of them.
    const QString folder = MacroExpander::instance()->expandSystem(effectiveInstallationDirectory());
    // Without a manifest path the checksums come from the package elements read by readPackages();
    // otherwise those of the installer's own record are used.
    const QMap<QString, quint32> &files =
            installerRecord.manifestPath.isEmpty() ? installedFiles : installerRecord.files;
    QStringList result;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // installedFiles can list the manifest itself, because readPackages() inserts names
        // unfiltered, whereas readInstallerRecord() already leaves it out. The test here keeps it
        // out of the result in both cases.
        if (it.key().endsWith(QLatin1String("_package.xml")))
            continue;
        const Path path(folder + QLatin1Char('/') + it.key());
        // A deleted file is not reported as modified.
        if (!path.exists())
            continue;
        quint32 crc = 0; // a file that cannot be read counts as 0
        fileCrc32(path, crc);
        if (crc != it.value())
            result.append(it.key());
    }
    return result;
}

namespace {

// Reads the checksum as hexadecimal with or without the prefix: "0x1A2B" becomes "1A2B" and then
// 6699. Text that is missing, not hexadecimal or too large for 32 bits gives 0, the same value
// modifiedFiles() uses for a file it cannot read.
quint32 packageinfoRecordedCrc(const QDomElement &file)
{
    QString text = file.attribute(QStringLiteral("crc32"));
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text.remove(0, 2);
    bool ok = false;
    const quint32 crc = text.toUInt(&ok, 16);
    return ok ? crc : 0;
}

} // namespace

// Leaves at most one element with the tag "package", so that lookups by that tag find the
// package's own element. An empty name keeps the first element; if no element has the given name,
// all of them are renamed.
void keepOwnPackageElement(QDomDocument &manifest, const QString &name)
{
    bool kept = false;
    // The elements are handles to shared nodes, so renaming the loop's copy changes the document.
    // A live node list would lose entries during the renaming, which is why the loop runs over the
    // snapshot.
    for (QDomElement element : packageElements(manifest)) {
        if (!kept && (name.isEmpty() || element.attribute(QStringLiteral("name")) == name))
            kept = true;
        else
            element.setTagName(QStringLiteral("package_not_installed"));
    }
}

// Reads the first package element only. In a manifest with several of them,
// keepOwnPackageElement() has to run first, or the record may belong to another package.
PackageInfo::InstallerRecord readInstallerRecord(const QDomDocument &manifest, QString *name)
{
    PackageInfo::InstallerRecord record;
    const QDomElement package = manifest.elementsByTagName(QStringLiteral("package")).item(0).toElement();
    // Written before the null check, so the caller's string is emptied rather than left unchanged
    // when the manifest has no package element.
    if (name)
        *name = package.attribute(QStringLiteral("name"));
    if (package.isNull())
        return record;
    record.installationDirectory = package.attribute(QStringLiteral("installation_directory"));
    // The manifest itself is known by its path, never by a name it lists.
    const auto addFile = [&record](const QDomElement &file) {
        // Names are the map's keys, so when a file is listed twice the later checksum replaces the
        // earlier one.
        const QString fileName = file.attribute(QStringLiteral("file_name"));
        if (!fileName.isEmpty() && !fileName.endsWith(QLatin1String("_package.xml")))
            record.files.insert(fileName, packageinfoRecordedCrc(file));
    };
    bool isNumber = false;
    const int format = package.attribute(QStringLiteral("installer_records")).toInt(&isNumber);
    // Both conditions are needed: toInt() gives 0 for a missing or unreadable attribute, and
    // isNumber tells that apart from a written number.
    if (isNumber && format == InstallerRecordFormat) {
        // This installer writes its records as the package element's own
        // children, having dropped every record the package brought along.
        record.format = format;
        for (QDomElement child = package.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("installed_file")) {
                addFile(child);
            } else if (child.tagName() == QLatin1String("installed_folder")) {
                const QString folder = child.attribute(QStringLiteral("folder_name"));
                // Folders with this base lie outside the installation folder's list and are not
                // added to it. Only "packages" matters among them, and the flag is or-ed so that a
                // later element cannot clear it.
                if (child.attribute(QStringLiteral("base")) == QLatin1String("packages_directory"))
                    record.madeManifestFolder = record.madeManifestFolder || folder == QLatin1String("packages");
                else if (!folder.isEmpty())
                    record.folders.append(folder);
            }
        }
        return record;
    }
    // An earlier installer's manifest, or one of a format not known here:
    // its records are read as they always were, and prove nothing alone.
    const QDomNodeList files = package.elementsByTagName(QStringLiteral("installed_file"));
    // Takes the elements at any depth, unlike the branch above, and leaves the record's format and
    // folders at their defaults.
    for (int i = 0; i < files.size(); ++i)
        addFile(files.item(i).toElement());
    return record;
}

// Hashes the raw bytes, not the parsed XML, so even a changed line ending gives a different value.
// The result is 64 lower-case hexadecimal digits.
QByteArray manifestChecksum(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString packageStatusHtml(const PackageInfo *package)
{
    // The name goes into a quoted attribute, so it is escaped; a quote or an ampersand in it would
    // otherwise break the link.
    if (package->isOutdated())
        return QStringLiteral("<a href=\"qk://update-package/") + package->name.toHtmlEscaped()
                + QStringLiteral("\">Update Available</a>");
    return package->statusText();
}

QString PackageInfo::typeWord() const
{
    static const char *const words[] = { "cpu", "board", "library", "core", "staging", "other" };
    return QLatin1String(words[type]);
}

// Adds the direct and indirect dependencies to what the set already holds. A package that is in
// the set beforehand is not followed again, so callers normally start with an empty one.
void PackageInfo::collectDependencies(Set &set) const
{
    for (PackageInfo *package : dependencies) {
        // Recursing only after a successful insertion ends the walk when packages depend on each
        // other in a circle; in such a circle the starting package itself lands in the set.
        if (set.insert(package).second)
            package->collectDependencies(set);
    }
}

void PackageInfo::collectDependents(Set &set) const
{
    for (PackageInfo *package : dependents) {
        if (set.insert(package).second)
            package->collectDependents(set);
    }
}

PackageInfoList::PackageInfoList() = default;
PackageInfoList::~PackageInfoList() = default;

// Destroys the records, so pointers handed out earlier by find(), byName() or byTitle() must not
// be used afterwards. The valid flag has to fall too, or byTitle() would keep answering with the
// emptied list without rebuilding it.
void PackageInfoList::clear()
{
    m_byTitle.clear();
    m_byName.clear();
    m_byTitleList.clear();
    m_byTitleListValid = false;
}

PackageInfo *PackageInfoList::find(const QString &name) const
{
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second.get();
}

QList<PackageInfo *> PackageInfoList::byName() const
{
    QList<PackageInfo *> list;
    list.reserve(qsizetype(m_byName.size()));
    for (const auto &entry : m_byName)
        list.append(entry.second.get());
    return list;
}

const QList<PackageInfo *> &PackageInfoList::byTitle() const
{
    // The list is rebuilt on the first call after createRecord() or clear() has reset the flag.
    // The caller gets a reference to the cache, so its contents can change with a later call; take
    // a copy to keep them while packages are being read.
    if (!m_byTitleListValid) {
        m_byTitleList.clear();
        m_byTitleList.reserve(qsizetype(m_byTitle.size()));
        for (const auto &entry : m_byTitle)
            m_byTitleList.append(entry.second);
        m_byTitleListValid = true;
    }
    return m_byTitleList;
}

QList<PackageInfo *> PackageInfoList::missingDependencies() const
{
    // A set, because several installed packages may need the same missing one, which should be
    // listed once. Only direct dependencies are looked at, not those of the missing packages
    // themselves.
    PackageInfo::Set result;
    for (const auto &entry : m_byName) {
        const PackageInfo *package = entry.second.get();
        if (!package->isInstalled())
            continue;
        for (PackageInfo *dependency : package->dependencies) {
            if (!dependency->isInstalled())
                result.insert(dependency);
        }
    }
    return QList<PackageInfo *>(result.begin(), result.end());
}

// Expects that no record of this name exists, which readPackages() checks with find(). Fills in
// the descriptive fields, registers the record under its name and title, and returns a pointer
// that the list continues to own.
PackageInfo *PackageInfoList::createRecord(const QDomElement &element, const QString &name,
                                           const QString &fileType)
{
    auto owned = std::make_unique<PackageInfo>();
    PackageInfo *record = owned.get();
    record->name = name;
    record->isArchive = fileType.compare(QLatin1String("hvArchive"), Qt::CaseInsensitive) == 0
            || fileType.compare(QLatin1String("tzr"), Qt::CaseInsensitive) == 0;
    record->fileName = name + QLatin1Char('.') + fileType;

    record->title = attribute(element, "title");
    record->description = attribute(element, "description");
    record->companyName = attribute(element, "company_name");
    record->cpuManufacturer = attribute(element, "cpu_manufacturer");
    record->cpuName = attribute(element, "cpu_name");
    record->cpuFamily = attribute(element, "cpu_family");
    record->boardManufacturer = attribute(element, "board_manufacturer");
    record->boardName = attribute(element, "board_name");
    record->badge = attribute(element, "badge");
    // These fallbacks must come before the title and description, which are put together from the
    // filled fields. With manufacturer "Acme", no cpu_name and the family "X1", a CPU package is
    // titled "Acme X1 CPU Support Package".
    if (record->boardManufacturer.isEmpty())
        record->boardManufacturer = record->cpuManufacturer;
    if (record->cpuName.isEmpty())
        record->cpuName = record->cpuFamily;
    record->type = typeOf(attribute(element, "type"), record->boardName);

    if (record->title.isEmpty()) {
        if (record->type == PackageInfo::Cpu) {
            record->title = record->cpuManufacturer + QLatin1Char(' ') + record->cpuName
                    + QLatin1String(" CPU Support Package");
        } else if (record->type == PackageInfo::Board) {
            // Avoids a doubled word: the board "X1 Board" gives "Acme X1 Board Support Package",
            // while "X1" gets the word "Board" from the suffix and ends up with the same title.
            const bool namesBoard = record->boardName.endsWith(QLatin1String("board"), Qt::CaseInsensitive);
            record->title = record->boardManufacturer + QLatin1Char(' ') + record->boardName
                    + QLatin1String(namesBoard ? " Support Package" : " Board Support Package");
        }
    }
    if (record->description.isEmpty()) {
        if (record->type == PackageInfo::Cpu) {
            record->description = QLatin1String("This package contains project templates and system files for the <b>")
                    + record->cpuManufacturer + QLatin1Char(' ') + record->cpuName + QLatin1String("</b>.");
        } else if (record->type == PackageInfo::Board) {
            record->description =
                    QLatin1String("This package contains project templates, system files and example programs for the <b>")
                    + record->boardManufacturer + QLatin1Char(' ') + record->boardName + QLatin1String("</b>.");
        }
    }
    record->author = attribute(element, "author");
    record->keywords = splitList(attribute(element, "keywords"));

    // The map takes over ownership here; record stays valid because moving the unique pointer does
    // not move the object.
    m_byName.emplace(name, std::move(owned));
    // A new record goes before the records of an equal title (ignoring
    // case); only a title equal to the letter makes both records ambiguous.
    const auto position = m_byTitle.lower_bound(record->title);
    if (position != m_byTitle.end() && position->second->title == record->title) {
        position->second->uniqueTitle = false;
        record->uniqueTitle = false;
    }
    // The title is the key in this map, so it must be final by now; changing it later would leave
    // the record sorted under the old one.
    m_byTitle.emplace_hint(position, record->title, record);
    m_byTitleListValid = false;
    return record;
}

// May be called repeatedly, for catalogues and for manifests, and merges them into the same
// records by name. Returns the record of the last element accepted by the first pass, or null when
// there was none; names that dependencies ask for but no record has are added to missing.
PackageInfo *PackageInfoList::readPackages(const QDomDocument &document, bool installed,
                                           bool checkCompatibility, bool readDocumentation,
                                           QStringList *missing)
{
    const std::vector<QDomElement> elements = packageElements(document);
    const ProductIdentityRecord &product = productIdentityRecord();
    PackageInfo *last = nullptr;

    // Pass 1: records.
    for (const QDomElement &element : elements) {
        VersionRange range;
        bool rejected = false;
        // The attribute holds a target number, a colon and a version range. A target that is not a
        // number rejects nothing, and without checkCompatibility the range is still read and
        // stored, but nothing is turned away.
        const QString compatible = compatibleVersionsAttribute(element);
        if (!compatible.isEmpty()) {
            const QStringList parts = compatible.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            if (!parts.isEmpty()) {
                bool isNumber = false;
                const uint target = parts.at(0).toUInt(&isNumber);
                if (isNumber && target != uint(product.targetId) && checkCompatibility)
                    rejected = true;
            }
            if (parts.size() > 1) {
                range.parse(parts.at(1));
                if (checkCompatibility && outsideProductVersion(range))
                    rejected = true;
            }
        }
        if (rejected)
            continue;
        const QString name = attribute(element, "name");
        if (name.isEmpty())
            continue;
        const QString version = attribute(element, "version");
        const QString md5 = attribute(element, "md5");
        QString fileType = attribute(element, "filetype");
        if (fileType.isEmpty())
            fileType = QStringLiteral("hvPackage");

        PackageInfo *record = find(name);
        // An existing record keeps its title, type and other descriptive fields from the first
        // element that created it; the lines below update only versions, files, notes and the
        // like.
        if (!record)
            record = createRecord(element, name, fileType);
        last = record;

        const QDomElement history = firstDescendant(element, QStringLiteral("history"));
        if (!history.isNull())
            buildReleaseNotes(history.firstChild(), record);

        // Set on each read, so an element without the attribute also resets a range stored
        // earlier. The md5 below differs: it stays when the element brings none.
        record->compatibleVersions = range;
        if (!md5.isEmpty())
            record->md5 = md5;

        if (installed) {
            record->installedVersion = parseVersion(version);
            const QDomNodeList files = element.elementsByTagName(QStringLiteral("installed_file"));
            for (int i = 0; i < files.size(); ++i) {
                const QDomElement file = files.item(i).toElement();
                QString crcText = attribute(file, "crc32");
                if (crcText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                    crcText.remove(0, 2);
                bool ok = false;
                const quint32 crc = crcText.toUInt(&ok, 16);
                record->installedFiles.insert(attribute(file, "file_name"), ok ? crc : 0);
            }
            record->installationDirectory = attribute(element, "installation_directory");
        } else {
            record->availableVersion = parseVersion(version);
            if (record->isInstalled())
                continue; // the installed copy's documentation stays
        }
        if (readDocumentation) {
            // Cleared first, so that reading a package again does not list its documentation
            // twice. Since an available copy never gets here for an installed package, the
            // installed documentation wins in either reading order.
            record->documentationLinks.clear();
            record->documentationSections.clear();
            generatePackageDocumentation(element.firstChild(), record, installed);
        }
    }

    // Pass 2: dependencies. Elements rejected above still link the records
    // of their names.
    MacroExpander *macros = MacroExpander::instance();
    for (const QDomElement &element : elements) {
        const QString dependencies = attribute(element, "dependencies");
        const QString dependents = attribute(element, "dependents");
        if (dependencies.isEmpty() && dependents.isEmpty())
            continue;
        PackageInfo *record = find(attribute(element, "name"));
        if (!record)
            continue;
        for (const QString &entry : splitList(dependencies)) {
            // Macros are expanded before the lookup, and missing receives the expanded name, once.
            // Missing means that no record exists at all, not that the package is merely not
            // installed.
            const QString name = macros->expandAll(entry);
            if (PackageInfo *dependency = find(name))
                link(dependency, record);
            else if (missing && !missing->contains(name))
                missing->append(name);
        }
        // The type words as a mask, so that "*" over a large catalogue
        // costs one bit test per record.
        const QStringList typeWords = splitList(attribute(element, "dependent_types"));
        // No type words allow all types. "cpu;board" sets just the bits of Cpu and Board, and the
        // type of each candidate is then tested against them.
        unsigned allowedTypes = typeWords.isEmpty() ? ~0u : 0u;
        for (const QString &word : typeWords) {
            const PackageInfo::PackageType type = typeOf(word, QString());
            // typeOf() also gives Other for a word it does not know, so the bit is set only when
            // "other" was really written. A list of nothing but unknown words leaves the mask at 0
            // and links no candidate.
            if (type != PackageInfo::Other || word == QLatin1String("other"))
                allowedTypes |= 1u << type;
        }
        for (const QString &entry : splitList(dependents)) {
            const QString name = macros->expandAll(entry);
            const bool everyOther = name == QLatin1String("*");
            if (everyOther || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
                const QRegularExpression pattern = wildcardRegularExpression(name);
                for (const auto &other : m_byName) {
                    PackageInfo *candidate = other.second.get();
                    // A pattern can match the record's own name; without this test the package
                    // would depend on itself.
                    if (candidate == record)
                        continue;
                    if (!(allowedTypes & (1u << candidate->type)))
                        continue;
                    if (everyOther || pattern.match(candidate->name).hasMatch())
                        link(record, candidate);
                }
            } else if (PackageInfo *dependent = find(name)) {
                // An exact name is linked whatever its type; the mask applies to patterns only.
                link(record, dependent);
            }
        }
    }

    // Pass 3: replacements.
    for (const QDomElement &element : elements) {
        const QString replaces = attribute(element, "replaces");
        const QString uninstalls = attribute(element, "uninstalls");
        if (replaces.isEmpty() && uninstalls.isEmpty())
            continue;
        PackageInfo *record = find(attribute(element, "name"));
        if (!record)
            continue;
        // Replacement is kept on both sides, and a non-empty replacedBy is what makes a package
        // count as legacy in searches. The uninstalls below are kept on this record only. Unknown
        // names are skipped in both lists, and macros are not expanded here.
        for (const QString &name : splitList(replaces)) {
            if (PackageInfo *replaced = find(name)) {
                record->replaces.insert(replaced);
                replaced->replacedBy.insert(record);
            }
        }
        for (const QString &name : splitList(uninstalls)) {
            if (PackageInfo *removed = find(name))
                record->uninstalls.insert(removed);
        }
    }

    // Pass 4: evaluation editions.
    for (const QDomElement &element : elements) {
        const QString evaluates = attribute(element, "evaluates");
        if (evaluates.isEmpty())
            continue;
        PackageInfo *record = find(attribute(element, "name"));
        PackageInfo *full = find(evaluates);
        // Both must exist, since the link is set in both directions. Each side holds a single
        // pointer, so if two packages evaluate the same one, its evaluatedBy names the later.
        if (record && full) {
            record->evaluates = full;
            full->evaluatedBy = record;
        }
    }
    return last;
}

// The first pair with the key wins. A key that is absent gives a null string, which isEmpty() does
// not tell apart from a key with an empty value.
QString pairedValue(const QList<QPair<QString, QString>> &pairs, const QString &key)
{
    for (const auto &pair : pairs) {
        if (pair.first == key)
            return pair.second;
    }
    return QString();
}
