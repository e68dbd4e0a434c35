/*
 * Builds the dialog that offers files before a source-control operation and supplies the icons for
 * their state. It only gathers choices and does not run the operation: the list, comment field and
 * check box are read through accessors. Each row refers to its ProjectItem, taking its texts once
 * at creation but its icons from the item's record whenever asked. Double-clicking a row can open
 * a comparison with the repository.
 */
#include "sourcecontrol/sourcecodecontrolmultidialog.h"

#include "foundation/path.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlineargradient.h"
#include "gui/zorvanlineedit.h"
#include "projectwindow/projectitem.h"
#include "sourcecontrol/projectsourcecontrol.h"
#include "sourcecontrol/sourcecontrolactions.h"
#include "sourcecontrol/sourcecontrolprovider.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// Flags can be combined, so the order of the tests decides: a record with both Conflict and
// Modified gets the conflict icon, and one with Modified and Added gets the modified icon. The
// clean icon needs all four flags to be unset.
const QPixmap *vcsStateIcon(const VcsRecord &record)
{
    switch (record.state) {
    case VcsRecord::Unknown:
        return vcsUnknownPixmap();
    case VcsRecord::Controlled: {
        const int flags = record.flags;
        if (flags & SourceControlStatus::Conflict)
            return vcsConflictPixmap();
        if (flags & SourceControlStatus::Modified)
            return vcsModifiedPixmap();
        if (flags & SourceControlStatus::Added)
            return vcsAddedPixmap();
        if (flags & SourceControlStatus::Removed)
            return vcsRemovedPixmap();
        return vcsCleanPixmap();
    }
    default:
        return vcsNotControlledPixmap();
    }
}

// The texts are copied now and do not follow later changes to the record. The first column holds
// just the file name, so a working copy path "/work/src/main.cpp" shows as "main.cpp".
SourceCodeControlMultiDialogCheckBoxItem::SourceCodeControlMultiDialogCheckBoxItem(
    ZorvanListView *view, Q3ListViewItem *after, ProjectItem *item, const QString &repositoryPath)
    : ZorvanListViewItem(view, after, Path(item->vcs().workingCopyPath).fileName(),
        item->vcs().stateText, repositoryPath)
    , m_item(item)
{
    setHasCheckBox(true);
}

const QPixmap *SourceCodeControlMultiDialogCheckBoxItem::pixmap(int column) const
{
    // Points into the item's own record, so the ProjectItem must outlive the row.
    return column == 0 ? &m_item->vcs().pixmap : nullptr;
}

const QPixmap *SourceCodeControlMultiDialogCheckBoxItem::stateIcon() const
{
    return vcsStateIcon(m_item->vcs());
}

// The code is compared for equality below, so it must come without the extra bits; with them,
// neither the comment field nor the double-click would be set up.
SourceCodeControlMultiDialog::SourceCodeControlMultiDialog(
    QWidget *parent, int code, bool hasSetting, ProjectSourceControl *tree)
    : ZorvanDialog(parent, "SourceCodeControlMultiDialog", true, "Source Control Multi Dialog")
    , m_tree(tree)
    , m_list(nullptr)
{
    const QString name = sourceControlOperationName(code);
    setCaption(QStringLiteral("Source Control"));
    createHeader(QStringLiteral("Source Control ") + name, ZorvanLinearGradient(46));
    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(20, 20, 20, 20);
    // For other operations m_comment stays null, which users of commentEdit have to allow for.
    if (code == SourceControlProvider::Commit || code == SourceControlProvider::Lock) {
        auto *label = new QLabel(QStringLiteral("&Comment:"), mainFrame());
        auto *edit = new ZorvanLineEdit(mainFrame(), "check-in-comment:flat");
        edit->setPlaceholderText(QStringLiteral("Enter an optional comment"));
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addSpacing(10);
        m_comment = edit;
    }
    auto *filesLabel = new QLabel(QStringLiteral("Select &files:"), mainFrame());
    m_list = new ZorvanListView(mainFrame());
    filesLabel->setBuddy(m_list);
    m_list->addColumn(QStringLiteral("Name"));
    m_list->addColumn(QStringLiteral("Status"));
    m_list->addColumn(QStringLiteral("Path"));
    m_list->setResizeMode(Q3ListView::LastColumn);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSorting(-1); // offered in the caller's order
    layout->addWidget(filesLabel);
    layout->addWidget(m_list);

    createButtons(0x2101, 0x4202);
    // The button exists only after createButtons; it carries the operation's name as its label.
    button(0)->setText(name);
    // Without a setting to store the answer in, the box is not made and m_showAgain stays null.
    if (hasSetting) {
        m_showAgain = new QCheckBox(QStringLiteral("&Show this dialog next time"));
        m_showAgain->setChecked(true);
        auto *second = new QHBoxLayout(showButtonFrame());
        second->setContentsMargins(8, 8, 8, 8);
        second->setSpacing(8);
        second->addSpacing(8);
        second->addWidget(m_showAgain);
        second->addStretch(1);
    }
    // Comparing on double-click is offered only for these three operations; for others the signal
    // is left unconnected. qOverload picks the variant that carries the item, position and column.
    if (code == SourceControlProvider::Commit || code == SourceControlProvider::Update
        || code == SourceControlProvider::Revert)
        connect(m_list, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::doubleClicked),
            this, &SourceCodeControlMultiDialog::doubleClicked);
    if (m_comment)
        m_comment->setFocus();
}

SourceCodeControlMultiDialog::~SourceCodeControlMultiDialog() = default;

void SourceCodeControlMultiDialog::doubleClicked(Q3ListViewItem *item, const QPoint &, int)
{
    // The tree is optional, and without one a double-click does nothing. The empty revision makes
    // the comparison use the repository revision in the item's record.
    if (auto *row = dynamic_cast<SourceCodeControlMultiDialogCheckBoxItem *>(item))
        if (m_tree)
            compareWithRepository(m_tree, row->projectItem(), QString());
}
