/*
 * Lets the user type an expression and shows its value in a view below the field, which evaluates
 * it on Return.
 */
#include "debugviews/quickwatchdialog.h"

#include "debugviews/quickwatchvariableview.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineedit.h"

#include <QLabel>
#include <QVBoxLayout>

QuickWatchDialog::QuickWatchDialog(QWidget *parent, const QString &fileText, int line)
    : ZorvanDialog(parent, "Quick Watch Dialog", true, nullptr, QSize(400, 300),
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setCaption(tr("Quick Watch"));
    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    auto *expressionLabel = new QLabel(tr("&Expression:"), mainFrame());
    m_edit = new ZorvanLineEdit(mainFrame(), "quick-watch-expression-edit:flat");
    expressionLabel->setBuddy(m_edit);
    auto *valueLabel = new QLabel(tr("Current &value:"), mainFrame());
    m_view = new QuickWatchVariableView(mainFrame(), Path(fileText), line);
    m_view->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_view->setLineWidth(1);
    valueLabel->setBuddy(m_view);
    layout->addWidget(expressionLabel);
    layout->addWidget(m_edit);
    layout->addSpacing(5);
    layout->addWidget(valueLabel);
    // The stretch of 1 gives the view all spare height when the dialog grows.
    layout->addWidget(m_view, 1);
    layout->addSpacing(5);
    createButtons(Close | NoAutoDefault | AcceptOnClick);
    // Nothing is evaluated during construction; the view waits for Return or a call of
    // updateExpression().
    connect(m_edit, &QLineEdit::returnPressed, this, &QuickWatchDialog::updateExpression);
}

QuickWatchDialog::~QuickWatchDialog() = default;

// Blank input leaves the view as it is. Otherwise the trimmed text, "a + b" for " a + b ", is
// written back and selected, so that typing the next expression replaces it.
void QuickWatchDialog::updateExpression()
{
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty())
        return;
    m_edit->setText(text);
    m_edit->selectAll();
    m_view->setExpression(text);
}
