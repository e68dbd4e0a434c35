#include "mainwindow/zorvanwindow.h"

#include "foundation/hexception.h"
#include "project/outputwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QUrl>

ZorvanWindow *mainWindow = nullptr;

ZorvanWindow::ZorvanWindow(QWidget *parent)
    : QMainWindow(parent)
{
    if (!mainWindow)
        mainWindow = this;
}

ZorvanWindow::~ZorvanWindow()
{
    if (mainWindow == this)
        mainWindow = nullptr;
}

void ZorvanWindow::hideActiveMenu()
{
    // menuBar() would make a bar where there is none.
    auto *bar = qobject_cast<QMenuBar *>(menuWidget());
    QAction *active = bar ? bar->activeAction() : nullptr;
    if (active && active->menu())
        active->menu()->hide();
}

void ZorvanWindow::setUsesBigPixmaps(bool big)
{
    if (big == m_usesBigPixmaps)
        return;
    m_usesBigPixmaps = big;
    emit pixmapSizeChanged(big);
}

void ZorvanWindow::externalBrowserShowURL(const QString &link)
{
    if (link.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromUserInput(link));
}

void ZorvanWindow::locateBookmark(const Bookmark &)
{
    // Nothing to show it in without the host's editors.
}

void ZorvanWindow::showMessage(const QString &text)
{
    statusBar()->showMessage(text);
}

void ZorvanWindow::showNote(const QString &text)
{
    showMessage(text);
}

void ZorvanWindow::attachLog(QWidget *page, const QString &name, const QList<QAction *> &actions)
{
    if (!page)
        return;
    if (m_outputWindow)
        m_outputWindow->addView(name, page, actions);
    // Pages are any log widgets that offer these signals and slots, so they
    // are reached by name; a page without one simply gets no connection.
    const auto wire = [](QObject *sender, const char *signal, QObject *receiver,
                          const char *slot) {
        const QMetaObject *from = sender->metaObject();
        const QMetaObject *to = receiver->metaObject();
        if (from->indexOfSignal(QMetaObject::normalizedSignature(signal + 1)) >= 0
            && (to->indexOfSlot(QMetaObject::normalizedSignature(slot + 1)) >= 0
                || to->indexOfSignal(QMetaObject::normalizedSignature(slot + 1)) >= 0))
            QObject::connect(sender, signal, receiver, slot);
    };
    wire(page, SIGNAL(locateBookmark(Bookmark)), this, SLOT(locateBookmark(Bookmark)));
    wire(page, SIGNAL(message(QString)), this, SLOT(showMessage(QString)));
    // The status bar's own message slot stands in for the level-specific
    // ones until the IDE's status bar exists.
    wire(page, SIGNAL(error(QString)), statusBar(), SLOT(showMessage(QString)));
    wire(page, SIGNAL(warning(QString)), statusBar(), SLOT(showMessage(QString)));
    wire(page, SIGNAL(note(QString)), statusBar(), SLOT(showMessage(QString)));
    wire(this, SIGNAL(fileLinesChanged(Path, int, int)), page,
        SLOT(fileLinesChanged(Path, int, int)));
}

void ZorvanWindow::viewPackages()
{
    // The package pages come with the host's web views.
}

bool ZorvanWindow::closeSolution(const QString &)
{
    return false; // without the host there is no solution to close
}

void ZorvanWindow::linkClicked(const QString &link)
{
    if (link.isEmpty())
        return;
    const QUrl url = QUrl::fromUserInput(link);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
        || url.scheme() == QLatin1String("mailto")) {
        externalBrowserShowURL(link);
        return;
    }
    if (url.isLocalFile())
        QDesktopServices::openUrl(url);
}

QString ZorvanWindow::sessionSetting(const QString &name, const QString &defaultValue) const
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &entry : m_sessionSettings)
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    return defaultValue;
}

void ZorvanWindow::setSessionSetting(const QString &name, const QString &value)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString &entry : m_sessionSettings) {
        if (!entry.startsWith(prefix))
            continue;
        if (entry.mid(prefix.size()) == value)
            return;
        entry = prefix + value;
        emit sessionSettingChanged(name, value);
        return;
    }
    m_sessionSettings.append(prefix + value);
    emit sessionSettingChanged(name, value);
}

void ZorvanWindow::removeSessionSetting(const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    m_sessionSettings.removeIf([&prefix](const QString &entry) { return entry.startsWith(prefix); });
}

JavaScriptZorvanObject *ZorvanWindow::createPageScriptObject(ZorvanWebView *)
{
    return nullptr;
}

void ZorvanWindow::openSolution(const QString &path, bool)
{
    throw HException(tr("Cannot open %1: no project system.").arg(path));
}

void ZorvanWindow::reloadProject()
{
    throw HException(tr("No solution is open."));
}

void ZorvanWindow::setActiveProjectByName(const QString &) { }

QString ZorvanWindow::activeProjectName() const
{
    return QString();
}

QPixmap ZorvanWindow::fileTypePixmap(const QString &) const
{
    return QPixmap();
}

void activateActionByName(const QString &name)
{
    if (!mainWindow || name.isEmpty())
        return;
    const auto actions = mainWindow->findChildren<QAction *>(name);
    for (QAction *action : actions) {
        if (action->isEnabled()) {
            action->trigger();
            return;
        }
    }
}
