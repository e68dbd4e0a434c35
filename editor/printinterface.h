// What the host's print code drives, page by page: an editor that can print
// sets up its printer fonts on the page's painter, lays out its lines for
// the text area, tells the page count and draws one page at a time.
#pragma once

#include <QtPlugin>

class QPainter;

// The device a print draws on.
struct PrintContext
{
    QPainter *painter = nullptr;
};

// The page as the host laid it out; the text area is in the painter's
// coordinates, right and bottom inclusive.
struct PrintPageLayout
{
    int pageWidth = 0;
    int pageHeight = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class PrintInterface
{
public:
    virtual ~PrintInterface() = default;
    virtual void setupPrintFonts(PrintContext &context) = 0;
    // Lines per page.
    virtual int beginPrintLayout(const PrintPageLayout &layout) = 0;
    virtual int pageCount() = 0;
    // Returns the page given.
    virtual int printPage(int page) = 0;
    virtual void endPrint() = 0;
};

#define PrintInterface_iid "org.zorvan.PrintInterface"
Q_DECLARE_INTERFACE(PrintInterface, PrintInterface_iid)
