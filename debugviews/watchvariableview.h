// The view of the watch window: the user's watched expressions as top-level
// rows, each re-evaluated in the file and line it was added in, with a blank
// row at the end to type a new one into.
#pragma once

#include "debugviews/variableview.h"

class WatchVariableView : public VariableView
{
    Q_OBJECT
public:
    explicit WatchVariableView(QWidget *parent);
    ~WatchVariableView() override;

    void updateValues(void *frame) override;
};
