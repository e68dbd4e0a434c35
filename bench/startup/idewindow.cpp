// The IDE window's time to its first paint: the IDE's application object,
// the environment settings over two settings files, the project system and
// the main build log, and the IDE window with its edit group, the project
// window at the left and the output window below, shown; the process ends
// when the window first paints, so a whole-process timer measures start to
// first paint (see docs/benchmarks.md, "Start-up"). `startup_idewindow
// [WxH]` (default 1200x800).
#include "foundation/xml/settingsfile.h"
#include "ide/idewindow.h"
#include "ide/zorvanapplication.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/windowgroup.h"
#include "project/buildlog.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentsettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Ends the event loop at the watched window's first paint.
class IdewindowFirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
    bool painted() const { return m_painted; }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<ZorvanApplication> app = ZorvanApplication::create(argc, argv);

    QTemporaryDir work;
    SettingsFile userStore(Path(work.filePath(QStringLiteral("user.xml"))));
    SettingsFile machineStore(Path(work.filePath(QStringLiteral("machine.xml"))));
    userStore.reload();
    machineStore.reload();
    EnvironmentSettings settings;
    settings.setStores(&userStore, &machineStore);

    ProjectSystem projects;
    BuildLog log;
    mainBuildLog = &log;
    int result = 1;
    {
        IdeWindow window;
        auto *edit = new WindowGroup(&window, "Edit");
        auto *left = new WindowGroup(&window, "LeftGroup");
        auto *bottom = new WindowGroup(&window, "BottomGroup");
        window.addWindowGroup(edit);
        window.addWindowGroup(left, Qt::LeftDockWidgetArea);
        window.addWindowGroup(bottom, Qt::BottomDockWidgetArea);
        left->addWidget(new ProjectWindow(&window), WindowGroup::Current);
        bottom->addWidget(new OutputWindow(&window, "Output"), WindowGroup::Current);

        IdewindowFirstPaint firstPaint;
        window.installEventFilter(&firstPaint);
        const QStringList size = argc > 1 ? QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x')) : QStringList();
        window.resize(size.size() == 2 ? size.at(0).toInt() : 1200, size.size() == 2 ? size.at(1).toInt() : 800);
        window.show();
        // A window that never paints ends the run as a failure.
        QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
        app->exec();
        result = firstPaint.painted() ? 0 : 1;
    }
    mainBuildLog = nullptr;
    return result;
}
