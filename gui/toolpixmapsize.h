// Whether the tool buttons of widget strips show big (32 pixel) or small
// pictures. The application shell owns the one object and changes it with
// its setting; buttons made in a strip while it exists follow it.
#pragma once

#include <QObject>

class ToolPixmapSize : public QObject
{
    Q_OBJECT
public:
    // The first object becomes the current one until it goes.
    explicit ToolPixmapSize(QObject *parent = nullptr);
    ~ToolPixmapSize() override;

    // The current object, or null while no shell owns one.
    static ToolPixmapSize *current();

    bool big() const { return m_big; }
    // Emits changed when the size changes.
    void setBig(bool big);

signals:
    void changed(bool big);

private:
    bool m_big = false;
};
