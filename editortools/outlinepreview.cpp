/*
 * Decides which page the outline's preview gets. create asks the installed factory first and falls
 * back to the text browser below when there is no factory or it returns null. The factory sits in
 * one function-local static that setFactory and create share.
 */
#include "editortools/outlinepreview.h"

#include <QPointer>
#include <QTextBrowser>

namespace {

OutlinePreview::Factory &installedFactory()
{
    static OutlinePreview::Factory factory;
    return factory;
}

class TextBrowserPreview : public OutlinePreview
{
public:
    explicit TextBrowserPreview(QWidget *parent)
        : m_browser(new QTextBrowser(parent))
    {
        m_browser->setReadOnly(true);
        // A preview of a file the user edits never leaves for its links.
        m_browser->setOpenLinks(false);
    }
    QWidget *widget() const override { return m_browser; }
    void setHtml(const QString &html) override
    {
        m_html = html;
        if (m_browser)
            m_browser->setHtml(html);
    }
    QString html() const override { return m_html; }

private:
    // The parent widget owns the browser and may delete it first; the guarded pointer then turns
    // null and setHtml updates just m_html.
    QPointer<QTextBrowser> m_browser;
    QString m_html;
};

} // namespace

OutlinePreview::~OutlinePreview() = default;

void OutlinePreview::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

std::unique_ptr<OutlinePreview> OutlinePreview::create(QWidget *parent)
{
    if (installedFactory())
        if (std::unique_ptr<OutlinePreview> page = installedFactory()(parent))
            return page;
    return std::make_unique<TextBrowserPreview>(parent);
}
