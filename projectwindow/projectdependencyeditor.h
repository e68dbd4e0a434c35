// Picks the projects a project depends on, listed in the order the solution
// builds them; the two buttons move the chosen row earlier or later, and the
// edited value names the ticked projects in row order.
#pragma once

#include "projectwindow/checklisteditor.h"

class QToolButton;

class ProjectDependencyEditor : public CheckListEditor
{
    Q_OBJECT
public:
    explicit ProjectDependencyEditor(PropertyValue *value, QWidget *parent = nullptr);

    // The ticked names in row order.
    QString editedValue() override;
    void setPropertyValue(PropertyValue *value) override;

    QToolButton *earlierButton() const { return m_earlier; }
    QToolButton *laterButton() const { return m_later; }

public slots:
    void buildLater();
    void buildEarlier();
    void updateButtons();

protected:
    // The other projects of the solution in build order.
    QStringList candidates() const override;
    void placeList(QGridLayout *grid, int row) override;

private:
    void swapWith(Q3ListViewItem *other);

    QToolButton *m_earlier = nullptr;
    QToolButton *m_later = nullptr;
};
