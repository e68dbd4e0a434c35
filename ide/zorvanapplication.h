// The IDE's application object: one running IDE per user, to which a later
// start hands its file, and the device notifications of the host system.
#pragma once

#include <QApplication>

#include <memory>

class IdeWindow;
class SingleInstance;

class ZorvanApplication : public QApplication
{
    Q_OBJECT
public:
    enum DeviceType { UnknownDevice, StorageDevice, SerialPortDevice, DebugProbeDevice };
    Q_ENUM(DeviceType)
    enum DeviceEvent { DeviceArrived, DeviceRemoved };
    Q_ENUM(DeviceEvent)

    // The start-up: registers what must be known before the application
    // object exists (the web views' schemes), then makes it and gives it
    // createStyle's style (a host need not set one).
    static std::unique_ptr<ZorvanApplication> create(int &argc, char **argv);
    // The desktop's style (or the one asked for with -style), with Qt's
    // standard icons made when first drawn; owned by the caller.
    static QStyle *createStyle();
    ~ZorvanApplication() override;

    // The single-instance key of this product, one socket per user.
    static QString instanceKey();
    // Becomes the running instance; false when another one runs, which then
    // got the message (the file this start was asked to open, made
    // absolute; may be empty).
    bool startInstance(const QString &message);
    // Messages from later starts go to the window's handleMessage.
    void setMessageWindow(IdeWindow *window);
    SingleInstance *instance() const { return m_instance; }

signals:
    void deviceChange(ZorvanApplication::DeviceType type, ZorvanApplication::DeviceEvent event);

private:
    ZorvanApplication(int &argc, char **argv);

    SingleInstance *m_instance;
};
