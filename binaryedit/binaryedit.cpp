/*
 * Shows and edits a file's bytes as rows of an address, hex cells and character cells. Keys run a
 * slot named in m_keyMap or fall through to typeKey, which changes the store and records the
 * change in m_history; mouse points become offsets in offsetAt. The movement slots end in
 * moveCaret, which scrolls, clamps or lengthens the data and drops the selection, so its wrappers
 * save the anchor or forbid growth around it. The selection spans m_anchor to m_caret, and m_top
 * is the offset of the first visible row, mirrored in the scroll bar. Code that resizes the store
 * calls updateScrollRange afterwards.
 */
#include "binaryedit/binaryedit.h"

#include "binaryedit/binaryeditfinddialog.h"
#include "binaryedit/binaryeditgotodialog.h"
#include "binaryedit/binaryeditpastedialog.h"
#include "binaryedit/filebinaryedit.h"
#include "foundation/debugprint.h"
#include "foundation/savefile.h"
#include "gui/filedialog.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/fixedwidthfont.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/windowactionlookup.h"
#include "mainwindow/zorvanwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>

namespace {

// One flag for the whole process, so switching it in one editor switches every BinaryEdit. typeKey
// ignores it while the store has a fixed size.
bool s_insertMode = false;

// Row starts are found by masking with rowBytes - 1, which needs a power of two: with 16 bytes per
// row, offset 0x2A lies in the row at 0x20. lineUp and offsetAt have the 16 written out.
constexpr int rowBytes = BinaryEdit::bytesPerRow;

// The x of byte k's hex cell and of its character cell.
int hexX(int cw, int k) { return (8 + 3 * k) * cw + 35; }
// With cw 10, hex cells start at 115, 145, 175 and so on, two digits and a gap each, while
// character cells start at 610, 620, 630. offsetAt repeats these constants, so the two must change
// together.
int textX(int cw, int k) { return (56 + k) * cw + 50; }

} // namespace

// Escapes the text, so a file name containing < or & cannot act as markup. The single Ok button
// answers both Enter and Escape.
void BinaryEdit::warn(QWidget *parent, const QString &caption, const QString &text)
{
    ZorvanMessageBox::popup(ZorvanMessageBox::Warning, parent, caption, QString(),
                            text.toHtmlEscaped(),
                            int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton
                                | ZorvanDialog::EscapeButton);
}

bool BinaryEdit::insertMode()
{
    return s_insertMode;
}

void BinaryEdit::setInsertMode(bool on)
{
    s_insertMode = on;
}

// The store is created from the path before the body runs, since the title, the scroll range and
// the disk state depend on it.
BinaryEdit::BinaryEdit(QWidget *parent, Qt::WindowFlags flags, const Path &path)
    : QWidget(parent, flags), m_store(std::make_unique<FileBinaryEdit>(path))
{
    setObjectName(QStringLiteral("$ide_binary_edit"));
    setWindowTitle(path.fileName());
    // The file as the store read it: a save compares it with the disk.
    if (!path.isEmpty())
        rememberDiskState();
    // The font has to be set before takeFontMetrics, which measures whatever font() returns.
    setFont(fixedWidthFont());
    takeFontMetrics();
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(pal);

    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setGeometry(0, 0, 16, 40);
    m_scrollBar->setSingleStep(1);
    updateScrollRange();
    // Scrolling by the user arrives in setTopLine. updateScrollRange and showTop block the bar's
    // signals, so changes made by code do not come back through here.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &BinaryEdit::setTopLine);

    // Slots are named as strings and run by QMetaObject::invokeMethod, so a renamed slot still
    // compiles but its key stops working. A null shiftSlot leaves the key with Shift out of the
    // map.
    struct KeyEntry
    {
        QKeyCombination key;
        const char *slot;
        const char *shiftSlot;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const KeyEntry keys[] = {
        { Qt::Key_Backspace, "deleteBack", nullptr },
        { Qt::Key_Delete, "del", nullptr },
        { Qt::Key_Insert, "toggleOverwrite", "paste" },
        { ctrl | Qt::Key_V, "paste", nullptr },
        { ctrl | Qt::Key_Down, "scrollUp", nullptr },
        { ctrl | Qt::Key_Up, "scrollDown", nullptr },
        { Qt::Key_Left, "charLeft", "charLeftExtend" },
        { Qt::Key_Right, "charRight", "charRightExtend" },
        { ctrl | Qt::Key_Left, "wordLeft", "wordLeftExtend" },
        { ctrl | Qt::Key_Right, "wordRight", "wordRightExtend" },
        { Qt::Key_Up, "lineUp", "lineUpExtend" },
        { Qt::Key_Down, "lineDown", "lineDownExtend" },
        { Qt::Key_Home, "lineStart", "lineStartExtend" },
        { Qt::Key_End, "lineEnd", "lineEndExtend" },
        { ctrl | Qt::Key_Home, "documentStart", "documentStartExtend" },
        { ctrl | Qt::Key_End, "documentEnd", "documentEndExtend" },
        { Qt::Key_PageUp, "pageUp", "pageUpExtend" },
        { Qt::Key_PageDown, "pageDown", "pageDownExtend" },
        { ctrl | Qt::Key_PageUp, "sectorUp", "sectorUpExtend" },
        { ctrl | Qt::Key_PageDown, "sectorDown", "sectorDownExtend" },
    };
    // Ctrl+Left, for example, yields two entries: wordLeft, and wordLeftExtend under
    // Ctrl+Shift+Left. keyPressEvent looks up the exact combination, so Shift+Backspace finds
    // nothing.
    for (const KeyEntry &entry : keys) {
        m_keyMap.insert(entry.key.toCombined(), entry.slot);
        if (entry.shiftSlot) {
            const QKeyCombination shifted(entry.key.keyboardModifiers() | Qt::ShiftModifier,
                                          entry.key.key());
            m_keyMap.insert(shifted.toCombined(), entry.shiftSlot);
        }
    }
    auto *sector = new QShortcut(QKeySequence(ctrl | Qt::Key_PageDown), this);
    // Limits the shortcut to the time when this widget itself has the focus.
    sector->setContext(Qt::WidgetShortcut);
    connect(sector, &QShortcut::activated, this, &BinaryEdit::sectorDown);

    m_extendFileAction = new ZorvanAction(QStringLiteral("Toggle Extend File"),
        *extendFilePixmap(), QStringLiteral("Toggle Extend File"), QKeySequence(ctrl | Qt::Key_E),
        this, "edit-toggle-extend-file", true);
    m_textHexAction = new ZorvanAction(QStringLiteral("Toggle Text Hex"), *toggleTextHexIcon(),
        QStringLiteral("Toggle Text input mode"), QKeySequence(ctrl | Qt::Key_T), this,
        "edit-toggle-text-hex", true);
    m_gotoLineAction = new ZorvanAction(QStringLiteral("Go to Line"), *goToLineIcon(),
        QStringLiteral("&Go to Line"), QKeySequence(ctrl | Qt::Key_G), this, "edit-go-to-line");
    connect(m_extendFileAction, &Q3Action::activated, this, &BinaryEdit::toggleExtendFile);
    connect(m_textHexAction, &Q3Action::activated, this, &BinaryEdit::toggleTextHex);
    connect(m_gotoLineAction, &Q3Action::activated, this, &BinaryEdit::gotoLine);
    // Their keys work while the editor has the focus, menus or not.
    for (QAction *action : { static_cast<QAction *>(m_extendFileAction),
                             static_cast<QAction *>(m_textHexAction),
                             static_cast<QAction *>(m_gotoLineAction) }) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }

    // A writable file starts in extend mode; a read-only one stays fixed-size.
    m_store->setFixedSize(false);

    // Single-shot: blinkSlot starts it again each time, so a changed flash time of the system
    // takes effect at the next blink.
    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setSingleShot(true);
    connect(m_blinkTimer, &QTimer::timeout, this, &BinaryEdit::blinkSlot);
    restartBlink();
}

BinaryEdit::~BinaryEdit() = default;

// Caches what painting and hit testing need from the font, so it has to run again whenever the
// font changes.
void BinaryEdit::takeFontMetrics()
{
    const QFontMetrics metrics(font());
    m_lineSpacing = metrics.lineSpacing();
    // Height and width are divisors in visibleRows, paintEvent and offsetAt, so a font that
    // reports zero must not get through.
    m_lineHeight = std::max(1, metrics.height());
    m_charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    m_ascent = metrics.ascent();
    // The glyph of every Latin-1 character (0 where the font has none) and
    // its advance, looked up once instead of at every paint.
    m_rawFont = QRawFont::fromFont(font());
    // Zero marks a character without a glyph, which paintEvent then draws with drawText; with an
    // invalid raw font all text takes that path.
    m_glyphs.fill(0);
    for (int c = 0; c < 256; ++c)
        m_advances[c] = metrics.horizontalAdvance(QChar(c));
    if (m_rawFont.isValid()) {
        QChar latin1[256];
        for (int c = 0; c < 256; ++c)
            latin1[c] = QChar(c);
        // Goes in as the capacity of the array and comes back as the number of glyphs. Any other
        // number than 256 would mean that indexes and character codes no longer line up, so the
        // table is cleared.
        int count = 256;
        if (!m_rawFont.glyphIndexesForChars(latin1, 256, m_glyphs.data(), &count) || count != 256)
            m_glyphs.fill(0);
    }
}

// The timer runs for half the flash time, one phase of the blink. A flash time of 0 means no
// blinking, and the timer is not started.
void BinaryEdit::restartBlink()
{
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        m_blinkTimer->start(flash / 2);
}

QAction *BinaryEdit::extendFileAction() const { return m_extendFileAction; }
QAction *BinaryEdit::textHexAction() const { return m_textHexAction; }
QAction *BinaryEdit::gotoLineAction() const { return m_gotoLineAction; }

// The offsets come out in ascending order, as the ordered set holds them.
QList<uint32_t> BinaryEdit::bookmarks() const
{
    return QList<uint32_t>(m_bookmarks.begin(), m_bookmarks.end());
}

// Counts whole rows; paintEvent rounds up instead. A height of 105 with a line height of 20 gives
// 5 rows here and 6 painted ones.
int BinaryEdit::visibleRows() const
{
    return contentsRect().height() / m_lineHeight;
}

// ---- Edit

Path BinaryEdit::fileName() const
{
    return m_store->path();
}

bool BinaryEdit::modified()
{
    return m_store->isModified();
}

bool BinaryEdit::readOnly()
{
    return m_store->isReadOnly();
}

void BinaryEdit::resetModified()
{
    m_store->clearModified();
}

QString BinaryEdit::statusText()
{
    return QString::asprintf("At %08X", m_caret);
}

// Answers from a fixed list of command numbers, whatever the state of the editor.
bool BinaryEdit::isCommandEnabled(int command)
{
    static constexpr int enabled[] = { 2, 3, 7, 8, 17, 30, 41, 42, 48, 51, 54, 56, 66, 68, 78, 80, 82, 85 };
    return std::find(std::begin(enabled), std::end(enabled), command) != std::end(enabled);
}

// Resets fields only; load moves the caret and repaints afterwards.
void BinaryEdit::resetView()
{
    m_top = m_caret = m_anchor = 0;
    m_cursorShown = false;
    m_textEntry = false;
    m_highNibble = true;
}

bool BinaryEdit::load(const Path &path)
{
    // Nothing of the editor changes until the new file has been read: a load
    // that fails must not leave the old bytes under the new name, where a
    // save would write them over the file.
    QFile probe(path.filePath());
    // The probe only tests whether the file can be read; the store then reads it by itself. Each
    // way out of load emits finished, on failure too.
    if (!probe.open(QIODevice::ReadOnly)) {
        if (DebugPrint::enabled(DebugPrint::Errors))
            debugPrintf("error", 1, "Can't open %s for reading",
                        QFile::encodeName(path.filePath()).constData());
        emit finished();
        return false;
    }
    probe.close();
    auto fresh = std::make_unique<FileBinaryEdit>(path);
    if (fresh->tooLarge()) {
        warn(this, QStringLiteral("Binary Editor"),
             QStringLiteral("%1 is too large for the binary editor: it edits files below %2 bytes.")
                 .arg(path.toString())
                 .arg(FileBinaryEdit::sizeLimit));
        emit finished();
        return false;
    }
    // An empty file is refused without a message, and the current contents stay.
    if (fresh->size() == 0) {
        emit finished();
        return false;
    }
    // All checks have passed, so the old store can go. The history goes with it, because its
    // offsets and old values belong to the replaced bytes.
    m_store = std::move(fresh);
    setWindowTitle(path.fileName());
    rememberDiskState();
    resetView();
    moveCaret(0);
    m_history.clear();
    updateScrollRange();
    update();
    emit finished();
    return true;
}

// Writes to the store's own path after checking for outside changes. Returns false when the user
// declines, when there is no path and when the write fails; the last two also show a warning.
bool BinaryEdit::save()
{
    // Another program wrote the file since it was loaded or saved here: its
    // bytes are not replaced without the user's word, as in the text editor.
    if (!m_store->path().isEmpty() && !m_store->isReadOnly() && !confirmReplacingOutsideChange(this))
        return false;
    if (!m_store->path().isEmpty() && m_store->save()) {
        // Has to follow a successful write; otherwise the next save would take this one for
        // another program's change. Clearing the history means undo does not reach back past a
        // save.
        rememberDiskState();
        m_history.clear();
        emit finished();
        return true;
    }
    // Data with no file of their own (a memory view) have nowhere to go.
    const QString path = m_store->path().filePath();
    warn(this, QStringLiteral("Save Warning"),
         (path.isEmpty() ? QStringLiteral("There is no file to save to.")
                         : QTx::cannotWriteText(path, m_store->saveError()))
             + QStringLiteral("\nTry Save As."));
    return false;
}

// Asks for the name. A cancelled dialog returns an empty one and ends without a message, and an
// existing read-only file is turned down before the store tries to write.
bool BinaryEdit::saveAs()
{
    FileDialog dialog(this);
    dialog.addFilter(QStringLiteral("*.bin"), QStringLiteral("Binary Files"));
    const QString name = dialog.getFileName(false, true, QString(), QString(),
                                            QStringLiteral("Choose a file"), QString());
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    if (info.exists() && !Path(name).isWritable()) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Warning, this,
            info.fileName() + QStringLiteral(" read-only"), QString(),
            (info.absoluteFilePath()
             + QStringLiteral("\n\nThis file exists and is read-only. Please use a different filename.\n"))
                .toHtmlEscaped(),
            int(ZorvanDialog::Ok) | ZorvanDialog::DefaultButton,
            int(ZorvanDialog::Cancel) | ZorvanDialog::EscapeButton);
        return false;
    }
    return saveAs(Path(name));
}

// Listeners get saved, then renamed, then finished. When the write fails, the history stays as it
// was and only a warning appears.
bool BinaryEdit::saveAs(const Path &path)
{
    if (m_store->saveAs(path)) {
        rememberDiskState();
        m_history.clear();
        emit saved(this);
        emit renamed(this);
        emit finished();
        return true;
    }
    warn(this, QStringLiteral("Save Warning"), QTx::cannotWriteText(path.filePath(), m_store->saveError()));
    return false;
}

// deleteLater instead of delete, so that the code still running on this object can return first.
// After a failed save the editor stays open.
void BinaryEdit::saveAndClose()
{
    if (save())
        deleteLater();
}

// The question about unsaved changes comes first, even with force; -1 keeps the editor open. force
// only decides whether a closed editor is also deleted.
bool BinaryEdit::close(bool force)
{
    if (checkSave() == -1)
        return false;
    const bool closed = QWidget::close();
    if (closed && force)
        deleteLater();
    return closed;
}

// Changes the path and the title and leaves the bytes alone; nothing is read or written.
void setBinaryEditorFileName(BinaryEdit *edit, const Path &path)
{
    edit->store()->setPath(path);
    edit->setWindowTitle(path.fileName());
}

// ---- caret and view

void BinaryEdit::updateScrollRange()
{
    const QSignalBlocker blocker(m_scrollBar);
    // One step is one row. A size of 32 gives the range 0 to 2, so the empty row after the last
    // byte can be reached too. Setting the range can shift the value, hence the blocker.
    m_scrollBar->setRange(0, int(m_store->size() / rowBytes));
}

void BinaryEdit::showTop()
{
    // Without the blocker, the new value would come back as a setTopLine call.
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setValue(int(m_top / rowBytes));
}

// Moves the caret to the offset, scrolls it into view and ends with an empty selection. With a
// fixed size, an offset past the end stops at the last byte; otherwise the store grows to hold it.
void BinaryEdit::moveCaret(uint32_t offset)
{
    const int rows = visibleRows();
    const uint32_t visible = uint32_t(rowBytes * rows);
    const uint32_t oldTop = m_top;
    // The selection is about to vanish, so its highlight needs a repaint. A plain move inside the
    // view is not repainted here, so callers such as findAddress call update themselves.
    if (m_caret != m_anchor)
        update();
    uint32_t size = m_store->size();
    // Gives an empty store one byte, so that the size - 1 further down does not wrap round to
    // 0xFFFFFFFF.
    if (size == 0) {
        m_top = m_caret = 0;
        m_store->resize(1);
        size = 1;
    }
    // A step below offset 0 wraps round to just below the 32-bit limit,
    // which no store reaches.
    if (offset <= 0xFFFFFFEFu - visible) {
        // wordLeft from offset 2 passes 0xFFFFFFFE, which fails the test above, so the caret stays
        // where it is. Going up, the caret's row becomes the first one; going down, the last: with
        // 10 rows, offset 0x105 gives the top 0x70, and the view ends at 0x10F.
        m_caret = offset;
        if (offset < m_top)
            m_top = offset & ~uint32_t(rowBytes - 1);
        else if (rows != 0 && offset >= m_top + visible)
            m_top = (offset - visible + rowBytes) & ~uint32_t(rowBytes - 1);
    }
    bool sizeChanged = false;
    if (m_store->isFixedSize()) {
        if (m_caret > size - 1) {
            // Steps back to the last byte and shows its row at the bottom: size 1000 with 10 rows
            // gives last row 992 and top 848. Data smaller than the view start at 0.
            m_caret = size - 1;
            const uint32_t lastRow = (size - 1) & ~uint32_t(rowBytes - 1);
            m_top = size - 1 < visible ? 0 : lastRow - uint32_t(rowBytes) * uint32_t(rows - 1);
        }
    } else if (m_caret >= m_store->size()) {
        // Moving past the end in extend mode lengthens the data up to the caret. The growth is
        // recorded, so undo can take it back; if the store refuses, the caret falls back to the
        // old last byte.
        const uint32_t oldSize = m_store->size();
        if (m_store->resize(m_caret + 1)) {
            m_history.record(BinaryEditAction::Extend, oldSize, int(oldSize), int(m_caret + 1));
            updateScrollRange();
            sizeChanged = true;
        } else {
            m_caret = oldSize - 1;
        }
    }
    if (m_top != oldTop) {
        showTop();
        update();
    }
    if (sizeChanged)
        update();
    // Drops the selection; whoever wants to keep it has to put the anchor back afterwards.
    m_anchor = m_caret;
}

// The anchor is saved first because moveCaret overwrites it. This is how the Extend slots and
// mouse drags build a selection.
void BinaryEdit::moveCaretKeepingAnchor(uint32_t offset)
{
    const uint32_t anchor = m_anchor;
    moveCaret(offset);
    m_anchor = anchor;
    if (m_anchor != m_caret)
        update();
}

// Fixes the size for the length of the move, so an offset past the end lands on the last byte. It
// sets the store's flag directly, because toggleExtendFile would also clear the history.
void BinaryEdit::moveCaretWithoutExtending(uint32_t offset)
{
    const bool fixed = m_store->isFixedSize();
    m_store->setFixedSize(true);
    moveCaret(offset);
    m_store->setFixedSize(fixed);
}

// Steps by hex digit: from the high digit of byte 5 to the low digit of byte 4, then to the high
// digit of byte 4. At the very first digit nothing happens.
void BinaryEdit::charLeft()
{
    if (m_highNibble && m_caret == 0)
        return;
    if (m_highNibble)
        moveCaret(m_caret - 1);
    m_highNibble = !m_highNibble;
    update();
    emit finished();
}

// Stops at the low digit of the last byte, so this step does not lengthen the data.
void BinaryEdit::charRight()
{
    if (!m_highNibble && m_caret + 1 >= m_store->size())
        return;
    if (!m_highNibble)
        moveCaret(m_caret + 1);
    m_highNibble = !m_highNibble;
    update();
    emit finished();
}

void BinaryEdit::charLeftExtend()
{
    if (m_highNibble && m_caret == 0)
        return;
    // A selection grows by whole bytes, so the digit position is left alone.
    moveCaretKeepingAnchor(m_caret - 1);
    emit finished();
}

// On the last byte in extend mode this adds a byte to the data; with a fixed size the caret stays
// there.
void BinaryEdit::charRightExtend()
{
    moveCaretKeepingAnchor(m_caret + 1);
    emit finished();
}

// A word is four bytes here. Below offset 4 the subtraction wraps round and moveCaret ignores it,
// so the caret does not jump to 0.
void BinaryEdit::wordLeft()
{
    moveCaret(m_caret - 4);
    emit finished();
}

void BinaryEdit::wordLeftExtend()
{
    moveCaretKeepingAnchor(m_caret - 4);
    emit finished();
}

// May lengthen the data in extend mode: from offset 99 of 100 bytes the caret goes to 103 and the
// size becomes 104.
void BinaryEdit::wordRight()
{
    moveCaret(m_caret + 4);
    emit finished();
}

void BinaryEdit::wordRightExtend()
{
    moveCaretKeepingAnchor(m_caret + 4);
    emit finished();
}

// In the first row the caret stays, and finished is still emitted.
void BinaryEdit::lineUp()
{
    if (m_caret > 15)
        moveCaret(m_caret - rowBytes);
    emit finished();
}

void BinaryEdit::lineUpExtend()
{
    if (m_caret > 15)
        moveCaretKeepingAnchor(m_caret - rowBytes);
    emit finished();
}

void BinaryEdit::lineDown()
{
    // Moves only if the same column exists in the next row, so it does not lengthen the data: with
    // 20 bytes, the caret at 5 stays because 21 is past the end. The 64-bit sum cannot wrap.
    if (uint64_t(m_caret) + rowBytes < m_store->size())
        moveCaret(m_caret + rowBytes);
    emit finished();
}

void BinaryEdit::lineDownExtend()
{
    if (uint64_t(m_caret) + rowBytes < m_store->size())
        moveCaretKeepingAnchor(m_caret + rowBytes);
    emit finished();
}

void BinaryEdit::lineStart()
{
    // Clearing the low bits gives the start of the row: 0x2A becomes 0x20.
    moveCaret(m_caret & ~uint32_t(rowBytes - 1));
    m_highNibble = true;
    emit finished();
}

void BinaryEdit::lineStartExtend()
{
    moveCaretKeepingAnchor(m_caret & ~uint32_t(rowBytes - 1));
    m_highNibble = true;
    emit finished();
}

void BinaryEdit::lineEnd()
{
    // Setting the low bits gives the last column: 0x2A becomes 0x2F. In a short last row that is
    // past the end, so moveCaret clamps the caret or fills up the row, depending on the mode.
    moveCaret(m_caret | uint32_t(rowBytes - 1));
    m_highNibble = false;
    emit finished();
}

void BinaryEdit::lineEndExtend()
{
    moveCaretKeepingAnchor(m_caret | uint32_t(rowBytes - 1));
    m_highNibble = false;
    emit finished();
}

void BinaryEdit::documentStart()
{
    moveCaret(0);
    m_highNibble = true;
    emit finished();
}

void BinaryEdit::documentStartExtend()
{
    moveCaretKeepingAnchor(0);
    m_highNibble = true;
    emit finished();
}

void BinaryEdit::documentEnd()
{
    // For an empty store the argument wraps to 0xFFFFFFFF; moveCaret then adds the first byte,
    // ignores the offset and leaves the caret at 0.
    moveCaret(m_store->size() - 1);
    m_highNibble = false;
    emit finished();
}

void BinaryEdit::documentEndExtend()
{
    moveCaretKeepingAnchor(m_store->size() - 1);
    m_highNibble = false;
    emit finished();
}

void BinaryEdit::pageUp()
{
    // Less than a page from the start the subtraction wraps and moveCaret ignores it, so the caret
    // stays.
    moveCaret(m_caret - uint32_t(rowBytes * visibleRows()));
    emit finished();
}

// Moves one page but stops at the last byte, so the data are not lengthened; the 64-bit sum keeps
// the limit correct near the top of the address range.
void BinaryEdit::pageDown()
{
    const uint32_t oldTop = m_top;
    const uint32_t oldCaret = m_caret;
    const uint64_t wanted = uint64_t(m_caret) + uint64_t(rowBytes) * uint64_t(visibleRows());
    const uint32_t last = m_store->size() == 0 ? 0 : m_store->size() - 1;
    moveCaret(uint32_t(std::min<uint64_t>(wanted, last)));
    // moveCaret scrolls just far enough to show the caret, so the view is shifted here by as many
    // rows as the caret moved. From 0x10 with 10 rows, the caret reaches 0xB0 and the top 0xA0
    // instead of 0x20, and the caret keeps its place on the screen.
    if (m_caret > oldCaret) {
        const uint32_t rowsMoved = (m_caret - oldCaret) / rowBytes;
        if (m_top != oldTop + rowBytes * rowsMoved) {
            m_top = oldTop + rowBytes * rowsMoved;
            showTop();
            update();
        }
    }
    emit finished();
}

void BinaryEdit::sectorUp()
{
    // A sector is 256 bytes; from a lower offset the caret does not move.
    moveCaret(m_caret - 256);
}

void BinaryEdit::sectorDown()
{
    moveCaret(m_caret + 256);
}

void BinaryEdit::selectAll()
{
    moveCaret(m_store->size());
    // Set after the move, because moveCaret pulls the anchor to the caret.
    m_anchor = 0;
    update();
    emit finished();
}

// Scrolls the view and leaves the caret where it is. A step that would pass the first row is
// refused as a whole instead of being cut short.
void BinaryEdit::scrollWindow(int rows)
{
    const int64_t row = int64_t(m_top / rowBytes) + rows;
    if (row < 0)
        return;
    // The highest row is 0x0FFFFFFF, whose start 0xFFFFFFF0 still fits into 32 bits.
    m_top = uint32_t(std::min<int64_t>(row, (0xFFFFFFFFu / rowBytes)) * rowBytes);
    showTop();
    update();
}

void BinaryEdit::setTopLine(int line)
{
    // A line that is already at the top needs no repaint.
    if (line < 0 || uint32_t(line) * rowBytes == m_top)
        return;
    m_top = uint32_t(line) * rowBytes;
    showTop();
    update();
}

// An address past the end lands on the last byte, so jumping to one does not lengthen the data.
void BinaryEdit::findAddress(uint offset)
{
    moveCaretWithoutExtending(offset);
    update();
    emit finished();
}

// ---- editing

void BinaryEdit::applyHistoryStep(const BinaryEditHistory::Step &step)
{
    // The range is refreshed before the caret moves, so that showTop can set a row that the old
    // range did not have.
    if (step.sizeChanged)
        updateScrollRange();
    if (step.caret && *step.caret >= 0) {
        const bool fixed = m_store->isFixedSize();
        // Putting the caret back must not lengthen the data again.
        m_store->setFixedSize(true);
        moveCaret(uint32_t(*step.caret));
        m_store->setFixedSize(fixed);
    }
    update();
    emit finished();
}

void BinaryEdit::undo()
{
    applyHistoryStep(m_history.undo(*m_store));
}

void BinaryEdit::redo()
{
    applyHistoryStep(m_history.redo(*m_store));
}

// The result tells del whether to step on, not whether a byte was deleted. With a fixed size the
// byte is overwritten with 0 and the result is true. Otherwise the byte is removed, the next one
// slides under the caret, and the result is false.
bool BinaryEdit::deleteAtCaret()
{
    uint8_t old = 0;
    bool valid = false;
    m_store->byteAt(m_caret, old, valid);
    if (m_store->isFixedSize()) {
        if (!m_store->overwriteByte(m_caret, 0))
            return false;
        m_history.record(BinaryEditAction::Overwrite, m_caret, old, 0);
        return true;
    }
    if (m_store->removeByte(m_caret)) {
        m_history.record(BinaryEditAction::Delete, m_caret, old, 0);
        // After the last byte is removed the caret would stand past the end, so it steps back. At
        // offset 0 the store is now empty and there is nowhere to go.
        if (m_caret >= m_store->size() && m_caret > 0)
            moveCaretWithoutExtending(m_caret - 1);
        updateScrollRange();
    }
    return false;
}

void BinaryEdit::del()
{
    if (m_store->isReadOnly())
        return;
    if (deleteAtCaret())
        moveCaret(m_caret + 1);
    update();
    emit finished();
}

void BinaryEdit::deleteBack()
{
    if (m_store->isReadOnly() || m_caret == 0)
        return;
    // Steps back first, so that deleteAtCaret works on the byte before the old position; in
    // fixed-size mode the caret then stays on the zeroed byte.
    moveCaret(m_caret - 1);
    deleteAtCaret();
    update();
    emit finished();
}

void BinaryEdit::setData(QByteArray *data)
{
    // The pointer is not kept, and null counts as empty data.
    m_store->setData(data ? *data : QByteArray());
    // Actions recorded against other bytes would undo into the new ones.
    m_history.clear();
    updateScrollRange();
    m_highNibble = true;
    // Comes after the new data are in place; empty data receive their first byte here.
    moveCaret(0);
    update();
    emit finished();
}

// Lets the user pick a clipboard format and puts its raw bytes at the caret. The store's mode
// alone decides between inserting and overwriting; the Insert key's flag plays no part.
void BinaryEdit::paste()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    const QStringList formats = mime ? mime->formats() : QStringList();
    QString choice;
    bool accepted = false;
    {
        BinaryEditPasteDialog dialog(this, "popup", formats, &choice);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // Asked for again because the dialog ran an event loop, during which the clipboard may have
    // changed and the earlier object may have gone.
    mime = QApplication::clipboard()->mimeData();
    const QByteArray bytes = accepted && mime ? mime->data(choice) : QByteArray();
    if (!bytes.isEmpty() && !m_store->isReadOnly()) {
        const QSignalBlocker blocker(m_scrollBar);
        if (!m_store->isFixedSize()) {
            if (m_store->insertBytes(m_caret, bytes)) {
                // Each byte becomes an insertion of its own: three bytes pasted at 0x10 are
                // recorded at 0x10, 0x11 and 0x12.
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    m_history.record(BinaryEditAction::Insert, m_caret + uint32_t(i), 0,
                                     uint8_t(bytes.at(i)));
                m_caret += uint32_t(bytes.size());
                updateScrollRange();
            }
        } else {
            for (qsizetype i = 0; i < bytes.size(); ++i, ++m_caret) {
                uint8_t old = 0;
                bool valid = false;
                // The old byte is read before it is overwritten, since undo needs it.
                m_store->byteAt(m_caret, old, valid);
                if (m_store->overwriteByte(m_caret, uint8_t(bytes.at(i))))
                    m_history.record(BinaryEditAction::Overwrite, m_caret, old,
                                     uint8_t(bytes.at(i)));
                else
                    break; // past the end: every further byte is refused too
            }
        }
    }
    if (accepted && !bytes.isEmpty() && !m_store->isReadOnly()) {
        // The loops above moved the caret directly. This call drops the selection, scrolls the
        // caret into view and applies the limit at the end of the data.
        moveCaret(m_caret);
        update();
    }
    emit finished();
}

// Returns false for a key that is no input, so that keyPressEvent can pass it on. A fixed size
// forces overwriting, because inserting would change the length.
bool BinaryEdit::typeKey(QKeyEvent *event)
{
    const QString text = event->text();
    const bool overwrite = !s_insertMode || m_store->isFixedSize();
    if (m_textEntry) {
        // A character cell holds one byte, so codes 1 to 255 are taken and a character such as the
        // euro sign, 0x20AC, is refused.
        if (text.isEmpty() || text.at(0).unicode() < 1 || text.at(0).unicode() > 255)
            return false;
        const uint8_t ch = uint8_t(text.at(0).unicode());
        uint8_t old = 0;
        bool valid = false;
        m_store->byteAt(m_caret, old, valid);
        if (overwrite) {
            if (m_store->overwriteByte(m_caret, ch))
                m_history.record(BinaryEditAction::Overwrite, m_caret, old, ch);
        } else if (m_store->insertByte(m_caret, ch)) {
            m_history.record(BinaryEditAction::Insert, m_caret, 0, ch);
            updateScrollRange();
        }
        // In extend mode, typing on the last byte adds another one, so text can go on past the old
        // end.
        moveCaret(m_caret + 1);
        update();
        return true;
    }
    if (text.size() != 1)
        return false;
    bool ok = false;
    // Base 16 lets 0-9, a-f and A-F through; anything else is no input in hex mode.
    const uint digit = text.toUInt(&ok, 16);
    if (!ok)
        return false;
    uint8_t old = 0;
    bool valid = false;
    m_store->byteAt(m_caret, old, valid);
    if (m_highNibble) {
        if (overwrite) {
            // The high digit replaces the upper half: 7 typed over 0x3C gives 0x7C, and a
            // following 5 gives 0x75. In insert mode the 7 inserts 0x70 instead.
            const uint8_t now = uint8_t(digit << 4 | (old & 0x0F));
            if (m_store->overwriteByte(m_caret, now))
                m_history.record(BinaryEditAction::Overwrite, m_caret, old, now);
        } else if (m_store->insertByte(m_caret, uint8_t(digit << 4))) {
            m_history.record(BinaryEditAction::Insert, m_caret, 0, int(digit << 4));
            updateScrollRange();
        }
        m_highNibble = false;
    } else {
        // The low digit overwrites in insert mode too, because the byte was already inserted with
        // its high digit.
        const uint8_t now = uint8_t((old & 0xF0) | digit);
        if (m_store->overwriteByte(m_caret, now))
            m_history.record(BinaryEditAction::Overwrite, m_caret, old, now);
        // Moves on only if another byte follows, so hex input, unlike text input, does not
        // lengthen the data; on the last byte the caret stays on the low digit.
        if (m_caret + 1 < m_store->size()) {
            moveCaret(m_caret + 1);
            m_highNibble = true;
        }
    }
    update();
    return true;
}

void BinaryEdit::keyPressEvent(QKeyEvent *event)
{
    const uint32_t oldTop = m_top;
    // Drops the other modifiers, such as the one for the numeric keypad, so that keypad arrows
    // find their entries in the map.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int combined = QKeyCombination(mods, Qt::Key(event->key())).toCombined();
    if (const char *slot = m_keyMap.value(combined)) {
        QMetaObject::invokeMethod(this, slot);
        event->accept();
        // Shows the cursor at once and starts the blink afresh, so it does not disappear while the
        // caret is moving.
        m_cursorShown = true;
        update();
        restartBlink();
    } else if (m_store->isReadOnly() || !typeKey(event)) {
        // Hands the key on to the parent widget.
        event->ignore();
        return;
    } else {
        event->accept();
    }
    if (m_top != oldTop) {
        showTop();
        update();
    }
    emit finished();
}

// ---- search and bookmarks

void BinaryEdit::findNextValue(uint value)
{
    // The size is fixed for the whole search, so that none of the caret moves lengthens the data.
    const bool fixed = m_store->isFixedSize();
    m_store->setFixedSize(true);
    moveCaret(m_caret);
    const uint32_t size = m_store->size();
    if (value <= 0xFF && size > 0) {
        const uint8_t byte = uint8_t(value);
        // Searches from behind the caret to the end, then from the start up to the caret. If
        // nothing else matches, the caret stays where it is.
        int64_t at = m_store->find(byte, m_caret + 1, size);
        if (at < 0)
            at = m_store->find(byte, 0, m_caret);
        if (at >= 0)
            moveCaret(uint32_t(at));
    }
    m_store->setFixedSize(fixed);
    // Kept, so that findNextValue with a null string can repeat the search.
    m_searchText = QString(QChar(value));
    update();
    emit finished();
}

void BinaryEdit::findNextValue(const QString &text)
{
    // A null string repeats the last search; an empty one that is not null replaces the text and
    // then finds nothing.
    if (!text.isNull())
        m_searchText = text;
    const bool fixed = m_store->isFixedSize();
    m_store->setFixedSize(true);
    moveCaret(m_caret);
    m_store->setFixedSize(fixed);
    const uint32_t size = m_store->size();
    if (m_searchText.isEmpty() || size == 0) {
        update();
        emit finished();
        return;
    }
    const uint8_t first = uint8_t(m_searchText.at(0).unicode());
    // find has already matched the first character, so the check starts with the second. A match
    // must end within the data and does not continue at the start.
    const auto matchesAt = [&](uint32_t candidate) {
        for (qsizetype i = 1; i < m_searchText.size(); ++i) {
            if (uint64_t(candidate) + uint64_t(i) >= size)
                return false;
            uint8_t byte = 0;
            bool valid = false;
            m_store->byteAt(candidate + uint32_t(i), byte, valid);
            if (!valid || m_searchText.at(i).unicode() != byte)
                return false;
        }
        return true;
    };
    // Every offset once, starting after the caret and wrapping round to it.
    const auto scan = [&](uint32_t from, uint32_t to) -> int64_t {
        while (from < to) {
            const int64_t at = m_store->find(first, from, to);
            if (at < 0)
                return -1;
            if (matchesAt(uint32_t(at)))
                return at;
            // Goes on one byte behind the failed candidate, so overlapping starts are not missed:
            // for AAB in AAAB, offset 0 fails and offset 1 matches.
            from = uint32_t(at) + 1;
        }
        return -1;
    };
    // The second pass includes the caret's own offset, so a text that occurs only there is found
    // again.
    int64_t at = scan(m_caret + 1, size);
    if (at < 0)
        at = scan(0, m_caret + 1);
    if (at >= 0) {
        m_store->setFixedSize(true);
        moveCaret(uint32_t(at));
        m_store->setFixedSize(fixed);
    }
    update();
    emit finished();
}

void BinaryEdit::find()
{
    BinaryEditFindDialog dialog(this);
    dialog.exec();
}

void BinaryEdit::gotoLine()
{
    // An empty store has no last byte: offer address 0 and one row.
    const uint32_t size = m_store->size();
    const uint32_t highest = size == 0 ? 0 : size - 1;
    // Rounds up to whole rows: 32 bytes make 2 rows, 33 make 3.
    const uint32_t rows = size == 0 ? 1 : (size - 1) / rowBytes + 1;
    BinaryEditGotoDialog dialog(this, "popup", highest, rows);
    dialog.exec();
}

void BinaryEdit::bookmarkToggle()
{
    // erase returns the number removed, so 0 means there was no bookmark here and one is added.
    if (!m_bookmarks.erase(m_caret))
        m_bookmarks.insert(m_caret);
    update();
}

void BinaryEdit::bookmarkNext()
{
    if (m_bookmarks.empty())
        return;
    // The first bookmark strictly after the caret, else the first of all: with bookmarks at 0x10
    // and 0x40 and the caret at 0x40, the next one is 0x10.
    auto next = m_bookmarks.upper_bound(m_caret);
    findAddress(next != m_bookmarks.end() ? *next : *m_bookmarks.begin());
}

void BinaryEdit::bookmarkPrev()
{
    if (m_bookmarks.empty())
        return;
    // The entry before the lower bound is strictly below the caret; when there is none, the search
    // wraps to the last bookmark.
    auto below = m_bookmarks.lower_bound(m_caret);
    findAddress(below != m_bookmarks.begin() ? *std::prev(below) : *m_bookmarks.rbegin());
}

void BinaryEdit::bookmarkFirst()
{
    if (!m_bookmarks.empty())
        findAddress(*m_bookmarks.begin());
}

void BinaryEdit::bookmarkLast()
{
    if (!m_bookmarks.empty())
        findAddress(*m_bookmarks.rbegin());
}

void BinaryEdit::bookmarkClearAll()
{
    m_bookmarks.clear();
    update();
}

// ---- modes

void BinaryEdit::toggleTextHex()
{
    m_textEntry = !m_textEntry;
    update();
}

void BinaryEdit::toggleReadOnly()
{
    m_store->toggleReadOnly();
    // Drops the steps recorded before the switch, so they are not replayed in the other mode;
    // toggleExtendFile does the same.
    m_history.clear();
    update();
}

void BinaryEdit::toggleOverwrite()
{
    s_insertMode = !s_insertMode;
    update();
}

void BinaryEdit::toggleExtendFile()
{
    m_store->setFixedSize(!m_store->isFixedSize());
    m_history.clear();
    update();
}

void BinaryEdit::blinkSlot()
{
    // Without the focus the timer keeps running but the cursor's state does not change.
    if (m_focusCount != 0) {
        m_cursorShown = !m_cursorShown;
        update();
    }
    restartBlink();
}

// ---- events

void BinaryEdit::resizeEvent(QResizeEvent *)
{
    const QRect r = contentsRect();
    // QRect::right is the last column inside, so starting 15 to its left gives the bar exactly 16
    // pixels.
    m_scrollBar->setGeometry(r.right() - 15, r.top(), 16, r.height());
}

void BinaryEdit::focusInEvent(QFocusEvent *)
{
    // Emitted for the first focus event after a loss of focus, not for repeated ones.
    if (m_focusCount++ == 0)
        emit editorFocused();
    m_cursorShown = false;
    update();
}

void BinaryEdit::focusOutEvent(QFocusEvent *)
{
    m_focusCount = 0;
    // While a popup such as the context menu is open, the cursor stays as it was last drawn.
    if (QApplication::activePopupWidget())
        return;
    m_cursorShown = false;
    update();
}

// Finds the byte under a point; the gaps and the address column give false. offset is written only
// on success, and it may lie past the end of the data, which moveCaret then handles.
bool BinaryEdit::offsetAt(const QPoint &point, uint32_t &offset, bool *inText, bool *lowNibble) const
{
    const QPoint p = point - contentsRect().topLeft();
    const int cw = m_charWidth;
    const int hexStart = 8 * cw + 35;
    const int textStart = 56 * cw + 50;
    int column = 0;
    // 47 widths are 15 cells of three plus the last two digits, without the gap behind them.
    if (p.x() > hexStart && p.x() < hexStart + 47 * cw) {
        column = (p.x() - hexStart) / (3 * cw);
        if (inText)
            *inText = false;
        // The first width of a cell is the high digit, the other two count as the low one. With cw
        // 10, an x 43 past the start is in column 1, and 4 % 3 = 1 means the low digit.
        if (lowNibble)
            *lowNibble = ((p.x() - hexStart) / cw) % 3 != 0;
    } else if (p.x() > textStart && p.x() < textStart + 16 * cw) {
        column = (p.x() - textStart) / cw;
        if (inText)
            *inText = true;
        if (lowNibble)
            *lowNibble = false;
    } else {
        return false;
    }
    if (p.y() < 0)
        return false;
    // Row 2, column 3 below a top of 0x100 gives 0x123.
    offset = m_top + uint32_t(rowBytes * (p.y() / m_lineHeight) + column);
    return true;
}

void BinaryEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    uint32_t offset = 0;
    bool inText = false;
    bool lowNibble = false;
    if (!offsetAt(event->position().toPoint(), offset, &inText, &lowNibble))
        return;
    // The area clicked decides whether the next keys are taken as text or as hex digits.
    m_textEntry = inText;
    m_highNibble = !lowNibble;
    m_cursorShown = true;
    if (event->modifiers() & Qt::ShiftModifier)
        moveCaretKeepingAnchor(offset);
    else
        moveCaret(offset);
    update();
    emit finished();
}

void BinaryEdit::dragCaret(const QPoint &point)
{
    uint32_t offset = 0;
    // Stays quiet while the pointer remains on the same byte, so a click without movement leaves
    // the selection empty.
    if (!offsetAt(point, offset, nullptr, nullptr) || offset == m_caret)
        return;
    moveCaretKeepingAnchor(offset);
    m_cursorShown = true;
    update();
    emit finished();
}

void BinaryEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        dragCaret(event->position().toPoint());
}

void BinaryEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragCaret(event->position().toPoint());
}

void BinaryEdit::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    // The bar keeps the value within its range, and its signal scrolls the view through
    // setTopLine; the caret stays where it is.
    m_scrollBar->setValue(m_scrollBar->value() + (steps <= 0 ? 3 : -3));
    event->accept();
}

void BinaryEdit::contextMenuEvent(QContextMenuEvent *event)
{
    ZorvanPopupMenu menu(this);
    if (QAction *readOnly = mainWindowAction(toggleReadOnlyActionName))
        addMenuCopy(&menu, readOnly);
    // The check marks are brought up to date just before the menu is filled, because the toggle
    // slots change the state without touching the actions.
    m_extendFileAction->setOn(!m_store->isFixedSize());
    addMenuCopy(&menu, m_extendFileAction);
    menu.addSeparator();
    if (QAction *findAction = mainWindowAction(findActionName))
        addMenuCopy(&menu, findAction);
    m_textHexAction->setOn(m_textEntry);
    addMenuCopy(&menu, m_textHexAction);
    ZorvanPopupMenu::removeAccels(&menu);
    event->accept();
    menu.exec(event->globalPos());
}

// Paints each row from back to front: selection, bookmarks, cursor. The text is collected
// meanwhile and drawn last, so no background covers it.
void BinaryEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect contents = contentsRect();
    const int cw = m_charWidth;
    const int lh = m_lineHeight;
    const int ls = m_lineSpacing;
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Window));
    painter.fillRect(QRect(0, 0, 8 * cw + 16, height()), pal.color(QPalette::Midlight));
    painter.translate(contents.topLeft());

    const uint32_t size = m_store->size();
    const uint32_t low = std::min(m_caret, m_anchor);
    const uint32_t high = std::max(m_caret, m_anchor);
    // Rounds up, so a partly visible last row is painted too.
    const int rows = (contents.height() + lh - 1) / lh;
    static const char digits[] = "0123456789ABCDEF";
    const QColor midColour = pal.color(QPalette::Mid);

    // Every glyph goes at its cell's own position, so the screen's text is
    // two glyph runs (addresses, bytes) with no text layout at all; only a
    // character the font has no glyph for is drawn on its own.
    m_addressText.clear();
    m_byteText.clear();
    QList<std::pair<QPointF, QChar>> unmapped;
    const auto put = [&](GlyphText &text, QChar c, qreal x, qreal baseline) {
        const quint32 glyph = c.unicode() < 256 ? m_glyphs[c.unicode()] : 0;
        if (glyph != 0) {
            text.glyphs.append(glyph);
            text.positions.append(QPointF(x, baseline));
        } else if (c != QLatin1Char(' ')) {
            unmapped.append({ QPointF(x, baseline), c });
        }
    };

    for (int r = 0; r < rows; ++r) {
        // 64 bits, so that rows near the top of the address range do not wrap round to 0.
        const uint64_t start = uint64_t(m_top) + uint64_t(rowBytes) * uint64_t(r);
        const int y = r * lh;
        const int baseline = y + m_ascent;
        // Equality is included, so full rows are followed by one more address: 32 bytes also show
        // 0x20.
        if (start <= size) {
            char address[addressDigits];
            qreal width = 0;
            for (int i = 0; i < addressDigits; ++i) {
                address[i] = digits[(start >> (4 * (addressDigits - 1 - i))) & 0x0F];
                width += m_advances[uchar(address[i])];
            }
            qreal x = int(8 * cw - width + 15) / 2 + 3;
            for (char digit : address) {
                put(m_addressText, QLatin1Char(digit), x, baseline);
                x += m_advances[uchar(digit)];
            }
        }

        // The byte at the higher end is left out: a selection from 0x12 to 0x15 highlights 0x12 to
        // 0x14. Rows before the last are filled up to their final cell.
        if (m_caret != m_anchor && start <= high && start + rowBytes > low) {
            const bool firstRow = low >= start;
            const bool lastRow = high < start + rowBytes;
            const int from = firstRow ? hexX(cw, int(low - start)) - cw / 2 : hexX(cw, 0) - cw / 2;
            const int to = lastRow ? hexX(cw, int(high - start)) - cw / 2
                                   : hexX(cw, rowBytes - 1) + 2 * cw + cw / 2;
            painter.fillRect(QRect(from, y, to - from, ls), pal.color(QPalette::Midlight));
        }

        for (int k = 0; k < rowBytes; ++k) {
            const uint64_t offset = start + uint64_t(k);
            if (offset > 0xFFFFFFFFu)
                break;
            if (!m_bookmarks.empty() && m_bookmarks.count(uint32_t(offset)))
                painter.fillRect(QRect(8 * cw + 35 + 3 * k * cw - cw / 2, y, 3 * cw, ls), Qt::cyan);
            // Comes before the test for the end of the data, so a caret there would still be
            // visible. The area that takes the input is filled, the other one outlined.
            if (offset == m_caret && m_cursorShown) {
                painter.setPen(midColour);
                if (!m_textEntry) {
                    painter.fillRect(QRect(hexX(cw, k) + (m_highNibble ? 0 : cw), y, cw, ls), midColour);
                    painter.drawRect(QRect(textX(cw, k), y, cw - 1, ls - 1));
                } else {
                    painter.fillRect(QRect(textX(cw, k), y, cw, ls), midColour);
                    painter.drawRect(QRect(hexX(cw, k), y, 2 * cw - 1, ls - 1));
                }
            }
            if (offset >= size)
                continue;
            uint8_t byte = 0;
            bool valid = false;
            m_store->byteAt(uint32_t(offset), byte, valid);
            // Dots stand in all three places for a byte that cannot be read; a readable but
            // unprintable one keeps its hex digits.
            QChar high = QLatin1Char('.'), lowDigit = QLatin1Char('.'), character = QLatin1Char('.');
            if (valid) {
                high = QLatin1Char(digits[byte >> 4]);
                lowDigit = QLatin1Char(digits[byte & 0x0F]);
                const QChar c = QChar::fromLatin1(char(byte));
                if (c.isPrint())
                    character = c;
            }
            put(m_byteText, high, hexX(cw, k), baseline);
            // Placed by the measured width of the first digit, so the pair stays together if
            // digits are wider than the cell's unit.
            put(m_byteText, lowDigit, hexX(cw, k) + m_advances[high.unicode()], baseline);
            put(m_byteText, character, textX(cw, k), baseline);
        }
    }

    const auto draw = [&](const GlyphText &text, const QColor &colour) {
        if (text.glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_rawFont);
        run.setGlyphIndexes(text.glyphs);
        run.setPositions(text.positions);
        painter.setPen(colour);
        painter.drawGlyphRun(QPointF(), run);
    };
    draw(m_addressText, Qt::darkGray);
    draw(m_byteText, pal.color(QPalette::Text));
    painter.setPen(pal.color(QPalette::Text));
    for (const auto &[point, c] : unmapped)
        painter.drawText(point, QString(c));
}
