// Picks the private configurations that a configuration inherits from, in
// the order they are looked up (the order they were ticked).
#pragma once

#include "projectwindow/checklisteditor.h"

class InheritedConfigurationEditor : public CheckListEditor
{
    Q_OBJECT
public:
    explicit InheritedConfigurationEditor(PropertyValue *value, QWidget *parent = nullptr);

protected:
    // The solution's private configurations but "Common", which every
    // configuration inherits anyway.
    QStringList candidates() const override;
};
