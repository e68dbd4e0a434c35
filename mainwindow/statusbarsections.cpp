#include "mainwindow/statusbarsections.h"

#include "gui/images/imagecatalogue.h"
#include "settings/environmentsettings.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QTime>

#include <algorithm>

namespace {

using Option = EnvironmentPropertyValue *EnvironmentSettings::*;

constexpr Option sectionOptions[StatusBarSections::sectionCount] = {
    &EnvironmentSettings::targetDeviceStatusShown,
    &EnvironmentSettings::buildStatusShown,
    &EnvironmentSettings::insertOverwriteStatusShown,
    &EnvironmentSettings::caretPositionStatusShown,
    &EnvironmentSettings::readOnlyStatusShown,
    &EnvironmentSettings::timeStatusShown,
};

QLabel *sectionLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

// Lays the section, its row and the status bar out at once, from the inside
// out. A changed text otherwise reaches the bar through layout requests
// posted one level at a time, some passes of the event loop later, and a
// paint before then drew the new text in the old room, cut.
void layOutNow(QWidget *section)
{
    for (QWidget *widget = section; widget; widget = widget->parentWidget()) {
        if (QLayout *layout = widget->layout())
            layout->activate();
        if (qobject_cast<QStatusBar *>(widget))
            break;
    }
}

// The caret position: room for the widest of the usual texts in its font,
// whatever it shows now, so that the bar does not shift as the caret moves.
class CaretPositionLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        QSize size = QLabel::minimumSizeHint();
        const QFontMetrics metrics(font());
        int widest = 0;
        for (const QString &text : { StatusBarSections::tr("(No editor)"),
                                     QStringLiteral("Ln 99,999 Col 999"),
                                     QStringLiteral("At 00000000") })
            widest = std::max(widest, metrics.horizontalAdvance(text));
        const QMargins margins = contentsMargins();
        size.setWidth(std::max(size.width(), widest + margins.left() + margins.right()));
        return size;
    }
    QSize sizeHint() const override { return QLabel::sizeHint().expandedTo(minimumSizeHint()); }
};

} // namespace

StatusBarSections::StatusBarSections(QStatusBar *bar)
    : QObject(bar)
    , m_row(new QWidget(bar))
    , m_targetDevice(sectionLabel(m_row, "StatusTargetDevice"))
    , m_insertOverwrite(sectionLabel(m_row, "StatusInsertOverwrite"))
    , m_readOnly(sectionLabel(m_row, "StatusReadOnly"))
    , m_time(sectionLabel(m_row, "StatusTime"))
{
    // The sections sit in one row that the bar takes as a single permanent
    // widget: the bar builds its whole layout again for every widget added.
    // The row keeps the bar's spacing between them.
    m_row->setObjectName(QStringLiteral("StatusSections"));
    auto *sectionRow = new QHBoxLayout(m_row);
    sectionRow->setContentsMargins(0, 0, 0, 0);
    sectionRow->setSpacing(6);
    auto *build = new QWidget(m_row);
    build->setObjectName(QStringLiteral("StatusBuild"));
    auto *row = new QHBoxLayout(build);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(3);
    static const char *countNames[] = {"StatusErrors", "StatusWarnings", "StatusNotes"};
    for (int i = 0; i < 3; ++i) {
        m_cellPictures[i] = new QLabel(build);
        row->addWidget(m_cellPictures[i]);
        m_counts[i] = sectionLabel(build, countNames[i]);
        row->addWidget(m_counts[i]);
    }
    auto *caret = new QWidget(m_row);
    caret->setObjectName(QStringLiteral("StatusCaret"));
    auto *caretRow = new QHBoxLayout(caret);
    caretRow->setContentsMargins(4, 0, 0, 0);
    caretRow->setSpacing(0);
    m_caretPicture = new QLabel(caret);
    m_caretPicture->hide();
    caretRow->addWidget(m_caretPicture);
    m_caretPosition = new CaretPositionLabel(caret);
    m_caretPosition->setObjectName(QStringLiteral("StatusCaretPosition"));
    m_caretPosition->setAlignment(Qt::AlignCenter);
    m_caretPosition->setContentsMargins(4, 0, 4, 0);
    caretRow->addWidget(m_caretPosition);
    m_sections[TargetDevice] = m_targetDevice;
    m_sections[BuildStatus] = build;
    m_sections[InsertOverwrite] = m_insertOverwrite;
    m_sections[CaretPosition] = caret;
    m_sections[ReadOnly] = m_readOnly;
    m_sections[Time] = m_time;
    for (QWidget *section : m_sections)
        sectionRow->addWidget(section);
    bar->addPermanentWidget(m_row);
    setBuildErrorCounts(0, 0, 0);
    setOverwrite(false);
    showNoEditor();
    connect(&m_clock, &QTimer::timeout, this, &StatusBarSections::refreshTime);
    refreshTime();
    applyOptions();
}

QString StatusBarSections::text(Section section) const
{
    if (section == BuildStatus)
        return m_counts[0]->text() + QLatin1Char('|') + m_counts[1]->text() + QLatin1Char('|')
            + m_counts[2]->text();
    if (section == CaretPosition)
        return m_caretPosition->text();
    return static_cast<QLabel *>(m_sections[section])->text();
}

PropertyValue *StatusBarSections::option(Section section)
{
    return environmentOption(sectionOptions[section]);
}

bool StatusBarSections::isShown(Section section)
{
    return optionFlag(option(section), true);
}

void StatusBarSections::setTargetDevice(const QString &name)
{
    m_targetDevice->setText(name);
    layOutNow(m_targetDevice);
}

QString StatusBarSections::buildCellText(int cell) const
{
    return cell >= 0 && cell < 3 ? m_counts[cell]->text() : QString();
}

QPixmap StatusBarSections::buildCellPixmap(int cell) const
{
    return cell >= 0 && cell < 3 ? m_cellPictures[cell]->pixmap() : QPixmap();
}

void StatusBarSections::setBuildErrorCounts(int errors, int warnings, int notes, bool building)
{
    // Each cell is decided first and changed once: a picture hidden and
    // shown again lays the status bar out twice (three times per call, at
    // every state change of a shown window).
    struct Cell
    {
        QString text;
        const QPixmap *picture = nullptr;
    };
    Cell cells[3];
    const auto count = [](int n) { return QStringLiteral(" %1 ").arg(n); };
    if (errors || warnings) {
        cells[0] = { count(errors), errorPixmap() };
        if (warnings)
            cells[1] = { count(warnings), warningPixmap() };
    }
    if (notes)
        cells[2] = { count(notes), infoPixmap() };
    if (!errors && !warnings && !notes)
        cells[0] = { building ? QStringLiteral(" Building ") : QString(), buildingPixmap() };
    for (int cell = 0; cell < 3; ++cell) {
        if (m_counts[cell]->text() != cells[cell].text)
            m_counts[cell]->setText(cells[cell].text);
        const QPixmap picture = cells[cell].picture ? *cells[cell].picture : QPixmap();
        if (m_cellPictures[cell]->pixmap().cacheKey() != picture.cacheKey())
            m_cellPictures[cell]->setPixmap(picture);
        if (m_cellPictures[cell]->isHidden() != (cells[cell].picture == nullptr))
            m_cellPictures[cell]->setVisible(cells[cell].picture != nullptr);
    }
    layOutNow(m_sections[BuildStatus]);
}

void StatusBarSections::setOverwrite(bool overwrite)
{
    m_insertOverwrite->setText(overwrite ? tr("OVR") : tr("INS"));
    layOutNow(m_insertOverwrite);
}

void StatusBarSections::setCaretPosition(const QString &text, const QPixmap &picture)
{
    // Each routing pass sets it: the same picture again lays nothing out.
    if (m_caretPicture->pixmap().cacheKey() != picture.cacheKey()) {
        m_caretPicture->setPixmap(picture);
        m_caretPicture->setVisible(!picture.isNull());
    }
    m_caretPosition->setText(text);
    layOutNow(m_caretPosition);
}

QPixmap StatusBarSections::caretPicture() const
{
    return m_caretPicture->pixmap();
}

void StatusBarSections::showNoEditor()
{
    setCaretPosition(tr("(No editor)"));
    m_readOnly->clear();
    layOutNow(m_readOnly);
}

void StatusBarSections::setReadOnlyText(const QString &text)
{
    m_readOnly->setText(text);
    layOutNow(m_readOnly);
}

void StatusBarSections::applyOptions()
{
    bool anyShown = false;
    for (int i = 0; i < sectionCount; ++i) {
        m_sections[i]->setVisible(isShown(Section(i)));
        anyShown |= isShown(Section(i));
    }
    // Without a section the bar's message reaches the size grip, as it did
    // with no permanent widget.
    m_row->setVisible(anyShown);
    if (isShown(Time)) {
        refreshTime();
    } else {
        m_clock.stop();
    }
}

void StatusBarSections::settingChanged(const QString &key)
{
    for (int i = 0; i < sectionCount; ++i) {
        const QString name = optionName(option(Section(i)));
        if (!name.isEmpty() && name == key) {
            applyOptions();
            return;
        }
    }
}

void StatusBarSections::refreshTime()
{
    const QTime now = QTime::currentTime();
    m_time->setText(now.toString(QStringLiteral("HH:mm")));
    if (!isShown(Time))
        return;
    // The next change of the minute, not a fixed period, so the clock does
    // not drift behind.
    m_clock.start(std::max(1000, (60 - now.second()) * 1000 - now.msec()));
}
