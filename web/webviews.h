// The views on the web engine as the rest of the library makes and drives
// them. The engine is most of what loading the library would cost (about
// four fifths of its relocations), so the views live in a library of their
// own, libzorvan_webengine.so beside this one, that no level links: it is
// loaded when the first view is made, or by registerWebSchemes() for a host
// that wants the engine set up before its application object.
#pragma once

#include <QString>

class QWidget;

// The help and web page reader (the help view): a page with a header that
// names it in the help contents, and a find bar.
class HelpPage
{
public:
    virtual ~HelpPage() = default;

    // The page's widget (the object itself).
    virtual QWidget *widget() = 0;
    // Shows a page: a plain path as a local file, an address with a scheme
    // as given. The title is the page's own when empty.
    virtual void showUrl(const QString &address, const QString &title = QString()) = 0;
    // Shows HTML text whose relative links go from the base address.
    virtual void showHtml(const QString &html, const QString &title = QString(),
                          const QString &baseAddress = QString()) = 0;
};

// A panel of HTML fragments that runs no script (the package manager's
// texts from catalogues): the body is wrapped in a page styled with the
// widget's font and the panel's style sheet.
class HtmlPanel
{
public:
    virtual ~HtmlPanel() = default;

    // The panel's widget (the object itself).
    virtual QWidget *widget() = 0;
    virtual void setStyleSheetText(const QString &css) = 0;
    virtual void setBodyHtml(const QString &bodyHtml) = 0;
};

// Makes the views. Each is a widget owned by its parent.
class WebViews
{
public:
    virtual ~WebViews() = default;

    virtual HelpPage *createHelpPage(QWidget *parent) = 0;
    virtual HtmlPanel *createHtmlPanel(QWidget *parent) = 0;

    // The process's maker, loading the web engine's library on the first
    // call (which registers the engine's schemes). When the library cannot
    // be loaded, views are plain text browsers and loadError() says why.
    static WebViews &instance();
    static QString loadError();
};
