/*
 * Builds the tree of segments and sections from the active output file. Each update reads the
 * segments and sections anew, clips the sections to their segment, and makes one bar row per
 * segment with a child row per section. Updating is lazy: invalidate only clears a flag while the
 * window is hidden, and the next show does the work. The current window and the memory map reader
 * are kept in function-local statics shared by the whole process.
 */
#include "debugviews/memoryusagewindow.h"

#include "debugviews/memoryusagelistview.h"
#include "debugviews/meterlistviewitem.h"
#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/sectioninformation.h"
#include "foundation/debugger/segmentinformation.h"
#include "foundation/textformatting.h"
#include "mainwindow/zorvanwindow.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentsettings.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QSet>

#include <algorithm>
#include <limits>
#include <cmath>

namespace {

// The QPointer turns null by itself when the window is destroyed, so the destructor has nothing to
// reset and memoryUsageWindow() gives null afterwards.
QPointer<MemoryUsageWindow> &memoryusagewindowWindowSlot()
{
    static QPointer<MemoryUsageWindow> window;
    return window;
}

MemoryUsageWindow::MemoryMapReader &memoryMapReader()
{
    static MemoryUsageWindow::MemoryMapReader reader;
    return reader;
}

// A section's part inside one segment. Its bar keeps the bytes that run
// past the segment's end, so that an overflowing section shows red there.
struct PlacedSection
{
    QString name;
    quint32 start = 0;
    quint32 size = 0;
    quint32 barLength = 0;
};

// Picks the sections that share the segment's second name and overlap its range, and clips them to
// it. For a segment at 0x1000 of 0x100 bytes, a section at 0x10f0 of 0x20 bytes gives size 0x10
// and barLength 0x20. One starting at 0xff0 with 0x20 bytes is placed at 0x1000 with size 0x10.
// The result keeps the order of the input, not address order.
std::vector<PlacedSection> placedSections(const SegmentInformation &segment,
                                          const std::vector<std::unique_ptr<SectionInformation>> &sections)
{
    std::vector<PlacedSection> placed;
    if (segment.size() == 0)
        return placed;
    // 64-bit ends: a range reaching the top of the address space must not
    // wrap to a small number.
    const quint64 first = segment.start();
    // Last addresses are inclusive here; empty segments and sections are skipped beforehand,
    // because size - 1 would go below zero for them.
    const quint64 last = first + segment.size() - 1;
    for (const auto &section : sections) {
        if (section->size() == 0 || section->secondName() != segment.secondName())
            continue;
        const quint64 start = section->start();
        const quint64 end = start + section->size() - 1;
        quint64 from = 0;
        if (start >= first && start <= last)
            from = start;
        else if (start < first && end >= first)
            from = first;
        else
            continue;
        const quint64 to = std::min(end, last);
        placed.push_back({ section->name(), quint32(from), quint32(to - from + 1),
                           quint32(std::min<quint64>(end - from + 1, 0xffffffffu)) });
    }
    return placed;
}

// Bytes covered by sections sorted by start; overlapping and adjacent ones
// count once.
quint64 unionLength(const std::vector<PlacedSection> &sorted)
{
    quint64 total = 0;
    quint64 runStart = 0;
    quint64 runEnd = 0; // one past the last byte
    bool inRun = false;
    for (const PlacedSection &section : sorted) {
        const quint64 start = section.start;
        const quint64 end = start + section.size;
        // Ends are one past the last byte, so a start equal to runEnd extends the run. The ranges
        // 0-16, 8-24 and 24-32 form one run of 32 bytes, where adding up their sizes would give
        // 40.
        if (inRun && start <= runEnd) {
            runEnd = std::max(runEnd, end);
            continue;
        }
        if (inRun)
            total += runEnd - runStart;
        runStart = start;
        runEnd = end;
        inRun = true;
    }
    // A run is added only when the next one begins, so the last run is still to be counted here.
    if (inRun)
        total += runEnd - runStart;
    return total;
}

} // namespace

MemoryUsageWindow *memoryUsageWindow()
{
    return memoryusagewindowWindowSlot();
}

MemoryUsageWindow::MemoryUsageWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name)
{
    setWindowTitle(tr("Memory Usage"));
    m_listView = new MemoryUsageListView(this);
    m_listView->addColumn(tr("Memory"));
    m_listView->setColumnWidthMode(0, Q3ListView::Manual);
    m_listView->setColumnWidth(0, 400);
    // A negative column turns sorting off, so the rows stay in the order in which update inserts
    // them.
    m_listView->setSorting(-1);
    m_listView->setRootIsDecorated(false);
    mainLayout()->addWidget(m_listView);
    if (mainWindow)
        connect(mainWindow, &ZorvanWindow::invalidateMemoryWindows, this,
                &MemoryUsageWindow::invalidate);
    memoryusagewindowWindowSlot() = this;
}

MemoryUsageWindow::~MemoryUsageWindow() = default;

void MemoryUsageWindow::setMemoryMapReader(MemoryMapReader reader)
{
    memoryMapReader() = std::move(reader);
}

QString MemoryUsageWindow::rangeText(quint32 start, quint32 size)
{
    QString text = QString::asprintf("%08x", start);
    // The last address is worked out in 64 bits: start 0x20000000 with size 0x8000 gives
    // "20000000-20007fff".
    if (size != 0)
        text += QLatin1Char('-') + QString::asprintf("%08x", quint32(quint64(start) + size - 1));
    return text;
}

QString MemoryUsageWindow::percentageUsedString(uint used, uint size)
{
    if (size == 0)
        return QString();
    // The product is exact in a double; 32 bits would wrap above 4 MiB.
    const double tenths = std::trunc(double(used) * 1000.0 / double(size));
    // Cutting off instead of rounding keeps a nearly full segment from reading as full: 1999 of
    // 2000 bytes is 999.5 tenths, cut to 999 and shown as "99.9%".
    return QString::number(tenths / 10.0, 'f', 1) + QLatin1Char('%');
}

void MemoryUsageWindow::getSegmentInformation(OutputFileInfo *info, ProjectElement *element,
                                              const QString &configuration,
                                              std::vector<std::unique_ptr<SegmentInformation>> &out)
{
    if (info)
        info->segments(out);
    // The memory map is asked only when the output file gave no segments, so the two sources are
    // not mixed; the pruning below applies to either.
    if (out.empty() && memoryMapReader()) {
        QList<MemoryMapSegment> map;
        if (memoryMapReader()(element, configuration, map))
            for (const MemoryMapSegment &segment : std::as_const(map))
                if (segment.last >= segment.first)
                    out.push_back(SegmentInformation::fromMemoryMap(segment.name, segment.first,
                                                                    segment.last));
    }
    pruneSegmentList(out);
}

void MemoryUsageWindow::showEvent(QShowEvent *event)
{
    ZorvanDockWindow::showEvent(event);
    // Catches up on an invalidate that came while the window was hidden, and does the first fill;
    // a later show without a change in between costs nothing.
    if (!m_upToDate) {
        update();
        m_upToDate = true;
    }
}

void MemoryUsageWindow::invalidate()
{
    m_upToDate = false;
    if (isVisible()) {
        update();
        m_upToDate = true;
    }
}

void MemoryUsageWindow::update()
{
    const int scrollX = m_listView->contentsX();
    const int scrollY = m_listView->contentsY();
    // Clearing the list deletes the row objects, so the open rows are remembered by segment name
    // and reopened by name at the end.
    QSet<QString> open;
    for (Q3ListViewItem *row = m_listView->firstChild(); row; row = row->nextSibling())
        if (row->isOpen())
            if (auto *meter = dynamic_cast<MeterListViewItem *>(row))
                open.insert(meter->name);

    OutputFileInfo *info = mainWindow ? mainWindow->activeOutputFileInfo(true) : nullptr;
    m_listView->setUpdatesEnabled(false);
    m_listView->clear();
    if (info) {
        ProjectElement *project = projectWindow ? projectWindow->getActiveProject() : nullptr;
        const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
        std::vector<std::unique_ptr<SegmentInformation>> segments;
        getSegmentInformation(info, project, configuration, segments);
        std::vector<std::unique_ptr<SectionInformation>> sections;
        info->sections(sections);
        const int units = optionNumber(environmentOption(&EnvironmentSettings::sizeUnits), 0);

        MeterListViewItem *lastSegment = nullptr;
        for (const auto &segment : segments) {
            std::vector<PlacedSection> within = placedSections(*segment, sections);
            // A segment in which no section lies gets no row.
            if (within.empty())
                continue;
            // unionLength needs the sections by rising start; sections with equal starts keep the
            // order the output file gave them.
            std::stable_sort(within.begin(), within.end(),
                             [](const PlacedSection &a, const PlacedSection &b) { return a.start < b.start; });
            const quint32 size = segment->size();
            const quint64 used = unionLength(within);
            const QString sizeText = formatMegaSize(size, units, false);

            // Passing the row made before places the new one after it, which keeps the segments in
            // the order of the list; the child rows below do the same.
            auto *row = new MeterListViewItem(m_listView, lastSegment);
            lastSegment = row;
            row->name = segment->name();
            row->setText(0, row->name);
            row->rangeText = rangeText(segment->start(), size);
            row->usageText = formatMegaSize(used, units, true) + tr(" of ") + sizeText + tr(" used");
            row->percentageText = percentageUsedString(uint(used), size);
            // The bar reaches as far as the furthest section, so that bytes
            // past the segment's end show in red instead of being cut off.
            quint64 extent = std::max(size, segment->used());
            for (const PlacedSection &section : within)
                extent = std::max<quint64>(extent, quint64(section.start - segment->start())
                                                       + section.barLength);
            // Offset plus length is summed in 64 bits and may pass the 32-bit range, so it is
            // capped before it becomes the bar's total.
            row->total = quint32(std::min<quint64>(extent, std::numeric_limits<quint32>::max()));
            row->chip = true;

            MeterListViewItem *lastSection = nullptr;
            for (const PlacedSection &section : within) {
                const quint32 offset = section.start - segment->start();
                row->addRange(offset, section.barLength, size);
                auto *child = new MeterListViewItem(row, lastSection);
                lastSection = child;
                child->name = section.name;
                child->setText(0, child->name);
                child->rangeText = rangeText(section.start, section.size);
                child->usageText = formatMegaSize(section.size, units, true) + tr(" of ") + sizeText
                    + tr(" used");
                // Each child shows its own share of the segment. Where sections overlap, these
                // shares can add up to more than the parent's percentage, which counts shared
                // bytes once.
                child->percentageText = percentageUsedString(section.size, size);
                // The child takes the parent's total, so its bar has the same scale and its
                // section appears at the same place as in the segment's bar.
                child->total = row->total;
                child->addRange(offset, section.barLength, size);
            }
        }
    }
    for (Q3ListViewItem *row = m_listView->firstChild(); row; row = row->nextSibling())
        if (auto *meter = dynamic_cast<MeterListViewItem *>(row); meter && open.contains(meter->name))
            row->setOpen(true);
    // The scroll position is restored after the rows are open again, since the closed tree may be
    // too short to scroll that far.
    m_listView->setContentsPos(scrollX, scrollY);
    m_listView->setUpdatesEnabled(true);
    m_listView->triggerUpdate();
}
