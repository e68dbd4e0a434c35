// The window selector: a popup with one button per window that shows the
// caption, folder and file type of the window under consideration and
// switches to the one chosen.
#pragma once

#include "gui/qt3/q3frame.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class QEventLoop;
class QLabel;
class QToolButton;

class WindowSelector : public Q3Frame
{
    Q_OBJECT
public:
    explicit WindowSelector(QWidget *parent = nullptr, const char *name = "WindowSelector");
    ~WindowSelector() override;

    // One button per window, in this order; the first is under consideration.
    void setWindows(const QList<QWidget *> &windows);
    const QList<QToolButton *> &buttons() const { return m_buttons; }
    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    QWidget *windowOf(QToolButton *button) const { return m_windows.value(button); }
    QLabel *captionLabel() const { return m_caption; }
    QLabel *directoryLabel() const { return m_directory; }
    QLabel *typeLabel() const { return m_type; }

    // Shows the selector and waits until a window is chosen or it is closed.
    void exec();

    // The name of the file type that claims the extension among filter
    // entries "name|pattern;pattern": the entry with the fewest patterns
    // (the earlier on a tie; more than 998 never), " Files" made " File";
    // ".ext File" when none claims it.
    static QString fileTypeDescription(const QStringList &filters, const QString &extension);

public slots:
    void updateInfoFrame();
    void switchFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void leaveLoop();

    QList<QToolButton *> m_buttons;
    int m_index = 0;
    QMap<QToolButton *, QPointer<QWidget>> m_windows;
    QLabel *m_caption;
    QLabel *m_directory;
    QLabel *m_type;
    QWidget *m_buttonArea;
    bool m_inOwnLoop = false;
    QEventLoop *m_loop = nullptr;
};
