/*
 * Loads a page by address or from HTML text into a web view and keeps what later events of that
 * page need: its origin for the links, and whether the header is wanted and follows the page's
 * title. A click then either scrolls within the page or goes to the main window marked with that
 * origin. Searches go from the find bar through one helper to the engine, whose outcome comes back
 * by signal. The text size setting drives both the zoom and the checked size command.
 */
#include "help/helpview.h"

#include "gui/qt3/q3action.h"
#include "help/contentslistviewitem.h"
#include "help/helpcontentswindow.h"
#include "help/helpfindwidget.h"
#include "help/helpheader.h"
#include "help/helpsystem.h"
#include "settings/environmentsettings.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "web/htmlview.h"
#include "web/webschemes.h"
#include "web/zorvanwebpage.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>

#include <array>

namespace {

// The find bits of a search: backward 1 and case-sensitive 2 reach the
// engine; it always wraps (4) and highlights every match (8).
enum FindBits { Backward = 1, CaseSensitive = 2, Wrap = 4, HighlightAll = 8 };

// The position is the text size: settingChanged checks entry i when the size is i, so the order
// must stay smallest to largest.
const std::array<const char *, 5> TextSizeActions = {
    "browseSmallestTextSize", "browseSmallerTextSize", "browseMediumTextSize",
    "browseLargerTextSize", "browseLargestTextSize",
};

// The URL an address is loaded as: a plain path is a local file, and what
// follows its first '#' the anchor (the form links and context help use).
QUrl webUrl(const QString &address)
{
    const QUrl url(address);
    // The second test keeps Windows paths local: "C:/help/a.htm" parses with the scheme "c" but is
    // an absolute path there.
    if (!url.scheme().isEmpty() && !QDir::isAbsolutePath(address))
        return url;
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    // The anchor is cut off first because fromLocalFile would take the '#' as part of the file
    // name: "/d/a.htm#x" becomes the file /d/a.htm with fragment x.
    QUrl file = QUrl::fromLocalFile(hash < 0 ? address : address.left(hash));
    if (hash >= 0)
        file.setFragment(address.mid(hash + 1));
    return file;
}

// Only the IDE's installed help is trusted to run commands from its links:
// a downloaded page saved anywhere else, or a package's document, is not.
bool trustedAddress(const QString &address)
{
    // Converted as showUrl converts it for loading, so the verdict is on the same URL; an empty
    // address, as for HTML text without a base, gives false.
    return !address.isEmpty() && isOwnPageUrl(webUrl(address));
}

// The HTML with a base element for the address, after any document type
// declaration so that the page keeps its rendering mode.
QString withBase(const QString &html, const QUrl &base)
{
    if (base.isEmpty())
        return html;
    const QString element = QStringLiteral("<base href=\"%1\">")
                                    .arg(base.toString(QUrl::FullyEncoded).toHtmlEscaped());
    qsizetype at = 0;
    // Leading white space is tolerated. For "<!DOCTYPE html><p>" the '>' is at 14, so the element
    // goes in at 15; without a declaration, or without its '>', it goes in front.
    const QString start = html.left(64).trimmed();
    if (start.startsWith(QLatin1String("<!doctype"), Qt::CaseInsensitive)) {
        const qsizetype end = html.indexOf(QLatin1Char('>'));
        at = end < 0 ? 0 : end + 1;
    }
    return html.left(at) + element + html.mid(at);
}

} // namespace

HelpView::HelpView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new HelpHeader(this);
    m_header->hide();
    m_view = new HTMLView(this);
    m_find = new HelpFindWidget(this);
    m_find->hide();
    layout->addWidget(m_header);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_find);

    connect(m_find, &HelpFindWidget::find, this, &HelpView::findString);
    connect(m_find, &HelpFindWidget::findNext, this, &HelpView::findNextString);
    connect(m_find, &HelpFindWidget::findPrevious, this, &HelpView::findPreviousString);
    connect(m_view->zorvanPage(), &ZorvanWebPage::linkClicked, this, &HelpView::pageLinkClicked);
    connect(m_view->page(), &QWebEnginePage::findTextFinished, this,
            [this](const QWebEngineFindTextResult &result) { m_lastFind = result; });
    // A page's title can arrive after showUrl or showHtml has returned, so the header is updated
    // again unless the caller gave a title.
    connect(m_view, &QWebEngineView::titleChanged, this, [this] {
        if (m_followPageTitle)
            showTitle(pageTitle(), m_header->path(), m_headerWanted);
    });
    connect(m_header, &HelpHeader::linkClicked, this, [](const QString &address) {
        if (mainWindow)
            mainWindow->linkClicked(address, LinkOrigin::Trusted);
    });
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
                &HelpView::settingChanged);
    settingChanged(textSizeKey());
}

HelpView::~HelpView() = default;

void HelpView::showTitle(const QString &title, const QStringList &path, bool inContents)
{
    if (!inContents || title.isEmpty()) {
        m_header->hide();
        return;
    }
    m_header->setTitle(title);
    m_header->setPath(path);
    m_header->show();
}

void HelpView::showUrl(const QString &address, const QString &title)
{
    m_currentUrl = address;
    m_largeHtml.reset();
    HelpContentsWindow *contents = helpContentsWindow();
    ContentsListViewItem *item = contents ? contents->itemForUrl(address) : nullptr;
    m_trusted = trustedAddress(address);
    m_view->load(webUrl(address));
    m_headerWanted = item != nullptr;
    m_followPageTitle = title.isEmpty();
    const QStringList path = item ? contents->contentsPath(item) : QStringList();
    showTitle(title.isEmpty() ? pageTitle() : title, path, m_headerWanted);
}

void HelpView::showHtml(const QString &html, const QString &title, const QString &baseAddress)
{
    m_currentUrl.clear();
    const QUrl base = baseAddress.isEmpty() ? QUrl() : webUrl(baseAddress);
    m_trusted = trustedAddress(baseAddress);
    const QByteArray utf8 = html.toUtf8();
    if (utf8.size() <= DirectHtmlLimit) {
        m_largeHtml.reset();
        m_view->setHtml(html, base);
    } else {
        // The engine refuses text beyond its limit: the page comes from a
        // file only this user can read, removed with the next page.
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                                     + QStringLiteral("/zorvan-help-XXXXXX.html"));
        if (file->open()) {
            // setHtml takes the base as an argument, but a loaded file would resolve relative
            // links against the temporary folder, so the base is written into the text.
            file->write(withBase(html, base).toUtf8());
            // The engine opens the file by name, so the text must have left this object's buffer
            // before the load.
            file->flush();
            m_view->load(QUrl::fromLocalFile(file->fileName()));
            // Kept as a member because the load goes on after this method returns and destroying
            // the object deletes the file; the assignment also deletes the one before.
            m_largeHtml = std::move(file);
        } else {
            emit message(tr("Cannot show the page: %1").arg(file->errorString()));
        }
    }
    QStringList path;
    if (!baseAddress.isEmpty())
        if (HelpContentsWindow *contents = helpContentsWindow())
            if (ContentsListViewItem *item = contents->itemForUrl(baseAddress))
                path = contents->contentsPath(item);
    // Unlike with showUrl, the header is wanted even when the base is not in the contents; the
    // path is then empty.
    m_headerWanted = true;
    m_followPageTitle = title.isEmpty();
    showTitle(title.isEmpty() ? pageTitle() : title, path, true);
}

QString HelpView::pageTitle() const
{
    // The engine names a page without a title by its address.
    const QString title = m_view->title();
    // An empty result makes showTitle hide the header. The address is compared in both its full
    // and its display form.
    if (title.startsWith(QLatin1String("data:")) || title == QLatin1String("about:blank")
        || title == m_view->url().toString()
        || title == m_view->url().toDisplayString())
        return QString();
    return title;
}

void HelpView::pageLinkClicked(const QUrl &url)
{
    // A move to an anchor of the page shown stays in the view.
    const QUrl shown = m_view->url();
    if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == shown.adjusted(QUrl::RemoveFragment)) {
        const QString anchor = url.fragment(QUrl::FullyDecoded);
        // JSON quoting makes the anchor a valid script string even when it holds quotes or
        // backslashes. The array is there because a JSON document is built from an array or
        // object; the script takes element 0.
        const QString quoted = QString::fromUtf8(
                QJsonDocument(QJsonArray { anchor }).toJson(QJsonDocument::Compact));
        m_view->page()->runJavaScript(
                QStringLiteral("(function(a){var e=document.getElementById(a)||"
                               "document.getElementsByName(a)[0];if(e)e.scrollIntoView();})(%1[0])")
                        .arg(quoted));
        return;
    }
    if (mainWindow)
        mainWindow->linkClicked(HTMLView::linkText(url),
                                m_trusted ? LinkOrigin::Trusted : LinkOrigin::Untrusted);
}

QString HelpView::findText() const
{
    // With the bar hidden the text counts as empty, whatever its box still holds, so find shows
    // the bar before it searches.
    return !m_find->isHidden() ? m_find->lineEdit()->text() : QString();
}

void HelpView::searchPage(const QString &text, int flags)
{
    QWebEnginePage::FindFlags engineFlags;
    if (flags & Backward)
        engineFlags |= QWebEnginePage::FindBackward;
    if (flags & CaseSensitive)
        engineFlags |= QWebEnginePage::FindCaseSensitively;
    m_view->findText(text, engineFlags);
}

void HelpView::find()
{
    m_find->show();
    m_find->activateWindow();
    m_find->lineEdit()->setFocus();
    m_find->lineEdit()->selectAll();
    // Runs findString through the connection made in the constructor, so text left in the box is
    // searched at once.
    emit m_find->find();
}

void HelpView::findString()
{
    const QString text = findText();
    // The empty search ends the old highlighting; the engine keeps the last
    // match selected, so the page drops its selection itself.
    searchPage(QString(), HighlightAll);
    if (text.isEmpty()) {
        m_view->page()->runJavaScript(QStringLiteral("window.getSelection().removeAllRanges()"));
        return;
    }
    const int caseBit = m_find->caseSensitiveBox()->isChecked() ? CaseSensitive : 0;
    searchPage(text, Wrap | caseBit);
}

void HelpView::findNextString()
{
    const int caseBit = m_find->caseSensitiveBox()->isChecked() ? CaseSensitive : 0;
    // Unlike findString this sends no empty search first, so the engine goes on from the current
    // match.
    searchPage(findText(), Wrap | caseBit);
}

void HelpView::findPreviousString()
{
    const int caseBit = m_find->caseSensitiveBox()->isChecked() ? CaseSensitive : 0;
    searchPage(findText(), Backward | Wrap | caseBit);
}

void HelpView::setHelpTextSize(int size)
{
    // Multiplied from the base each time, not from the current zoom, so repeated changes do not
    // add up: base 1.2 at size 3 gives 1.2 * 1.5 = 1.8.
    m_view->setZoomFactor(m_view->baseZoomFactor() * textSizeFactor(size));
}

void HelpView::settingChanged(const QString &name)
{
    if (name != textSizeKey())
        return;
    bool ok = false;
    int size = textSizeOption()->value().toInt(&ok);
    // -1 gives the factor 1.0 and matches no command, so the loop below turns each one off.
    if (!ok)
        size = -1;
    setHelpTextSize(size);
    for (int i = 0; i < int(TextSizeActions.size()); ++i)
        if (Q3Action *action = mainWindowCommand(TextSizeActions[size_t(i)]))
            action->setOn(i == size);
}
