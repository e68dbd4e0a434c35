/*
 * Holds one process-wide pointer to an installed placer and falls back to a built-in one that
 * forwards to QTx::placeWrittenFile, so instance() never returns null.
 */
#include "downloads/finishedfileplacer.h"
#include "downloads/finishedfileplacer_p.h"

#include "foundation/savefile.h"

#include <atomic>

namespace {

class WrittenFilePlacer : public FinishedFilePlacer
{
public:
    bool place(const QString &part, const QString &target, bool overwrite, QString *reason) const override
    {
        return QTx::placeWrittenFile(part, target, overwrite, reason);
    }
};

// Read by the writers' threads.
std::atomic<const FinishedFilePlacer *> s_installedPlacer{ nullptr };

} // namespace

const FinishedFilePlacer *FinishedFilePlacer::instance()
{
    // Made on the first call, which the language keeps safe when several writer threads arrive
    // together; it has no state, so they can share it.
    static const WrittenFilePlacer written;
    const FinishedFilePlacer *installed = s_installedPlacer.load();
    return installed ? installed : &written;
}

void setFinishedFilePlacer(const FinishedFilePlacer *placer)
{
    s_installedPlacer = placer;
}
