// The IDE's main window. One per process, reached through mainWindow, which
// is null in programs without one (the crash reporter): every user tests it.
#pragma once

#include <QMainWindow>

class ZorvanWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ZorvanWindow(QWidget *parent = nullptr);
    ~ZorvanWindow() override;

    // Whether the tool bars show large (32x32) pictures instead of 16x16.
    bool usesBigPixmaps() const { return m_usesBigPixmaps; }

signals:
    void pixmapSizeChanged(bool big);

public slots:
    // Emits pixmapSizeChanged when the setting changes.
    void setUsesBigPixmaps(bool big);
    // Opens the link in the system's web browser; an empty link does nothing.
    virtual void externalBrowserShowURL(const QString &link);

private:
    bool m_usesBigPixmaps = false;
};

extern ZorvanWindow *mainWindow;
