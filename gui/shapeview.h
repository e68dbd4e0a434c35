// A view of drawn shapes; only its signal is used here.
#pragma once

#include "gui/qt3/q3frame.h"

class ShapeObject;

class ShapeView : public Q3Frame
{
    Q_OBJECT
public:
    explicit ShapeView(QWidget *parent = nullptr)
        : Q3Frame(parent)
    {
    }

signals:
    void shapeSelected(ShapeObject *shape);
};
