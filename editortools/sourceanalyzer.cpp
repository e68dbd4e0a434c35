/*
 * Keeps one shared analyzer pointer, which an analyzer clears on its own destruction so that it
 * never dangles.
 */
#include "editortools/sourceanalyzer.h"

#include "editor/codeedit.h"
#include "editor/codeeditparser.h"

namespace {
SourceAnalyzer *installedAnalyzer = nullptr;
} // namespace

SourceAnalyzer::~SourceAnalyzer()
{
    if (installedAnalyzer == this)
        installedAnalyzer = nullptr;
}

bool SourceAnalyzer::analyses(CodeEdit *editor) const
{
    // Without the test of c, an editor with a null parser would match when no "C" parser is
    // registered.
    const CodeEditParser *c = CodeEditParser::parserByName(QStringLiteral("C"));
    return editor && c && editor->buffer().parser() == c;
}

SourceAnalyzer *SourceAnalyzer::installed()
{
    return installedAnalyzer;
}

void SourceAnalyzer::install(SourceAnalyzer *analyzer)
{
    installedAnalyzer = analyzer;
}
