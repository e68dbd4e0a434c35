#include "gui/qt3/q3header.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStyleOptionHeaderV2>

#include <algorithm>

Q3Header::Q3Header(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_labels(new QStandardItemModel(0, 0, this))
{
    setModel(m_labels);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    connect(this, &QHeaderView::sectionResized, this, &Q3Header::sizeChange);
    const auto forget = [this] { m_labelsHeight = -1; };
    connect(m_labels, &QAbstractItemModel::columnsInserted, this, forget);
    connect(m_labels, &QAbstractItemModel::columnsRemoved, this, forget);
    connect(m_labels, &QAbstractItemModel::headerDataChanged, this, forget);
    connect(m_labels, &QAbstractItemModel::modelReset, this, forget);
    connect(this, &QHeaderView::sortIndicatorChanged, this, forget);
    // A section hidden or shown again goes to or comes from size 0.
    connect(this, &QHeaderView::sectionResized, this, [this](int, int oldSize, int newSize) {
        if (oldSize == 0 || newSize == 0)
            m_labelsHeight = -1;
    });
}

int Q3Header::labelsHeight() const
{
    if (m_labelsHeight < 0)
        m_labelsHeight = sizeHint().height();
    return m_labelsHeight;
}

Q3Header::~Q3Header() = default;

// QHeaderView measures every label in bold, the look of a highlighted
// section, though ours are never highlighted. A label is measured in the
// font it is painted with: a bold font nothing paints with would be looked up
// and loaded only for the measure, which at start costs more than the whole
// header.
QSize Q3Header::sectionSizeFromContents(int logicalIndex) const
{
    if (highlightSections())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    ensurePolished();
    QAbstractItemModel *labels = model();
    const QVariant asked = labels->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (asked.isValid())
        return asked.toSize();
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    option.section = logicalIndex;
    const QVariant labelFont = labels->headerData(logicalIndex, orientation(), Qt::FontRole);
    option.fontMetrics = QFontMetrics(labelFont.canConvert<QFont>() ? labelFont.value<QFont>() : font());
    option.text = labels->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant decoration = labels->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    option.icon = decoration.value<QIcon>();
    if (option.icon.isNull())
        option.icon = QIcon(decoration.value<QPixmap>());
    // Room for the indicator whether or not this section is the sorted one,
    // so that sorting by another column does not change the height.
    if (isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

int Q3Header::addLabel(const QString &text, int size)
{
    const int known = m_labelsHeight;
    const int section = m_labels->columnCount();
    m_labels->insertColumn(section);
    m_labels->setHeaderData(section, Qt::Horizontal, text);
    // The height the labels ask is their tallest's: a label added to those
    // measured already is measured alone, not all of them again. (Beyond
    // 100 sections sizeHint looks at the first and last ones only.) A hidden
    // header measures nothing until it is asked.
    if (known >= 0 && m_labelsHeight < 0 && !isHidden() && count() <= 100)
        m_labelsHeight = std::max(known, sectionSizeFromContents(section).height());
    if (size >= 0)
        resizeSection(section, size);
    return section;
}

void Q3Header::removeLabel(int section)
{
    if (section >= 0 && section < m_labels->columnCount())
        m_labels->removeColumn(section);
}

void Q3Header::setLabel(int section, const QString &text, int size)
{
    if (section < 0 || section >= m_labels->columnCount())
        return;
    m_labels->setHeaderData(section, Qt::Horizontal, text);
    if (size >= 0)
        resizeSection(section, size);
    // A label of more lines or fewer asks for another height.
    emit geometryNeedsUpdate();
}

QString Q3Header::label(int section) const
{
    return m_labels->headerData(section, Qt::Horizontal).toString();
}

void Q3Header::setResizeEnabled(bool enable, int section)
{
    const QHeaderView::ResizeMode mode = enable ? QHeaderView::Interactive : QHeaderView::Fixed;
    if (section < 0)
        setSectionResizeMode(mode);
    else if (section < count())
        setSectionResizeMode(section, mode);
}

void Q3Header::adjustHeaderSize()
{
    emit geometryNeedsUpdate();
}

bool Q3Header::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        m_labelsHeight = -1;
    const bool result = QHeaderView::event(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_labelsHeight = -1;
        emit geometryNeedsUpdate();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Resize:
        emit geometryNeedsUpdate();
        break;
    default:
        break;
    }
    return result;
}
