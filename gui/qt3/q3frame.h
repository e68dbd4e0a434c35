// A frame whose painting is split into two overridable steps, the frame and
// the contents, as frame classes written for Qt 3 expect. Qt 6's QFrame
// paints its frame in one non-virtual step.
#pragma once

#include <QFrame>

class Q3Frame : public QFrame
{
    Q_OBJECT
public:
    explicit Q3Frame(QWidget *parent = nullptr, const char *name = nullptr,
                     Qt::WindowFlags flags = {});

protected:
    void paintEvent(QPaintEvent *event) override;
    // Paints the frame with the current frame style; subclasses draw their own.
    virtual void drawFrame(QPainter *painter);
    // Paints inside the frame; nothing by default.
    virtual void drawContents(QPainter *painter);
};
