/*
 * Fills outline rows from the comments, text, elements and attributes of a markup document and
 * answers how a row is drawn. The setters store a one-line nodeText and, for elements and
 * attributes, the stretch to highlight; text(), textColor() and pixmap() then choose by kind,
 * which these setters do not set.
 */
#include "editortools/xmloutlinelistviewitem.h"

#include "foundation/xml/xmldata.h"
#include "foundation/xml/xmlelement.h"
#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3listview.h"

#include <QHash>

namespace {

// Lines joined with blanks, empty ones dropped, blanks simplified.
QString joinedLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).simplified();
}

} // namespace

void XMLOutlineListViewItem::setComment(const QString &comment)
{
    nodeText = joinedLines(comment).left(SummaryLimit);
}

void XMLOutlineListViewItem::setTextContent(const QString &content)
{
    // replace() works in place, hence the copy. Unlike a comment, the text is not cut to
    // SummaryLimit.
    nodeText = QString(content).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

// An element "a" with href "x" and the text "Go" gets the nodeText "a" and a summary of href="x"
// Go. Attributes are not cut, and long ones leave no room for the text.
void XMLOutlineListViewItem::setElement(const XMLElement *element)
{
    nodeText = QString::fromUtf8(element->tagName());
    QString all;
    for (const XMLAttribute &attribute : element->attributes())
        all += QStringLiteral(" %1=\"%2\"").arg(QString::fromUtf8(attribute.name), QString::fromUtf8(attribute.value));
    appendTextContent(all, SummaryLimit, element->firstChild());
    summary = all.simplified();
    // The tag name starts the row's text with or without the summary, so the range fits both.
    m_highlightStart = 0;
    m_highlightLength = int(nodeText.size());
    m_highlightColor = Qt::red;
}

void XMLOutlineListViewItem::setAttribute(const QString &name, const QString &value)
{
    // "id" and "main" give "id=main" with the first 2 characters highlighted.
    nodeText = QStringLiteral("%1=%2").arg(name, value);
    m_highlightStart = 0;
    m_highlightLength = int(name.size());
    m_highlightColor = QColor(0, 128, 0);
}

void XMLOutlineListViewItem::appendTextContent(QString &string, int limit, const XMLNode *first)
{
    // The limit is tested before each node, not within one, so the string can run past it. The
    // recursion appends to the same string, so the limit counts across all depths.
    for (const XMLNode *node = first; node && string.size() < limit; node = node->nextSibling()) {
        if (node->type() == XMLNode::Data)
            string += QLatin1Char(' ') + joinedLines(QString::fromUtf8(static_cast<const XMLData *>(node)->text()));
        else if (node->type() == XMLNode::Element)
            appendTextContent(string, limit, node->firstChild());
    }
}

QString XMLOutlineListViewItem::text(int column) const
{
    if (column != 0)
        return QString();
    // An open element shows its tag name alone.
    if (kind != Element || isOpen() || summary.isEmpty())
        return nodeText;
    return nodeText + QLatin1Char(' ') + summary;
}

QColor XMLOutlineListViewItem::textColor(int column) const
{
    if (kind == Comment || kind == Attribute)
        return QColor(128, 128, 128);
    return OutlineListViewItem::textColor(column);
}

const QPixmap *XMLOutlineListViewItem::pixmap(int column) const
{
    if (column != 0)
        return nullptr;
    switch (kind) {
    case Attribute: return nullptr;
    case Comment: return greenSquarePixmap();
    case Text: return textLinesPixmap();
    default: break;
    }
    using Picture = const QPixmap *(*)();
    // Built once, on the first call that gets here. It holds functions, so a picture is fetched
    // only when a row needs it.
    static const QHash<QString, Picture> pictures = {
        { QStringLiteral("h1"), headingPixmap }, { QStringLiteral("h2"), headingPixmap },
        { QStringLiteral("h3"), headingPixmap }, { QStringLiteral("h4"), headingPixmap },
        { QStringLiteral("h5"), headingPixmap }, { QStringLiteral("h6"), headingPixmap },
        { QStringLiteral("h7"), headingPixmap }, { QStringLiteral("table"), tablePixmap },
        { QStringLiteral("tr"), tableRowPixmap }, { QStringLiteral("th"), tableRowPixmap },
        { QStringLiteral("td"), tableCellPixmap }, { QStringLiteral("img"), imagePixmap },
        { QStringLiteral("p"), paragraphPixmap }, { QStringLiteral("a"), linkPixmap },
        { QStringLiteral("li"), listItemPixmap }, { QStringLiteral("ul"), bulletListPixmap },
        { QStringLiteral("ol"), numberedListPixmap }, { QStringLiteral("b"), boldPixmap },
        { QStringLiteral("strong"), boldPixmap }, { QStringLiteral("u"), underlinePixmap },
        { QStringLiteral("i"), italicPixmap }, { QStringLiteral("pre"), preformattedPixmap },
    };
    // value() gives null for a tag name not in the table, which leads to the general picture; the
    // match is case-sensitive.
    if (const Picture picture = pictures.value(nodeText))
        return picture();
    return plainXml ? containerElementPixmap() : elementPixmap();
}
