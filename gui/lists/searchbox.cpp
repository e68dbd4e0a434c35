/*
 * Joins a line edit and a button in one frame and routes the keys typed in the field. As event
 * filter of the line edit, the box handles Escape first, then sends navigation keys to keyTarget
 * if one is set; a key it does not consume goes on to the line edit. The button mode decides both
 * what a click does and when the button is visible, and each text change refreshes that
 * visibility.
 */
#include "gui/lists/searchbox.h"

#include "gui/images/imagecatalogue.h"
#include "gui/zorvanlineedit.h"
#include "gui/zorvantoolbutton.h"
#include "settings/guitexttable.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>

SearchBox::SearchBox(QWidget *parent, const char *name, int buttonMode)
    : QFrame(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setLineWidth(1);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Dark);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_lineEdit = new ZorvanLineEdit(this);
    m_lineEdit->setFrame(false);
    m_layout->addWidget(m_lineEdit, 100);
    m_clearButton = new ZorvanToolButton(this, "clear-toolbutton-no-background");
    m_clearButton->setAutoRaise(true);
    m_clearButton->setFixedSize(16, 16);
    m_clearButton->setBackgroundRole(QPalette::Base);
    m_clearButton->setAutoFillBackground(true);
    if (const QIcon *icon = clearSearchIcon())
        m_clearButton->setIcon(*icon);
    m_layout->addWidget(m_clearButton, 0);
    m_clearButton->hide();

    m_lineEdit->installEventFilter(this);
    // Needs both child widgets to exist already, since it connects the button and reads the
    // field's text.
    setClearButtonMode(buttonMode);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &SearchBox::textChanged);
    connect(m_lineEdit, &ZorvanLineEdit::badgeClicked, this, &SearchBox::badgeClicked);
    // Giving the box the focus puts it in the line edit.
    setFocusProxy(m_lineEdit);

    if (name) {
        // A box named "filter:left" looks up "filter.description".
        const QString key = QString::fromLatin1(name).section(u':', 0, 0) + ".description";
        m_lineEdit->setHintText(GuiTextTable::lookup(key));
    }
    updateButtonVisibility();
}

void SearchBox::setClearButtonMode(int mode)
{
    m_buttonMode = mode;
    // Drops whatever is connected to the click, so that a change of mode does not leave the former
    // action running beside the new one.
    disconnect(m_clearButton, &QToolButton::clicked, nullptr, nullptr);
    if (mode == CloseButton)
        connect(m_clearButton, &QToolButton::clicked, this, &SearchBox::closeClicked);
    else if (mode == CancelButton)
        connect(m_clearButton, &QToolButton::clicked, this, &SearchBox::cancelClicked);
    else if (mode == ClearButton)
        connect(m_clearButton, &QToolButton::clicked, this, &SearchBox::clearAndFocus);
    updateButtonVisibility();
}

void SearchBox::updateButtonVisibility()
{
    // Only the clear button depends on the text; a close or cancel button also shows beside an
    // empty field.
    const bool hidden = m_buttonMode == NoButton
            || (m_buttonMode == ClearButton && m_lineEdit->text().isEmpty());
    m_clearButton->setVisible(!hidden);
}

void SearchBox::clearAndFocus()
{
    // If there was text, clearing it triggers textChanged, which hides the button in ClearButton
    // mode.
    m_lineEdit->clear();
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

void SearchBox::textChanged(const QString &)
{
    updateButtonVisibility();
}

bool SearchBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_lineEdit
        || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Only the press acts. With EscapeIgnored the key matches no case below and stays with the
    // line edit.
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape
        && escapeMode != EscapeIgnored) {
        switch (escapeMode) {
        case EscapeClears:
            m_lineEdit->clear();
            break;
        case EscapeCloses:
            emit closeClicked();
            break;
        case EscapeClearsOrCloses:
            // Blanks alone count as empty, so Escape closes at once instead of clearing them
            // first.
            if (m_lineEdit->text().trimmed().isEmpty())
                emit closeClicked();
            else
                m_lineEdit->clear();
            break;
        default:
            break;
        }
        // Consumed, so neither the line edit nor a parent widget gets this press.
        return true;
    }
    if (!keyTarget)
        return false;
    if (key->modifiers() & Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            QKeyEvent copy(key->type(), key->key(), key->modifiers() & ~Qt::ControlModifier,
                           key->text(), key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(keyTarget, &copy);
            break;
        }
        default:
            break;
        }
    }
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Presses and releases both come through here, so the target receives complete key strokes
        // while the focus stays in the field.
        QCoreApplication::sendEvent(keyTarget, key);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Unless forwarding is asked for, Return is left to the line edit.
        if (!forwardReturn)
            return false;
        QCoreApplication::sendEvent(keyTarget, key);
        return true;
    default:
        return false;
    }
}
