// The progress sink of solution loading: nested stages, their depth,
// messages, and done and total steps of the outermost stage. The main window
// shows it in the build log; other callers may keep it quiet.
#pragma once

#include <QString>
#include <QStringList>

class ProjectLoadProgressInterface
{
public:
    virtual ~ProjectLoadProgressInterface() = default;

    // kind: 0 projects, 2 files, 3 folders (the unit of the outer stage's
    // rate); any other kind has no rate.
    virtual void beginStage(const QString &text, int kind) = 0;
    virtual void endStage() = 0;
    virtual void message(const QString &text) = 0;
    virtual int depth() const = 0;
    virtual void setProgress(int done, int total) = 0;
    virtual void processEvents() = 0;
    virtual QStringList messages() const = 0;
};
