#include "editortools/diffdocument.h"

#include "editortools/diffdisplaywidget.h"
#include "gui/fileselectorcombobox.h"
#include "gui/zorvanlineedit.h"

#include <QBoxLayout>
#include <QFile>
#include <QTextStream>

DiffDocument::DiffDocument(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_display = new DiffDisplayWidget(this);
    m_left = new FileSelectorComboBox(0, this, "diff-file1-line-edit:flat");
    m_right = new FileSelectorComboBox(0, this, "diff-file2-line-edit:flat");
    m_left->lineEdit()->setHintText(QStringLiteral("First file"));
    m_right->lineEdit()->setHintText(QStringLiteral("Second file"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    auto *names = new QHBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_left, 10);
    names->addSpacing(15);
    names->addWidget(m_right, 10);
    layout->addLayout(names);
    layout->addWidget(m_display, 100);

    setTabOrder(m_left, m_right);
    connect(m_left->lineEdit(), &QLineEdit::returnPressed, this, &DiffDocument::focusRightEdit);
    connect(m_right->lineEdit(), &QLineEdit::returnPressed, this, &DiffDocument::focusLeftEdit);
    connect(m_display, &DiffDisplayWidget::note, this, &DiffDocument::note);
    connect(m_display, &DiffDisplayWidget::message, this, &DiffDocument::message);
    setFocusProxy(m_left);
    setAutoFillBackground(true);
}

DiffDocument::~DiffDocument() = default;

bool DiffDocument::readLines(const QString &path, QStringList *lines)
{
    QFile file(path);
    // Text mode, so that CR LF line ends arrive as LF.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    const QString text = stream.readAll();
    *lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    return true;
}

void DiffDocument::setLeftFileName(const QString &name)
{
    m_left->setText(name);
}

void DiffDocument::setRightFileName(const QString &name)
{
    m_right->setText(name);
}

void DiffDocument::refresh()
{
    recompare();
}

void DiffDocument::recompare()
{
    const QString leftName = m_left->text();
    const QString rightName = m_right->text();
    if (leftName.isEmpty() || rightName.isEmpty())
        return;
    QStringList leftLines;
    QStringList rightLines;
    for (const auto &[name, lines] : {std::pair{leftName, &leftLines}, {rightName, &rightLines}}) {
        // A comparison of files that are not there any more must not stay
        // on screen as if it were current.
        if (!readLines(name, lines)) {
            m_display->clear();
            emit note(QStringLiteral("Can't open %1 for reading").arg(name));
            return;
        }
    }
    m_display->compare(leftLines, rightLines);
}

void DiffDocument::nextDifference()
{
    m_display->nextDifference();
}

void DiffDocument::prevDifference()
{
    m_display->prevDifference();
}

void DiffDocument::viewSideBySide()
{
    m_display->viewSideBySide();
}

void DiffDocument::viewAboveAndBelow()
{
    m_display->viewAboveAndBelow();
}

void DiffDocument::swapFiles()
{
    const QString leftName = m_left->text();
    m_left->setText(m_right->text());
    m_right->setText(leftName);
    recompare();
}

void DiffDocument::focusLeftEdit()
{
    m_left->setFocus();
    recompare();
}

void DiffDocument::focusRightEdit()
{
    m_right->setFocus();
    recompare();
}
