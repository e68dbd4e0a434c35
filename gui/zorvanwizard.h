// A sequence of pages shown one at a time under a title, with Back, Next,
// Finish and Cancel; pages may be skipped (not appropriate) and each page
// enables its own buttons.
#pragma once

#include "gui/zorvandialog.h"

#include <memory>

class ZorvanWizardPrivate;

class ZorvanWizard : public ZorvanDialog
{
    Q_OBJECT
public:
    explicit ZorvanWizard(QWidget *parent = nullptr, const char *name = nullptr,
                          bool modal = false, const char *geometryName = nullptr,
                          const QSize &defaultSize = QSize(-1, -1), Qt::WindowFlags flags = {});
    ~ZorvanWizard() override;

    virtual void addPage(QWidget *page, const QString &title);
    virtual void insertPage(QWidget *page, const QString &title, int index);
    virtual void removePage(QWidget *page);
    virtual void showPage(QWidget *page);
    virtual bool appropriate(QWidget *page) const;
    virtual void setAppropriate(QWidget *page, bool appropriate);

    QWidget *page(int index) const;
    int pageCount() const;
    QWidget *currentPage() const;
    QWidget *pageParent() const;
    QString title(QWidget *page) const;
    // Renames a page; the header follows when the page is showing.
    virtual void setTitle(QWidget *page, const QString &title);

    // Hides the back arrow beside the title, for a wizard whose pages lead
    // back by the button row's Back alone.
    void setBackArrowVisible(bool visible);
    // Keeps the page's Next shown while it is disabled, so that the way on
    // shows before the page lets the user take it.
    void setNextShownWhileDisabled(QWidget *page, bool shown);

    QPushButton *backButton() const;
    QPushButton *nextButton() const;
    QPushButton *finishButton() const;
    QPushButton *cancelButton() const;

signals:
    void selected(const QString &title);

public slots:
    virtual void setBackEnabled(QWidget *page, bool enabled);
    virtual void setNextEnabled(QWidget *page, bool enabled);
    virtual void setFinishEnabled(QWidget *page, bool enabled);
    virtual void setFinish(QWidget *page, bool finish);
    virtual void back();
    virtual void next();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    virtual void layOutButtonRow();
    virtual void updateButtons();

private:
    void layOut();
    void forgetPage(QWidget *page, bool destroyed);
    int indexOf(const QWidget *page) const;
    bool earlierAppropriate(int index) const;
    void chooseDefaultButton();

    std::unique_ptr<ZorvanWizardPrivate> d;
};
