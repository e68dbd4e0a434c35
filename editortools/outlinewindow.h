// The outline tool window: the structure of the active editor's file as a
// tree of rows (documentation markup, XML and HTML, board memory maps,
// compiled device trees, and C sources through the host's source analyzer),
// and a preview page (rendered HTML, the C declarations' documentation, or
// the register map). A row takes the editor to its line; the row of the
// caret's line is marked after every build and edit. The window is
// registered as "OutlineWindow".
#pragma once

#include "editortools/outlineentry.h"
#include "foundation/bookmark.h"
#include "foundation/path.h"
#include "mainwindow/zorvandockwindow.h"

#include <QList>
#include <QPoint>

#include <memory>

class CodeEdit;
class Edit;
class OutlinePreview;
class Q3ListViewItem;
class Q3WidgetStack;
class QToolButton;
class RegisterMapView;
class XMLNode;
class XMLOutlineListViewItem;
class ZorvanListView;

class OutlineWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit OutlineWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~OutlineWindow() override;

    // The window the main window rebuilds; null when none.
    static OutlineWindow *instance();

    // Rebuilds the outline of the file (when it is another file, a parse is
    // pending, or force is set); empties it while the window is hidden.
    void buildOutline(const Path &file, bool force);

    Path path() const { return m_path; }
    bool parsePending() const { return m_parsePending; }
    ZorvanListView *structureView() const { return m_structureView; }
    RegisterMapView *registerMapView() const { return m_registerMap; }
    OutlinePreview *htmlPreview() const { return m_preview.get(); }
    QWidget *currentPreview() const { return m_currentPreview; }
    QWidget *visiblePage() const;

    // Most rows one build makes, and the deepest element nesting shown; a
    // forged file cannot make the window build without end.
    static constexpr int MaxRows = 200000;
    static constexpr int MaxDepth = 256;

signals:
    // Asks the main window to go to the row's line, with the row's text.
    void locateBookmark(const Bookmark &location, const QString &text);

public slots:
    void editingFinished();
    void editorSaved(Edit *edit);
    void codeEditChanged(CodeEdit *edit);
    void viewStructureToggled(bool on);
    void viewPreviewToggled(bool on);
    void refresh();
    void refresh2();
    // Marks the row of the caret's line.
    void syncStructure();
    void doubleClicked(Q3ListViewItem *item);
    void itemPressed(Q3ListViewItem *item, const QPoint &pos, int column);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildDocGen();
    void buildXml();
    void buildDeviceTree();
    void buildC();
    void buildCodeRows();
    void buildXmlOutline(XMLOutlineListViewItem *parent, const XMLNode *first, bool memoryMap,
                         bool deviceTree, int depth);
    void clearStructure();
    static CodeEdit *findCodeEdit(const Path &path);

    Path m_path;
    bool m_parsePending = false;
    QList<OutlineEntry> m_entries;
    int m_rows = 0;
    ZorvanListView *m_structureView = nullptr;
    std::unique_ptr<OutlinePreview> m_preview;
    RegisterMapView *m_registerMap = nullptr;
    Q3WidgetStack *m_pages = nullptr;
    QWidget *m_currentPreview = nullptr;
    QToolButton *m_structureButton = nullptr;
    QToolButton *m_previewButton = nullptr;
};
