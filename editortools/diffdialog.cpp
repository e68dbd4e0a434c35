#include "editortools/diffdialog.h"

#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/zorvanframe.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QString range(int first, int last)
{
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

} // namespace

DiffDialog::DiffDialog(QWidget *parent, const QString &caption1, const QStringList &lines1,
    const QString &caption2, const QStringList &lines2, const QString &heading)
    : ZorvanDialog(parent, "DiffDialog", true, "File Difference Dialog", QSize(700, 500))
    , m_list(nullptr)
{
    setCaption(QStringLiteral("File Difference"));
    createHeader(heading);
    DiffEngine engine;
    m_hunks = engine.diffLines(lines1, lines2);

    auto *layout = new QVBoxLayout(mainFrame());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(new QLabel(QStringLiteral("< ") + caption1, mainFrame()));
    layout->addWidget(new QLabel(QStringLiteral("> ") + caption2, mainFrame()));
    m_list = new ZorvanListView(mainFrame());
    m_list->addColumn(QStringLiteral("Difference"));
    m_list->setResizeMode(Q3ListView::LastColumn);
    m_list->setSorting(-1);
    layout->addWidget(m_list);

    Q3ListViewItem *last = nullptr;
    auto add = [&](const QString &text, bool heading) {
        auto *row = new ZorvanListViewItem(m_list, last, text);
        row->setFixedFont(!heading);
        if (heading)
            row->setBold(true);
        last = row;
    };
    for (const DiffHunk &hunk : std::as_const(m_hunks)) {
        const char kind = hunk.kind == DiffHunk::HunkInsert ? 'a'
            : hunk.kind == DiffHunk::HunkDelete             ? 'd'
                                                            : 'c';
        add(range(hunk.first0, hunk.last0) + QLatin1Char(kind) + range(hunk.first1, hunk.last1),
            true);
        if (hunk.kind != DiffHunk::HunkInsert)
            for (int line = hunk.first0; line <= hunk.last0 && line <= lines1.size(); ++line)
                add(QStringLiteral("< ") + lines1[line - 1], false);
        if (hunk.kind != DiffHunk::HunkDelete)
            for (int line = hunk.first1; line <= hunk.last1 && line <= lines2.size(); ++line)
                add(QStringLiteral("> ") + lines2[line - 1], false);
    }
    createButtons(0x2301);
    button(0)->setText(QStringLiteral("Close"));
}

DiffDialog::~DiffDialog() = default;
