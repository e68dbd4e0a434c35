/*
 * Builds a narrowing list from an editor's functions or includes and moves the editor as rows are
 * visited or chosen. The constructor hands the base class a matcher made from the entries. A
 * navigation key that changes the row goes through keyPressEvent to syncItem, which previews it,
 * while itemClicked closes the chooser before it navigates. The editor is held by a guarded
 * pointer, which both paths check before use.
 */
#include "editortools/codeeditfindmethoddialog.h"

#include "gui/lists/includesmatcher.h"
#include "gui/lists/match.h"
#include "gui/lists/matchcandidate.h"
#include "gui/lists/methodmatcher.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"

#include <QKeyEvent>

namespace {

// Functions fill the candidate's key, includes its text, so each matcher must get the candidates
// made for it.
MatchIterator *matcherFor(bool functions, const CodeEdit *editor,
                          const QList<CodeEdit::ListEntry> &entries)
{
    QList<MatchCandidate> candidates;
    candidates.reserve(entries.size());
    for (const CodeEdit::ListEntry &entry : entries) {
        MatchCandidate candidate;
        candidate.display = entry.name;
        if (functions) {
            candidate.key = entry.name;
            candidate.line = entry.line;
        } else if (entry.line >= 0) {
            // The include line itself is what the user recognises.
            const int lines = editor ? editor->core().buffer().lineCount() : 0;
            candidate.text = entry.line < lines ? editor->core().lineTextRef(entry.line) : QString();
            candidate.line = entry.line;
        } else {
            candidate.text = entry.name;
            candidate.line = -1;
        }
        candidates.append(candidate);
    }
    if (functions)
        return new MethodMatcher(std::move(candidates));
    return new IncludesMatcher(std::move(candidates));
}

// The result points into the row, so it is valid only while the row exists.
const Match *matchOf(Q3ListBoxItem *item)
{
    auto *row = dynamic_cast<MatchListBoxItem *>(item);
    return row ? &row->match() : nullptr;
}

} // namespace

CodeEditFindMethodDialog::CodeEditFindMethodDialog(bool functions, CodeEdit *editor,
                                                   const QList<CodeEdit::ListEntry> &entries,
                                                   QWidget *parent, const char *name,
                                                   Qt::WindowFlags flags, bool popup)
    : ChoiceNarrowingWidget(matcherFor(functions, editor, entries), parent, name, flags, popup)
    , m_editor(editor)
    , m_functions(functions)
{
    lineEdit()->setHintText(functions ? tr("Search Methods") : tr("Search Includes"));
    lineEdit()->setStatusText(tr("Working"));
}

CodeEditFindMethodDialog::~CodeEditFindMethodDialog() = default;

void CodeEditFindMethodDialog::syncItem(int index)
{
    const Match *match = matchOf(listBox()->item(index));
    if (!match)
        return;
    lineEdit()->setStatusText(tr("%1 of %2").arg(index + 1).arg(listBox()->count()));
    if (m_editor && match->line > 0)
        m_editor->gotoLineAndSelect(match->line, match->name);
}

void CodeEditFindMethodDialog::itemClicked(Q3ListBoxItem *item)
{
    const Match *found = matchOf(item);
    if (!found)
        return;
    // Copied by value, because the row that holds the match may not outlast close().
    const Match match = *found;
    QPointer<CodeEdit> editor = m_editor;
    close();
    if (!editor)
        return;
    if (m_functions) {
        editor->gotoLine(match.line, match.name);
        editor->setFocus();
        return;
    }
    // The included file opens at its first line; the editor it lands in
    // remembers where it was included from.
    if (!mainWindow)
        return;
    mainWindow->locateBookmark(Bookmark(match.name, 1));
    CodeEdit *opened = qobject_cast<CodeEdit *>(mainWindow->currentCodeEdit());
    if (!opened)
        opened = CodeEdit::currentCodeEdit();
    // An include that leads back to the same editor must not be recorded as its own includer.
    if (opened && opened != editor)
        opened->setIncludingFile(editor->fileName().toString());
}

void CodeEditFindMethodDialog::keyPressEvent(QKeyEvent *event)
{
    // Comparing the row before and after the base class handles the key avoids a second preview
    // when nothing moved, as with Down on the last row.
    const int before = listBox()->currentItem();
    ChoiceNarrowingWidget::keyPressEvent(event);
    if (!isListNavigationKey(event->key()))
        return;
    const int now = listBox()->currentItem();
    if (now != before && now >= 0)
        syncItem(now);
}
