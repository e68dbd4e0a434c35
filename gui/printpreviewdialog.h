// Pages through the print preview of a document: one page at a time with a
// slider, first, previous, next and last page buttons and "Page n of m".
#pragma once

#include "gui/zorvandialog.h"

class PreviewDocument;
class QLabel;
class QPushButton;
class QSlider;

class PrintPreviewDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // The document is not owned and must outlive the dialog.
    explicit PrintPreviewDialog(PreviewDocument *document, QWidget *parent = nullptr);
    ~PrintPreviewDialog() override;

    PreviewDocument *document() const { return m_document; }
    int currentPage() const { return m_currentPage; }
    QWidget *pageView() const;
    QSlider *pageSlider() const { return m_slider; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QPushButton *firstPageButton() const { return m_first; }
    QPushButton *previousPageButton() const { return m_previous; }
    QPushButton *nextPageButton() const { return m_next; }
    QPushButton *lastPageButton() const { return m_last; }

public slots:
    // Shows page n (0-based), kept within the document's pages.
    void setPageNumber(int n);
    void firstPage();
    void lastPage();
    void nextPage();
    void previousPage();

private:
    class PageView;

    PreviewDocument *m_document;
    PageView *m_pageView;
    QSlider *m_slider;
    QLabel *m_pageLabel;
    QPushButton *m_first;
    QPushButton *m_previous;
    QPushButton *m_next;
    QPushButton *m_last;
    // -1 until the first page is shown.
    int m_currentPage = -1;
};
