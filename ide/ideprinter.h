// Printing an editor through Qt's printer and print dialog. Qt PrintSupport
// is a tenth of what loading every level costs, for a command few sessions
// use, so this lives in a library of its own (libzorvan_printer.so) that no
// level links: the IDE window loads it with its first print.
#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class PrintInterface;
class QDialog;
class QWidget;

struct IdePrintJob
{
    PrintInterface *printable = nullptr;
    QPageLayout pageLayout;
    QString documentName;
    QWidget *dialogParent = nullptr;
    // Runs the print dialog modally and gives its result code.
    std::function<int(QDialog *)> runDialog;
};

enum class IdePrintOutcome {
    Printed,
    Cancelled,
    // The printer could not be started; nothing was printed.
    PrinterFailed,
};

constexpr char IdePrinterLibrary[] = "libzorvan_printer.so";
constexpr char IdePrinterEntry[] = "zorvanPrintEditor";
using IdePrinterEntryFunction = IdePrintOutcome (*)(const IdePrintJob &job);
