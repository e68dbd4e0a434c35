/*
 * Renders HTML in a help page that fills the widget, either handed over directly or pulled from a
 * followed code editor. Each closed edit restarts a single-shot timer, and when it runs out the
 * editor's text goes through the same setHtml as direct input, so the stored HTML, the page and
 * the htmlShown signal stay in step. A small adapter lets the outline preview factory hand out
 * these panes.
 */
#include "web/htmlpreviewpane.h"

#include "editor/codeedit.h"
#include "editor/codeeditcore.h"
#include "editortools/outlinepreview.h"
#include "web/webviews.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {

// The outline window's preview page on a pane.
class PaneOutlinePreview : public OutlinePreview
{
public:
    // The adapter never deletes the pane; that is left to the Qt parent given here.
    explicit PaneOutlinePreview(QWidget *parent) : m_pane(new HTMLPreviewPane(parent)) { }

    QWidget *widget() const override { return m_pane; }
    void setHtml(const QString &html) override { m_pane->setHtml(html); }
    QString html() const override { return m_pane->html(); }

private:
    HTMLPreviewPane *m_pane;
};

} // namespace

HTMLPreviewPane::HTMLPreviewPane(QWidget *parent)
    : QWidget(parent)
    , m_preview(WebViews::instance().createHelpPage(this))
    , m_updateTimer(new QTimer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview->widget());
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setTimerType(Qt::PreciseTimer);
    connect(m_updateTimer, &QTimer::timeout, this, &HTMLPreviewPane::delayedUpdateHtml);
}

HTMLPreviewPane::~HTMLPreviewPane() = default;

void HTMLPreviewPane::setSourceEditor(CodeEdit *editor)
{
    // Connections run from both the core and the editor, so both are cut.
    if (m_sourceEditor) {
        m_sourceEditor->core().disconnect(this);
        m_sourceEditor->disconnect(this);
    }
    m_sourceEditor = editor;
    // A refresh still pending from the old editor must not fire for the new one.
    m_updateTimer->stop();
    if (!editor)
        return;
    // Every edit, undo and redo ends in one closed transaction.
    connect(&editor->core(), &CodeEditCore::editClosed, this, &HTMLPreviewPane::editingFinished);
    connect(editor, &QObject::destroyed, this, [this] {
        m_sourceEditor = nullptr;
        m_updateTimer->stop();
    });
}

void HTMLPreviewPane::setHtml(const QString &html, const QString &title, const QString &address)
{
    m_html = html;
    m_preview->showHtml(html, title, address);
    emit htmlShown();
}

void HTMLPreviewPane::editingFinished()
{
    if (!m_sourceEditor)
        return;
    m_updateTimer->stop();
    m_updateTimer->start(500);
}

void HTMLPreviewPane::delayedUpdateHtml()
{
    // A refresh that falls due while the pane is hidden is dropped, not kept for later.
    if (!m_sourceEditor || !isVisible())
        return;
    setHtml(m_sourceEditor->text());
}

void HTMLPreviewPane::installOutlinePreview()
{
    OutlinePreview::setFactory(
            [](QWidget *parent) { return std::make_unique<PaneOutlinePreview>(parent); });
}
