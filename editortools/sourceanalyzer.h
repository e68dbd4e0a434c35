// The host's source analyzer as the outline window reaches it: a request for
// the declarations of one C file, answered in the background and polled
// from the GUI thread. The host installs one; without it C files get no
// outline.
#pragma once

#include "editortools/outlineentry.h"
#include "editor/codemodel.h"

#include <QList>
#include <QStringList>

class CodeEdit;

class SourceAnalyzer
{
public:
    virtual ~SourceAnalyzer();

    // Starts the parse of the file; the entries are written into *entries,
    // which the caller keeps alive until isFinished says so or it cancels.
    virtual void parseOutline(const QList<CodeModelBuffer> &unsaved, const QStringList &arguments,
                              bool includeMacros, bool includeIncludes, bool includeBodies,
                              const QString &filePath, QList<OutlineEntry> *entries) = 0;
    // While true no new request may be made.
    virtual bool isBusy() = 0;
    // Whether the last request has been answered.
    virtual bool isFinished() = 0;
    // Abandons the last request; its entries are not written any more.
    virtual void cancel() = 0;
    // Whether the editor's text is C (its parser is the one registered as
    // "C", unless the analyzer knows better).
    virtual bool analyses(CodeEdit *editor) const;

    // The installed analyzer, null when none; not owned.
    static SourceAnalyzer *installed();
    // Installs (or with null removes) the analyzer.
    static void install(SourceAnalyzer *analyzer);
};
