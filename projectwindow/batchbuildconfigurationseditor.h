// Picks the public configurations that a batch build runs.
#pragma once

#include "projectwindow/checklisteditor.h"

class BatchBuildConfigurationsEditor : public CheckListEditor
{
    Q_OBJECT
public:
    explicit BatchBuildConfigurationsEditor(PropertyValue *value, QWidget *parent = nullptr);

protected:
    QStringList candidates() const override;
};
