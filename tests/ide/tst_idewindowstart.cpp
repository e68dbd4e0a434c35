#include "testidewindow.h"

#include "mainwindow/outputwindow.h"
#include "mainwindow/windowgroup.h"
#include "project/buildlog.h"
#include "project/projectsystem.h"
#include "projectwindow/projectwindow.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Output of this test program run again with the filter and the variable
// set, so the child starts with nothing of the suite made before.
struct ChildRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ChildRun runChild(const char *filter, const QString &variable,
                  const QList<std::pair<QString, QString>> &extra = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto &[name, value] : extra)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QLatin1String(filter)});
    ChildRun run;
    if (!child.waitForFinished(120000))
        return run;
    run.exitCode = child.exitCode();
    run.out = QString::fromLocal8Bit(child.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(child.readAllStandardError());
    return run;
}

// The window as a user first meets it: the edit group, the project window at
// the left and the output window below, shown and painted.
TEST(IdeWindowStartChild, ShowTheWindow)
{
    if (qEnvironmentVariableIsEmpty("ZORVAN_IDE_START_CHILD"))
        GTEST_SKIP() << "run by IdeWindowStart.ReadsNoImageThroughQtsReader";
    IdeTestSettings settings;
    ProjectSystem projects;
    BuildLog log;
    mainBuildLog = &log;
    {
        TestIdeWindow window;
        auto *left = new WindowGroup(&window, "LeftGroup");
        auto *bottom = new WindowGroup(&window, "BottomGroup");
        window.addWindowGroup(left, Qt::LeftDockWidgetArea);
        window.addWindowGroup(bottom, Qt::BottomDockWidgetArea);
        left->addWidget(new ProjectWindow(&window), WindowGroup::Current);
        bottom->addWidget(new OutputWindow(&window, "Output"), WindowGroup::Current);
        window.resize(1200, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
    }
    mainBuildLog = nullptr;
}

// Qt's image reader scans every installed image-format plug-in on its first
// use, a cost larger than all the pictures the window shows at start: those
// are read another way, or when first shown.
TEST(IdeWindowStart, ReadsNoImageThroughQtsReader)
{
    const ChildRun run = runChild("IdeWindowStartChild.ShowTheWindow",
                                  QStringLiteral("ZORVAN_IDE_START_CHILD"),
                                  {{QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1")}});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    ASSERT_TRUE(run.out.contains(QLatin1String("[       OK ] IdeWindowStartChild")))
        << run.out.toStdString();
    const qsizetype scan = run.err.indexOf(QLatin1String("plugins/imageformats"));
    EXPECT_LT(scan, 0) << run.err.mid(qMax<qsizetype>(0, scan - 400), 800).toStdString();
}

} // namespace
