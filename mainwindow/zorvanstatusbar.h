// The main window's status bar: one message line that keeps the last message
// it accepted and its kind, so that errors, warnings and find results stay
// available for copying while plain notes arriving soon after them only pass
// over the display.
#pragma once

#include <QPoint>
#include <QStatusBar>
#include <QString>

class ZorvanStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    enum Kind { Note = 0, FindResult = 1, Warning = 3, Error = 4 };

    explicit ZorvanStatusBar(QWidget *parent = nullptr);

    QString message() const { return m_message; }
    int kind() const { return m_kind; }
    bool isFrozen() const { return m_frozen; }
    // While frozen, shown texts are displayed but not kept.
    void setFrozen(bool frozen) { m_frozen = frozen; }

    // Shows the text without time-out under the pending kind (a note unless
    // an error, warning or find result is being shown).
    void present(const QString &text);

signals:
    void contextMenuRequested(const QPoint &position);

public slots:
    void removeMessage();
    void error(const QString &text);
    void warning(const QString &text);
    void note(const QString &text);
    void find(const QString &text);
    // Every text the bar shows passes here once.
    void newText(const QString &text);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void presentAs(int kind, const QString &text);

    QString m_message;
    int m_kind = Note;
    bool m_frozen = false;
    bool m_textSeen = false;
};
