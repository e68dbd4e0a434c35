// A code editor for the main-window tests: the real editor's class with
// nothing behind its document operations.
#pragma once

#include "editor/codeedit.h"

// The search commands do nothing and the document calls give fixed answers, so a test gets an
// editor with a path, a caption and a focus but no text.
class TestCodeEdit : public CodeEdit
{
    Q_OBJECT
public:
    explicit TestCodeEdit(QWidget *parent = nullptr, const QString &path = QString())
        : CodeEdit(parent)
        , m_path(path)
    {
        setFocusPolicy(Qt::StrongFocus);
        // The title is the part after the last slash: /src/main.c gives main.c. Without a path no
        // title is set here.
        if (!path.isEmpty())
            setWindowTitle(path.section(QLatin1Char('/'), -1));
    }

    QString getCaretWordOrSelection() override { return QString(); }
    void findNext() override { }
    void findPrev() override { }
    void replaceNext() override { }
    void replaceAll() override { }
    void markAll() override { }

    Path fileName() const override { return m_path; }
    void setReadOnlyMode(ModState, bool) override { }
    bool load(const Path &) override { return true; }
    bool modified() override { return false; }
    bool readOnly() override { return false; }
    void resetModified() override { }
    bool save() override { return true; }
    // This overload hides the close() without arguments, so the base class is named; the flag is
    // ignored.
    bool close(bool) override { return QWidget::close(); }
    void setCaption(const QString &caption) override { setWindowTitle(caption); }
    bool isCommandEnabled(int) override { return true; }

private:
    Path m_path;
};
