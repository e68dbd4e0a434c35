// The binary comparison: the sections of two load files as hex dumps side by
// side, the differing bytes marked, with a tool bar that steps through the
// differing rows. Also the command that asks for two raw binary files and
// shows them so.
#pragma once

#include "gui/zorvandialog.h"

#include <QStringList>

#include <cstdint>

class SimpleTextDiffWidget;
struct LoadFileSections;

class VerifyDiffDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    VerifyDiffDialog(const QString &leftTitle, LoadFileSections &leftSections,
        const QString &rightTitle, LoadFileSections &rightSections, int addressWidth,
        QWidget *parent = nullptr);
    ~VerifyDiffDialog() override;

    SimpleTextDiffWidget *diffWidget() const { return m_diff; }

    // Asks for two files, reads each as a raw binary image and shows them in
    // the dialog, run modally. A file that cannot be read is reported in an
    // error box and nothing is compared.
    static void compareBinaryFiles(QWidget *parent);
    // Larger files are refused: their dumps would not fit in memory.
    static constexpr qint64 MaximumFileSize = qint64(64) << 20;

private:
    void createContents(const QString &leftTitle, const QString &rightTitle);

    SimpleTextDiffWidget *m_diff = nullptr;
};

// Rows of `bytesPerRow` bytes: a background escape alternating from the
// section's first row, the address, ":" and the bytes in upper-case hex.
void hexDumpLines(const uint8_t *bytes, uint32_t startAddress, uint32_t count, QStringList &rows,
    int bytesPerRow, int addressWidth);
// Every section of the table (owned ones, then the extra ones): a name row
// when the name changes, its dump, and a separator row.
void dumpSections(LoadFileSections &sections, int bytesPerRow, int addressWidth, QStringList &rows);
