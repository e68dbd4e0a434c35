// The Help menu and the web browser window's commands: context help, the
// help home page and contents, the support pages and report, going back and
// forward through the pages shown, the text size and the browser's context
// menu. Every page goes through the link dispatch.

#include "ide/idewindow.h"

#include "editor/codeedit.h"
#include "gui/zorvanpopupmenu.h"
#include "help/helpcontentswindow.h"
#include "help/helpsystem.h"
#include "help/helptextsize.h"
#include "ide/productaddresses.h"
#include "ide/webbrowserwindow.h"
#include "mainwindow/guibuilder.h"
#include "settings/environmentpropertyvalue.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QStatusBar>
#include <QTextStream>

#include <memory>

namespace {

int textSize()
{
    return helpTextSizeOption()->toInt();
}

} // namespace

// Walks up from the focus widget twice. The first pass looks for a help() slot, and the nearest
// widget having one handles the request alone. Only if none has one does the second pass build a
// page address from object names; without a "$" name on the way up, nothing happens.
void IdeWindow::helpHelpClicked()
{
    QWidget *focus = QApplication::focusWidget();
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        const QMetaObject *meta = widget->metaObject();
        const int index = meta->indexOfSlot("help()");
        if (index >= 0) {
            meta->method(index).invoke(widget);
            return;
        }
    }
    QString anchor;
    for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        // Only the innermost "#" name is kept. A focus widget "#tabs" inside "$editor" opens
        // "editor.htm#tabs" in the home page's folder; the name keeps its "#" because that also
        // starts the fragment.
        if (name.startsWith(QLatin1Char('#')) && anchor.isEmpty())
            anchor = name;
        if (name.startsWith(QLatin1Char('$'))) {
            const QString folder = QFileInfo(helpHomePageUrl()).path();
            focusURL(folder + QLatin1Char('/') + name.mid(1) + QStringLiteral(".htm") + anchor);
            return;
        }
    }
}

// Selects the contents entry of the page shown last, as showPage() left it in m_currentUrl.
void IdeWindow::helpSyncContents()
{
    if (HelpContentsWindow *contents = helpContentsWindow())
        contents->selectTopicByUrl(m_currentUrl);
}

void IdeWindow::helpReload()
{
    if (HelpSystem *help = helpSystem())
        help->initialize();
    helpSyncContents();
}

void IdeWindow::helpFAQClicked()
{
    externalBrowserShowURL(helpKeyUrl(QStringLiteral("faq")));
}

void IdeWindow::helpSuggestionClicked()
{
    externalBrowserShowURL(helpKeyUrl(QStringLiteral("suggestion")));
}

void IdeWindow::helpSupportClicked()
{
    externalBrowserShowURL(helpKeyUrl(QStringLiteral("support")));
}

void IdeWindow::helpSupportReportClicked()
{
    QString report;
    QTextStream stream(&report);
    // The whole text is gathered before an editor is made, so a report that fails leaves no empty
    // document behind.
    if (!writeSupportReport(stream))
        return;
    stream.flush();
    CodeEdit *edit = newTextEditor(QStringLiteral("Report%1.txt"));
    if (!edit)
        return;
    edit->setText(report);
    edit->setModified();
    setDebugState(0);
    // The report is an unsaved file: say where it is and what it is for.
    const QString told = tr("The support report is in %1: save it and send it to support.")
                             .arg(edit->fileName().toString());
    statusBar()->showMessage(told);
    emit message(told);
}

void IdeWindow::helpHomePageClicked()
{
    externalBrowserShowURL(QString::fromLatin1(ProductAddresses::homePage));
}

// The back list holds its newest page first, the forward list its newest last. After A, B and C
// the back list is [B, A]; going back makes B current, leaves [A] and puts C at the end of the
// forward list. With nothing to go back to, the current page is shown again.
void IdeWindow::browseBack()
{
    if (!m_backHistory.isEmpty()) {
        m_forwardHistory.append(m_currentUrl);
        // Must be set before focusURL(): showPage() records history only when the link differs
        // from m_currentUrl, and would otherwise clear the forward list just filled.
        m_currentUrl = m_backHistory.takeFirst();
    }
    focusURL(m_currentUrl);
}

void IdeWindow::browseForward()
{
    if (!m_forwardHistory.isEmpty()) {
        m_backHistory.prepend(m_currentUrl);
        m_currentUrl = m_forwardHistory.takeLast();
        focusURL(m_currentUrl);
    }
    // focusURL() refreshes the actions itself, so this call matters when the forward list was
    // empty and no page was followed.
    updateBrowseActions();
}

void IdeWindow::browseRefresh()
{
    focusURL(m_currentUrl);
}

void IdeWindow::browseHome()
{
    focusURL(helpHomePageUrl());
}

// Prefers the link under the pointer, kept by linkHighlighted(), to the current page. A relative
// link is joined to the page's folder: "b.htm" on "/doc/a.htm" becomes "/doc/b.htm".
void IdeWindow::browseOpenExternal()
{
    if (m_highlightedLink.isEmpty()) {
        externalBrowserShowURL(m_currentUrl);
        return;
    }
    QString address = m_highlightedLink;
    if (QUrl(address).scheme().isEmpty() && QDir::isRelativePath(address)) {
        // A bare path has no scheme, so it must become a file URL here for isLocalFile() below to
        // recognise it.
        const QUrl current = m_currentUrl.startsWith(QLatin1Char('/'))
                ? QUrl::fromLocalFile(m_currentUrl)
                : QUrl(m_currentUrl);
        const QString folder = current.isLocalFile()
                ? QFileInfo(current.toLocalFile()).absolutePath()
                : current.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).toString();
        address = folder + QLatin1Char('/') + address;
    }
    externalBrowserShowURL(address);
}

void IdeWindow::setWebBrowserTextSize(int size)
{
    helpTextSizeOption()->setValue(size);
}

void IdeWindow::browseSmallestTextSize() { setWebBrowserTextSize(0); }
void IdeWindow::browseSmallerTextSize() { setWebBrowserTextSize(1); }
void IdeWindow::browseMediumTextSize() { setWebBrowserTextSize(2); }
void IdeWindow::browseLargerTextSize() { setWebBrowserTextSize(3); }
void IdeWindow::browseLargestTextSize() { setWebBrowserTextSize(4); }

void IdeWindow::browseIncreaseTextSize()
{
    // Wraps round within the sizes 0 to 4: the step after 4 is 0.
    setWebBrowserTextSize((textSize() + 1) % 5);
}

void IdeWindow::browseDecreaseTextSize()
{
    // Adding 4 is one step down modulo 5 without a negative operand: 3 gives 2, and 0 wraps to 4.
    setWebBrowserTextSize((textSize() + 4) % 5);
}

void IdeWindow::webClearHistory()
{
    m_backHistory.clear();
    m_forwardHistory.clear();
    // With no current page, the next one shown puts nothing on the back list.
    m_currentUrl = QString();
    updateBrowseActions();
}

void IdeWindow::viewWebBrowser()
{
    focusWindow(webBrowserWindow());
}

void IdeWindow::showDashboard()
{
    if (QWidget *dashboard = dashboardWindow())
        showWindow(dashboard);
}

void IdeWindow::webBrowserContextMenuRequested(const QPoint &point)
{
    // exec() returns once the menu is closed, so the pointer can delete the menu at the end of
    // this call.
    const std::unique_ptr<ZorvanPopupMenu> menu = std::make_unique<ZorvanPopupMenu>(this);
    if (guiBuilder)
        guiBuilder->populate(menu.get(), QStringLiteral("BrowserContextMenu"));
    ZorvanPopupMenu::removeAccels(menu.get());
    menu->exec(point);
}
