// A row of an XML, HTML, memory-map or device-tree outline: an element with
// its attributes and text summarised after the tag (while closed), an
// attribute, a comment or a text. Memory-map elements also keep the
// register attributes the register map is laid out from.
#pragma once

#include "editortools/outlinelistviewitem.h"

class XMLElement;
class XMLNode;

class XMLOutlineListViewItem : public OutlineListViewItem
{
public:
    enum Kind { Comment = 0, Text = 1, Element = 2, Attribute = 3 };
    // Longest comment text and element summary, in characters.
    static constexpr int SummaryLimit = 100;

    template<typename Parent>
    XMLOutlineListViewItem(Parent *parent, Q3ListViewItem *after, int kind, int line)
        : OutlineListViewItem(parent, after, line)
        , kind(kind)
    { }

    int kind;
    // The tag, the comment or text, or "name=value".
    QString nodeText;
    QString summary;
    QString regName;
    QString access;
    int size = 0;
    int start = 0;
    int address = 0;
    int previewY = -1;
    bool plainXml = true;

    // Fill the row from a node (text and highlight).
    void setComment(const QString &comment);
    void setTextContent(const QString &content);
    void setElement(const XMLElement *element);
    void setAttribute(const QString &name, const QString &value);

    // The tag alone while open, else the tag and the summary.
    QString text(int column) const override;
    QString contents() const override { return nodeText; }
    const QPixmap *pixmap(int column) const override;
    QColor textColor(int column) const override;

    // Appends the text found in the chain of nodes (descending into
    // elements) while the string is shorter than the limit.
    static void appendTextContent(QString &string, int limit, const XMLNode *first);
};
