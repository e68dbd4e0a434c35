// Windows for the layout tests: an editor over a named file that can be
// marked modified, and a tool window with a caption and its default
// placement per perspective.
#pragma once

#include "gui/edit.h"
#include "mainwindow/zorvandockwindow.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class TestEdit : public QWidget, public Edit
{
    Q_OBJECT
    Q_INTERFACES(Edit)
public:
    explicit TestEdit(const QString &path, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_path(path)
    {
        setWindowTitle(path.section(QLatin1Char('/'), -1));
        setFocusPolicy(Qt::StrongFocus);
    }

    Path fileName() const override { return m_path; }
    void setReadOnlyMode(ModState, bool) override { }
    bool load(const Path &) override { return true; }
    bool modified() override { return m_modified; }
    bool readOnly() override { return false; }
    void resetModified() override { m_modified = false; }
    bool save() override { return true; }
    bool close(bool) override { return QWidget::close(); }
    void setCaption(const QString &caption) override { setWindowTitle(caption); }
    bool isCommandEnabled(int) override { return true; }

    bool m_modified = false;

private:
    Path m_path;
};

class TestDockWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    TestDockWindow(
        const QString &caption, QMap<QString, QString> layouts, QWidget *parent = nullptr)
        : ZorvanDockWindow(parent, caption.toLatin1().constData())
        , m_layouts(std::move(layouts))
    {
        setWindowTitle(caption);
        setFocusPolicy(Qt::StrongFocus);
    }

    QString defaultPerspectiveLayout(const QString &perspective) override
    {
        return m_layouts.value(perspective);
    }

private:
    QMap<QString, QString> m_layouts;
};

#include "mainwindow/windowgroup.h"
#include "testhostwindow.h"

#include <QDockWidget>

// A main window laid out as the IDE lays it out: tool-window groups at the
// left, right and bottom edges around an edit group.
struct LayoutHost : TestHostWindow
{
    explicit LayoutHost(const QString &storeFolder = QString())
        : TestHostWindow({}, storeFolder)
    {
        setObjectName(QStringLiteral("MainWindow"));
        left = new WindowGroup(this, "LeftGroup");
        right = new WindowGroup(this, "RightGroup");
        bottom = new WindowGroup(this, "BottomGroup");
        edit = new WindowGroup(this, "EditGroup");
        addWindowGroup(left, Qt::LeftDockWidgetArea);
        addWindowGroup(right, Qt::RightDockWidgetArea);
        addWindowGroup(bottom, Qt::BottomDockWidgetArea);
        addWindowGroup(edit);
        resize(900, 700);
    }
    TestDockWindow *tool(const QString &caption, const QMap<QString, QString> &layouts)
    {
        return new TestDockWindow(caption, layouts, this);
    }

    WindowGroup *left;
    WindowGroup *right;
    WindowGroup *bottom;
    WindowGroup *edit;
};

// The windows' captions, in order.
inline QStringList captions(const QList<QWidget *> &windows)
{
    QStringList result;
    for (QWidget *window : windows)
        result << window->windowTitle();
    return result;
}
