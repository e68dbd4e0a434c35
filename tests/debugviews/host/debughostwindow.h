// The main window of the debugger-view tests: a test host window that hands
// out the simulated engine while a session runs, makes the debugger's
// environment options, and records what the views ask of it (editors,
// windows, locations) as lines in `requests`.
#pragma once

#include "testhostwindow.h"

#include <QStringList>

#include <memory>
#include <vector>

class BinaryEdit;

class SimDebugger;

class DebugHostWindow : public TestHostWindow
{
    Q_OBJECT
public:
    DebugHostWindow();
    ~DebugHostWindow() override;

    // Set by the session while it runs; not owned.
    SimDebugger *debugger = nullptr;
    // An engine handed out while nothing is debugged (loading symbols for
    // the breakpoint dialogs); no debug session is active meanwhile.
    SimDebugger *idleDebugger = nullptr;
    bool targetRunning = false;
    int frameIndex = 0;
    // Handed out by activeOutputFileInfo; not owned.
    OutputFileInfo *outputFile = nullptr;
    QStringList requests;
    // The binary editors newBinaryEditor made, in order.
    std::vector<std::unique_ptr<BinaryEdit>> binaryEditors;

    DebuggerInterface *debuggerInterface() override;
    bool isDebuggerActive() override;
    void selectCallFrame(int frame) override;
    void *selectedFrame() override;
    int selectedFrameIndex() override;
    bool isTargetRunning() override;
    // The debug information knows files by their names alone.
    Path debugFileName(const Path &localFile, bool ask) override;
    Path locateSourceFile(const Path &debugFile, bool ask) override;
    CodeEdit *openDebugSourceFile(const QString &context, const Path &file, int line) override;
    CodeEdit *newTextEditor(const QString &namePattern) override;
    CodeEdit *locateTextEditor(const Path &file, int column, int line) override;
    void showNextStatement() override;
    void locateBookmark(const Bookmark &location) override;
    CodeEdit *openTextFile(const Path &file, int mode, const QString &codec,
                           const QPixmap &icon, WindowGroup *group) override;
    void registerScriptContext(ESContext *context) override;
    void updateEditor(bool all) override;
    OutputFileInfo *activeOutputFileInfo(bool force) override;
    BinaryEdit *newBinaryEditor() override;
    void focusWindow(QWidget *window) override;
    void showWindow(QWidget *window) override;
    void showWindow(QWidget *window, bool andFocus) override;
    void locateToPC(uint address) override;
    void locateDisassembly(uint address) override;
};
