// The interactive text log: its last line holds a prompt and an editable
// input with its own cursor, a history of earlier inputs and completion.
// It edits the input line (Return hands it over with inputReady, Up and Down
// recall earlier lines); consoles take finished lines from inputReady,
// append their output and call startInput again.
#pragma once

#include "gui/textlog/textlogwidget.h"


class ConsoleWidget : public TextLogWidget
{
    Q_OBJECT
public:
    explicit ConsoleWidget(QWidget *parent = nullptr, const char *name = nullptr);

    bool isInputActive() const { return m_inputActive; }
    int inputCursor() const { return m_inputCursor; }
    QString prompt() const { return m_prompt; }
    int historyIndex() const { return m_historyIndex; }
    // Oldest first; the consoles add each finished line.
    const QStringList &history() const { return m_history; }
    void addToHistory(const QString &line) { m_history.append(line); }
    bool overwrite() const { return m_overwrite; }
    // Return ends the log line of the entered text before handing it over;
    // clear, the console's output follows on the same line.
    bool newLineOnReturn = true;
    void setOverwrite(bool on) { m_overwrite = on; }
    // The list the console fills with completions; not owned.
    QWidget *completionPopup() const { return m_completionPopup; }
    void setCompletionPopup(QWidget *popup) { m_completionPopup = popup; }
    int completionStart() const { return m_completionStart; }
    void setCompletionStart(int start) { m_completionStart = start; }

signals:
    void inputReady(const QString &line);

public slots:
    void startInput(const QString &prompt);
    void startInput();
    void lineStart();
    void lineEnd();
    void del();
    void deleteBack();
    void overwriteToggle();
    void addHistoryMenu(Q3PopupMenu *menu);
    void clear() override;
    void setInputString(const QString &text);
    QString inputString() const { return m_input; }
    void historySelected(int id);
    void completionSelected(const QString &word);

protected:
    void setInputLine(const QString &text, int index);
    // Ends the input line as Return does, without handing it over: the
    // line stays in the log and keys edit nothing until startInput.
    void finishInput();
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_inputActive = false;
    int m_inputCursor = 0;
    int m_historyIndex = 0;
    QString m_prompt;
    QString m_input;
    QStringList m_history;
    bool m_overwrite = false;
    QWidget *m_completionPopup = nullptr;
    int m_completionStart = 0;
    // The history line shown by Up and Down; -1 while typing a new one.
    int m_recall = -1;
};
