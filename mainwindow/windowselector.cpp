/*
 * Blocks the caller of exec() in a local event loop until a window is chosen or the popup is
 * hidden. setWindows() builds the buttons and the map from button to window, so it has to come
 * before exec(). setCurrentIndex() then keeps the checked button, m_index and the labels in step,
 * whether the move comes from a key or from the mouse entering a button. A click ends in
 * switchFocus(), which leaves the loop, hides the popup and hands the window to mainWindow.
 */
#include "mainwindow/windowselector.h"

#include "foundation/textformatting.h"
#include "gui/edit.h"
#include "gui/filetypefilters.h"
#include "mainwindow/zorvanwindow.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

WindowSelector::WindowSelector(QWidget *parent, const char *name)
    : Q3Frame(parent, name, Qt::Popup)
    , m_caption(new QLabel(this))
    , m_directory(new QLabel(this))
    , m_type(new QLabel(this))
    , m_buttonArea(new QWidget(this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *buttons = new QVBoxLayout(m_buttonArea);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    layout->addWidget(m_caption);
    layout->addWidget(m_directory);
    layout->addWidget(m_type);
    layout->addSpacing(4);
    layout->addWidget(m_buttonArea);
}

WindowSelector::~WindowSelector()
{
    leaveLoop();
}

void WindowSelector::setWindows(const QList<QWidget *> &windows)
{
    // m_windows is emptied along with the buttons, because its keys are the pointers deleted here.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_windows.clear();
    for (QWidget *window : windows) {
        auto *button = new QToolButton(m_buttonArea);
        button->setText(window->windowTitle());
        button->setIcon(window->windowIcon());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, &WindowSelector::switchFocus);
        m_buttonArea->layout()->addWidget(button);
        m_buttons.append(button);
        m_windows.insert(button, window);
    }
    setCurrentIndex(0);
}

void WindowSelector::setCurrentIndex(int index)
{
    if (m_buttons.isEmpty())
        return;
    // Wraps in both directions; the inner sum is needed because % keeps the sign of a negative
    // index. With three buttons, 3 gives 0, and -1 gives (-1 + 3) % 3 = 2.
    m_index = (index % m_buttons.size() + m_buttons.size()) % m_buttons.size();
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == m_index);
    updateInfoFrame();
}

QString WindowSelector::fileTypeDescription(const QStringList &filters, const QString &extension)
{
    QString best;
    qsizetype fewest = 999;
    for (const QString &entry : filters) {
        const QString name = entry.section(QLatin1Char('|'), 0, 0);
        const QStringList patterns =
                entry.section(QLatin1Char('|'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // contains() compares whole strings and respects case; no wildcard is expanded. For "c",
        // "C Files|c;h" with two patterns beats "Source Files|c;cpp;h" with three, and the result
        // is "C File".
        if (patterns.size() < fewest && patterns.contains(extension)) {
            fewest = patterns.size();
            best = name;
        }
    }
    if (best.isNull())
        return QStringLiteral(".%1 File").arg(extension);
    return best.replace(QLatin1String(" Files"), QLatin1String(" File"));
}

void WindowSelector::updateInfoFrame()
{
    if (m_buttons.isEmpty())
        return;
    // The map holds guarded pointers, so a window destroyed in the meantime gives null; the
    // caption is then blank and the cast below fails as well.
    QWidget *window = m_windows.value(m_buttons.value(m_index));
    m_caption->setText(window ? window->windowTitle() : QString());
    Edit *edit = qobject_cast<Edit *>(window);
    if (!edit) {
        m_directory->clear();
        m_type->clear();
        return;
    }
    const QFileInfo file(edit->fileName().toString());
    m_directory->setText(abbreviatePath(QDir::toNativeSeparators(file.absolutePath()), 0, 40));
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    m_type->setText(fileTypeDescription(fileTypeFilters().filters(), extension));
}

void WindowSelector::switchFocus()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    QWidget *window = button ? m_windows.value(button) : nullptr;
    if (!window)
        return;
    // quit() only tells the loop to end, so the hiding and focusing below still run before exec()
    // returns. hide() reaches leaveLoop() again through hideEvent(), which does nothing now that
    // the flag is cleared.
    leaveLoop();
    hide();
    if (mainWindow)
        mainWindow->focusWindow(window);
}

void WindowSelector::exec()
{
    show();
    setFocus(Qt::PopupFocusReason);
    // The loop lives in this stack frame, so m_loop may be used only while loop.exec() is running.
    QEventLoop loop;
    m_loop = &loop;
    m_inOwnLoop = true;
    loop.exec();
    m_loop = nullptr;
}

void WindowSelector::leaveLoop()
{
    if (m_inOwnLoop && m_loop) {
        m_inOwnLoop = false;
        m_loop->quit();
    }
}

void WindowSelector::hideEvent(QHideEvent *event)
{
    leaveLoop();
    Q3Frame::hideEvent(event);
}

void WindowSelector::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Tab:
        setCurrentIndex(m_index + 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        setCurrentIndex(m_index - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() emits clicked() with the button as sender, which is how switchFocus() finds the
        // window.
        if (QToolButton *button = m_buttons.value(m_index))
            button->click();
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        Q3Frame::keyPressEvent(event);
    }
}

bool WindowSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        // The cast pointer is only compared, not dereferenced; an object that is not in the list
        // gives -1.
        const int index = int(m_buttons.indexOf(static_cast<QToolButton *>(watched)));
        if (index >= 0 && index != m_index)
            setCurrentIndex(index);
    }
    return Q3Frame::eventFilter(watched, event);
}
