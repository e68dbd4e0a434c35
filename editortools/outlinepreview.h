// The outline window's preview page for HTML text. The web level installs a
// factory that makes its preview pane; without one the page is a read-only
// text browser.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

class OutlinePreview
{
public:
    virtual ~OutlinePreview();

    // The page; owned by the parent it was made under.
    virtual QWidget *widget() const = 0;
    virtual void setHtml(const QString &html) = 0;
    // What the page shows, as HTML or plain text.
    virtual QString html() const = 0;

    using Factory = std::function<std::unique_ptr<OutlinePreview>(QWidget *parent)>;
    // Installs (or with an empty function removes) the factory.
    static void setFactory(Factory factory);
    static std::unique_ptr<OutlinePreview> create(QWidget *parent);
};
