// The main window's progress sink for solution loading: stages become nested
// groups of the main build log, the outermost one a timed card that shows
// done and total steps; messages are logged and kept.
#pragma once

#include "project/projectloadprogress.h"

class BuildLogItem;

class ZorvanProjectLoadProgress : public ProjectLoadProgressInterface
{
public:
    ZorvanProjectLoadProgress() = default;
    ~ZorvanProjectLoadProgress() override;

    // Quiet: stages and progress do nothing and the depth reads 0; messages
    // are still logged and kept.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    bool isQuiet() const { return m_quiet; }
    BuildLogItem *topItem() const { return m_topItem; }

    void beginStage(const QString &text, int kind) override;
    void endStage() override;
    void message(const QString &text) override;
    int depth() const override;
    void setProgress(int done, int total) override;
    void processEvents() override;
    QStringList messages() const override { return m_messages; }

private:
    bool m_quiet = false;
    int m_depth = 0;
    BuildLogItem *m_topItem = nullptr;
    QStringList m_messages;
};
