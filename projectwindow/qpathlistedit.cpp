#include "projectwindow/qpathlistedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

QPathListEdit::QPathListEdit(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    // A list on a white dialog page stays on white.
    if (parent && parent->backgroundRole() != backgroundRole())
        setBackgroundRole(parent->backgroundRole());

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->hide();
    top->addWidget(m_label);
    top->addStretch();
    layout->addLayout(top);

    m_textEdit = new QTextEdit(this);
    m_textEdit->setAcceptRichText(false);
    m_textEdit->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_textEdit->setLineWidth(1);
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    // One path a line: Tab is no part of one, and goes on to the next control.
    m_textEdit->setTabChangesFocus(true);
    layout->addWidget(m_textEdit);
    setFocusProxy(m_textEdit);
}

void QPathListEdit::setLabel(const QString &text)
{
    m_label->setText(text);
    m_label->setBuddy(m_textEdit);
    m_label->show();
}

void QPathListEdit::setPaths(const QStringList &paths)
{
    m_textEdit->setPlainText(paths.join(QLatin1Char('\n')));
}

QStringList QPathListEdit::paths() const
{
    return m_textEdit->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
