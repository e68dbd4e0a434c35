// The holder of the widgets in the menu bar's corner, side by side without
// margins or spacing.
#pragma once

#include <QHBoxLayout>
#include <QWidget>

class MenuWidget : public QWidget
{
public:
    explicit MenuWidget(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
};
