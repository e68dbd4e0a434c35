/*
 * Passes WatchViewFlag to the base view and refreshes by re-evaluating rows in the given frame.
 */
#include "debugviews/watchvariableview.h"

WatchVariableView::WatchVariableView(QWidget *parent) : VariableView(parent, WatchViewFlag) {}

WatchVariableView::~WatchVariableView() = default;

void WatchVariableView::updateValues(void *frame)
{
    reevaluateRows(frame);
}
