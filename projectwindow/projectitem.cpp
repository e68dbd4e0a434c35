/*
 * Implements the rows of the project tree, which stand for project elements, settings, headings or
 * output files; the row's kind steers its caption, colour, picture and path. Rows made from an
 * element pass through setElement(), which derives kind, sort rank and caption and marks the row
 * for a refresh that painting later queues with the project window. Code and data sizes are worked
 * out when a size column is shown or sorted and kept until invalidateSizes(). Details and
 * source-control records are made on first write, and composed pictures are kept in static caches
 * shared by the rows.
 */
#include "projectwindow/projectitem.h"

#include "foundation/debugger/outputfileinfo.h"
#include "foundation/hexception.h"
#include "foundation/productidentity.h"
#include "foundation/punctuationprovider.h"
#include "foundation/textformatting.h"
#include "foundation/wildcard.h"
#include "gui/colorpickers.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/shapedtextcache.h"
#include "gui/widgethelpers.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "projectwindow/projectlistview.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

namespace {

using TreeOption = EnvironmentPropertyValue *EnvironmentSettings::ProjectTreeOptions::*;

// Callers name an option by its member pointer, so the test for absent settings is made once,
// here; the result is null in that case.
const PropertyValue *treeOption(TreeOption member)
{
    return environmentSettings ? environmentSettings->projectTree.*member : nullptr;
}

bool treeFlag(TreeOption member, bool defaultValue)
{
    return optionFlag(treeOption(member), defaultValue);
}

QString activeConfiguration()
{
    // Without a main window the common configuration stands in for the chosen one.
    return mainWindow ? mainWindow->buildConfiguration() : commonConfiguration();
}

bool excludedFromBuild(ProjectElement *element)
{
    if (!element || !projectSystem)
        return false;
    // The role may have no property class; the element then counts as built, as it does when there
    // is no element or no project system. Otherwise just the exact text "Yes" excludes it.
    const PropertyClass *cls = projectSystem->roleClass(ProjectSystem::ExcludeFromBuildRole);
    return cls && projectSystem->propertyValue(element, cls, activeConfiguration()) == QLatin1String("Yes");
}

int clampedSize(qint64 size)
{
    // Sizes are held as int: 3,000,000,000 becomes 2,147,483,647 and a negative size becomes 0.
    return int(std::clamp<qint64>(size, 0, std::numeric_limits<int>::max()));
}

} // namespace

ProjectItem::ProjectItem(Q3ListView *view, Q3ListViewItem *after, ProjectElement *element)
    : ZorvanListViewItem(view, after)
{
    setElement(element);
}

ProjectItem::ProjectItem(ProjectItem *parent, Q3ListViewItem *after, ProjectElement *element)
    : ZorvanListViewItem(parent, after)
{
    setElement(element);
}

ProjectItem::ProjectItem(ProjectItem *parent, Q3ListViewItem *after, ProjectElement *owner,
                         std::unique_ptr<PropertyValue> value)
    : ZorvanListViewItem(parent, after)
    , m_kind(PropertyKind)
{
    // The caption is read from the value whenever it is shown, so a row
    // follows an edit of its setting without being made again.
    details().owner = owner;
    // The row takes ownership of the value, and the caller's pointer is null after the move.
    details().value = std::move(value);
}

ProjectItem::ProjectItem(ProjectItem *parent, Q3ListViewItem *after, const QString &text, int kind)
    : ZorvanListViewItem(parent, after)
    , m_kind(kind)
{
    // An output file's text is a path: the row keeps the path in its details and shows the last
    // part, so "out/app.hex" appears as "app.hex". For the headings the text is the caption
    // itself.
    if (kind == OutputFileKind) {
        details().path = Path(text).toString();
        setText(0, QFileInfo(text).fileName());
    } else if (kind >= OptionsKind && kind <= OutputFilesKind) {
        setText(0, text);
    }
}

// Kind and caption are taken as given and setElement() is not run, so neither a sort rank nor
// refresh flags are set here. The same holds for the constructor below that takes a parent row.
ProjectItem::ProjectItem(Q3ListView *view, Q3ListViewItem *after, int kind, const QString &text,
                         ProjectElement *element)
    : ZorvanListViewItem(view, after, text)
    , m_kind(kind)
    , m_element(element)
{
}

ProjectItem::ProjectItem(ProjectItem *parent, Q3ListViewItem *after, int kind,
                         const QString &text, ProjectElement *element)
    : ZorvanListViewItem(parent, after, text)
    , m_kind(kind)
    , m_element(element)
{
}

ProjectItem::~ProjectItem()
{
    // A deleted row must leave the refresh lists, the recent rows and the
    // active project behind it.
    if (projectWindow)
        projectWindow->forgetItem(this);
    // The element's link back is cleared only while it points at this row. If another row has
    // taken the element over, that row's link must survive this deletion.
    if (m_element && m_element->listItem == this)
        m_element->listItem = nullptr;
}

void ProjectItem::setElement(ProjectElement *element)
{
    m_element = element;
    // With no element the row keeps its kind, rank and text and merely loses the right to be
    // renamed; setCaption() returns at once in that case.
    if (!element) {
        setRenameEnabled(0, false);
        setCaption();
        return;
    }
    switch (element->kind) {
    case ProjectElement::Solution:
    case ProjectElement::Project:
        m_kind = element->kind == ProjectElement::Solution ? SolutionKind : ProjectKind;
        // The rank follows the stored order when there is one; otherwise the row keeps the rank it
        // had.
        if (element->hasProperty(QStringLiteral("order")))
            setSortRank(element->property(QStringLiteral("order")).toInt());
        break;
    case ProjectElement::Folder:
        m_kind = FolderKind;
        setSortRank(0);
        break;
    case ProjectElement::File:
        m_kind = FileKind;
        // Favourite files get rank -1, folders 0 and other files 1, so an ascending sort by rank
        // puts favourites first, then folders, then the remaining files.
        setSortRank(isFavoriteFileName(element->getFileName()) ? -1 : 1);
        break;
    default:
        break;
    }
    setCaption();
    // Must follow the switch, which settles m_kind. File rows are not renamed in place.
    setRenameEnabled(0, m_kind == SolutionKind || m_kind == ProjectKind || m_kind == FolderKind);
    // These flags make paintCell() queue the row with the project window the first time it is
    // painted.
    refreshFlags = OutputRefresh | PropertyGroupRefresh;
    // A status recorded earlier may belong to another element, so it is reset. A row with no
    // record needs nothing, since vcs() answers with a default one.
    if (m_vcs)
        m_vcs->state = VcsRecord::NotControllable;
}

// A project called demo is captioned with the word Project and the name in the provider's
// quotation marks, while a file or folder shows its bare name. cancelRename() comes back here to
// restore the dressed caption.
void ProjectItem::setCaption()
{
    if (!m_element)
        return;
    const QString name = m_element->name();
    const bool solution = m_element->kind == ProjectElement::Solution;
    if (!solution && m_element->kind != ProjectElement::Project) {
        setText(0, name);
        return;
    }
    const PunctuationProvider &quotes = PunctuationProvider::instance();
    setText(0, (solution ? QStringLiteral("Solution ") : QStringLiteral("Project "))
                   + quotes.openingSingleQuote() + name + quotes.closingSingleQuote());
}

// Gives the bare name, which updateSizes() uses to look up the output information; an empty result
// there means that there is nothing to look up.
QString ProjectItem::displayName() const
{
    // A setting's or a heading's caption names no file.
    if (m_kind == PropertyKind || m_kind >= OptionsKind)
        return QString();
    // Only these captions dress the name; every other caption is the name.
    if (m_element
        && (m_element->kind == ProjectElement::Solution || m_element->kind == ProjectElement::Project))
        return m_element->name();
    return ZorvanListViewItem::text(0);
}

ProjectItem::Details &ProjectItem::details()
{
    // The record is made on the first call. Code that merely reads should test m_details first, as
    // setPath() and setOutput() do before clearing, or rows without details would each gain an
    // empty record.
    if (!m_details)
        m_details = std::make_unique<Details>();
    return *m_details;
}

const VcsRecord &ProjectItem::vcs() const
{
    // Rows with no record share this one default. A caller must not hold on to the reference to
    // watch for changes, since editVcs() later makes a separate record for the row.
    static const VcsRecord none;
    return m_vcs ? *m_vcs : none;
}

VcsRecord &ProjectItem::editVcs()
{
    if (!m_vcs)
        m_vcs = std::make_unique<VcsRecord>();
    return *m_vcs;
}

// An empty path is stored only when a details record exists already: that clears an old path,
// while a row that never had one does not get a record just to hold nothing.
void ProjectItem::setPath(const Path &path)
{
    QString text = path.toString();
    if (!text.isEmpty() || m_details)
        details().path = std::move(text);
}

Path ProjectItem::getPath() const
{
    // Solutions and files take their path from the element, resolved afresh for the active
    // configuration on each call, so a change of configuration shows at once. resolvePath() has to
    // run before resolvedPath is read. An element whose file name is null falls through to the
    // path stored in the row.
    if ((m_kind == SolutionKind || m_kind == FileKind) && m_element
        && !m_element->getFileName().isNull()) {
        m_element->resolvePath(activeConfiguration());
        return m_element->resolvedPath;
    }
    return hasPath() ? Path(m_details->path) : Path();
}

QString ProjectItem::getNativePath() const
{
    // Only these kinds stand for a file to be opened or examined by path. A project or folder
    // gives a null string even when the row has a path stored.
    if (m_kind == SolutionKind || m_kind == FileKind || m_kind == OutputFileKind)
        return getPath().toString();
    return QString();
}

void ProjectItem::removeOptionRows()
{
    Q3ListViewItem *child = firstChild();
    while (child) {
        // The next sibling is fetched before the row may be deleted, because the deleted row can
        // no longer be asked for it.
        Q3ListViewItem *next = child->nextSibling();
        // Setting rows and the options and configuration headings go, along with whatever hangs
        // below them. Files, folders, dependencies and output files stay.
        auto *row = dynamic_cast<ProjectItem *>(child);
        if (row && (row->m_kind == PropertyKind || row->m_kind == OptionsKind
                    || row->m_kind == ConfigurationKind))
            delete row;
        child = next;
    }
}

void ProjectItem::setOutput(const QString &path, const QDateTime &time)
{
    // Nothing to store and no record yet means no record is made. With a record in place, the same
    // empty arguments wipe the old output path and time.
    if (path.isEmpty() && time.isNull() && !m_details)
        return;
    details().outputPath = path;
    details().outputTime = time;
}

void ProjectItem::invalidateSizes(bool previousToo)
{
    // The earlier sizes, which text() compares against, are dropped only on request, so a
    // difference can still be shown once the new sizes are known.
    m_current = Sizes();
    if (previousToo)
        m_previous = Sizes();
    // Folders hold sums of their children, so the chain of folders above must add up again. The
    // walk ends at the first parent that is not a folder: for a file in folder B within folder A
    // of a project, B and A are reset and the project is not.
    for (auto *up = dynamic_cast<ProjectItem *>(parent()); up && up->m_kind == FolderKind;
         up = dynamic_cast<ProjectItem *>(up->parent()))
        up->m_current.state = 0;
    repaint();
}

void ProjectItem::updateSizes()
{
    // State 0 means not worked out yet, 1 asked but unknown, and 2 known. Both 1 and 2 return
    // here, so repeated painting and sorting cost no further lookups.
    if (m_current.state != 0)
        return;
    // With the size display off, zeros are recorded as known and no output information is asked
    // for. They stay until the sizes are invalidated, so turning the display on needs
    // invalidateSizes() before real sizes appear.
    if (!treeFlag(&EnvironmentSettings::ProjectTreeOptions::showCodeAndDataSizes, true)) {
        m_current = Sizes { 0, 0, 0, 2 };
        m_previous.code = m_previous.data = m_previous.readOnly = 0;
        return;
    }
    if (m_kind == FolderKind) {
        // The sum counts as known even when some or all children are unknown, since those simply
        // add nothing: files with 100 and 50 bytes of code and a third in state 1 give 150.
        Sizes sum { 0, 0, 0, 2 };
        for (Q3ListViewItem *child = firstChild(); child; child = child->nextSibling()) {
            auto *row = dynamic_cast<ProjectItem *>(child);
            if (!row || (row->m_kind != FolderKind && row->m_kind != FileKind))
                continue;
            // The call recurses into subfolders, and children that already have their sizes return
            // at once.
            row->updateSizes();
            if (row->m_current.state == 2) {
                sum.code += row->m_current.code;
                sum.data += row->m_current.data;
                sum.readOnly += row->m_current.readOnly;
            }
        }
        m_current = sum;
        // A folder keeps no earlier sizes to compare with, so it shows its total rather than a
        // difference.
        m_previous.state = 0;
        return;
    }
    // Unknown until the output information says otherwise; asked once, the
    // state keeps the answer until the sizes are invalidated.
    m_current = Sizes { 0, 0, 0, 1 };
    // Setting and heading rows have an empty name here and therefore stay in state 1.
    const QString name = displayName();
    if (name.isEmpty() || !mainWindow)
        return;
    OutputFileInfo *info = nullptr;
    try {
        info = mainWindow->outputFileInfo(Path(name), false);
    } catch (const HException &) {
        return; // no information is shown as unknown sizes
    }
    // With no information there is nothing to release, and the state stays 1.
    if (!info)
        return;
    m_current = Sizes { clampedSize(info->codeSize()), clampedSize(info->dataSize()),
                        clampedSize(info->readOnlySize()), 2 };
    // The information is handed back once its sizes have been copied; info must not be used after
    // this.
    mainWindow->releaseOutputFileInfo(info);
}

int ProjectItem::codeSizeForSort()
{
    // Sorting can reach rows that were never painted, so the sizes are brought up to date first.
    // Unknown sizes sort as 0.
    updateSizes();
    return sizeMeasure(m_current, 1);
}

int ProjectItem::dataSizeForSort()
{
    updateSizes();
    return sizeMeasure(m_current, 2);
}

int ProjectItem::sizeMeasure(const Sizes &sizes, int column) const
{
    // Read-only data is counted in exactly one of the two columns, so together they always give
    // the same total. With code 100, data 20 and read-only 30 the columns show 130 and 20 when it
    // counts as code, else 100 and 50.
    const bool readOnlyAsCode =
        treeFlag(&EnvironmentSettings::ProjectTreeOptions::countReadOnlyDataAsCode, true);
    if (column == 1)
        return sizes.code + (readOnlyAsCode ? sizes.readOnly : 0);
    return sizes.data + (readOnlyAsCode ? 0 : sizes.readOnly);
}

QString ProjectItem::propertyLabel() const
{
    const PropertyValue *setting = propertyValue();
    const PropertyClass *cls = setting ? setting->propertyClass() : nullptr;
    if (!cls)
        return QString();
    // The short text is preferred and the class name fills in when it is empty. The trailing ": "
    // belongs to the label, so text() can append the value directly.
    return (cls->shortText().isEmpty() ? cls->name() : cls->shortText()) + QStringLiteral(": ");
}

QString ProjectItem::propertyValueText(const PropertyValue *value)
{
    const PropertyClass *cls = value ? value->propertyClass() : nullptr;
    if (!cls)
        return QString();
    const QString shown = value->toString();
    const int type = cls->type();
    if (type == PropertyClass::Font || type == PropertyClass::FontAlternative) {
        if (shown.isEmpty())
            return shown;
        // A font's stored text is Qt's description list, which tells the
        // user little: the family, the size and the style say it all.
        const QFont font = value->toFont();
        QString text = QStringLiteral("%1, %2pt").arg(font.family()).arg(font.pointSize());
        // DemiBold and heavier count as bold, Medium does not; oblique counts as italic. A bold 10
        // point Courier reads "Courier, 10pt, Bold".
        const bool bold = font.weight() > QFont::Medium;
        const bool italic = font.style() != QFont::StyleNormal;
        if (bold || italic)
            text += bold && italic ? QStringLiteral(", Bold Italic")
                                   : (bold ? QStringLiteral(", Bold") : QStringLiteral(", Italic"));
        return text;
    }
    if (type != PropertyClass::Integer && type != PropertyClass::HexInteger
        && type != PropertyClass::BoundedInteger)
        return shown;
    // A text that is no number is shown as it is, so a mistake in the
    // project file stays visible rather than turning into 0.
    bool number = false;
    // Base 0 follows the C prefixes, so "0x10" is read as 16 and "010" as 8. Blanks around the
    // number are ignored.
    const qlonglong integer = shown.trimmed().toLongLong(&number, 0);
    if (!number)
        return shown;
    // Tested before the hexadecimal case below, so a zero written as "0x0" is also replaced by the
    // special text.
    if (integer == 0 && !cls->specialValueText().isEmpty())
        return cls->specialValueText();
    // A hexadecimal value keeps the spelling it was stored with instead of being turned into
    // grouped decimal digits.
    if (type == PropertyClass::HexInteger)
        return shown;
    // Negative numbers are grouped too (the plain form leaves them as
    // digits); the sign form writes them with their minus and no plus.
    QString text = formatThousands(integer, integer < 0);
    if (!cls->suffix().isEmpty())
        text += QLatin1Char(' ') + cls->suffix();
    return text;
}

QString ProjectItem::text(int column) const
{
    if (m_kind == PropertyKind && column == 0 && propertyValue()) {
        // What sorting, the name filter and copying read; the painting
        // draws the same two parts in their own colours.
        const QString shown = propertyValueText(propertyValue());
        // An empty value reads "None", in agreement with what paintPropertyCell() draws.
        return propertyLabel() + (shown.isEmpty() ? QStringLiteral("None") : shown);
    }
    if (column != 1 && column != 2)
        return ZorvanListViewItem::text(column);
    if (!treeFlag(&EnvironmentSettings::ProjectTreeOptions::showCodeAndDataSizes, true))
        return QString();
    // Sizes are computed lazily, the first time a size column is shown.
    const_cast<ProjectItem *>(this)->updateSizes();
    // From here on the sizes may still be unknown; they are then 0 and end in the blank text
    // below.
    const int current = sizeMeasure(m_current, column);
    qint64 shown = current;
    QString sign;
    // With both builds known and different, the change takes the place of the size: 1200 now
    // against 1000 before shows "+200", and the reverse shows "-200". Equal sizes show the plain
    // size.
    if (m_current.state == 2 && m_previous.state == 2) {
        // Widened to 64 bits before subtracting, so that neither the difference nor its negation
        // can overflow.
        const qint64 difference = qint64(current) - sizeMeasure(m_previous, column);
        if (difference != 0) {
            shown = difference < 0 ? -difference : difference;
            sign = difference < 0 ? QStringLiteral("-") : QStringLiteral("+");
        }
    }
    // Zero is left blank, whether the size is really 0, unknown or switched off. A difference is
    // never 0 here, since the sign is set only for a real change.
    if (shown == 0 && sign.isEmpty())
        return QStringLiteral("   ");
    // Any value but 0 selects the byte-count form, with its units taken from a second option; 0
    // gives plain grouped digits.
    const int byteCount = optionNumber(
        treeOption(&EnvironmentSettings::ProjectTreeOptions::byteCountSizes), 0);
    const QString number = byteCount != 0
        ? formatByteCount(quint64(shown),
                          optionNumber(treeOption(&EnvironmentSettings::ProjectTreeOptions::byteCountUnits), 0),
                          QString(), true, true, false)
        : formatThousands(shown);
    // Brackets set a folder's sum apart from a file's own size, as in " [200] " against " 200 ".
    return m_kind == FolderKind ? QStringLiteral(" [%1%2] ").arg(sign, number)
                                : QStringLiteral(" %1%2 ").arg(sign, number);
}

QColor ProjectItem::textColor(int column) const
{
    if (column == 1 || column == 2) {
        // Uses the same test as text(), so the colour fits the number shown: orange for growth,
        // green for shrinkage, and blue for an unchanged size or one with nothing to compare. The
        // sizes are read as they stand and not worked out here.
        if (m_current.state == 2 && m_previous.state == 2) {
            const int now = sizeMeasure(m_current, column);
            const int before = sizeMeasure(m_previous, column);
            if (now > before)
                return QColor(244, 151, 88);
            if (now < before)
                return QColor(134, 210, 126);
        }
        return QColor(51, 153, 255);
    }
    if (column != 0)
        return ZorvanListViewItem::textColor(column);
    const bool colored = treeFlag(&EnvironmentSettings::ProjectTreeOptions::coloredItems, false);
    const QColor grey(128, 128, 128);
    // The value -1 stands for a row without an element, so that the comparisons below fail and the
    // row's own kind decides.
    const int elementKind = m_element ? int(m_element->kind) : -1;
    if (elementKind == ProjectElement::Solution || elementKind == ProjectElement::Folder) {
        // Exclusion is tested before the colour option, so an excluded solution, folder or project
        // is grey whether or not items are coloured.
        if (excludedFromBuild(m_element))
            return grey;
        return colored ? QColor(0, 0, 160) : ZorvanListViewItem::textColor(column);
    }
    if (elementKind == ProjectElement::Project) {
        if (excludedFromBuild(m_element))
            return grey;
        return colored ? QColor(160, 0, 0) : ZorvanListViewItem::textColor(column);
    }
    if (m_kind == PropertyKind || (m_kind >= OptionsKind && m_kind <= OutputFilesKind))
        return colored ? QColor(0, 128, 0) : ZorvanListViewItem::textColor(column);
    return excludedFromBuild(m_element) ? grey : ZorvanListViewItem::textColor(column);
}

QString ProjectItem::badgeText(int column, int index) const
{
    if (column != 0 || index != 0 || !m_element)
        return QString();
    using Options = EnvironmentSettings::ProjectTreeOptions;
    // The tag needs a modifiable element, the option switched on and settings made for some
    // configuration. Solutions and projects never show it, since the switch below uses it for
    // folders and files alone.
    const bool modifiedOptions = ProjectSystem::isModifiable(m_element)
        && treeFlag(&Options::showModifiedOptionsTag, true)
        && ProjectSystem::hasConfigurationSettings(m_element);
    switch (m_element->kind) {
    case ProjectElement::Solution: {
        if (!treeFlag(&Options::showSolutionProjectCounts, true))
            return QString();
        // Only direct children are counted, so a project inside a folder adds nothing. The
        // comparison adds 1 for a project and 0 for other kinds, and a count of 0 gives no badge.
        int projects = 0;
        for (ProjectElement *child = m_element->firstChildElement(); child;
             child = child->nextSiblingElement())
            projects += child->kind == ProjectElement::Project;
        if (projects == 0)
            return QString();
        return projects == 1 ? QStringLiteral("1 project") : QStringLiteral("%1 projects").arg(projects);
    }
    case ProjectElement::Folder: {
        QString badge;
        if (treeFlag(&Options::showFolderFileCounts, true)) {
            const int files = ProjectSystem::countFiles(m_element);
            if (files > 0)
                badge = files == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files);
        }
        // The two parts are independent: a folder may show "3 files", "modified options" or "3
        // files, modified options".
        if (modifiedOptions)
            badge += badge.isEmpty() ? QStringLiteral("modified options")
                                     : QStringLiteral(", modified options");
        return badge;
    }
    case ProjectElement::File:
        return modifiedOptions ? QStringLiteral("modified options") : QString();
    default:
        return QString();
    }
}

const QPixmap *ProjectItem::overlayPixmap() const
{
    // A project row takes part only when it has a path. Settings, headings, folders and output
    // files carry no status badge.
    const bool fileLike = m_kind == SolutionKind || m_kind == FileKind
        || (m_kind == ProjectKind && hasPath());
    if (!fileLike || !projectWindow || !projectWindow->vcsActive
        || !treeFlag(&EnvironmentSettings::ProjectTreeOptions::showSourceControlStatus, true))
        return nullptr;
    return sourceControlStatusPixmap(vcs());
}

const QPixmap *ProjectItem::colourSwatch(int role) const
{
    const PropertyClass *cls =
        projectSystem ? projectSystem->roleClass(ProjectSystem::PropertyRole(role)) : nullptr;
    if (!cls || !m_element)
        return nullptr;
    // Read for the common configuration, so the swatch does not change when another configuration
    // is chosen.
    const QString name = configurationPropertyValue(m_element, cls, commonConfiguration());
    const int fill = name.isEmpty() ? 0 : PaletteStrip::decode(name);
    // A decoded colour of 0 means no swatch, and basePixmap() then keeps its ordinary picture.
    return fill ? fillIcon(fill) : nullptr;
}

// Answers yes whenever it cannot tell, because a no makes basePixmap() draw the project in the
// disabled look.
bool ProjectItem::forThisTargetFamily() const
{
    const PropertyClass *cls =
        projectSystem ? projectSystem->roleClass(ProjectSystem::TargetFamilyRole) : nullptr;
    if (!cls || !m_element)
        return true;
    // A project that names no family is not marked.
    const QString family = configurationPropertyValue(m_element, cls, commonConfiguration());
    return family.isEmpty() || family == QLatin1String(targetFamilyName());
}

const QPixmap *ProjectItem::basePixmap() const
{
    const QString configuration = activeConfiguration();
    switch (m_kind) {
    case SolutionKind:
        // A colour chosen for the solution replaces its picture altogether, including the one for
        // imported solutions.
        if (const QPixmap *swatch = colourSwatch(ProjectSystem::SolutionColorRole))
            return swatch;
        return m_element && m_element->imported ? linkedProjectPixmap() : solutionPixmap();
    case ProjectKind: {
        // A path on a project row selects the CMake picture before the project type or any mark is
        // looked at.
        if (hasPath())
            return cmakeProjectPixmap();
        const PropertyClass *typeClass =
            projectSystem ? projectSystem->roleClass(ProjectSystem::ProjectTypeRole) : nullptr;
        const QString type = typeClass && m_element
            ? projectSystem->propertyValue(m_element, typeClass, configuration)
            : QString();
        // The executable picture is the fallback: it stays for a type not named below and when the
        // type can't be read at all.
        const QPixmap *picture = executablePixmap();
        if (type.endsWith(QLatin1String("Library")))
            picture = libraryPixmap();
        else if (type == QLatin1String("Staging") || type == QLatin1String("Combining"))
            picture = stagingPixmap();
        // A project of another target family is drawn disabled, and one that can't be modified
        // gets the padlock; both can apply at once.
        return decoratedPixmap(picture, false, false, !forThisTargetFamily(),
                               m_element && !ProjectSystem::isModifiable(m_element));
    }
    case FolderKind: {
        const QPixmap *picture = isOpen() ? openFolderPixmap() : folderPixmap();
        if (!m_element)
            return picture;
        // Dynamic folders get the red mark, provided the option is on; exclusion from the build is
        // shown by the disabled look.
        const bool dynamic = projectSystem && projectSystem->isDynamicFolder(m_element)
            && treeFlag(&EnvironmentSettings::ProjectTreeOptions::markDynamicFolders, true);
        return decoratedPixmap(picture, dynamic, false, excludedFromBuild(m_element), false);
    }
    case FileKind:
    case OutputFileKind: {
        const QPixmap *picture = documentPixmap();
        const bool favorite = m_kind == FileKind && isFavoriteFileName(ZorvanListViewItem::text(0));
        // A favourite's picture wins over the one for its language. For other rows with an element
        // the project system names the language, and an unlisted one leaves the document picture.
        if (favorite) {
            picture = favoritePixmap();
        } else if (m_element && projectSystem) {
            const QString language = projectSystem->fileLanguage(m_element, configuration);
            if (language == QLatin1String("C"))
                picture = cFilePixmap();
            else if (language == QLatin1String("C++"))
                picture = cppFilePixmap();
            else if (language == QLatin1String("Header"))
                picture = headerFilePixmap();
            else if (language == QLatin1String("Assembly"))
                picture = assemblyFilePixmap();
        } else if (!m_element) {
            // The suffix as QFileInfo gives it (after the file name's last
            // dot), read in place: a source-control refresh asks every row.
            const QString path = getNativePath();
            // Cutting at the last slash first keeps dots in folder names out of it: "v1.2/readme"
            // has no suffix, and "v1.2/main.cpp" gives "cpp". Without a slash lastIndexOf()
            // returns -1, so the name starts at 0. The views point into path, which must stay
            // alive and unchanged while they are used.
            const QStringView name = QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QStringView suffix = dot < 0 ? QStringView() : name.mid(dot + 1);
            const auto is = [suffix](const char *known) {
                return suffix.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
            };
            if (is("c"))
                picture = cFilePixmap();
            else if (is("cpp") || is("cxx") || is("cc"))
                picture = cppFilePixmap();
            else if (is("h") || is("hpp") || is("hxx") || is("hh"))
                picture = headerFilePixmap();
            else if (is("asm") || is("s"))
                picture = assemblyFilePixmap();
            else if (is("htm") || is("html"))
                picture = webPagePixmap();
            else if (is("inc"))
                picture = includeFilePixmap();
        }
        // Output files, and file rows without an element, are done; the flag colour and marks
        // below need an element.
        if (m_kind != FileKind || !m_element)
            return picture;
        // The flag colour replaces the language picture but never the favourite picture.
        if (const QPixmap *swatch = favorite ? nullptr : colourSwatch(ProjectSystem::FileFlagColorRole))
            picture = swatch;
        bool missing = false;
        // This looks at the disk each time the picture is asked for, and the option lets the user
        // turn it off. An empty path is not reported as missing.
        if (treeFlag(&EnvironmentSettings::ProjectTreeOptions::markMissingFiles, true)) {
            const QString path = getPath().toString();
            missing = !path.isEmpty() && !QFileInfo::exists(path);
        }
        return decoratedPixmap(picture, false, missing, excludedFromBuild(m_element), false);
    }
    case PropertyKind:
        return propertyListPixmap();
    case OptionsKind:
    case DependenciesKind:
    case OutputFilesKind:
        return isOpen() ? specialFolderOpenPixmap() : specialFolderPixmap();
    case ConfigurationKind:
        return isOpen() ? connectedFolderOpenPixmap() : connectedFolderPixmap();
    default:
        return nullptr;
    }
}

const QPixmap *ProjectItem::pixmap(int column) const
{
    if (column != 0)
        return ZorvanListViewItem::pixmap(column);
    // The plain picture is returned uncopied when there is no status badge, and a row with no
    // picture gets no badge either.
    const QPixmap *picture = basePixmap();
    const QPixmap *status = overlayPixmap();
    if (!picture || !status)
        return picture;
    // The status badge sits right of the picture; one copy per pair.
    static std::map<std::pair<qint64, qint64>, std::unique_ptr<QPixmap>> joined;
    // The pixmaps' cache keys identify their contents, so rows with the same picture and status
    // share one joined copy. The map owns it for the rest of the program's run; callers must not
    // delete the pointer.
    std::unique_ptr<QPixmap> &entry = joined[{ picture->cacheKey(), status->cacheKey() }];
    if (!entry) {
        // Pictures 16 and 8 pixels wide join to 24, and the taller one sets the height.
        entry = std::make_unique<QPixmap>(picture->width() + status->width(),
                                          std::max(picture->height(), status->height()));
        // A new pixmap starts with undefined contents, so it must be cleared before the two parts
        // are drawn; the area beneath the shorter one would otherwise show rubbish.
        entry->fill(Qt::transparent);
        QPainter painter(entry.get());
        painter.drawPixmap(0, 0, *picture);
        painter.drawPixmap(picture->width(), 0, *status);
    }
    return entry.get();
}

QString ProjectItem::key(int column, bool ascending) const
{
    // Projects sort by their bare name behind a fixed word, so the quotation marks in the caption
    // have no influence on the order.
    if (column == 0 && m_element && m_element->kind == ProjectElement::Project)
        return QStringLiteral("Project ") + m_element->name();
    return ZorvanListViewItem::key(column, ascending);
}

int ProjectItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    auto *row = dynamic_cast<ProjectItem *>(other);
    if (row) {
        const bool containerHere = m_kind == ProjectKind || m_kind == FolderKind;
        const bool containerThere = row->m_kind == ProjectKind || row->m_kind == FolderKind;
        // Solutions compare greater than projects and folders in whichever column is sorted. The
        // test below is its mirror image: swapping the two rows must swap the sign, or the sort
        // would have no consistent order.
        if (m_kind == SolutionKind && containerThere)
            return 1;
        if (containerHere && row->m_kind == SolutionKind)
            return -1;
        // Sizes are compared as numbers, since as text "1,200" would come before "900". What is
        // compared is the size itself, even where the cell shows a difference.
        if (m_kind == FileKind && row->m_kind == FileKind && (column == 1 || column == 2)) {
            // The sizes are filled in on demand, which changes the row, although comparing is
            // const.
            auto *self = const_cast<ProjectItem *>(this);
            const int mine = column == 1 ? self->codeSizeForSort() : self->dataSizeForSort();
            const int theirs = column == 1 ? row->codeSizeForSort() : row->dataSizeForSort();
            return mine == theirs ? 0 : (mine < theirs ? -1 : 1);
        }
    }
    return ZorvanListViewItem::compare(other, column, ascending);
}

int ProjectItem::width(const QFontMetrics &metrics, const Q3ListView *view, int column) const
{
    if (column != 1 && column != 2)
        return ZorvanListViewItem::width(metrics, view, column);
    // A fixed sample stands in for the row's text, because text() would work out the sizes of rows
    // that may never be shown. The 10 added pixels leave a margin.
    QFont font = view ? view->font() : QFont();
    if (const auto *zorvanView = dynamic_cast<const ZorvanListView *>(view))
        font = zorvanView->cellFont(column, isBold(), isUnderline(), isFixedFont());
    // Every row asks for the same sample: it is shaped once per font.
    static const QString widest = QStringLiteral("10,000,000");
    return (view ? view->shapedText().advance(font, widest)
                 : QFontMetrics(font).horizontalAdvance(widest))
        + 10;
}

void ProjectItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                            int alignment)
{
    // Rows are refreshed as they are shown, so the visible ones come first.
    if (refreshFlags && projectWindow)
        projectWindow->queueRefresh(this);
    // A setting row paints its own cell, since its label and value need different colours and the
    // base class would draw them as one text.
    if (m_kind == PropertyKind && column == 0 && propertyValue()) {
        paintPropertyCell(painter, palette, width);
        return;
    }
    ZorvanListViewItem::paintCell(painter, palette, column, width, alignment);
}

void ProjectItem::paintPropertyCell(QPainter *painter, const QPalette &palette, int width)
{
    const Q3ListView *view = listView();
    const int h = height();
    const QRect cell(0, 0, width, h);
    painter->save();
    // The plain base colour goes down first, and the row's own background is painted over it
    // further on.
    painter->fillRect(cell, palette.color(QPalette::Base));
    const ZorvanListView *zorvanView = zorvanListView();
    const QFont font = zorvanView ? zorvanView->cellFont(0, isBold(), isUnderline(), isFixedFont())
                                  : (view ? view->font() : painter->font());
    painter->setFont(font);
    // The label is black on the row whatever the palette says; the current
    // row's selection look brings the palette's own text colour.
    const QColor labelColour = view && view->currentItem() == this
        ? palette.color(QPalette::Text)
        : QColor(Qt::black);
    paintRowBackground(painter, palette, cell);
    // The label starts at 4 without a picture. With one drawn at 2 it starts 4 pixels past the
    // picture's right edge: a width of 16 gives 22.
    int x = 4;
    if (const QPixmap *picture = pixmap(0)) {
        painter->drawPixmap(2, (h - picture->height()) / 2, *picture);
        x = picture->width() + 6;
    }
    const int align = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const QString label = propertyLabel();
    painter->setPen(labelColour);
    // A column narrower than the picture would give a negative width, so it is held at 0.
    painter->drawText(QRect(x, 0, std::max(0, width - x), h), align, label);
    // The label must be measured before the font can turn italic for "None", as the advance has to
    // match the font it was drawn in. The value follows after a gap of 3 pixels.
    x += painter->fontMetrics().horizontalAdvance(label) + 3;
    QString shown = propertyValueText(propertyValue());
    if (shown.isEmpty()) {
        QFont italic = font;
        italic.setItalic(true);
        painter->setFont(italic);
        shown = QStringLiteral("None");
    }
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawText(QRect(x, 0, std::max(0, width - x), h), align, shown);
    painter->restore();
}

bool ProjectItem::acceptDrop(const QMimeData *) const
{
    // Any row with an element takes a drop, whatever the data; what happens to it is left to the
    // project window in dropped().
    return m_element != nullptr;
}

void ProjectItem::dropped(QDropEvent *event)
{
    if (projectWindow && projectListView())
        projectWindow->itemDropped(this, event);
}

void ProjectItem::startRename(int column)
{
    // The caption is cut back to the bare name before the base class opens the editor, so the user
    // edits demo and not the word Project and the quotation marks with it.
    if (column == 0 && (m_kind == SolutionKind || m_kind == ProjectKind))
        setText(0, m_element ? m_element->name() : QString());
    ZorvanListViewItem::startRename(column);
}

void ProjectItem::cancelRename(int column)
{
    ZorvanListViewItem::cancelRename(column);
    // Puts back the dressed caption that startRename() replaced, once the base class has finished
    // with the editor.
    setCaption();
}

ProjectListView *ProjectItem::projectListView() const
{
    return qobject_cast<ProjectListView *>(listView());
}

const QPixmap *sourceControlStatusPixmap(const VcsRecord &record)
{
    if (record.state == VcsRecord::Unknown)
        return vcsUnknownPixmap();
    if (record.state == VcsRecord::Controlled) {
        // A file can carry several flags but has room for one badge, so the order here is the
        // ranking: conflict, modified, added, removed. One that is both added and modified shows
        // as modified.
        if (record.flags & SourceControlStatus::Conflict)
            return vcsConflictPixmap();
        if (record.flags & SourceControlStatus::Modified)
            return vcsModifiedPixmap();
        if (record.flags & SourceControlStatus::Added)
            return vcsAddedPixmap();
        if (record.flags & SourceControlStatus::Removed)
            return vcsRemovedPixmap();
        return vcsCleanPixmap();
    }
    // States other than unknown and controlled end here, among them the NotControllable that
    // setElement() sets.
    return vcsNotControlledPixmap();
}

const QPixmap *decoratedPixmap(const QPixmap *base, bool redMark, bool purpleMark, bool disabled,
                               bool lock)
{
    // With nothing to draw the base itself is returned, so undecorated rows cost neither a copy
    // nor a cache entry.
    if (!base || (!redMark && !purpleMark && !disabled && !lock))
        return base;
    using Key = std::tuple<qint64, bool, bool, bool, bool>;
    static std::map<Key, std::unique_ptr<QPixmap>> cache;
    // The key holds the base's contents and all four flags, so each combination is drawn once. The
    // cache keeps ownership, and the returned pointer stays valid because entries are never
    // removed.
    std::unique_ptr<QPixmap> &entry = cache[Key { base->cacheKey(), redMark, purpleMark, disabled, lock }];
    if (entry)
        return entry.get();
    // The base is shared with other rows, so the marks go on a copy.
    QPixmap copy = base->copy();
    {
        // The inner block ends the painter before the copy is read again to make the disabled
        // version.
        QPainter painter(&copy);
        // Both marks use the bottom left corner, so the red one hides the purple one when both are
        // asked for. The padlock has the right corner to itself and can join either.
        const QPixmap *mark = redMark ? redMarkOverlayPixmap()
                                      : (purpleMark ? purpleMarkOverlayPixmap() : nullptr);
        if (mark)
            painter.drawPixmap(0, copy.height() - mark->height(), *mark);
        if (lock) {
            const QPixmap *padlock = lockOverlayPixmap();
            painter.drawPixmap(copy.width() - padlock->width(), copy.height() - padlock->height(),
                               *padlock);
        }
    }
    // Done last, so that the marks and the padlock are greyed together with the picture.
    if (disabled)
        copy = QIcon(copy).pixmap(copy.size(), QIcon::Disabled);
    entry = std::make_unique<QPixmap>(copy);
    return entry.get();
}

bool isFavoriteFileName(const QString &name)
{
    // The picture asks this at each painting, but the sort rank asks only in setElement(), so a
    // changed pattern list reaches the order of the rows only when that runs again.
    const PropertyValue *option = environmentSettings
        ? environmentSettings->projectTree.favoriteFilePatterns
        : nullptr;
    if (!option)
        return false;
    for (const QString &pattern : option->toStringList()) {
        // An empty pattern would become "**" below and make every file a favourite.
        if (pattern.isEmpty())
            continue;
        // A search, not a whole-name match: "*.c" also finds "x.cpp".
        if (wildcardMatch(QLatin1Char('*') + pattern + QLatin1Char('*'), name))
            return true;
    }
    return false;
}
