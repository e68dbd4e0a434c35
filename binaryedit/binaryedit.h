// The hex editor: a byte store shown as rows of 16 bytes with their address,
// hex digits and characters, edited from the keyboard, the mouse, the
// clipboard and its find, go-to and paste dialogs. The main window handles
// it as an Edit like every other editor.
#pragma once

#include "binaryedit/binaryeditaction.h"
#include "gui/edit.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <set>

class BinaryEditInterface;
class QAction;
class QScrollBar;
class QTimer;
class ZorvanAction;

class BinaryEdit : public QWidget, public Edit
{
    Q_OBJECT
    Q_INTERFACES(Edit)
    Q_PROPERTY(bool canUndo READ alwaysTrue)
    Q_PROPERTY(bool canRedo READ alwaysTrue)
    Q_PROPERTY(bool canEdit READ alwaysTrue)
public:
    static constexpr int addressDigits = 8;
    static constexpr int bytesPerRow = 16;
    // Object names of the main window's actions the context menu offers when
    // the window holds them.
    static constexpr const char *toggleReadOnlyActionName = "file-toggle-read-only";
    static constexpr const char *findActionName = "edit-find";

    BinaryEdit(QWidget *parent = nullptr, Qt::WindowFlags flags = {}, const Path &path = Path());
    ~BinaryEdit() override;

    // Edit
    Path fileName() const override;
    // The binary editor has no read-only modes of its own: ignored.
    void setReadOnlyMode(ModState, bool) override { }
    bool load(const Path &path) override;
    bool modified() override;
    bool readOnly() override;
    void resetModified() override;
    bool canEdit() override { return true; }
    QString statusText() override;
    void setCaption(const QString &caption) override { setWindowTitle(caption); }
    bool isCommandEnabled(int command) override;
    using QWidget::close;

    // A warning with one OK button; the text is plain.
    static void warn(QWidget *parent, const QString &caption, const QString &text);

    // Typing inserts instead of overwriting; shared by every binary editor.
    static bool insertMode();
    static void setInsertMode(bool on);

    BinaryEditInterface *store() const { return m_store.get(); }
    const BinaryEditHistory &history() const { return m_history; }
    uint32_t caret() const { return m_caret; }
    uint32_t anchor() const { return m_anchor; }
    uint32_t top() const { return m_top; }
    bool highNibble() const { return m_highNibble; }
    bool textEntry() const { return m_textEntry; }
    bool cursorShown() const { return m_cursorShown; }
    QString searchText() const { return m_searchText; }
    // In ascending order.
    QList<uint32_t> bookmarks() const;
    QScrollBar *scrollBar() const { return m_scrollBar; }
    // Whole rows the contents show.
    int visibleRows() const;
    int characterWidth() const { return m_charWidth; }
    int lineHeight() const { return m_lineHeight; }
    QAction *extendFileAction() const;
    QAction *textHexAction() const;
    QAction *gotoLineAction() const;

signals:
    void renamed(Edit *edit);
    void saved(Edit *edit);
    void finished();
    void editorFocused();

public slots:
    void setData(QByteArray *data);
    void del();
    void deleteForward() { del(); }
    void undo();
    void redo();
    void paste();
    void selectAll();
    void bookmarkToggle();
    void bookmarkNext();
    void bookmarkPrev();
    void bookmarkFirst();
    void bookmarkLast();
    void bookmarkClearAll();
    void deleteBack();
    void charLeft();
    void charLeftExtend();
    void charRight();
    void charRightExtend();
    void wordLeft();
    void wordLeftExtend();
    void wordRight();
    void wordRightExtend();
    void lineUp();
    void lineUpExtend();
    void lineDown();
    void lineDownExtend();
    void lineStart();
    void lineStartExtend();
    void lineEnd();
    void lineEndExtend();
    void pageUp();
    void pageUpExtend() { }
    void pageDown();
    void pageDownExtend() { }
    void sectorUp();
    void sectorUpExtend() { }
    void sectorDown();
    void sectorDownExtend() { }
    void documentEnd();
    void documentEndExtend();
    void documentStart();
    void documentStartExtend();
    void scrollUp() { scrollWindow(1); }
    void scrollDown() { scrollWindow(-1); }
    void scrollWindow(int rows);
    void setTopLine(int line);
    void toggleTextHex();
    void find();
    // Moves the caret without lengthening the data.
    void findAddress(uint offset);
    void findNextValue(uint value);
    void findNextValue(const QString &text);
    bool save() override;
    bool saveAs();
    bool saveAs(const Path &path);
    void saveAndClose();
    bool close(bool force) override;
    void blinkSlot();
    void toggleReadOnly();
    void toggleOverwrite();
    void toggleExtendFile();
    void gotoLine();
    void findNext() { findNextValue(QString()); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool alwaysTrue() const { return true; }
    void takeFontMetrics();
    void moveCaret(uint32_t offset);
    void moveCaretKeepingAnchor(uint32_t offset);
    void moveCaretWithoutExtending(uint32_t offset);
    void updateScrollRange();
    void showTop();
    void resetView();
    void restartBlink();
    void applyHistoryStep(const BinaryEditHistory::Step &step);
    // The offset under a point of the contents, and which column it is in;
    // false outside the hex and character columns.
    bool offsetAt(const QPoint &point, uint32_t &offset, bool *inText, bool *lowNibble) const;
    // A move with a button held, or the left button's release: the caret
    // follows, keeping the anchor.
    void dragCaret(const QPoint &point);
    // Zeroes the caret's byte in a fixed-size store (true) or removes it from
    // an extendable one (false, as when nothing could be done).
    bool deleteAtCaret();
    bool typeKey(QKeyEvent *event);

    std::unique_ptr<BinaryEditInterface> m_store;
    uint32_t m_top = 0;
    uint32_t m_caret = 0;
    uint32_t m_anchor = 0;
    bool m_cursorShown = false;
    bool m_highNibble = true;
    bool m_textEntry = false;
    QScrollBar *m_scrollBar = nullptr;
    QHash<int, const char *> m_keyMap;
    ZorvanAction *m_extendFileAction = nullptr;
    ZorvanAction *m_textHexAction = nullptr;
    ZorvanAction *m_gotoLineAction = nullptr;
    BinaryEditHistory m_history;
    QString m_searchText;
    std::set<uint32_t> m_bookmarks;
    int m_focusCount = 0;
    int m_lineSpacing = 0;
    int m_lineHeight = 1;
    int m_charWidth = 1;
    int m_ascent = 0;
    QRawFont m_rawFont;
    std::array<quint32, 256> m_glyphs {};
    std::array<qreal, 256> m_advances {};
    // The glyphs of one paint, kept so that their lists keep their room.
    struct GlyphText
    {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        void clear()
        {
            glyphs.clear();
            positions.clear();
        }
    };
    GlyphText m_addressText;
    GlyphText m_byteText;
    QTimer *m_blinkTimer = nullptr;
};

// Names an editor that holds no file yet (an export of the debugger's
// memory): the store takes the path and the window title its file name;
// nothing is read or written.
void setBinaryEditorFileName(BinaryEdit *edit, const Path &path);
