// A clickable title line that shows or hides a set of widgets. A press
// anywhere on the line, the toggle button or the title's mnemonic (Alt and
// the underlined letter) toggles it; it starts concealed.
#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QWidget>

class PropertyValue;
class Q3Accel;
class QToolButton;
class TitleLabel;

class DisclosureWidget : public QWidget
{
    Q_OBJECT
public:
    enum ButtonPlacement { ButtonBeforeTitle = 0, ButtonAfterTitle = 1 };

    DisclosureWidget(const QString &text, QWidget *parent, int buttonPlacement = ButtonAfterTitle,
                     double titleScale = 1.0);

    // Widgets shown while revealed and hidden while concealed (not owned).
    void addDisclosedWidget(QWidget *widget);
    QList<QWidget *> disclosedWidgets() const;

    bool isConcealed() const { return m_concealed; }
    TitleLabel *titleLabel() const { return m_titleLabel; }
    QToolButton *toggleButton() const { return m_toggleButton; }
    Q3Accel *accelerator() const { return m_accelerator; }

    // A Boolean option that follows the state: 1 revealed, 0 concealed.
    void setLinkedOption(PropertyValue *option) { m_linkedOption = option; }

signals:
    void revealed();
    void concealed();

public slots:
    virtual void setConcealed(bool concealed);
    virtual void reveal();
    virtual void conceal();
    virtual void setText(const QString &text);
    virtual void setConcealTooltip(const QString &text);
    virtual void setRevealTooltip(const QString &text);
    void toggle();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void init(double titleScale);
    void refreshToolTip();
    bool isUnderMouse() const;

    TitleLabel *m_titleLabel = nullptr;
    QToolButton *m_toggleButton = nullptr;
    QList<QPointer<QWidget>> m_disclosedWidgets;
    QString m_concealTip;
    QString m_revealTip;
    Q3Accel *m_accelerator = nullptr;
    bool m_concealed = true;
    int m_buttonPlacement;
    QIcon m_revealedIcon;
    QIcon m_concealedIcon;
    PropertyValue *m_linkedOption = nullptr;
};
