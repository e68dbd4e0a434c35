// Code templates and accepted suggestions: the expander that replaces the
// typed prefix with a snippet, indents its lines to the start column and
// puts the caret at the snippet's marker; the repeat-count slots.
#include "editor/codeedit.h"
#include "editor/codeeditguard.h"

#include "mainwindow/guibuilder.h"

namespace {

constexpr int kindTemplateExpansion = 19;
// The first marker in an expansion gives the caret's place; all of them are removed from the
// inserted text.
const QChar marker = QLatin1Char('|');

} // namespace

QList<CodeTemplate> CodeEdit::codeTemplates()
{
    return guiBuilder ? guiBuilder->templates() : QList<CodeTemplate>();
}

// The templates menu of the main window expands into the current code
// editor: one edit operation, the selection cleared first.
void CodeEdit::installTemplateRunner()
{
    if (!guiBuilder)
        return;
    // Captures nothing and looks up the current editor at each run, so it depends on no particular
    // editor staying alive.
    guiBuilder->setTemplateRunner([](const QString &expansion) {
        CodeEdit *edit = currentCodeEdit();
        if (!edit)
            return;
        CodeEditGuard operation(edit->core(), 0, CodeEditCore::KindMacro);
        edit->deselect();
        Suggestion suggestion;
        suggestion.expansion = expansion;
        edit->expandTemplate(suggestion);
    });
}

// Returns whether the caret was placed by a marker in a text that ends in "()", so that the
// arguments are still to be typed.
bool CodeEdit::expandTemplate(const Suggestion &suggestion)
{
    bool freshArguments = false;
    {
        CodeEditGuard operation(m_core, 0, kindTemplateExpansion, CodeEditCore::RepaintAll);
        const bool block = m_core.multiLineBlockSelection();
        const int prefix = std::max(suggestion.prefixLength, 0);
        int startColumn = 0;
        int top = 0;
        int lineCount = 1;
        if (block) {
            const CodeEditBufferPosition a = m_core.anchorStartDisplay();
            const CodeEditBufferPosition b = m_core.anchorEndDisplay();
            top = std::min(a.line, b.line);
            lineCount = std::abs(a.line - b.line) + 1;
            const int left = std::min(a.column, b.column);
            m_core.deleteBlockColumns({top, left}, lineCount, prefix);
            startColumn = std::max(left - prefix, 0);
        } else {
            const CodeEditBufferPosition at = caret();
            const int length = m_core.lineLength(at.line);
            const CodeEditBufferPosition from(at.line, std::max(at.column - prefix, 0));
            // The end stops at the line's end but does not fall before the caret, even when the
            // caret stands beyond the text. With length 10, caret 8 and suffix 5 it is 10.
            const CodeEditBufferPosition to(
                at.line, std::min(at.column + std::max(suggestion.suffixLength, 0), std::max(length, at.column)));
            if (from < to)
                m_core.deleteText(from, to);
            setCaret(from, true);
            startColumn = from.column;
        }
        const QStringList lines = suggestion.expansion.split(QLatin1Char('\n'));
        // The search runs on the text before the markers are removed. The column found stays right
        // afterwards, because just the first marker counts and the others lie behind it.
        int markerLine = 0;
        int markerColumn = -1;
        for (int i = 0; i < lines.size(); ++i) {
            markerColumn = int(lines.at(i).indexOf(marker));
            if (markerColumn >= 0) {
                markerLine = i;
                break;
            }
        }
        QString text = suggestion.expansion;
        text.remove(marker);
        const QString indented = QLatin1Char('\n') + QString(startColumn, QLatin1Char(' '));
        // A final line feed is set aside during the replacement; otherwise the text would end in a
        // line of bare indentation.
        if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
            text.replace(QLatin1Char('\n'), indented);
            text += QLatin1Char('\n');
        } else {
            text.replace(QLatin1Char('\n'), indented);
        }
        const int startLine = block ? top : caret().line;
        // Lines after the first are indented by startColumn, and the first begins there, so one
        // sum serves both: start column 8 and a marker at column 4 put the caret at 12.
        const CodeEditBufferPosition markerAt(startLine + markerLine, startColumn + markerColumn);
        if (block) {
            m_core.insertBlock({top, startColumn}, lineCount, text, false);
            if (markerColumn > 0) {
                m_core.setAnchors(m_core.characterPosition({top, markerAt.column}),
                                  m_core.characterPosition({top + lineCount - 1, markerAt.column}));
                setCaret(markerAt);
            }
        } else {
            m_core.insertText(caret(), text);
            if (markerColumn > 0)
                setCaret(markerAt);
        }
        // The marker is gone from text by now, so "f(|)" is seen here as "f()".
        freshArguments = markerColumn > 0 && text.endsWith(QLatin1String("()"));
    }
    emit message(QStringLiteral("Expanded template '%1'").arg(suggestion.label));
    return freshArguments;
}

void CodeEdit::setArgument(int digit)
{
    // A digit of 0 is passed on too but not announced.
    m_core.setArgument(digit);
    if (digit > 0)
        emit message(QStringLiteral("Argument: %1").arg(digit));
}
