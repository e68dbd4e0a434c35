// The view of the globals window: every global variable the debugger lists.
#pragma once

#include "debugviews/variableview.h"

class GlobalsVariableView : public VariableView
{
    Q_OBJECT
public:
    explicit GlobalsVariableView(QWidget *parent);
    ~GlobalsVariableView() override;

    void updateValues(void *frame) override;

protected:
    // Global names mean the globals wherever the target stopped: in a frame
    // a local of the same name would hide them.
    void *evaluationFrame(void *) const override { return nullptr; }
};
