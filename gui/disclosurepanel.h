// A titled frame whose content can be revealed and concealed; dialog
// extensions and dashboard panels. Content widgets go into contentFrame().
#pragma once

#include "gui/zorvanframe.h"

class DisclosureWidget;
class GradientWidget;
class QVBoxLayout;

class DisclosurePanel : public ZorvanFrame
{
    Q_OBJECT
public:
    DisclosurePanel(const QString &title, QWidget *parent = nullptr, const char *name = nullptr,
                    double titleScale = 1.0);

    DisclosureWidget *header() const { return m_header; }
    Q3Frame *contentFrame() const { return m_contentFrame; }
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    // Hidden until the owner gives it a fill and shows it.
    GradientWidget *stripe() const { return m_stripe; }

    // Deletes everything the content layout holds (widgets, nested layouts
    // and spacing), so the owner can fill it again.
    void clear();

public slots:
    void reveal();
    void conceal();

private:
    DisclosureWidget *m_header = nullptr;
    Q3Frame *m_contentFrame = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    GradientWidget *m_stripe = nullptr;
};
