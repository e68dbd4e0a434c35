// The trace window: the records of the target's trace, one row each,
// filtered by category, stepped through by source line or by executed
// instruction, with a slider that chooses which part of a long trace is
// read, the trace's on/off switch and reset, and text export.
#pragma once

#include "debugviews/displaywindow.h"

#include <QList>

class Q3ListViewItem;
class QLineEdit;
class QSlider;
class TListViewItem;
class TraceFilterBox;
class TraceFocusButton;
class ZorvanListView;

class TraceWindow : public DisplayWindow
{
    Q_OBJECT
public:
    // The trace commands given to activated().
    enum Command { SwitchCommand = 1, ResetCommand = 2 };
    // The category bits of the mask.
    static constexpr quint32 ExecutionBits = 0x1;
    static constexpr quint32 ErrorBits = 0x2;
    static constexpr quint32 ExceptionBits = 0x118;
    static constexpr quint32 CallBits = 0x60;
    static constexpr quint32 SleepBits = 0x80;
    static constexpr quint32 InstrumentationBits = 0x200;
    static constexpr quint32 DataBits = 0x1800;
    // Most rows one read shows, whatever the count field says.
    static constexpr int MaxRows = 100000;
    static constexpr int DefaultCount = 1000;

    explicit TraceWindow(QWidget *parent = nullptr, const char *name = "Trace");
    ~TraceWindow() override;

    ZorvanListView *listView() const { return m_listView; }
    QLineEdit *positionField() const { return m_positionField; }
    QLineEdit *countField() const { return m_countField; }
    QSlider *slider() const { return m_slider; }
    TraceFocusButton *focusButton() const { return m_focusButton; }
    quint32 categoryMask() const { return m_mask; }
    int recordTotal() const { return m_total; }
    bool traceOn() const { return m_traceOn; }
    TListViewItem *selectedRow() const;

    // The first record the slider's value (0..100) stands for: 0 at 0, the
    // total less the count at 100 (never below 0), else the share of the
    // total, in 64 bits so that long traces do not wrap.
    static quint64 sliderPosition(int value, quint64 total, quint64 count);

    void update() override;
    using QWidget::update;
    QStringList lines() override;

public slots:
    void gotoSource(Q3ListViewItem *item);
    void reset() override;
    void activated(int id);
    void traceSourceChanged(int source);
    void sliderValueChanged(int value);
    void prevPressed();
    void nextPressed();
    void prevIPressed();
    void nextIPressed();
    void callsActivated();
    void exceptionActivated();
    void sleepActivated();
    void dataTraceActivated();
    void executionTraceActivated();
    void errorsActivated();
    void instrumentationActivated();
    void exportAsText();
    void copyToClipboard();

private:
    enum Category { Execution, Errors, Exceptions, Calls, Sleep, Instrumentation, Data, CategoryCount };
    void flipCategory(Category category);
    // Locates the row's address, selects the row and, when asked, scrolls
    // to it; a row without an address is not shown.
    void showRow(TListViewItem *row, bool scroll);
    // The row a line step reaches from the selected one; null for none.
    TListViewItem *lineStepTarget(bool forward) const;
    quint64 countValue() const;
    void clearRows();

    ZorvanListView *m_listView;
    QLineEdit *m_positionField;
    QLineEdit *m_countField;
    QSlider *m_slider;
    TraceFocusButton *m_focusButton;
    QList<TraceFilterBox *> m_filterBoxes;
    bool m_shown[CategoryCount];
    quint32 m_mask = 0;
    int m_total = 0;
    // The count field's text while the window chooses the count (the
    // records there are, up to DefaultCount); empty once the user typed one.
    QString m_automaticCount;
    bool m_traceOn = false;
};
