// The IDE window's command routing (`updateGUI`) with a code editor focused
// and no editor made or closed since the last call, over 10, 100 and 1,000
// open editors: the cost of one call should not grow with the editors.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// for min and median; the ratio of 1,000 to 10 editors is the figure.
#include "editor/codeedit.h"
#include "ide/idewindow.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"

#include <QApplication>
#include <QMap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One window per size, kept for every repetition.
struct Workspace
{
    explicit Workspace(int editors)
    {
        group = new WindowGroup(&window, "Edit");
        window.addWindowGroup(group);
        // The routed commands, as the host's GUI description makes them.
        for (int index = 1; index < 310; ++index) {
            const QByteArray name = "BenchCommand" + QByteArray::number(index);
            window.setAction(index, new ZorvanAction(QStringLiteral("Command"), QIcon(),
                                                     QStringLiteral("Command%1"), QKeySequence(),
                                                     &window, name.constData()));
        }
        window.resize(800, 600);
        window.show();
        for (int i = 0; i < editors; ++i) {
            auto *edit = new CodeEdit(&window);
            edit->setFileName(QStringLiteral("/bench/src/file%1.c").arg(i));
            edit->setText(QStringLiteral("int f%1(void) { return %1; }\n").arg(i));
            window.addEditor(edit, group);
            focused = edit;
        }
        window.updateGUI(focused);
    }

    IdeWindow window;
    WindowGroup *group = nullptr;
    CodeEdit *focused = nullptr;
};

// Made on first use and gone before the application object.
QMap<int, std::shared_ptr<Workspace>> *spaces = nullptr;

Workspace &workspace(int editors)
{
    std::shared_ptr<Workspace> &space = (*spaces)[editors];
    if (!space)
        space = std::make_shared<Workspace>(editors);
    return *space;
}

void BM_UpdateGuiWithCodeEditorFocused(benchmark::State &state)
{
    Workspace &space = workspace(int(state.range(0)));
    for (auto _ : state)
        space.window.updateGUI(space.focused);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_UpdateGuiWithCodeEditorFocused)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMap<int, std::shared_ptr<Workspace>> made;
    spaces = &made;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.clear();
    spaces = nullptr;
    return 0;
}
