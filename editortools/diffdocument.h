// The file comparison window: two file selectors above a diff display. The
// user names two files and sees their line differences; each Return in a
// selector moves to the other one and compares again.
#pragma once

#include <QStringList>
#include <QWidget>

class DiffDisplayWidget;
class FileSelectorComboBox;

class DiffDocument : public QWidget
{
    Q_OBJECT
public:
    explicit DiffDocument(
        QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~DiffDocument() override;

    DiffDisplayWidget *display() const { return m_display; }
    FileSelectorComboBox *leftSelector() const { return m_left; }
    FileSelectorComboBox *rightSelector() const { return m_right; }

    // The lines of a text file as the comparison sees them: split at line
    // feeds, an empty file none, a final line break a last empty line.
    // False when the file cannot be opened for reading.
    static bool readLines(const QString &path, QStringList *lines);

public slots:
    void setLeftFileName(const QString &name);
    void setRightFileName(const QString &name);
    void refresh();
    void recompare();
    void nextDifference();
    void prevDifference();
    void viewSideBySide();
    void viewAboveAndBelow();
    void swapFiles();
    void focusLeftEdit();
    void focusRightEdit();

signals:
    void note(const QString &text);
    void message(const QString &text);

private:
    DiffDisplayWidget *m_display = nullptr;
    FileSelectorComboBox *m_left = nullptr;
    FileSelectorComboBox *m_right = nullptr;
};
