/*
 * Prints one editor: prepares a printer from the job, has the caller run the print dialog, then
 * drives the editor's PrintInterface through fonts, layout, pages and end. Cancelling or a printer
 * that will not start returns before the editor is given a painter.
 */
#include "ide/ideprinter.h"

#include "editor/printinterface.h"
#include "editor/printpagelayout.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

extern "C" Q_DECL_EXPORT IdePrintOutcome zorvanPrintEditor(const IdePrintJob &job)
{
    PrintInterface *printable = job.printable;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(job.pageLayout);
    // The editor lays its pages out on the whole sheet, margins included.
    printer.setFullPage(true);
    printer.setDocName(job.documentName);
    QPrintDialog dialog(&printer, job.dialogParent);
    dialog.setMinMax(1, std::max(1, printable->pageCount()));
    if (job.runDialog(&dialog) != QDialog::Accepted)
        return IdePrintOutcome::Cancelled;

    QPainter painter;
    if (!painter.begin(&printer))
        return IdePrintOutcome::PrinterFailed;
    PrintContext context;
    context.painter = &painter;
    printable->setupPrintFonts(context);
    printable->beginPrintLayout(printPageLayout(printer.pageLayout(), printer.resolution()));
    const int pages = printable->pageCount();
    int first = 0;
    int last = pages - 1;
    // Dialog pages count from 1 and the loop from 0: pages 3 to 20 of a 10-page document give 2 to
    // 9.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() - 1);
    }
    for (int n = first; n <= last; ++n) {
        if (n > first)
            printer.newPage();
        printable->printPage(n);
    }
    printable->endPrint();
    painter.end();
    // The fresh context replaces the one holding the address of the local painter.
    PrintContext none;
    printable->setupPrintFonts(none);
    return IdePrintOutcome::Printed;
}
