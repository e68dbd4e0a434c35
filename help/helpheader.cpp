/*
 * Shows a page's title below a row of links to its ancestors, and passes clicks and hovering on
 * those links on as signals.
 */
#include "help/helpheader.h"

#include <QLabel>
#include <QVBoxLayout>

HelpHeader::HelpHeader(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("HelpHeader"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(1);
    m_pathLabel = new QLabel(this);
    m_pathLabel->setTextFormat(Qt::RichText);
    m_pathLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    m_titleLabel = new QLabel(this);
    // Plain text shows a title such as "a<b" as it is; the path label is rich text, so its parts
    // are escaped instead.
    m_titleLabel->setTextFormat(Qt::PlainText);
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    layout->addWidget(m_pathLabel);
    layout->addWidget(m_titleLabel);
    connect(m_pathLabel, &QLabel::linkActivated, this, &HelpHeader::linkClicked);
    connect(m_pathLabel, &QLabel::linkHovered, this, &HelpHeader::linkHighlighted);
}

void HelpHeader::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(title);
}

void HelpHeader::setPath(const QStringList &path)
{
    m_path = path;
    // The ancestors from the top down; the page itself is the title below.
    QStringList links;
    // The pairs are read from the end, and the page's own pair at 0 is left out. With three pairs,
    // i is 4 and then 2, giving "Top > Chapter"; a single pair or an empty path gives no links and
    // hides the label.
    for (qsizetype i = path.size() - 2; i >= 2; i -= 2)
        links << QStringLiteral("<a href=\"%1\">%2</a>")
                         .arg(path.at(i).toHtmlEscaped(), path.at(i + 1).toHtmlEscaped());
    m_pathLabel->setText(links.join(QStringLiteral(" &gt; ")));
    m_pathLabel->setVisible(!links.isEmpty());
}
