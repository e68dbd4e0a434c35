// The view of the locals and autos windows: the selected frame's local
// variables, or the names its current line uses, as the debugger lists them.
#pragma once

#include "debugviews/variableview.h"

class LocalsVariableView : public VariableView
{
    Q_OBJECT
public:
    enum Source { Locals, Autos };

    LocalsVariableView(QWidget *parent, Source source);
    ~LocalsVariableView() override;

    void updateValues(void *frame) override;

private:
    Source m_source;
};
