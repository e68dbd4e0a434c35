// A floating container of three window groups over the main window, shown
// or hidden per perspective.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class EnvironmentPropertyValue;
class WindowGroup;

class HUD : public QWidget
{
    Q_OBJECT
public:
    // Entered in huds until it is destroyed. Its groups are named after it.
    explicit HUD(const QString &name, QWidget *parent = nullptr);
    ~HUD() override;

    QString name() const { return m_name; }
    const std::array<WindowGroup *, 3> &groups() const { return m_groups; }
    bool isDiscarded() const { return m_discarded; }
    // A discarded HUD is hidden for good.
    void discard();

    EnvironmentPropertyValue *perspectiveVisibility(const QString &perspective);
    void applyPerspective(const QString &perspective);

private:
    QString m_name;
    std::array<WindowGroup *, 3> m_groups {};
    bool m_discarded = false;
};
