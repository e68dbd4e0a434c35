/*
 * Builds a dialog around a diff display: a title above each pane, the display below, and buttons
 * wired to its stepping slots. Everything happens in the constructor, which compares the texts at
 * once.
 */
#include "editortools/diffdialog.h"

#include "editortools/diffdisplaywidget.h"
#include "gui/fontscale.h"
#include "gui/zorvanframe.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

DiffDialog::DiffDialog(QWidget *parent, const QString &caption1, const QStringList &lines1,
    const QString &caption2, const QStringList &lines2, const QString &heading)
    : ZorvanDialog(parent, nullptr, true, "Diff Dialog", QSize(450, 300),
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setCaption(QStringLiteral("File Difference"));
    setMinimumSize(scaledToFont(QSize(300, 200), this));
    if (!heading.isEmpty())
        createHeader(heading);

    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(10, 10, 10, 10);
    auto *titles = new QHBoxLayout;
    // The gap goes only between the titles, and their equal stretch keeps them about as wide as
    // each other, like the panes below.
    for (const QString &title : {caption1, caption2}) {
        if (titles->count() > 0)
            titles->addSpacing(15);
        auto *label = new QLabel(title, mainFrame());
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        titles->addWidget(label, 10);
    }
    layout->addLayout(titles);
    m_display = new DiffDisplayWidget(mainFrame());
    // The large stretch gives spare height to the display, not to the titles.
    layout->addWidget(m_display, 100);
    m_display->compare(lines1, lines2);

    // Prev and Next step through the differences and leave the dialog open.
    createButtons(int(Prev) | DontReport | NoAutoDefault, int(Next) | DontReport | NoAutoDefault,
        int(Ok) | DefaultButton | AcceptOnClick);
    // Buttons are numbered in the order given to createButtons, which must therefore run first: 0
    // is Prev, 1 is Next.
    connect(button(0), &QPushButton::clicked, m_display, &DiffDisplayWidget::prevDifference);
    connect(button(1), &QPushButton::clicked, m_display, &DiffDisplayWidget::nextDifference);
}

DiffDialog::~DiffDialog() = default;
