// The sections at the right of the main window's status bar: the target
// device, the build status (a picture and the error, warning and note
// counts), insert or overwrite, the caret position, read-only and the time.
// Each shows while its environment option is on and follows a change of the
// option at once; the window's commands fill their texts.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTimer>

class PropertyValue;
class QLabel;
class QStatusBar;
class QWidget;

class StatusBarSections : public QObject
{
    Q_OBJECT
public:
    enum Section { TargetDevice, BuildStatus, InsertOverwrite, CaretPosition, ReadOnly, Time };
    static constexpr int sectionCount = 6;

    // The sections become one permanent widget of the bar, in the order above.
    explicit StatusBarSections(QStatusBar *bar);

    QWidget *section(Section section) const { return m_sections[section]; }
    // The section's text (the build status: its three cells' texts joined
    // by "|").
    QString text(Section section) const;
    // The build status's cells: 0 errors, 1 warnings, 2 notes; each a text
    // and a picture.
    QString buildCellText(int cell) const;
    QPixmap buildCellPixmap(int cell) const;
    // The option that shows the section; null without environment settings.
    static PropertyValue *option(Section section);
    // Whether the section's option is on (on by default).
    static bool isShown(Section section);

    void setTargetDevice(const QString &name);
    // Errors or warnings: " n " with the error picture in cell 0 and with
    // the warning picture in cell 1 when there are warnings. Notes: " n "
    // with the information picture in cell 2. Nothing at all: the building
    // picture in cell 0, with " Building " while a build runs.
    void setBuildErrorCounts(int errors, int warnings, int notes, bool building = false);
    void setOverwrite(bool overwrite);
    // The caret section: the editor's picture (none for a null pixmap) and
    // its position text.
    void setCaretPosition(const QString &text, const QPixmap &picture = QPixmap());
    QPixmap caretPicture() const;
    void setReadOnlyText(const QString &text);
    // No editor to describe: "(No editor)" without a picture, no read-only
    // text.
    void showNoEditor();

public slots:
    // Shows or hides every section by its option.
    void applyOptions();
    void settingChanged(const QString &key);
    // The clock, to the minute.
    void refreshTime();

private:
    QWidget *m_sections[sectionCount] = {};
    QWidget *m_row;
    QLabel *m_targetDevice;
    QLabel *m_cellPictures[3];
    QLabel *m_counts[3];
    QLabel *m_insertOverwrite;
    QLabel *m_caretPicture;
    QLabel *m_caretPosition;
    QLabel *m_readOnly;
    QLabel *m_time;
    QTimer m_clock;
};
