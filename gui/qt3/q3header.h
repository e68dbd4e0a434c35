// The column header of a Q3ListView, with the Qt 3 names our list views use:
// sections by index, their positions and sizes, and the sizeChange signal
// that reports a resized section with its old and new size. Built on
// QHeaderView over a small model that holds only the labels.
#pragma once

#include <QHeaderView>

class QStandardItemModel;

class Q3Header : public QHeaderView
{
    Q_OBJECT
public:
    explicit Q3Header(QWidget *parent = nullptr);
    ~Q3Header() override;

    int count() const { return QHeaderView::count(); }
    int addLabel(const QString &text, int size = -1);
    void removeLabel(int section);
    void setLabel(int section, const QString &text, int size = -1);
    QString label(int section) const;

    int sectionPos(int section) const { return sectionPosition(section); }
    // The logical section under a position given in header-content coordinates.
    int sectionAt(int pos) const { return logicalIndexAt(pos - offset()); }
    int mapToIndex(int section) const { return visualIndex(section); }
    int mapToSection(int index) const { return logicalIndex(index); }
    int headerWidth() const { return length(); }

    void setMovingEnabled(bool enable) { setSectionsMovable(enable); }
    void setClickEnabled(bool enable) { setSectionsClickable(enable); }
    // Per-section resizing: a section that refuses is fixed in size.
    void setResizeEnabled(bool enable, int section = -1);
    // Makes the sections fill the visible width as the list view's resize
    // mode asks; a header without that mode keeps its sizes.
    void adjustHeaderSize();
    // The height the labels ask for (sizeHint's), kept until a label, the
    // font, the style, the sort indicator or a section's visibility
    // changes: measuring every label again was most of each layout pass.
    int labelsHeight() const;

signals:
    void sizeChange(int section, int oldSize, int newSize);
    // Shown, hidden or given another height: the list view lays itself out again.
    void geometryNeedsUpdate();

protected:
    bool event(QEvent *event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QStandardItemModel *m_labels;
    mutable int m_labelsHeight = -1;
};
