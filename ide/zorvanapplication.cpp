#include "ide/zorvanapplication.h"

#include "foundation/productidentity.h"
#include "gui/deferrediconstyle.h"
#include "ide/idewindow.h"
#include "ide/singleinstance.h"
#include "platform/heappolicy.h"

std::unique_ptr<ZorvanApplication> ZorvanApplication::create(int &argc, char **argv)
{
    // The web engine is loaded when the first page is shown, not here (it
    // is most of the cost of starting); it shares the application's OpenGL
    // contexts only when asked before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Views are built and dropped all the time; their memory stays with the
    // process for the next one instead of being faulted in again.
    HeapPolicy::keepFreedMemory();
    std::unique_ptr<ZorvanApplication> application(new ZorvanApplication(argc, argv));
    QApplication::setStyle(createStyle());
    return application;
}

QStyle *ZorvanApplication::createStyle()
{
    // Qt's standard icons made when first drawn: the docks' own buttons,
    // hidden behind the window groups' title bars, are never drawn.
    return new DeferredIconStyle;
}

ZorvanApplication::ZorvanApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_instance(new SingleInstance(instanceKey(), this))
{
    qRegisterMetaType<ZorvanApplication::DeviceType>();
    qRegisterMetaType<ZorvanApplication::DeviceEvent>();
}

ZorvanApplication::~ZorvanApplication() = default;

QString ZorvanApplication::instanceKey()
{
    return QString::fromUtf8(productName());
}

bool ZorvanApplication::startInstance(const QString &message)
{
    if (m_instance->listen())
        return true;
    m_instance->sendMessage(message);
    return false;
}

void ZorvanApplication::setMessageWindow(IdeWindow *window)
{
    connect(m_instance, &SingleInstance::messageReceived, window, &IdeWindow::handleMessage);
    connect(this, &ZorvanApplication::deviceChange, window, &IdeWindow::deviceChange);
}
