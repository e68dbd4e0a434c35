// The base of the dockable windows that show variables (watch, locals,
// globals, autos): a display window holding one variable view, rebuilt from
// the selected call frame whenever the debugger invalidates the windows, and
// exported as column-aligned text.
#pragma once

#include "debugviews/displaywindow.h"
#include "gui/lists/listviewtextexporter.h"

class EnvironmentPropertyValue;
class VariableView;

class VariableWindow : public DisplayWindow
{
    Q_OBJECT
public:
    explicit VariableWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~VariableWindow() override;

    VariableView *view() const { return m_view; }

    // Re-evaluates the view in the selected call frame.
    void update() override;
    using QWidget::update;
    QStringList lines() override;
    void reset() override;

    // The options that show the Address, Size and Type columns and the one
    // that lists member functions; the host supplies them, null reads off.
    void setColumnOptions(EnvironmentPropertyValue *address, EnvironmentPropertyValue *size,
                          EnvironmentPropertyValue *type);
    void setShowMemberFunctionsOption(EnvironmentPropertyValue *option);

public slots:
    void exportAsText();
    void copyToClipboard();

protected:
    // Puts the view into the window; called once by each derived window.
    void setView(VariableView *view);
    // Whether reset() empties the view (not for the watches, which outlive
    // a session).
    virtual bool clearsOnReset() const { return true; }

private:
    VariableView *m_view = nullptr;
    ListViewTextExporter m_exporter;
    EnvironmentPropertyValue *m_addressOption = nullptr;
    EnvironmentPropertyValue *m_sizeOption = nullptr;
    EnvironmentPropertyValue *m_typeOption = nullptr;
};
