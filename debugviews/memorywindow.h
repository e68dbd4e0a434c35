// The memory window: shows and edits a range of target memory. The user
// types an address and an optional size expression, picks the address
// space, element width, radix, data/text mode and address order; the window
// evaluates, checks and reads the range through the debugger into its view
// and writes the view's edits back, showing what the target really holds.
// There is one per main window; other windows reach it through
// memoryWindow() and its update slots.
#pragma once

#include "debugviews/displaywindow.h"
#include "foundation/debugger/memorydump.h"

#include <QMap>

#include <vector>

class MemoryWindowView;
struct MemoryElement;
class QComboBox;
class QLineEdit;
class QMenu;
class QTimer;
class QHBoxLayout;
class QLayout;
class QToolButton;
class ZorvanAction;

class MemoryWindow : public DisplayWindow, public MemoryDump
{
    Q_OBJECT
public:
    // Most elements one read may deliver, so a size typed by mistake cannot
    // take all the machine's memory.
    static constexpr int MaxElements = 1 << 24;
    static constexpr quint32 LargeSize = 4096;
    // The largest size in bytes a display may have: at most MaxElements
    // elements of any width.
    static constexpr quint32 MaxDisplayBytes = quint32(MaxElements);

    explicit MemoryWindow(QWidget *parent = nullptr, const char *name = "Memory");
    ~MemoryWindow() override;

    MemoryWindowView *view() const { return m_view; }
    QLineEdit *addressBox() const { return m_addressBox; }
    QLineEdit *sizeBox() const { return m_sizeBox; }
    QLineEdit *columnsBox() const { return m_columnsBox; }
    QComboBox *spaceBox() const { return m_spaceBox; }
    QToolButton *refreshButton() const { return m_refreshButton; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QTimer *refreshTimer() const { return m_refreshTimer; }
    QTimer *delayTimer() const { return m_delayTimer; }
    quint32 currentAddress() const { return m_address; }
    quint32 currentSize() const { return m_size; }
    int elementWidth() const { return m_width; }
    int addressOrder() const { return m_order; }
    int refreshPeriod() const { return m_period; }
    bool accessByDisplaySize() const;
    // The address space passed to the debugger; empty without a space box.
    QString spaceName() const;
    // The first address and byte count a refresh reads.
    quint32 rangeStart() const;
    quint32 rangeBytes() const;

    void update() override;
    using QWidget::update;
    QStringList lines() override;

    // MemoryDump: a refresh delivers into the window.
    void begin(quint32 start, int count) override;
    void addEntry(int position, quint64 value) override;

public slots:
    void update(uint address);
    void update(uint address, uint size);
    void update(const QString &address, const QString &size);
    void adjustAddress(int delta);
    void delayedRefresh();
    void selectAll();
    void copy();
    void sizeInBytesSelected(int width);
    void evaluate();
    void addressUpdated();
    void sizeUpdated();
    void sizeChanged();
    void columnsUpdated();
    void requestEvaluate();
    void viewBase2Toggled(bool on);
    void viewBase8Toggled(bool on);
    void viewBase10Toggled(bool on);
    void viewSignedBase10Toggled(bool on);
    void viewBase16Toggled(bool on);
    void viewWidth8Toggled(bool on);
    void viewWidth16Toggled(bool on);
    void viewWidth32Toggled(bool on);
    void viewWidth64Toggled(bool on);
    void viewDataAndTextToggled(bool on);
    void viewDataOnlyToggled(bool on);
    void viewTextOnlyToggled(bool on);
    void viewFromAddressAscendingToggled(bool on);
    void viewFromAddressDescendingToggled(bool on);
    void viewToAddressAscendingToggled(bool on);
    void viewToAddressDescendingToggled(bool on);
    void accessByDisplaySizeToggled(bool on);
    void displayBaseMenu();
    void displayWidthMenu();
    void displayDataTextMenu();
    void displayAddressOrderMenu();
    void addressSpaceChanged(int index);
    void entryChanged(uint address, uint64_t &value);
    void setRadix(int radix);
    void setRefreshPeriod(int period);
    void setAddressOrder(int order);
    void setDataTextMode(int mode);

    // The file commands: the displayed range or the view's selection saved
    // in a load-file format, a load file written into the target, and the
    // displayed range exported into a new binary editor. saveToHex and
    // loadFromHex are the plain hex dump (".lst"), the IntelHex ones ".hex".
    void saveToBinary();
    void saveToSRecord();
    void saveToHex();
    void saveToIntelHex();
    void saveToTIHex();
    void saveSelectionToBinary();
    void saveSelectionToSRecord();
    void saveSelectionToHex();
    void saveSelectionToIntelHex();
    void saveSelectionToTIHex();
    void loadFromBinary();
    void loadFromSRecord();
    void loadFromHex();
    void loadFromIntelHex();
    void loadFromTIHex();
    void exportToBinary();

    void start(ProjectElement *project, const QString &configuration) override;
    void onConnect() override;
    void reset() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The address boxes and the buttons share one row when the window is
    // wide enough for all of them whole; else the buttons go below, wrapping
    // onto as many rows as the width needs.
    void arrangeStrip(int width);
    int stripWidthNeeded() const;
    // Widens the size box to show its whole text, within a cap.
    void fitSizeBox();
    enum Group { RadixGroup, WidthGroup, DataTextGroup, OrderGroup, GroupCount };
    ZorvanAction *makeChoice(Group group, int value, const QString &text, const QIcon &icon,
                             void (MemoryWindow::*slot)(bool));
    // Checks the group's action of value and shows it on the group's button.
    void choose(Group group, int value);
    void popUpMenu(Group group);
    // The expression's value; false (with the message shown) when it fails.
    bool evaluateNumber(const QString &text, quint32 &value);
    bool checkRange(quint32 address, quint32 size);
    void refreshRange();
    void fillAddressSpaces();
    void showAddressStatus(const QString &text);
    void keep(quint32 address, quint32 size, bool withSize);
    void buildFileMenu();
    // The selection's first address and byte count; false without one.
    bool selectionRange(quint32 &start, quint32 &bytes) const;
    void saveRange(const QString &extension, quint32 start, quint32 bytes);
    void saveSelection(const QString &extension);
    void loadFile(const QString &extension);

    MemoryWindowView *m_view;
    QLineEdit *m_addressBox;
    QLineEdit *m_sizeBox;
    QLineEdit *m_columnsBox;
    QComboBox *m_spaceBox;
    QToolButton *m_buttons[GroupCount] {};
    QMenu *m_menus[GroupCount] {};
    QMap<int, ZorvanAction *> m_actions[GroupCount];
    ZorvanAction *m_accessAction;
    QToolButton *m_refreshButton;
    QMenu *m_periodMenu;
    QToolButton *m_fileButton = nullptr;
    QMenu *m_fileMenu = nullptr;
    QHBoxLayout *m_addressRow = nullptr;
    QLayout *m_buttonRow = nullptr;
    bool m_buttonsOnOwnRow = false;
    QTimer *m_refreshTimer;
    QTimer *m_delayTimer;
    quint32 m_address = 0;
    quint32 m_size = 0;
    int m_width = 1;
    int m_order = 0;
    int m_period = 0;
    bool m_evaluateRequested = false;
    bool m_sizeCheckPending = false;
    // What a refresh is being delivered into.
    quint32 m_dumpStart = 0;
    std::vector<MemoryElement> m_dump;
};
