/*
 * Turns the number in one spin box into a caret move or a scroll of the editor. The checked radio
 * button decides what the number means: a hexadecimal byte offset counted from 0, or a decimal row
 * counted from 1. upDateSearchType gives the spin box the range, base and start value of the mode,
 * so it has to run after a change of button, and gotoValue reads the number by that same button.
 */
#include "binaryedit/binaryeditgotodialog.h"

#include "binaryedit/binaryedit.h"
#include "gui/fontscale.h"
#include "gui/spinbox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

// Both limits are cut to what an int holds: a highest address of 0xFFFFFFFF becomes 0x7FFFFFFF.
// Zero rows are raised to one, since the line range starts at 1 and would otherwise end below its
// start.
BinaryEditGotoDialog::BinaryEditGotoDialog(BinaryEdit *editor, const char *name,
                                           uint32_t highestAddress, uint32_t rows)
    : QDialog(editor), m_editor(editor),
      m_highestAddress(int(std::min<uint32_t>(highestAddress, INT_MAX))),
      m_rows(int(std::clamp<uint32_t>(rows, 1, INT_MAX)))
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QStringLiteral("Go To"));
    setFixedWidth(scaledToFont(300, this));
    setMinimumHeight(scaledToFont(20, this));
    setMaximumHeight(scaledToFont(100, this));

    m_spin = new SpinBox(this);
    m_spin->setObjectName(QStringLiteral("spin"));
    // Stepping down from the lowest value goes to the highest, so one step back from 0 reaches the
    // last address in range.
    m_spin->setWrapping(true);
    m_spin->setSingleStep(1);
    m_spin->setMinimumWidth(scaledToFont(40, m_spin));

    auto *group = new QGroupBox(QStringLiteral("Go to"), this);
    group->setObjectName(QStringLiteral("Goto"));
    auto *groupLayout = new QVBoxLayout(group);
    m_addressButton = new QRadioButton(QStringLiteral("&Address"), group);
    m_addressButton->setObjectName(QStringLiteral("radioAddresses"));
    m_addressButton->setChecked(true);
    m_lineButton = new QRadioButton(QStringLiteral("&Line"), group);
    m_lineButton->setObjectName(QStringLiteral("radioLines"));
    groupLayout->addWidget(m_addressButton);
    groupLayout->addWidget(m_lineButton);

    auto *label = new QLabel(QStringLiteral("&Go to:"), this);
    label->setObjectName(QStringLiteral("m_lable1"));
    label->setBuddy(m_spin);
    auto *go = new QPushButton(QStringLiteral("Go"), this);
    go->setObjectName(QStringLiteral("Go"));
    go->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Needed because keyPressEvent keeps Escape from reaching QDialog's own handling.
    cancel->setShortcut(Qt::Key_Escape);

    auto *buttons = new QVBoxLayout;
    buttons->setObjectName(QStringLiteral("fallLayout1"));
    buttons->setSpacing(1);
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("flowLayout1"));
    row->setSpacing(5);
    row->addWidget(group);
    row->addWidget(label);
    row->addWidget(m_spin);
    row->addLayout(buttons);

    connect(go, &QPushButton::clicked, this, &BinaryEditGotoDialog::gotoValue);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addressButton, &QRadioButton::clicked, this, &BinaryEditGotoDialog::upDateSearchType);
    connect(m_lineButton, &QRadioButton::clicked, this, &BinaryEditGotoDialog::upDateSearchType);
    // Gives the spin box its first range and base, for the address mode checked above.
    upDateSearchType();
}

// The value starts over on each call, since an offset means nothing as a row number. The range is
// set before the value because a spin box clamps what it is given to its current range.
void BinaryEditGotoDialog::upDateSearchType()
{
    if (m_addressButton->isChecked()) {
        m_spin->setRange(0, m_highestAddress);
        m_spin->setBase(16);
        m_spin->setDisplayIntegerBase(16);
        m_spin->setPrefix(QStringLiteral("0x"));
        m_spin->setValue(0);
    } else {
        m_spin->setRange(1, m_rows);
        m_spin->setBase(10);
        m_spin->setDisplayIntegerBase(10);
        m_spin->setPrefix(QString());
        m_spin->setValue(1);
    }
}

void BinaryEditGotoDialog::gotoValue()
{
    if (m_addressButton->isChecked())
        m_editor->findAddress(uint(m_spin->value()));
    else
        m_editor->setTopLine(m_spin->value() - 1);
}

void BinaryEditGotoDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::AltModifier
        && (event->key() == Qt::Key_A || event->key() == Qt::Key_L)) {
        QRadioButton *button = event->key() == Qt::Key_A ? m_addressButton : m_lineButton;
        // Checking a button from code emits no clicked signal, hence the direct call that follows.
        button->setChecked(true);
        upDateSearchType();
        event->accept();
        return;
    }
    event->ignore();
}
