// How the active project's output file fills the target's memory: one row
// per memory segment with a usage bar, its address range and how much of it
// is used, opening into one row per section placed in it. The segments come
// from the output file, else from the project's memory map. No debug target
// is needed.
#pragma once

#include "mainwindow/zorvandockwindow.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MemoryUsageListView;
class OutputFileInfo;
class ProjectElement;
class SegmentInformation;

class MemoryUsageWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    // A segment of a project's memory map: first and last address (both
    // inside it) and its name.
    struct MemoryMapSegment
    {
        quint32 first = 0;
        quint32 last = 0;
        QByteArray name;
    };
    // Appends the segments of the element's memory map in the configuration;
    // false when it gives none. The host that reads memory maps installs one.
    using MemoryMapReader =
        std::function<bool(ProjectElement *element, const QString &configuration, QList<MemoryMapSegment> &out)>;
    static void setMemoryMapReader(MemoryMapReader reader);

    explicit MemoryUsageWindow(QWidget *parent = nullptr, const char *name = "MemoryUsageWindow");
    ~MemoryUsageWindow() override;

    MemoryUsageListView *listView() const { return m_listView; }
    bool isUpToDate() const { return m_upToDate; }

    // "%08x" of the start, with "-" and the last address when size is not 0.
    static QString rangeText(quint32 start, quint32 size);
    // The segments of the output file, else of the element's memory map
    // (through the reader),
    // sorted by start and size, without empty ones and with only the
    // smallest of those sharing a start.
    static void getSegmentInformation(OutputFileInfo *info, ProjectElement *element,
                                      const QString &configuration,
                                      std::vector<std::unique_ptr<SegmentInformation>> &out);

public slots:
    void update();
    void invalidate();
    // One decimal of trunc(used * 1000 / size) tenths and "%".
    QString percentageUsedString(uint used, uint size);

protected:
    void showEvent(QShowEvent *event) override;

private:
    MemoryUsageListView *m_listView;
    bool m_upToDate = false;
};

// The process's memory-usage window, or null.
MemoryUsageWindow *memoryUsageWindow();
