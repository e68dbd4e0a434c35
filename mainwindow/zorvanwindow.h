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

public slots:
    // Opens the link in the system's web browser; an empty link does nothing.
    virtual void externalBrowserShowURL(const QString &link);
};

extern ZorvanWindow *mainWindow;
