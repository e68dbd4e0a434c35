// Code completion in the code editor: requests to the code model at the
// caret, polling for its answer, merging the answer with matching code
// templates, and the one pop-up that shows signatures, diagnostics at the
// caret and the suggestions.
#include "editor/codeedit.h"

#include "editor/codemodel.h"
#include "editor/suggestionboxtext.h"
#include "editor/suggestionpopup.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistbox.h"
#include "mainwindow/zorvanwindow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace {

// One pointer shared by every CodeEdit, so a second editor's pop-up replaces the first. QPointer
// turns null by itself if Qt destroys the pop-up, which keeps the null tests below valid.
QPointer<SuggestionPopup> s_popup;

// Several kinds share a picture, and an unlisted kind falls to the general one. A null pixmap
// pointer becomes an empty QPixmap, so a suggestion can still be built without an icon.
QPixmap iconOfKind(int kind)
{
    const QPixmap *pixmap = nullptr;
    switch (kind) {
    case 6:
    case 9:
        pixmap = variablePixmap();
        break;
    case 7:
        pixmap = enumeratorPixmap();
        break;
    case 8:
    case 21:
        pixmap = functionPixmap();
        break;
    case 20:
        pixmap = typedefPixmap();
        break;
    case 72:
        pixmap = keywordPixmap();
        break;
    case 501:
        pixmap = macroPixmap();
        break;
    default:
        pixmap = completionOtherPixmap();
        break;
    }
    return pixmap ? *pixmap : QPixmap();
}

QPixmap templateIcon()
{
    const QPixmap *pixmap = keywordPixmap();
    return pixmap ? *pixmap : QPixmap();
}

// Forwards to the core's test, so a completion prefix stops at the same characters as the core's
// word movement.
bool isIdentifierChar(QChar c)
{
    return CodeEditCore::isIdentifierChar(c);
}

// The tail of before, i characters long, matches a key when it is long
// enough and the key starts with it; a key that starts with a letter must
// not continue a word or a preprocessor keyword.
bool tailMatches(const QString &before, int i, const QString &key, int minimum)
{
    if (i < minimum)
        return false;
    // Both sides are lowered, so case does not matter: with "x = FO" before the caret and i = 2,
    // the tail "fo" matches the key "for".
    const QString tail = before.right(i).toLower();
    if (!key.toLower().startsWith(tail))
        return false;
    // With "#if" before the caret and the key "if", the character ahead of the tail is '#', so
    // there is no match. When the tail is the whole of before, nothing precedes it and the test is
    // skipped.
    if (!key.isEmpty() && key.at(0).isLetter() && i < before.size()) {
        const QChar previous = before.at(before.size() - i - 1);
        if (previous.isLetter() || previous == QLatin1Char('#'))
            return false;
    }
    return true;
}

} // namespace

SuggestionPopup *CodeEdit::suggestionPopup()
{
    return s_popup.data();
}

// The shared pointer is cleared before hide(), so code that runs because of the hiding already
// finds no pop-up. deleteLater() leaves the object alive until control is back in the event loop.
void CodeEdit::closeSuggestionPopup()
{
    if (!s_popup)
        return;
    SuggestionPopup *popup = s_popup.data();
    s_popup = nullptr;
    popup->hide();
    popup->deleteLater();
}

// The main window decides when there is one; an editor without it falls back to the language that
// its path suggests.
bool CodeEdit::isCParsed()
{
    if (mainWindow)
        return mainWindow->isCParsed(this);
    return CodeEditLanguageSettings::languageOf(m_path.toString()) == CodeEditLanguageSettings::CFamily;
}

QStringList CodeEdit::parserArguments()
{
    return mainWindow ? mainWindow->parserArguments(QStringList(), this) : QStringList();
}

// Gathers the edited text of the other C-family editors, so that the code model can parse what
// those editors hold instead of their older files on disk.
QList<CodeModelBuffer> CodeEdit::unsavedParserBuffers()
{
    QList<CodeModelBuffer> buffers;
    for (CodeEdit *other : openEditors()) {
        if (other == this || !other->modified() || !other->isCParsed())
            continue;
        buffers.append({other->fileName().toString(), other->text().toUtf8()});
    }
    return buffers;
}

// A zero interval fires on the next pass of the event loop, so several calls made while one key is
// handled end in a single timeout.
void CodeEdit::restartSuggestionTimer()
{
    m_suggestionTimer.stop();
    m_suggestionTimer.start(0);
}

void CodeEdit::showSuggestions()
{
    restartSuggestionTimer();
}

// Works out the prefix and the context at the caret, then either sends a request and starts
// polling or presents what needs no request. It gives up while a request or its polling is under
// way, because m_completionResults is still that request's output.
void CodeEdit::findSuggestions()
{
    if (!codeModel || !isCParsed() || codeModel->isBusy() || m_completionPollTimer.isActive())
        return;
    // Kept so that pollCodeCompletion can tell whether the caret moved while the code model was
    // working.
    m_requestPosition = caret();
    const int line = m_requestPosition.line;
    const QString text = line < m_core.buffer().lineCount() ? m_core.lineTextRef(line) : QString();
    const int column = std::min(m_requestPosition.column, int(text.size()));
    // For "foo->ba" with the caret at column 7, start stops at 5 and the prefix is "ba". The two
    // characters before it are "->", so this is a member context, and the request goes out for
    // column 6, counted from 1.
    int start = column;
    while (start > 0 && isIdentifierChar(text.at(start - 1)))
        --start;
    m_completionPrefix = text.mid(start, column - start);
    m_memberContext = false;
    // Blanks between the prefix and what precedes it are skipped, so "foo. ba" is still recognised
    // by its dot.
    int p = start;
    while (p > 0 && text.at(p - 1).isSpace())
        --p;
    bool request = false;
    const QChar one = p > 0 ? text.at(p - 1) : QChar();
    const QStringView two = p > 1 ? QStringView(text).mid(p - 2, 2) : QStringView();
    if (one == QLatin1Char('.') || one == QLatin1Char('#')) {
        m_memberContext = request = true;
    } else if (two == QLatin1String("::") || two == QLatin1String("->")) {
        m_memberContext = request = true;
    } else if (one == QLatin1Char(':') || one == QLatin1Char(',') || one == QLatin1Char('(')) {
        // A request without a prefix is worthwhile here for the signatures: collateSuggestions
        // drops the names when there is neither a prefix nor a member context.
        request = true;
    } else {
        request = !m_completionPrefix.isEmpty();
    }
    // A prefix such as "12" is a number, not a name to complete. Presenting still closes an old
    // pop-up and lets code templates match.
    if (!request || (!m_completionPrefix.isEmpty() && m_completionPrefix.at(0).isNumber())) {
        m_suggestions.clear();
        m_signatures.clear();
        m_caretDiagnostics.clear();
        presentSuggestions();
        return;
    }
    m_caretDiagnostics.clear();
    codeModel->requestCompletion(m_path.toString(), line + 1, p + 1, unsavedParserBuffers(),
                                 parserArguments(), m_completionPrefix, m_memberContext,
                                 m_options.codeModelCompletionOption ? 1 : 0,
                                 &m_completionResults);
    m_completionPollTimer.start(0);
}

void CodeEdit::pollCodeCompletion()
{
    if (!codeModel) {
        m_completionPollTimer.stop();
        return;
    }
    if (codeModel->completionPending())
        return;
    // The timer must stop before findSuggestions is called, since that method returns at once
    // while the timer is active. An answer for a caret that has moved is not shown; a new request
    // is made instead.
    m_completionPollTimer.stop();
    if (caret() == m_requestPosition)
        presentSuggestions();
    else
        findSuggestions();
}

// Turns the raw results into suggestions and signatures and uses them up. A later presentation
// without a new request then finds no stale names, only the templates added at the end.
void CodeEdit::collateSuggestions()
{
    const CodeEditBufferPosition at = caret();
    const QString line = at.line < m_core.buffer().lineCount() ? m_core.lineTextRef(at.line) : QString();
    const int column = std::min(at.column, int(line.size()));
    const QStringView after = QStringView(line).mid(column);
    // Counts the identifier characters right of the caret that the suggestion will replace: 4 for
    // "obar" when the caret stands in "fo|obar".
    int n = 0;
    if (m_options.completeWholeIdentifier)
        while (n < after.size() && isIdentifierChar(after.at(n)))
            ++n;
    const QChar next = n < after.size() ? after.at(n) : QChar();
    m_suggestions.clear();
    m_signatures.clear();
    m_caretDiagnostics.clear();
    QSet<QString> taken;
    const bool spaced = m_options.spaceBeforeParenthesis == QLatin1String("Always");
    for (CompletionResult &result : m_completionResults) {
        if (spaced) {
            result.name.replace(QLatin1String("("), QLatin1String(" ("));
            result.insertText.replace(QLatin1String("("), QLatin1String(" ("));
        }
        // Taken before the duplicate test, so overloads that share one name still contribute a
        // signature each.
        if (!result.signatureParts.isEmpty())
            m_signatures.append({result.signatureParts, result.currentPart});
        if (taken.contains(result.name) || (m_completionPrefix.isEmpty() && !m_memberContext))
            continue;
        // If the inserted text ends in the quote or bracket that already follows, that character
        // is replaced too; otherwise a completed "name.h>" would leave ">>" in the line.
        int suffix = n;
        if ((next == QLatin1Char('"') || next == QLatin1Char('>')) && result.insertText.endsWith(next))
            ++suffix;
        Suggestion suggestion;
        suggestion.matchText = result.name;
        suggestion.label = result.name;
        suggestion.expansion = result.insertText;
        suggestion.prefixLength = int(m_completionPrefix.size());
        suggestion.suffixLength = suffix;
        suggestion.icon = iconOfKind(result.kind);
        m_suggestions.append(std::move(suggestion));
        taken.insert(result.name);
    }
    m_completionResults.clear();
    collateTemplateSuggestions();
}

// A template with a key is matched by the longest tail that fits its key. One without a key is
// matched against its expansion, from the shortest tail up. Either way a template is added at most
// once.
void CodeEdit::collateTemplateSuggestions()
{
    if (!m_options.suggestCodeTemplates)
        return;
    const int minimum = m_options.codeTemplateMinimumPrefix;
    const CodeEditBufferPosition at = caret();
    const QString line = at.line < m_core.buffer().lineCount() ? m_core.lineTextRef(at.line) : QString();
    const QString before = line.left(at.column);
    const auto add = [this](const CodeTemplate &t, int i) {
        Suggestion suggestion;
        suggestion.matchText = t.key;
        suggestion.label = t.name;
        suggestion.expansion = t.expansion;
        suggestion.prefixLength = i;
        suggestion.icon = templateIcon();
        m_suggestions.append(std::move(suggestion));
        // A fully typed key can be longer than the identifier before the caret: for a key "#in"
        // the prefix was "in". Widening the prefix lets presentSuggestions look for the whole key
        // in the labels.
        if (i == t.key.size() && t.key.size() > m_completionPrefix.size())
            m_completionPrefix = t.key;
    };
    for (const CodeTemplate &t : codeTemplates()) {
        if (!t.key.isEmpty()) {
            for (int i = int(std::min(before.size(), t.key.size())); i >= 1; --i) {
                if (tailMatches(before, i, t.key, minimum)) {
                    add(t, i);
                    break;
                }
            }
        } else {
            const int most = int(std::min(before.size(), t.expansion.size()));
            for (int i = 1; i <= most; ++i) {
                if (tailMatches(before, i, t.expansion, minimum)) {
                    add(t, i);
                    break;
                }
            }
        }
    }
}

// Rebuilds the pop-up from nothing on each call. With no suggestion, signature or diagnostic to
// show, the old pop-up is closed and no new one appears.
void CodeEdit::presentSuggestions()
{
    closeSuggestionPopup();
    collateSuggestions();
    if (m_suggestions.isEmpty() && m_signatures.isEmpty() && m_caretDiagnostics.isEmpty())
        return;
    // Must precede the loop that fills the list, because a row number there is also an index into
    // m_suggestions.
    std::sort(m_suggestions.begin(), m_suggestions.end(),
              [](const Suggestion &a, const Suggestion &b) { return a.label < b.label; });

    auto *popup = new SuggestionPopup(this);
    s_popup = popup;
    for (const Bookmark &diagnostic : std::as_const(m_caretDiagnostics))
        popup->addDiagnostic(diagnostic);
    const bool diagnostics = !popup->diagnostics().isEmpty();
    if (!m_signatures.isEmpty()) {
        popup->firstSeparator()->setVisible(diagnostics);
        popup->signatureBar()->show();
        popup->setSignatures(m_signatures);
        popup->showSignature(m_signatures.first());
    }
    ZorvanListBox *list = popup->suggestionList();
    if (!m_suggestions.isEmpty()) {
        popup->secondSeparator()->setVisible(!m_signatures.isEmpty() || diagnostics);
        list->show();
    }
    // Preselects the row whose label holds the prefix earliest; a tie goes to the upper row. For
    // "in" and the rows "Init", "begin", "int", the exact matches are at 3 and 0, so "int" wins.
    // "Init" matches only without regard to case and would serve if no exact match existed.
    int best = -1;
    int bestIndex = 0;
    int foldedBest = -1;
    int foldedIndex = 0;
    const bool prefixed = !m_completionPrefix.isEmpty();
    for (int row = 0; row < m_suggestions.size(); ++row) {
        const Suggestion &suggestion = m_suggestions.at(row);
        new SuggestionBoxText(list, suggestion);
        if (!prefixed)
            continue;
        const int index = int(suggestion.label.indexOf(m_completionPrefix));
        if (index >= 0 && (best < 0 || index < bestIndex)) {
            best = row;
            bestIndex = index;
        }
        if (best < 0) {
            const int folded = int(suggestion.label.indexOf(m_completionPrefix, 0, Qt::CaseInsensitive));
            if (folded >= 0 && (foldedBest < 0 || folded < foldedIndex)) {
                foldedBest = row;
                foldedIndex = folded;
            }
        }
    }
    if (best < 0)
        best = foldedBest;
    // Leaves up to four rows visible above the chosen one.
    if (best >= 0) {
        list->setCurrentItem(best);
        list->setTopItem(std::max(best - 4, 0));
    }

    // Fixed heights by the rows shown.
    if (list->count() > 0)
        list->setFixedHeight(std::min(list->count(), int(SuggestionPopup::maxSuggestionRows))
                                 * list->itemHeight(0)
                             + 2 * list->frameWidth());
    ZorvanListBox *diagnosticList = popup->diagnosticList();
    if (diagnosticList->count() > 0)
        diagnosticList->setFixedHeight(
            std::min(diagnosticList->count(), int(SuggestionPopup::maxDiagnosticRows))
                * diagnosticList->itemHeight(0)
            + 2 * diagnosticList->frameWidth() + 1);

    // Under the start of the identifier at the caret; above the line when
    // there is no room below.
    const CodeEditBufferPosition at = caret();
    const QString line = at.line < m_core.buffer().lineCount() ? m_core.lineTextRef(at.line) : QString();
    int start = std::min(at.column, int(line.size()));
    while (start > 0 && isIdentifierChar(line.at(start - 1)))
        --start;
    const int x = gutterWidth() + columnX(m_core.displayPosition({at.line, start}));
    const int rowTop = (at.line - m_topLine) * m_lineHeight;
    QPoint anchor = mapToGlobal(QPoint(x, rowTop + m_lineHeight + 1));
    popup->adjustSize();
    QSize size = popup->sizeHint();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    // Shifted left to fit the screen, but not past its left edge, so a pop-up wider than the
    // screen still shows its beginning.
    if (anchor.x() + size.width() > area.right())
        anchor.setX(std::max(area.right() - size.width(), area.left()));
    if (anchor.y() + size.height() > area.bottom())
        anchor.setY(mapToGlobal(QPoint(0, rowTop)).y() - size.height());
    popup->setGeometry(QRect(anchor, size));
    // The widget can come out wider than its hint, so the right edge is checked again with the
    // real width.
    if (popup->width() > size.width())
        popup->move(std::max(area.right() - popup->width(), area.left()), popup->y());
    popup->show();
    // The editor keeps the keyboard focus, so typing goes on while the pop-up is open.
    setFocus();
}

// Keys while the pop-up is open; true when the pop-up took the key.
bool CodeEdit::suggestionKey(QKeyEvent *event)
{
    SuggestionPopup *popup = s_popup.data();
    if (!popup)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & (Qt::AltModifier | Qt::MetaModifier)) {
        closeSuggestionPopup();
        return false;
    }
    // An item of a hidden list does not count as selected.
    const auto selected = [](const ZorvanListBox *list) {
        return !list->isHidden() && list->selectedItem();
    };
    // Just one of Tab and Enter accepts. The other falls through to the end, closes the pop-up and
    // is handled as an ordinary key.
    const bool tabAccepts = m_options.suggestionAcceptKey == QLatin1String("Tab");
    const int key = event->key();
    const bool accept = tabAccepts ? key == Qt::Key_Tab
                                   : (key == Qt::Key_Return || key == Qt::Key_Enter);
    switch (key) {
    case Qt::Key_Up:
        popup->cursorUp();
        return true;
    case Qt::Key_Down:
        popup->cursorDown();
        return true;
    // With nothing selected in either list, Home and End are left to the editor while the pop-up
    // stays open.
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!selected(popup->suggestionList()) && !selected(popup->diagnosticList()))
            return false;
        if (key == Qt::Key_Home)
            popup->home();
        else
            popup->end();
        return true;
    case Qt::Key_PageUp:
        popup->pageUp();
        return true;
    case Qt::Key_PageDown:
        popup->pageDown();
        return true;
    case Qt::Key_Control:
        popup->setWindowOpacity(0.15);
        return true;
    // Taken here because the way out at the end would close the pop-up as soon as Shift was
    // pressed for a capital letter.
    case Qt::Key_Shift:
        return true;
    default:
        break;
    }
    if (accept) {
        const auto *item = static_cast<const SuggestionBoxText *>(
            selected(popup->suggestionList()) ? popup->suggestionList()->selectedItem() : nullptr);
        if (item) {
            // Copied before the pop-up closes, as the item lives in the pop-up's list. The
            // expansion then runs with no pop-up open.
            const Suggestion suggestion = item->suggestion();
            closeSuggestionPopup();
            if (expandTemplate(suggestion))
                restartSuggestionTimer();
            else
                m_suggestionTimer.stop();
            return true;
        }
    }
    closeSuggestionPopup();
    return false;
}

// Diagnostics from the code model carry no source ranges the editor could
// box, so choosing one switches the boxes off.
void CodeEdit::showDiagnosticRanges(const Bookmark &diagnostic)
{
    DelimiterMatch none;
    setDelimiterMatch(none);
    setDiagnosticRanges(diagnostic.ranges());
    update(viewRect());
}
