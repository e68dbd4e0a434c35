/*
 * Shows a web page in a dialog whose place and size wait for the first load to finish, because the
 * size of the contents may count in them. initialLayoutCompleted() then computes the geometry from
 * the properties and, for a named dialog that asks for it, the stored rectangle, which
 * closeEvent() writes back. Until m_laidOut is set, a close requested by the page's script is only
 * noted; it is carried out when the load ends.
 */
#include "web/zorvanwebviewdialog.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "web/javascriptzorvanobject.h"
#include "web/zorvanwebview.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>

namespace {

// The inspector's share of the dialog when it first opens.
constexpr int InspectorHeight = 240;

// The virtual geometry spans the sibling screens too; without a screen the rectangle is null.
QRect wholeDesktop(const QScreen *screen)
{
    return screen ? screen->virtualGeometry() : QRect();
}

} // namespace

ZorvanWebViewDialog::ZorvanWebViewDialog(const QUrl &url, QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_webView(new ZorvanWebView(this))
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    // Connected before load() below, since the view makes the script object while it accepts a
    // navigation.
    connect(m_webView, &ZorvanWebView::javaScriptZorvanObjectCreated, this,
            &ZorvanWebViewDialog::javaScriptZorvanObjectCreated);
    connect(m_webView, &QWebEngineView::titleChanged, this, &QWidget::setWindowTitle);
    setLayout(layout);
    // The first load lays the dialog out whether it succeeded or not, so a
    // page that fails never leaves an invisible modal window behind.
    connect(m_webView->page(), &QWebEnginePage::loadFinished, this,
            &ZorvanWebViewDialog::initialLayoutCompleted);
    m_webView->load(url);
}

ZorvanWebViewDialog::~ZorvanWebViewDialog() = default;

// A dialog named Welcome keeps its rectangle under Environment/WebViewDialogs/Welcome/Geometry.
QString ZorvanWebViewDialog::geometryOptionName(const QString &dialogName)
{
    return QStringLiteral("Environment/WebViewDialogs/") + dialogName + QStringLiteral("/Geometry");
}

void ZorvanWebViewDialog::initialLayoutCompleted()
{
    // loadFinished comes again for later navigations, which must not move or resize a dialog
    // already in use.
    if (m_laidOut)
        return;
    m_laidOut = true;
    // The close runs from the event loop, not inside the page's signal. m_geometryValue is still
    // null here, so closeEvent() stores nothing for a dialog that was never laid out.
    if (m_closePending) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }

    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    DialogGeometryInput input;
    input.available = screen ? screen->availableGeometry() : QRect();
    input.desktop = wholeDesktop(screen);
    input.averageCharWidth = fontMetrics().averageCharWidth();
    input.lineHeight = fontMetrics().lineSpacing();
    input.contentsSize = m_webView->page()->contentsSize().toSize();
    input.hasName = !objectName().isEmpty();

    // The flags come from the properties alone; the remembered rectangle is
    // read only when they ask for it.
    const DialogGeometry flags = computeDialogGeometry(m_properties, input);
    // An unnamed dialog, or one that saves neither size nor position, leaves m_geometryValue null,
    // and closeEvent() then writes nothing.
    if (flags.remembers(input.hasName) && !m_geometryValue) {
        const QString internal = QStringLiteral("(Internal)");
        m_geometryClass = std::make_unique<PropertyClass>(geometryOptionName(objectName()),
                                                          internal, internal, internal, internal,
                                                          QString(), PropertyClass::Text);
        m_geometryClass->normaliseGroup();
        m_geometryValue = std::make_unique<EnvironmentPropertyValue>(m_geometryClass.get(), 0);
        input.remembered = m_geometryValue->toRect();
    }
    // Computed again because the remembered rectangle, null in the first pass, may have been
    // filled in since.
    const DialogGeometry geometry = computeDialogGeometry(m_properties, input);

    m_debugEnabled = geometry.debugEnabled;
    if (geometry.hasOpacity)
        setWindowOpacity(geometry.opacity);
    move(geometry.rect.topLeft());
    if (geometry.resizable)
        resize(geometry.rect.size());
    else
        setFixedSize(geometry.rect.size());
}

void ZorvanWebViewDialog::javaScriptZorvanObjectCreated(JavaScriptZorvanObject *zorvanObject)
{
    connect(zorvanObject, &JavaScriptZorvanObject::closeWindowRequested, this,
            &ZorvanWebViewDialog::closeWindowRequested, Qt::UniqueConnection);
}

void ZorvanWebViewDialog::closeWindowRequested(int result)
{
    if (m_laidOut)
        done(result);
    else
        m_closePending = true;
}

void ZorvanWebViewDialog::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    // The mask ignores other modifiers, so Ctrl+Shift+E also works with Alt held.
    if (m_debugEnabled && event->key() == Qt::Key_E && (event->modifiers() & both) == both) {
        toggleInspector();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ZorvanWebViewDialog::closeEvent(QCloseEvent *event)
{
    if (m_geometryValue)
        m_geometryValue->setValue(geometry());
    QDialog::closeEvent(event);
}

void ZorvanWebViewDialog::toggleInspector()
{
    // The inspector is made on first use; after that the key only hides or shows it.
    if (m_inspector) {
        m_inspector->setVisible(!m_inspector->isVisible());
        return;
    }
    auto *splitter = new QSplitter(Qt::Vertical, this);
    // The swap comes first: replaceWidget() has to find the view in the layout, and adding the
    // view to the splitter gives it a new parent.
    layout()->replaceWidget(m_webView, splitter);
    splitter->addWidget(m_webView);
    m_inspector = new QWebEngineView(splitter);
    splitter->addWidget(m_inspector);
    m_webView->page()->setDevToolsPage(m_inspector->page());
    setSizeGripEnabled(true);
    setMinimumSize(size());
    // A dialog of fixed size has equal minimum and maximum sizes; the new maximum gives it room to
    // grow, say from 600 to 840 pixels high, as far as the screen allows.
    if (const QScreen *screen = this->screen())
        setMaximumSize(screen->availableGeometry().size());
    resize(width(), height() + InspectorHeight);
}
