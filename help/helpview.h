// The widget in which help pages are read: a web view with a header that
// names the page and its place in the help contents, and a find bar. Links
// clicked in a page go to the main window, marked untrusted when the page
// was not the IDE's own (dynamic package pages, web pages, HTML text);
// moves within the page stay in the view.
#pragma once

#include "help/helptextsize.h"
#include "web/webviews.h"

#include <QPoint>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>
#include <QWebEngineFindTextResult>
#include <QWidget>

#include <memory>

class EnvironmentPropertyValue;
class HelpFindWidget;
class HelpHeader;
class HTMLView;

class HelpView : public QWidget, public HelpPage
{
    Q_OBJECT
public:
    explicit HelpView(QWidget *parent = nullptr);
    ~HelpView() override;

    // The engine takes HTML text up to this size directly; larger text is
    // shown from a private temporary file.
    static constexpr qsizetype DirectHtmlLimit = 2 * 1024 * 1024 - 4096;

    // Shows a page: a plain path as a local file, an address with a scheme as
    // given. The header shows when the page is in the help contents.
    void showUrl(const QString &address, const QString &title = QString()) override;
    // Shows HTML text whose relative links go from the base address.
    void showHtml(const QString &html, const QString &title = QString(),
                  const QString &baseAddress = QString()) override;
    QWidget *widget() override { return this; }

    QString currentUrl() const { return m_currentUrl; }
    HTMLView *webView() const { return m_view; }
    HelpHeader *header() const { return m_header; }
    HelpFindWidget *findWidget() const { return m_find; }
    // The outcome of the last search of the page.
    QWebEngineFindTextResult lastFindResult() const { return m_lastFind; }
    // Whether links of the page shown are trusted.
    bool pageTrusted() const { return m_trusted; }

    // The option of the help text size (0 smallest to 4 largest, default 2),
    // made on first use when the host has not registered one.
    static EnvironmentPropertyValue *textSizeOption() { return helpTextSizeOption(); }
    static QString textSizeKey() { return helpTextSizeKey(); }
    // The zoom of a text size, relative to the view's base zoom.
    static double textSizeFactor(int size) { return helpTextSizeFactor(size); }

signals:
    void message(const QString &text);
    void linkClicked(const QString &link);
    void highlighted(const QString &link);
    void contextMenuRequested(const QPoint &point);

public slots:
    void find();
    void setHelpTextSize(int size);
    void settingChanged(const QString &name);
    void findString();
    void findNextString();
    void findPreviousString();

private:
    void pageLinkClicked(const QUrl &url);
    void searchPage(const QString &text, int flags);
    void showTitle(const QString &title, const QStringList &path, bool inContents);
    QString findText() const;
    QString pageTitle() const;

    QString m_currentUrl;
    HelpHeader *m_header;
    HTMLView *m_view;
    HelpFindWidget *m_find;
    // The title follows the page's own when none was given.
    bool m_followPageTitle = false;
    bool m_headerWanted = false;
    bool m_trusted = true;
    QWebEngineFindTextResult m_lastFind;
    std::unique_ptr<QTemporaryFile> m_largeHtml;
};
