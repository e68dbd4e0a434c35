/*
 * Turns nested loading stages into nested groups of the main build log, using a depth count to
 * tell the outermost stage from those inside it. Calls to beginStage and endStage must come in
 * pairs. The outermost group is remembered as the item that setProgress updates, so a stage has to
 * have begun before steps can show.
 */
#include "mainwindow/zorvanprojectloadprogress.h"

#include "project/buildlog.h"
#include "project/buildlogitem.h"

#include <QCoreApplication>

namespace {

// A timed group whose counts stay out of the log's badges and that shows no
// result badge; the outermost one also carries a rate unit.
constexpr int outerStageFlags = 0x406800;
constexpr int innerStageFlags = 0x402800;

// An unlisted kind adds no unit: kind 2 gives the files unit, kind 1 gives 0 and leaves the outer
// flags as they are.
int rateFlag(int kind)
{
    switch (kind) {
    case 0:
        return BuildLogItem::UnitProjects;
    case 2:
        return BuildLogItem::UnitFiles;
    case 3:
        return BuildLogItem::UnitFolders;
    default:
        return 0;
    }
}

} // namespace

ZorvanProjectLoadProgress::~ZorvanProjectLoadProgress() = default;

void ZorvanProjectLoadProgress::beginStage(const QString &text, int kind)
{
    if (m_quiet)
        return;
    BuildLog *log = mainBuildLog;
    const bool outermost = m_depth == 0;
    // Counted even without a log, so that endStage stays in balance with this call.
    ++m_depth;
    if (!log)
        return;
    if (outermost) {
        m_topItem = log->beginGroup(nullptr, text, outerStageFlags | rateFlag(kind), -1);
        log->setGroupItem(m_topItem);
    } else {
        log->beginGroup(text, innerStageFlags, -1);
    }
}

void ZorvanProjectLoadProgress::endStage()
{
    if (m_quiet || m_depth == 0)
        return;
    --m_depth;
    if (mainBuildLog)
        mainBuildLog->endGroup(QString(), QString());
}

void ZorvanProjectLoadProgress::message(const QString &text)
{
    if (mainBuildLog)
        mainBuildLog->addMessage(text, 0);
    m_messages.append(text);
}

int ZorvanProjectLoadProgress::depth() const
{
    return m_quiet ? 0 : m_depth;
}

void ZorvanProjectLoadProgress::setProgress(int done, int total)
{
    if (m_quiet || !m_topItem || !mainBuildLog)
        return;
    // Repaints only on a change, since loading may report the same numbers repeatedly.
    if (total != m_topItem->total()) {
        m_topItem->setTotal(total);
        m_topItem->repaint();
    }
    if (done != m_topItem->done()) {
        m_topItem->setDone(done);
        mainBuildLog->updateGroupStatistics(m_topItem);
        m_topItem->repaint();
    }
}

void ZorvanProjectLoadProgress::processEvents()
{
    QCoreApplication::processEvents();
}
