/*
 * Edits three string lists as plain text, one entry a line. The constructor joins each list into
 * its own field, and the getters split the field's current text anew at each call, so no second
 * copy of the lists has to be kept in step.
 */
#include "projectwindow/cmakelistsdialog.h"

#include "projectwindow/dtseditdialog.h"
#include "gui/widgethelpers.h"
#include "gui/zorvanframe.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Trimming only decides whether a line counts: "A=1", "  ", " B" gives "A=1" and " B", its leading
// blank kept. Order and duplicates stay.
QStringList nonBlankLines(const QPlainTextEdit *edit)
{
    QStringList lines;
    for (const QString &line : edit->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    return lines;
}

} // namespace

CMakeListsDialog::CMakeListsDialog(QWidget *parent, const QStringList &definitions,
                                   const QStringList &includeDirectories,
                                   const QStringList &options)
    : ZorvanDialog(parent, "CMakeListsDialog", true, nullptr,
                   sizeForAspectFromWidth(600, Golden))
{
    setCaption(QStringLiteral("CMakeLists.txt Options"));
    DTSEditDialog::createLargeHeader(this, QStringLiteral("Set Compiler Defines, Includes and Options"));

    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    // Fields stack downwards in the order of the calls.
    auto field = [this, layout](const QString &label, const QStringList &lines) {
        layout->addWidget(new QLabel(label, mainFrame()));
        layout->addSpacing(3);
        // An entry that itself holds a newline comes back as two.
        auto *edit = new QPlainTextEdit(lines.join(QLatin1Char('\n')), mainFrame());
        edit->setFrameStyle(QFrame::Box | QFrame::Plain);
        edit->setLineWidth(1);
        // One entry a line: Tab is no part of one, and goes on.
        edit->setTabChangesFocus(true);
        // Equal stretch shares the spare height evenly among the three fields.
        layout->addWidget(edit, 50);
        layout->addSpacing(20);
        return edit;
    };
    m_definitions = field(QStringLiteral("Compiler Defines:"), definitions);
    m_includeDirectories = field(QStringLiteral("Compiler Include Directories:"), includeDirectories);
    m_options = field(QStringLiteral("Compiler Options:"), options);
    createButtons(Ok | DefaultButton | AcceptOnClick, Cancel | EscapeButton | RejectOnClick);
}

// Reads the field whichever button closed the dialog, so the caller must check the result first.
QStringList CMakeListsDialog::definitions() const
{
    return nonBlankLines(m_definitions);
}

QStringList CMakeListsDialog::includeDirectories() const
{
    return nonBlankLines(m_includeDirectories);
}

QStringList CMakeListsDialog::options() const
{
    return nonBlankLines(m_options);
}
