// The program's combo box: editable ones use a ZorvanLineEdit (with the
// hint from the GUI text table), an empty box shows a text or badge, the
// popup is sized to the widest item once, and the tool tip can show the
// current text while it is cut off.
#pragma once

#include "gui/zorvanlineargradient.h"

#include <QComboBox>

class ZorvanLineEdit;

class ZorvanComboBox : public QComboBox
{
    Q_OBJECT
public:
    // A named editable box takes its hint from "<name up to ':'>.description".
    ZorvanComboBox(bool editable, QWidget *parent, const char *name = nullptr);
    explicit ZorvanComboBox(QWidget *parent = nullptr, const char *name = nullptr);

    // Null for a box that is not editable.
    ZorvanLineEdit *zorvanLineEdit() const { return m_lineEdit; }

    QString emptyText() const { return m_emptyText; }
    void setEmptyText(const QString &text) { m_emptyText = text; update(); }
    // A fill with a preset draws the empty text as a badge of it.
    void setEmptyTextFill(const ZorvanLinearGradient &fill) { m_emptyTextFill = fill; update(); }

    // A null text leaves tool tips to QComboBox.
    QString toolTipText() const { return m_toolTipText; }
    void setToolTipText(const QString &text) { m_toolTipText = text; }
    // Shows the current text instead of the tool tip while it does not fit.
    void setElideTip(bool elide) { m_elideTip = elide; }
    bool popupWidthFixed() const { return m_popupWidthFixed; }

    // Also makes the next popup measure its items again.
    void clear();
    void showPopup() override;

    // The tool tip that a request would show now.
    QString currentToolTip() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ZorvanLineEdit *m_lineEdit = nullptr;
    QString m_emptyText;
    ZorvanLinearGradient m_emptyTextFill;
    bool m_popupWidthFixed = false;
    QString m_toolTipText;
    bool m_elideTip = false;
};
