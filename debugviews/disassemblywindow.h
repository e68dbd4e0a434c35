// The disassembly tool window: the listing view, a field for an address
// expression to go to, which also shows where the caret is (symbol plus
// offset), and the choice of the debugger's listing mode.
#pragma once

#include "mainwindow/zorvandockwindow.h"

class DisassemblyCodeEdit;
class QComboBox;
class ZorvanLineEdit;

class DisassemblyWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit DisassemblyWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~DisassemblyWindow() override;

    DisassemblyCodeEdit *view() const { return m_view; }
    ZorvanLineEdit *addressEdit() const { return m_addressEdit; }
    QComboBox *modeBox() const { return m_modes; }
public slots:
    // Fills the mode choice from the debugger's modes (empties it without a
    // session).
    void updateModes();
    // Empties the mode choice: the session is ending.
    void clearModes();
    // Shows the location of the caret's instruction in the address field.
    void updateLocation();
    // Goes to the typed address expression and empties the field.
    void locate();

private:
    DisassemblyCodeEdit *m_view;
    ZorvanLineEdit *m_addressEdit;
    QComboBox *m_modes;
};
