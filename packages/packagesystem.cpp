#include "packages/packagesystem.h"

#include "foundation/debugprint.h"
#include "foundation/path.h"
#include "foundation/productidentity.h"
#include "foundation/regularfile_p.h"
#include "foundation/xml/domdocumentbuilder.h"
#include "foundation/xml/xmlpp.h"
#include "downloads/downloadswindow.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "packages/installtransaction.h"
#include "packages/packagedescriptionfile.h"
#include "packages/productidentityrecord.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "web/webschemes.h"

#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

PackageSystem *packageSystem = nullptr;

using QTx::readRegularFile;
using QTx::RegularFileRead;

namespace {

// Package description documents are small; a forged one must not fill memory.
constexpr qint64 MaxDocumentSize = XmlPP::MaxIncludeSize;

void removeIncludes(QDomDocument &document)
{
    const QDomNodeList includes = document.elementsByTagName(QStringLiteral("include"));
    std::vector<QDomNode> found;
    for (int i = 0; i < includes.size(); ++i)
        found.push_back(includes.item(i));
    for (QDomNode &node : found)
        node.parentNode().removeChild(node);
}

enum class DocumentRead { Read, Unreadable, NotRegular, TooLong };

// Reads the regular file at path (through its links) whole, up to the
// document size: opened without waiting and checked for its type, so that
// a FIFO or a device of that name stops nothing, refused by the size it
// reports and bounded by the bytes actually read. why receives the reason
// it was not read.
DocumentRead readDocumentFile(const QString &path, QByteArray *bytes, QString *why)
{
    int error = 0;
    switch (readRegularFile(path, MaxDocumentSize, bytes, true, &error)) {
    case RegularFileRead::Read:
        return DocumentRead::Read;
    case RegularFileRead::NotRegular:
        *why = PackageSystem::tr("it is not a regular file");
        return DocumentRead::NotRegular;
    case RegularFileRead::TooLong:
        *why = PackageSystem::tr("it is longer than the %1 bytes a package description may have").arg(MaxDocumentSize);
        return DocumentRead::TooLong;
    case RegularFileRead::Missing:
    case RegularFileRead::Failed:
        break;
    }
    *why = qt_error_string(error);
    return DocumentRead::Unreadable;
}

} // namespace

PackageSystem::PackageSystem(const QString &directory, QObject *parent)
    : QObject(parent)
    , packagesDirectory(directory)
{
    const QString page = QStringLiteral("(Internal)");
    m_urlClass = std::make_unique<PropertyClass>(QStringLiteral("Environment/Packages/Packages URL"), page, page,
                                                 QStringLiteral("Packages URL"), QString(), QString(),
                                                 PropertyClass::Text);
    m_fetchClass = std::make_unique<PropertyClass>(
            QStringLiteral("Environment/Packages/Automatically Check For Packages"), page, page,
            QStringLiteral("Automatically Check For Packages"), QString(), QStringLiteral("No"),
            PropertyClass::Boolean);
    m_urlOption = std::make_unique<EnvironmentPropertyValue>(m_urlClass.get(), 0);
    m_fetchOption = std::make_unique<EnvironmentPropertyValue>(m_fetchClass.get(), 0);
    static const struct
    {
        const char *key;
        const char *defaultValue;
        int type;
    } options[] = {
        { "Group By Company", "Smart", PropertyClass::Text },
        { "Verify Downloads", "Yes", PropertyClass::Boolean },
        { "Ask To Check For Packages", "Yes", PropertyClass::Boolean },
    };
    static_assert(std::size(options) == OptionCount);
    for (int i = 0; i < OptionCount; ++i) {
        const QString key = QLatin1String(options[i].key);
        m_optionClasses[i] = std::make_unique<PropertyClass>(QStringLiteral("Environment/Packages/") + key, page,
                                                             page, key, QString(),
                                                             QLatin1String(options[i].defaultValue), options[i].type);
        m_options[i] = std::make_unique<EnvironmentPropertyValue>(m_optionClasses[i].get(), 0);
    }
    if (!packageSystem) {
        packageSystem = this;
        registerDynamicPages(QStringLiteral("packages"),
                             [](const QUrl &address, QString &title, QString &body) {
                                 if (packageSystem)
                                     packageSystem->packagePageHtml(address, body, title);
                             });
    }
}

PackageSystem::~PackageSystem()
{
    if (packageSystem == this) {
        packageSystem = nullptr;
        registerDynamicPages(QStringLiteral("packages"), DynamicPageProvider());
    }
}

bool PackageSystem::hasCatalogue()
{
    switch (productIdentityRecord().targetId) {
    case 4: case 8: case 9: case 18: case 19: case 20:
        return true;
    default:
        return false;
    }
}

QString PackageSystem::packagesUrl() const
{
    const QString url = m_urlOption->value();
    if (url.isEmpty())
        return QString::fromUtf8(makerWebAddress()) + QLatin1String("/packages");
    return MacroExpander::instance()->expandSystem(url);
}

QString PackageSystem::localCataloguePath() const
{
    return packagesDirectory + QLatin1String("/downloads/available_packages.xml");
}

void PackageSystem::recoverInstallations()
{
    if (packagesDirectory.isEmpty())
        return;
    for (const QString &line : InstallTransaction::recover(InstallTransaction::journalFolderFor(packagesDirectory))) {
        debugPrintf(nullptr, 1, "%s", line.toLocal8Bit().constData());
        if (mainWindow)
            mainWindow->showNote(line);
    }
}

bool PackageSystem::readPackageListFile(const QString &path, bool installed, QString *why)
{
    QByteArray bytes;
    QString reason;
    if (readDocumentFile(path, &bytes, &reason) != DocumentRead::Read) {
        if (why)
            *why = reason;
        return false;
    }
    return readPackageListBytes(bytes, path, installed, why);
}

bool PackageSystem::readManifests()
{
    QList<Path> manifests;
    Path(packagesDirectory + QLatin1String("/packages/*_package.xml")).expandWildcards(manifests);
    bool readOne = false;
    for (const Path &manifest : std::as_const(manifests)) {
        const QString path = manifest.toString();
        QByteArray bytes;
        QString why;
        const DocumentRead read = readDocumentFile(path, &bytes, &why);
        if (read == DocumentRead::Read && readPackageListBytes(bytes, path, true, &why)) {
            readOne = true;
            continue;
        }
        // Its package is no longer listed as installed, and Remove Package
        // can no longer find its files: the user hears of it, once. A
        // manifest whose bytes are damaged is moved aside, so that it is
        // neither read again nor replaced by the package's next
        // installation; anything else stays where it is.
        struct stat status {};
        const bool damaged = ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
                && (read == DocumentRead::Read || read == DocumentRead::TooLong);
        QString aside;
        if (damaged) {
            aside = path + QLatin1String(".damaged");
            for (int number = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++number)
                aside = path + QLatin1String(".damaged-") + QString::number(number);
            if (!QFile::rename(path, aside))
                aside.clear();
        }
        if (aside.isEmpty()) {
            const QString told = path + QLatin1Char('\n') + QString::number(status.st_mtim.tv_sec) + QLatin1Char('.')
                    + QString::number(status.st_mtim.tv_nsec);
            if (m_toldDamagedManifests.contains(told))
                continue;
            m_toldDamagedManifests.insert(told);
        }
        // The parser quotes what it stumbled on, a control character too.
        for (QChar &c : why) {
            if (c.unicode() < 0x20)
                c = QChar::ReplacementCharacter;
        }
        const QString where = aside.isEmpty() ? tr("It stays where it is.") : tr("It was moved to %1.").arg(aside);
        const QString text = tr("The record of installed package files %1 cannot be read (%2), so its package is "
                                "not listed as installed; the files it names stay as they are. %3")
                                     .arg(path, why, where);
        debugPrintf(nullptr, 1, "%s", text.toLocal8Bit().constData());
        if (mainWindow)
            mainWindow->showNote(text);
    }
    return readOne;
}

void PackageSystem::readLocalCatalogue()
{
    const QString path = localCataloguePath();
    const QFileInfo info(path);
    if (info.isFile() && info.size() > MaxDocumentSize) {
        const QString text = tr("The package catalogue %1 is %2 bytes long, more than the %3 bytes "
                                "a catalogue may have, and was not read. The packages on offer are "
                                "those of the last catalogue read.")
                                 .arg(path)
                                 .arg(info.size())
                                 .arg(MaxDocumentSize);
        debugPrintf(nullptr, 1, "%s", text.toLocal8Bit().constData());
        ZorvanMessageBox::popup(ZorvanMessageBox::Warning, mainWindow, QString(),
                                tr("Package catalogue too large"), text.toHtmlEscaped(),
                                ZorvanDialog::Ok);
        if (!m_lastCatalogue.isEmpty())
            readPackageListBytes(m_lastCatalogue, path, false);
        return;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // A damaged catalogue set aside leaves the last one read in its
        // place until a new one arrives.
        if (m_catalogueSetAside && !m_lastCatalogue.isEmpty())
            readPackageListBytes(m_lastCatalogue, path, false);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString why;
    if (readPackageListBytes(bytes, path, false, &why)) {
        m_lastCatalogue = bytes;
        m_catalogueSetAside = false;
        return;
    }
    m_catalogueSetAside = setDamagedCatalogueAside(path, why);
    if (!m_lastCatalogue.isEmpty())
        readPackageListBytes(m_lastCatalogue, path, false);
}

bool PackageSystem::setDamagedCatalogueAside(const QString &path, const QString &why)
{
    // Moved aside, the damaged copy is neither read again nor replaced by
    // the next download, and stays for whoever wants to look at it. The
    // first free name keeps an earlier damaged copy too.
    QString aside = path + QLatin1String(".damaged");
    for (int number = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++number)
        aside = path + QLatin1String(".damaged-") + QString::number(number);
    const bool moved = QFile::rename(path, aside);
    // A catalogue that cannot be moved is read again at each refresh; the
    // user hears of it once.
    const QString told = path + QLatin1Char('\n') + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    if (!moved && m_toldDamagedCatalogue == told)
        return false;
    m_toldDamagedCatalogue = moved ? QString() : told;
    const QString where = moved ? tr("It was moved to %1.").arg(aside)
                                : tr("It could not be moved aside and stays where it is.");
    const QString text = tr("The package catalogue %1 is damaged and was not read (%2). %3 "
                            "Refresh the package list to download a new catalogue. Until then the "
                            "packages on offer are those of the last catalogue read.")
                             .arg(path, why, where);
    debugPrintf(nullptr, 1, "%s", text.toLocal8Bit().constData());
    ZorvanMessageBox::popup(ZorvanMessageBox::Warning, mainWindow, QString(), tr("Package catalogue damaged"),
                            text.toHtmlEscaped(), ZorvanDialog::Ok);
    return moved;
}

namespace {

// Reads a catalogue's or a manifest's bytes into packages as every start
// reads them; why (optional) receives the reason when they cannot be read.
bool readListBytes(PackageInfoList &packages, const QByteArray &bytes, const QString &path, bool installed,
                   bool checkCompatibility, QString *why)
{
    XmlPP preprocessor;
    QString message;
    int line = 0;
    int column = 0;
    if (!DomDocumentBuilder::build(preprocessor.document, decodeDescriptionBytes(bytes), &message, &line, &column)) {
        if (why)
            *why = PackageSystem::tr("%1 at line %2, column %3").arg(message).arg(line).arg(column);
        return false;
    }
    // A manifest's installer record is read from its bytes as they are:
    // nothing the package's description does when it is processed adds to
    // what the installer wrote.
    QString recordName;
    PackageInfo::InstallerRecord record;
    if (installed) {
        record = readInstallerRecord(preprocessor.document, &recordName);
        record.manifestPath = path;
        record.manifestChecksum = manifestChecksum(bytes);
    }
    // The catalogue comes from the package server: an include would let it
    // read files of this machine into the package pages.
    if (!installed)
        removeIncludes(preprocessor.document);
    // A catalogue whose directives would make more than a run may is read
    // no more than one that does not parse: the reason names the limit.
    QString stopped;
    if (!XmlPP::processConditionals(preprocessor.document, path, preprocessor.macros, false, &stopped)) {
        if (why)
            *why = stopped;
        return false;
    }
    if (installed)
        keepOwnPackageElement(preprocessor.document, recordName);
    packages.readPackages(preprocessor.document, installed, checkCompatibility, true, nullptr);
    if (PackageInfo *package = recordName.isEmpty() ? nullptr : packages.find(recordName)) {
        if (package->isInstalled())
            package->installerRecord = record;
    }
    return true;
}

} // namespace

bool PackageSystem::readPackageListBytes(const QByteArray &bytes, const QString &path, bool installed,
                                         QString *why)
{
    return readListBytes(packages, bytes, path, installed, true, why);
}

bool PackageSystem::listsInstalled(const QByteArray &manifest, const QString &path, const QString &name)
{
    PackageInfoList packages;
    if (!readListBytes(packages, manifest, path, true, false, nullptr))
        return false;
    const PackageInfo *package = packages.find(name);
    return package && package->isInstalled();
}

void PackageSystem::refreshPackageList()
{
    refreshPackageList(false, nullptr, nullptr);
}

PackageSystem::RefreshHold::RefreshHold(PackageSystem *system)
    : m_system(system)
{
    if (m_system)
        ++m_system->m_holds;
}

PackageSystem::RefreshHold::~RefreshHold()
{
    if (m_system)
        m_system->releaseHold();
}

void PackageSystem::releaseHold()
{
    if (--m_holds > 0)
        return;
    if (m_refreshPending) {
        m_refreshPending = false;
        m_cataloguePending = false;
        refreshPackageList(m_pendingForce, m_pendingErrorReceiver, m_pendingErrorSlot);
    } else if (m_cataloguePending) {
        m_cataloguePending = false;
        readCatalogue();
    }
}

void PackageSystem::refreshPackageList(bool forceDownload, QObject *errorReceiver, const char *errorSlot)
{
    if (m_holds > 0) {
        m_pendingForce = m_refreshPending ? (m_pendingForce || forceDownload) : forceDownload;
        m_refreshPending = true;
        m_pendingErrorReceiver = errorReceiver;
        m_pendingErrorSlot = errorSlot;
        return;
    }
    emit packageListAboutToChange();
    packages.clear();

    recoverInstallations();
    if (readManifests())
        emit packageListChanged();

    if (!hasCatalogue())
        return;
    // Without a downloads window (a program that has none) the local copy
    // is all there is.
    DownloadsWindow *downloader = DownloadsWindow::instance();
    if ((!forceDownload && !m_fetchOption->toBool()) || !downloader) {
        readLocalCatalogue();
        emit packageListChanged();
        return;
    }
    downloader->download(QUrl(packagesUrl() + QLatin1String("/available_packages.xml")),
                         packagesDirectory + QLatin1String("/downloads"), this, "downloadFinished", errorReceiver,
                         errorSlot);
}

void PackageSystem::downloadFinished(const DownloadInfo &)
{
    // A failed download was reported to the caller's error slot; an older
    // local copy is still better than no catalogue.
    if (m_holds > 0) {
        m_cataloguePending = true;
        return;
    }
    readCatalogue();
}

void PackageSystem::readCatalogue()
{
    emit packageListAboutToChange();
    readLocalCatalogue();
    emit packageListChanged();
}
