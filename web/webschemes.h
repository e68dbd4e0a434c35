// The web engine's schemes of the IDE and the rule that says which pages are
// the IDE's own (and so may reach the IDE through the page bridge).
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The scheme that serves the static pages: a static match of any URL is
// redirected to it, carrying the original URL.
inline constexpr char InternalScheme[] = "zorvan-static";
// Pages built in memory from downloaded data (the package pages). They run
// no script: their text comes from catalogues, not from the IDE.
inline constexpr char DynamicScheme[] = "dynamic";

// The IDE's command links ("action:ViewOutput", "qk://install-package/x"):
// known to the engine, so that a click on one reaches the page's navigation
// check (and from there the link dispatcher, which asks before a page that
// is not own runs one) instead of the desktop's handler. They never load.
bool isCommandScheme(const QString &scheme);

// Loads the web engine's views now and registers the schemes with the
// engine, for a host that wants the engine set up before its application
// object. Without it the engine is loaded, and the schemes registered, when
// the first view is made (web/webviews.h); the engine takes registrations
// until its first page exists.
void registerWebSchemes();

// Fills the title and body of the dynamic page of the address; both start
// empty. The body is HTML, the title plain text.
using DynamicPageProvider = std::function<void(const QUrl &address, QString &title, QString &body)>;
// The provider of the dynamic pages of one host ("packages"); an empty
// provider removes the host. A host without provider serves empty pages.
void registerDynamicPages(const QString &host, const DynamicPageProvider &provider);
// The whole document of a dynamic address: a policy that forbids every
// script first in its head, the escaped title, the installation's three
// style sheets, and the body inside div#kmt-content.
QString dynamicPageDocument(const QUrl &address);

// The internal address that serves the static page of the original URL, and
// back; the latter is empty for any other URL.
QUrl internalPageUrl(const QUrl &original);
QUrl originalUrlOfInternalPage(const QUrl &internal);

// Own pages: the internal scheme, and local files below the installation
// directory but outside the packages directory (the system macro
// "PackagesDir"), whose pages come from elsewhere. Remote pages, other files,
// HTML given as text and dynamic pages are not own.
bool isOwnPageUrl(const QUrl &url);

// The folders of that rule for a page's own script: a file is own when it
// lies in one of inside and none of outside. Each folder is given as set and,
// when it differs, through its symbolic links resolved.
struct OwnPageFolders
{
    QStringList inside;
    QStringList outside;
};
OwnPageFolders ownPageFolders();
