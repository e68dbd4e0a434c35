// A small status icon that tells the user something newer is available; it
// shows itself while there is, and refresh checks again. A click acts on
// the news.
#pragma once

#include <QLabel>

class ZorvanUpdateIcon : public QLabel
{
    Q_OBJECT
public:
    explicit ZorvanUpdateIcon(QWidget *parent = nullptr);
    ~ZorvanUpdateIcon() override;

public slots:
    virtual void refresh() = 0;

protected:
    // What a click does.
    virtual void activate() = 0;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
