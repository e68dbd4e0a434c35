/*
 * Builds the completion pop-up and moves the selection through it on behalf of the editor.
 * Diagnostics and suggestions are two list boxes that the cursor methods treat as one wrapping
 * sequence, with at most one of them meant to hold the selection. When neither list has rows, the
 * same methods step through the signatures instead. Keys that arrive here are passed to the
 * editor, and a double click is turned into a Return key for it.
 */
#include "editor/suggestionpopup.h"

#include "editor/codeedit.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/texticonlabel.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool shown(const QWidget *w)
{
    // isHidden() looks at the widget's own flag, not at its parents, so a list counts as shown
    // even while the pop-up itself is not on screen yet.
    return w && !w->isHidden();
}

int selectedRow(const ZorvanListBox *list)
{
    const Q3ListBoxItem *item = list->selectedItem();
    return item ? list->index(item) : -1;
}

void selectRow(ZorvanListBox *list, int row)
{
    if (row < 0 || row >= list->count())
        return;
    // The current row may have lost its selection, as when step() cleared this list on leaving it;
    // it is then selected directly, since making it current again would be no change.
    if (list->currentItem() == row)
        list->setSelected(row, true);
    else
        list->setCurrentItem(row);
    list->ensureCurrentVisible();
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(5);
    line->hide();
    return line;
}

ZorvanListBox *list(QWidget *parent, bool noVerticalBar)
{
    auto *box = new ZorvanListBox(parent);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (noVerticalBar)
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFocusPolicy(Qt::NoFocus);
    box->hide();
    return box;
}

QIcon buttonIcon(const QPixmap *normal, const QPixmap *disabled)
{
    QIcon icon;
    // Either pixmap may be null; without a disabled one, QIcon derives that look from the normal
    // one.
    if (normal)
        icon.addPixmap(*normal, QIcon::Normal);
    if (disabled)
        icon.addPixmap(*disabled, QIcon::Disabled);
    return icon;
}

} // namespace

// The signature bar, separators and lists all start hidden, and whoever fills them has to show
// them; addDiagnostic() does so for its own list.
SuggestionPopup::SuggestionPopup(CodeEdit *editor)
    : ZorvanFrame(editor, "SuggestionPopup",
                  Qt::Popup | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("SuggestionPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_signatureBar = new QWidget(this);
    auto *bar = new QHBoxLayout(m_signatureBar);
    bar->setContentsMargins(3, 3, 3, 3);
    bar->setSpacing(0);
    m_signatureLabel = new TextIconLabel(m_signatureBar);
    bar->addWidget(m_signatureLabel, 100);
    bar->addSpacing(5);
    m_previous = new QToolButton(m_signatureBar);
    m_previous->setAutoRaise(true);
    m_previous->setFocusPolicy(Qt::NoFocus);
    m_previous->setToolTip(QStringLiteral("Previous Signature"));
    m_previous->setIcon(buttonIcon(previousPixmap(), previousDisabledPixmap()));
    bar->addWidget(m_previous);
    m_next = new QToolButton(m_signatureBar);
    m_next->setAutoRaise(true);
    m_next->setFocusPolicy(Qt::NoFocus);
    m_next->setToolTip(QStringLiteral("Next Signature"));
    m_next->setIcon(buttonIcon(nextPixmap(), nextDisabledPixmap()));
    bar->addWidget(m_next);
    m_signatureBar->hide();
    layout->addWidget(m_signatureBar);

    m_firstSeparator = separator(this);
    layout->addWidget(m_firstSeparator);
    m_diagnostics = list(this, true);
    layout->addWidget(m_diagnostics);
    m_secondSeparator = separator(this);
    layout->addWidget(m_secondSeparator);
    m_suggestions = list(this, false);
    layout->addWidget(m_suggestions);

    connect(m_previous, &QToolButton::clicked, this, &SuggestionPopup::prevPrototype);
    connect(m_next, &QToolButton::clicked, this, &SuggestionPopup::nextPrototype);
    // Row changes made by step() reach the editor through this signal, which is why step() does
    // not call the editor itself.
    connect(m_diagnostics, qOverload<int>(&Q3ListBox::highlighted), this,
            &SuggestionPopup::diagnosticSelected);
    connect(m_suggestions, &Q3ListBox::doubleClicked, this,
            &SuggestionPopup::suggestionDoubleClicked);
}

SuggestionPopup::~SuggestionPopup() = default;

CodeEdit *SuggestionPopup::editor() const
{
    return m_editor.data();
}

void SuggestionPopup::setSignatures(const QList<Signature> &signatures)
{
    // Only stores the list and goes back to the first entry; nothing is drawn until
    // showSignature() is called.
    m_signatures = signatures;
    m_signatureIndex = 0;
}

void SuggestionPopup::showSignature(const Signature &signature)
{
    // Every segment is emptied first, because the signature shown before may have had more parts.
    // Parts beyond SegmentCount are left out, and a currentPart of -1 makes none bold.
    for (int i = 0; i < TextIconLabel::SegmentCount; ++i) {
        m_signatureLabel->setSegmentText(i, QString());
        m_signatureLabel->setSegmentPixmap(i, QPixmap());
        m_signatureLabel->setSegmentBold(i, false);
    }
    for (int i = 0; i < signature.parts.size() && i < TextIconLabel::SegmentCount; ++i) {
        m_signatureLabel->setSegmentText(i, signature.parts.at(i));
        m_signatureLabel->setSegmentBold(i, i == signature.currentPart);
    }
    m_signatureLabel->update();
}

void SuggestionPopup::addDiagnostic(const Bookmark &diagnostic)
{
    if (m_diagnosticRecords.size() >= maxDiagnostics)
        return;
    // The record and its row are added together, so that a row number is also the index into
    // m_diagnosticRecords that diagnosticSelected() uses.
    m_diagnosticRecords << diagnostic;
    Bookmark copy = diagnostic;
    m_diagnostics->insertItem(copy.pixmap(0), diagnostic.title());
    m_diagnostics->show();
}

void SuggestionPopup::stepSignature(int step)
{
    if (m_signatures.isEmpty())
        return;
    const int n = int(m_signatures.size());
    // The remainder of a negative number is negative in C++, hence the added n: with 3 signatures,
    // stepping back from 0 gives (-1 % 3 + 3) % 3 = 2.
    m_signatureIndex = ((m_signatureIndex + step) % n + n) % n;
    showSignature(m_signatures.at(m_signatureIndex));
}

void SuggestionPopup::nextPrototype()
{
    stepSignature(1);
}

void SuggestionPopup::prevPrototype()
{
    stepSignature(-1);
}

// The diagnostics then the suggestions, as one sequence that wraps.
void SuggestionPopup::step(bool down)
{
    const bool d = shown(m_diagnostics) && m_diagnostics->count() > 0;
    const bool s = shown(m_suggestions) && m_suggestions->count() > 0;
    if (!d && !s) {
        stepSignature(down ? 1 : -1);
        return;
    }
    // Just one list has rows. With nothing selected, down starts at its first row and up at its
    // last; otherwise the row wraps within that list.
    if (d != s) {
        ZorvanListBox *only = d ? m_diagnostics : m_suggestions;
        const int n = only->count();
        const int row = selectedRow(only);
        selectRow(only, row < 0 ? (down ? 0 : n - 1) : ((row + (down ? 1 : -1)) % n + n) % n);
        return;
    }
    const int dRow = selectedRow(m_diagnostics);
    const int sRow = selectedRow(m_suggestions);
    const int dCount = m_diagnostics->count();
    const int sCount = m_suggestions->count();
    // The position in the joined sequence; -1 for none.
    int at = dRow >= 0 ? dRow : (sRow >= 0 ? dCount + sRow : -1);
    // With 2 diagnostics, 5 suggestions and the last suggestion selected, the position is 2 + 4 =
    // 6 of 7; down gives 7 % 7 = 0, the first diagnostic, and up gives 5, suggestion row 3.
    const int total = dCount + sCount;
    at = at < 0 ? (down ? 0 : total - 1) : ((at + (down ? 1 : -1)) % total + total) % total;
    if (at < dCount) {
        // The list being left loses its selection, since the next step works out its position from
        // whichever list has one, diagnostics first.
        m_suggestions->clearSelection();
        selectRow(m_diagnostics, at);
    } else {
        m_diagnostics->clearSelection();
        selectRow(m_suggestions, at - dCount);
    }
}

void SuggestionPopup::cursorDown()
{
    step(true);
}

void SuggestionPopup::cursorUp()
{
    step(false);
}

void SuggestionPopup::pageDown()
{
    // Paging concerns the suggestions alone. Without them it is a single step, which may move
    // through diagnostics or signatures.
    if (shown(m_suggestions))
        listBoxPageDown(m_suggestions);
    else
        cursorDown();
}

void SuggestionPopup::pageUp()
{
    if (shown(m_suggestions))
        listBoxPageUp(m_suggestions);
    else
        cursorUp();
}

void SuggestionPopup::home()
{
    // Goes to the start of the joined sequence, which is a diagnostic if there is one; end()
    // mirrors this with the suggestions first.
    if (shown(m_diagnostics) && m_diagnostics->count() > 0) {
        m_suggestions->clearSelection();
        selectRow(m_diagnostics, 0);
    } else if (shown(m_suggestions)) {
        selectRow(m_suggestions, 0);
    }
}

void SuggestionPopup::end()
{
    if (shown(m_suggestions) && m_suggestions->count() > 0) {
        m_diagnostics->clearSelection();
        selectRow(m_suggestions, m_suggestions->count() - 1);
    } else if (shown(m_diagnostics)) {
        // The list may be empty here; the row is then -1, which selectRow() ignores.
        selectRow(m_diagnostics, m_diagnostics->count() - 1);
    }
}

void SuggestionPopup::diagnosticSelected(int row)
{
    if (!m_editor)
        return;
    // value() gives a default Bookmark for a row without a record, such as -1.
    m_editor->showDiagnosticRanges(m_diagnosticRecords.value(row));
}

void SuggestionPopup::suggestionDoubleClicked(Q3ListBoxItem *item)
{
    if (!item || !m_editor)
        return;
    // The row has to be selected before the key is sent, because the Return that follows carries
    // no row of its own.
    selectRow(m_suggestions, m_suggestions->index(item));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(m_editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    if (m_editor)
        QApplication::sendEvent(m_editor, &release);
}

bool SuggestionPopup::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete) {
        // A delete that arrives while events are being handled inside another
        // (a nested loop) is put off until the outer handling is done; the
        // delete itself must not touch the object afterwards.
        if (m_nesting >= 1) {
            QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
            return true;
        }
        return ZorvanFrame::event(event);
    }
    if (event->type() == QEvent::ShortcutOverride && m_editor) {
        // The editor gets the very same event object, so its decision to accept the key as its own
        // is what Qt sees afterwards.
        QApplication::sendEvent(m_editor, event);
        return true;
    }
    // Counts the event() calls now on the stack, for the delete branch above.
    ++m_nesting;
    const bool handled = ZorvanFrame::event(event);
    --m_nesting;
    return handled;
}

void SuggestionPopup::keyPressEvent(QKeyEvent *event)
{
    // Qt sends keys to an open pop-up window, even one that refuses focus, so they have to be
    // handed on for typing to continue.
    if (m_editor)
        QApplication::sendEvent(m_editor, event);
}

void SuggestionPopup::keyReleaseEvent(QKeyEvent *event)
{
    if (m_editor)
        QApplication::sendEvent(m_editor, event);
}
