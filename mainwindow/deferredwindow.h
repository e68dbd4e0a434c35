// A member of a window group that stands for a tool window until the user
// first shows it: the group gives it a button under the window's title, and
// the window is made (by the host's maker) when the stand-in first shows,
// or when the host asks for it. Start-up then pays only for the windows the
// first frame shows. docs/hosting.md has the recipe.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class DeferredWindow : public QWidget
{
    Q_OBJECT
public:
    // The maker returns the window, parentless or not; it becomes the
    // stand-in's only child and fills it. The title names the button until
    // then.
    using Maker = std::function<QWidget *()>;
    DeferredWindow(const QString &title, Maker maker, QWidget *parent = nullptr,
                   const char *name = nullptr);

    // The window, made now if it was not yet (null when the maker gave none).
    QWidget *widget();
    template <class T>
    T *widget()
    {
        return qobject_cast<T *>(widget());
    }
    // The window if it has been made, without making it.
    QWidget *madeWidget() const { return m_widget; }
    // The stand-in holding the widget, null for any other.
    static DeferredWindow *holding(const QWidget *widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void made(QWidget *window);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Maker m_maker;
    QPointer<QWidget> m_widget;
    bool m_making = false;
};
