#include "web/javascriptzorvanobject.h"

#include "foundation/hexception.h"
#include "foundation/xml/macroexpander.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "web/webschemes.h"
#include "web/zorvanwebview.h"

namespace {

EnvironmentPropertyValue *environmentOption(const QString &name)
{
    if (!environmentSettings)
        return nullptr;
    return dynamic_cast<EnvironmentPropertyValue *>(environmentSettings->option(name));
}

ProjectElement *loadedSolution()
{
    return projectSystem ? projectSystem->solution() : nullptr;
}

} // namespace

// Counts a modal method's run, so that the object outlives it even when the
// page moves on meanwhile.
class JavaScriptZorvanObject::ModalCall
{
public:
    explicit ModalCall(JavaScriptZorvanObject *object) : m_object(object) { ++m_object->m_modalDepth; }
    ~ModalCall()
    {
        if (--m_object->m_modalDepth == 0 && m_object->m_deletePending)
            m_object->deleteLater();
    }
    ModalCall(const ModalCall &) = delete;
    ModalCall &operator=(const ModalCall &) = delete;

private:
    JavaScriptZorvanObject *m_object;
};

JavaScriptZorvanObject::JavaScriptZorvanObject(QObject *parent)
    : QObject(parent)
{
}

JavaScriptZorvanObject::~JavaScriptZorvanObject()
{
    // The page that asked is gone: its boxes stay for the user to close,
    // but the view takes input again.
    if (m_openBoxes > 0 && m_heldView)
        m_heldView->setEnabled(true);
}

ZorvanWebView *JavaScriptZorvanObject::view() const
{
    return qobject_cast<ZorvanWebView *>(parent());
}

void JavaScriptZorvanObject::deleteWhenIdle()
{
    if (m_modalDepth == 0) {
        delete this;
        return;
    }
    // Out of the view's hands, so that the view may go while the method is
    // still on the stack.
    m_deletePending = true;
    setParent(nullptr);
}

bool JavaScriptZorvanObject::isModalMethod(const QByteArray &name)
{
    return name == "openSolution" || name == "reloadSolution" || name == "showWarningMessageBox"
            || name == "showErrorMessageBox";
}

bool JavaScriptZorvanObject::pageAllowed() const
{
    // An object outside a view is driven from C++ only.
    const ZorvanWebView *webView = view();
    return !webView || webView->showsOwnPage();
}

QString JavaScriptZorvanObject::getEnvironmentSetting(const QString &name)
{
    if (!pageAllowed())
        return QString();
    EnvironmentPropertyValue *option = environmentOption(name);
    return option ? option->value() : QString();
}

void JavaScriptZorvanObject::setEnvironmentSetting(const QString &name, const QString &value)
{
    if (!pageAllowed())
        return;
    if (EnvironmentPropertyValue *option = environmentOption(name))
        option->setValue(value);
}

QString JavaScriptZorvanObject::getUserSetting(const QString &name)
{
    if (!pageAllowed() || !environmentSettings)
        return QString();
    return environmentSettings->userSetting(name);
}

void JavaScriptZorvanObject::setUserSetting(const QString &name, const QString &value)
{
    if (pageAllowed() && environmentSettings)
        environmentSettings->setUserSetting(name, value);
}

void JavaScriptZorvanObject::removeUserSetting(const QString &name)
{
    if (pageAllowed() && environmentSettings)
        environmentSettings->removeUserSetting(name);
}

QString JavaScriptZorvanObject::getSessionSetting(const QString &name)
{
    if (!pageAllowed() || !mainWindow)
        return QString();
    return mainWindow->sessionSetting(name, QString());
}

void JavaScriptZorvanObject::setSessionSetting(const QString &name, const QString &value)
{
    if (pageAllowed() && mainWindow)
        mainWindow->setSessionSetting(name, value);
}

void JavaScriptZorvanObject::removeSessionSetting(const QString &name)
{
    if (pageAllowed() && mainWindow)
        mainWindow->removeSessionSetting(name);
}

QString JavaScriptZorvanObject::getSystemMacro(const QString &name)
{
    if (!pageAllowed())
        return QString();
    const MacroMap &macros = MacroExpander::instance()->systemMacros;
    const auto it = macros.constFind(name);
    return it == macros.cend() ? QString() : it.value();
}

QString JavaScriptZorvanObject::getGlobalMacro(const QString &name)
{
    return pageAllowed() ? lookupGlobalMacro(name) : QString();
}

void JavaScriptZorvanObject::setGlobalMacro(const QString &name, const QString &value)
{
    if (!pageAllowed())
        return;
    MacroMap &macros = MacroExpander::instance()->globalMacros;
    if (value.isEmpty())
        macros.remove(name);
    else
        macros.insert(name, value);
}

QString JavaScriptZorvanObject::replaceMacros(const QString &string)
{
    if (!pageAllowed())
        return QString();
    return MacroExpander::instance()->expand(string, MacroMap(), true, true);
}

bool JavaScriptZorvanObject::openSolution(const QString &filename, bool clearBuildLog)
{
    if (!pageAllowed() || !mainWindow)
        return false;
    ModalCall call(this);
    try {
        mainWindow->openSolution(filename, clearBuildLog);
    } catch (const HException &) {
        // The page is told only that it failed; the main window has
        // reported the reason to the user.
        return false;
    }
    return true;
}

bool JavaScriptZorvanObject::reloadSolution()
{
    if (!pageAllowed() || !mainWindow)
        return false;
    ModalCall call(this);
    try {
        mainWindow->reloadProject();
    } catch (const HException &) {
        // As for openSolution: the reason went to the user, not the page.
        return false;
    }
    return true;
}

bool JavaScriptZorvanObject::setSolutionAttribute(const QString &name, const QString &value)
{
    ProjectElement *solution = loadedSolution();
    if (!pageAllowed() || !solution)
        return false;
    solution->properties.insert(name, value);
    solution->modified = true;
    return true;
}

QString JavaScriptZorvanObject::getSolutionAttribute(const QString &name)
{
    const ProjectElement *solution = loadedSolution();
    if (!pageAllowed() || !solution)
        return QString();
    return solution->property(name);
}

bool JavaScriptZorvanObject::setActiveProject(const QString &name)
{
    if (!pageAllowed() || !mainWindow)
        return false;
    try {
        mainWindow->setActiveProjectByName(name);
        return mainWindow->activeProjectName() == name;
    } catch (const HException &) {
        // The page only learns that the project did not become active.
        return false;
    }
}

QString JavaScriptZorvanObject::getActiveProject()
{
    if (!pageAllowed() || !mainWindow)
        return QString();
    return mainWindow->activeProjectName();
}

void JavaScriptZorvanObject::activateAction(const QString &name)
{
    if (pageAllowed())
        activateActionByName(name);
}

void JavaScriptZorvanObject::openURL(const QString &url)
{
    if (pageAllowed() && mainWindow)
        mainWindow->linkClicked(url);
}

void JavaScriptZorvanObject::closeWindow(int status)
{
    if (pageAllowed())
        emit closeWindowRequested(status);
}

bool JavaScriptZorvanObject::showWarningMessageBox(const QString &heading, const QString &message)
{
    return showMessageBox(ZorvanMessageBox::Warning, heading, message);
}

bool JavaScriptZorvanObject::showErrorMessageBox(const QString &heading, const QString &message)
{
    return showMessageBox(ZorvanMessageBox::Error, heading, message);
}

bool JavaScriptZorvanObject::showMessageBox(int level, const QString &heading,
                                            const QString &message)
{
    if (!pageAllowed())
        return false;
    ModalCall call(this);
    return ZorvanMessageBox::popup(level, mainWindow, QString(), heading, message,
                                   ZorvanDialog::Ok)
            == ZorvanDialog::Ok;
}

int JavaScriptZorvanObject::openMessageBox(int level, const QString &heading,
                                           const QString &message)
{
    if (!pageAllowed()
        || (level != ZorvanMessageBox::Warning && level != ZorvanMessageBox::Error))
        return 0;
    const int ticket = ++m_lastTicket;
    if (m_openBoxes++ == 0) {
        m_heldView = view();
        if (m_heldView)
            m_heldView->setEnabled(false);
    }
    QPointer<JavaScriptZorvanObject> self = this;
    QWidget *parent = mainWindow ? static_cast<QWidget *>(mainWindow)
                                 : (m_heldView ? m_heldView->window() : nullptr);
    ZorvanMessageBox::showModeless(
            [self, ticket](int code) {
                if (!self)
                    return;
                self->messageBoxClosed();
                emit self->messageBoxAnswered(ticket, code == ZorvanDialog::Ok);
            },
            level, parent, QString(), heading, message, ZorvanDialog::Ok);
    return ticket;
}

void JavaScriptZorvanObject::messageBoxClosed()
{
    if (--m_openBoxes == 0 && m_heldView) {
        m_heldView->setEnabled(true);
        m_heldView.clear();
    }
}
