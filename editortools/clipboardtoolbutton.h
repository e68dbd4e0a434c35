// One entry of the clipboard ring: a checkable tool button that shows the
// first three non-empty lines of its text beside the clipboard picture.
#pragma once

#include <QString>
#include <QToolButton>

class ClipboardToolButton : public QToolButton
{
    Q_OBJECT
public:
    ClipboardToolButton(const QString &text, QWidget *parent);

    QString itemText() const { return m_text; }
    // The layout decides the size.
    QSize sizeHint() const override { return QSize(1, 1); }

    // The entry's lines as the button shows them: at most three, non-empty.
    static QStringList shownLines(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
