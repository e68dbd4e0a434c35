// The clipboard ring's tool window: the texts recently cut or copied in the
// code editors, newest at the top, one checkable button each (the checked
// one is the ring's current entry), each with a menu to paste or delete it.
// The texts are kept in an environment option so the ring outlives the
// process; the window is registered as "ClipboardRingWindow" and installed
// as the editors' ClipboardRing.
#pragma once

#include "editor/clipboardring.h"
#include "mainwindow/zorvandockwindow.h"

#include <QList>
#include <QPointer>

class ClipboardToolButton;
class QButtonGroup;
class QVBoxLayout;

class ClipboardRingWindow : public ZorvanDockWindow, public ClipboardRing
{
    Q_OBJECT
public:
    // Rebuilds one button per stored text.
    explicit ClipboardRingWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~ClipboardRingWindow() override;

    // The window the editors' cut and copy commands feed; null when none.
    static ClipboardRingWindow *instance();

    // The widget every ring button is a child of.
    QWidget *buttonContainer() const { return m_container; }
    // The buttons, oldest first.
    QList<ClipboardToolButton *> buttons() const;

    // The text of the last checked ring button in child order; empty when
    // none is checked.
    QString currentText() const override;
    // The text of the first checked ring button in child order.
    QString firstCheckedText() const;
    QString stepToPrevious() override;
    QStringList allTexts() const override;

    // The limit used when the size option is missing or not a number.
    static constexpr int DefaultSize = 20;

signals:
    void pasteText(const QString &text);

public slots:
    void addClipboardItem(const QString &text);
    void clearRing();
    void fragmentClicked();
    void fragmentDelete();
    void fragmentPaste();

private:
    QStringList storedTexts() const;
    void storeTexts(const QStringList &texts);
    int ringSize() const;
    ClipboardToolButton *createButton(const QString &text);
    QList<ClipboardToolButton *> ringButtons() const;
    // The button whose Paste or Delete action sent the signal.
    ClipboardToolButton *senderButton() const;

    QWidget *m_container = nullptr;
    QVBoxLayout *m_ringLayout = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<QPointer<ClipboardToolButton>> m_buttons;
};
