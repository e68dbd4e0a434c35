/*
 * Joins an address field, a mode list and the disassembly view. Text entered in the field is
 * evaluated by the debugger and the view goes to the result; in the other direction, the view's
 * finished signal makes updateLocation describe the caret's address in the field's status text.
 * The mode list is refilled on connect and emptied when the session stops or disconnects.
 */
#include "debugviews/disassemblywindow.h"

#include "debugviews/disassemblycodeedit.h"
#include "foundation/debugger/debuggerinterface.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/hexception.h"
#include "foundation/parserexception.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

DisassemblyWindow::DisassemblyWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name ? name : "DisassemblyWindow")
{
    setWindowTitle(tr("Disassembly"));
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    m_addressEdit = new ZorvanLineEdit(bar);
    m_addressEdit->setObjectName(QStringLiteral("addressEdit"));
    m_addressEdit->setPlaceholderText(tr("Address"));
    layout->addWidget(m_addressEdit, 1);
    m_modes = new QComboBox(bar);
    layout->addWidget(m_modes);
    mainLayout()->addWidget(bar);
    m_view = new DisassemblyCodeEdit(this);
    mainLayout()->addWidget(m_view, 100);

    connect(m_addressEdit, &QLineEdit::returnPressed, this, &DisassemblyWindow::locate);
    connect(m_modes, qOverload<int>(&QComboBox::activated), m_view, &DisassemblyCodeEdit::changeMode);
    connect(m_view, &CodeEdit::finished, this, &DisassemblyWindow::updateLocation);
    // The modes are the engine's: offered while a session is connected, also
    // when the window is made in the middle of one.
    if (mainWindow) {
        connect(mainWindow, &ZorvanWindow::onConnect, this, &DisassemblyWindow::updateModes);
        connect(mainWindow, &ZorvanWindow::onDisconnect, this, &DisassemblyWindow::clearModes);
        connect(mainWindow, &ZorvanWindow::stoppingDebugger, this, &DisassemblyWindow::clearModes);
    }
    // The signals above report only later changes, so a session already connected has to be picked
    // up here.
    updateModes();
}

DisassemblyWindow::~DisassemblyWindow() = default;

void DisassemblyWindow::updateModes()
{
    const QSignalBlocker blocker(m_modes);
    // Must be read before the clear. After clearModes it is empty, so no choice carries over from
    // an earlier session.
    const QString chosen = m_modes->currentText();
    m_modes->clear();
    if (DebuggerInterface *engine = mainWindow ? mainWindow->debuggerInterface() : nullptr)
        m_modes->addItems(engine->disassemblyModes());
    // A refill within a session keeps the mode the user chose.
    const int kept = m_modes->findText(chosen, Qt::MatchExactly);
    // If the former mode is no longer offered, the combo box stays on the entry it selected when
    // it was filled.
    if (kept >= 0)
        m_modes->setCurrentIndex(kept);
}

void DisassemblyWindow::clearModes()
{
    const QSignalBlocker blocker(m_modes);
    m_modes->clear();
}

void DisassemblyWindow::updateLocation()
{
    DebuggerInterface *engine = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    if (!engine)
        return;
    qint64 address = -1;
    const int lines = m_view->numberOfLines();
    // Label lines yield -1, so a caret on a label takes the address of the next line that has one;
    // if none follows, the status text stays as it is.
    for (int line = m_view->caret().line; line < lines && address < 0; ++line)
        address = m_view->lineAddress(line);
    if (address < 0)
        return;
    QString name;
    quint32 start = 0;
    const quint32 at = quint32(address);
    QString text;
    // With a symbol main starting at 0x1000, address 0x1000 shows "main" and 0x1010 shows "main +
    // 0x10"; without a named symbol the plain hex address is shown.
    if (engine->symbolOfAddress(at, name, start) && !name.isEmpty())
        text = at == start ? name
                           : name + QStringLiteral(" + 0x") + QString::number(at - start, 16);
    else
        text = QStringLiteral("0x") + QString::number(at, 16);
    // Skips the repaint when the caret moved but the description stayed the same.
    if (text == m_addressEdit->statusText())
        return;
    m_addressEdit->setStatusText(text);
    m_addressEdit->update();
}

void DisassemblyWindow::locate()
{
    const QString text = m_addressEdit->text().simplified();
    DebuggerInterface *engine = mainWindow ? mainWindow->debuggerInterface() : nullptr;
    if (!text.isEmpty() && engine) {
        EvaluationContext context;
        // Names in the expression are evaluated in the frame selected in the main window. A
        // non-null engine implies a main window, so this needs no check of its own.
        context.frame = mainWindow->selectedFrame();
        ExpressionValue value;
        try {
            engine->evaluate(context, text, value);
            // False because a typed address is only a place to look at, not the point of
            // execution.
            m_view->setLocation(quint32(value.toUnsigned()), false);
        } catch (const ParserException &) {
            // A text the debugger cannot read goes nowhere; the field is
            // emptied all the same.
        } catch (const HException &) {
            // Nor does one naming memory the target refuses to read.
        }
    }
    // Reached for empty text, a missing debugger and failed evaluation too, so Enter always
    // returns the focus to the listing.
    m_addressEdit->clear();
    m_view->setFocus(Qt::OtherFocusReason);
}
