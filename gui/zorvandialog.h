// The base of every dialog: a coloured header with a heading, a content
// frame, a row of coded buttons, an optional collapsible extension, a window
// title made of the product title and a caption looked up by object name, and
// a geometry remembered across runs in an environment option.
#pragma once

#include <QCursor>
#include <QDialog>
#include <QSize>

#include <array>
#include <memory>

class DisclosurePanel;
class EnvironmentPropertyValue;
class MessageBoxTitleLabel;
class PropertyClass;
class QFrame;
class QPushButton;
class QVBoxLayout;
class ZorvanFrame;
class ZorvanLinearGradient;

class ZorvanDialog : public QDialog
{
    Q_OBJECT
public:
    // A button code word: the low byte is the button (its text and the value
    // the dialog returns), the bits above it are these flags.
    enum ButtonFlag {
        DefaultButton = 0x100,
        EscapeButton = 0x200,
        NoAutoDefault = 0x400,
        AnswerWhenTrue = 0x800,
        AnswerWhenFalse = 0x1000,
        AcceptOnClick = 0x2000,
        RejectOnClick = 0x4000,
        DontReport = 0x8000
    };
    enum ButtonCode {
        Ok = 1, Cancel, Yes, No, Abort, Retry, Ignore, YesToAll, NoToAll, SaveAll, SaveNone,
        Install, Overwrite, AsBinary, AsText, SaveAs, Save, Close, Back, Forward, Prev, Next,
        GoTo, Recover, Discard
    };
    static constexpr int MaxButtonCode = Discard;

    // The text of a button code (1 to 25); an empty text otherwise.
    static QString buttonText(int code);

    // name: the object name, whose part before any ":" selects the caption in
    // the GUI text table. geometryName: where the geometry is remembered.
    explicit ZorvanDialog(QWidget *parent = nullptr, const char *name = nullptr,
                          bool modal = false, const char *geometryName = nullptr,
                          const QSize &defaultSize = QSize(-1, -1), Qt::WindowFlags flags = {});
    ~ZorvanDialog() override;

    QVBoxLayout *mainLayout();
    QFrame *headerFrame();
    ZorvanFrame *mainFrame();
    ZorvanFrame *buttonFrame(bool withSizeGrip = true);
    ZorvanFrame *showButtonFrame(bool withSizeGrip = false);

    void createHeader(const QString &heading);
    void createHeader(const QString &heading, const ZorvanLinearGradient &gradient);
    MessageBoxTitleLabel *headerLabel() const { return m_headingLabel; }

    void createButtons(int codeWord1, int codeWord2 = 0, int codeWord3 = 0,
                       int leadingSpacing = 0);
    int buttonCount() const { return m_buttonCount; }
    QPushButton *button(int slot) const;
    int buttonCode(int slot) const;
    int defaultButtonIndex() const { return m_defaultButtonIndex; }
    int escapeButtonIndex() const { return m_escapeButtonIndex; }

    // Created on first use; the caller places it in its own layout.
    DisclosurePanel *extension();

public slots:
    virtual void toggleExtension();
    virtual void setCaption(const QString &caption);
    // Ends the dialog with the clicked button's code: OK through accept(),
    // a button made with AcceptOnClick or RejectOnClick through accept() or
    // reject() alone, so that a dialog that checks its input there stays
    // open when it refuses. Virtual so that a box built on the dialog sees
    // the clicks first.
    virtual void buttonClicked();

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A dialog's keys follow one rule: Tab and Shift+Tab visit every control
    // once in reading order; a control keeps Tab or Return only while it has
    // a use for it (an open popup, a list whose Return opens its row);
    // Return that no control used presses the default button (the one made
    // with DefaultButton first), or the focused button of a dialog without
    // one; Escape cancels.
    void keyPressEvent(QKeyEvent *event) override;
    // The code of a button marked with the flag, 0 when none is.
    int escapeButtonCode() const;

private:
    void restoreGeometry(const QSize &designedSize);
    void storeGeometry();
    ZorvanFrame *createButtonFrame(bool withSizeGrip);

    QVBoxLayout *m_mainLayout = nullptr;
    std::unique_ptr<PropertyClass> m_geometryClass;
    std::unique_ptr<EnvironmentPropertyValue> m_geometryValue;
    QFrame *m_headerFrame = nullptr;
    ZorvanFrame *m_mainFrame = nullptr;
    MessageBoxTitleLabel *m_headingLabel = nullptr;
    ZorvanFrame *m_buttonFrame = nullptr;
    ZorvanFrame *m_secondButtonFrame = nullptr;
    std::array<QSize, 2> m_sizes;
    DisclosurePanel *m_extension = nullptr;
    int m_buttonCount = 0;
    std::array<int, 3> m_buttonCodes {};
    std::array<int, 3> m_buttonFlags {};
    int m_defaultButtonIndex = -1;
    int m_escapeButtonIndex = -1;
    std::array<QPushButton *, 3> m_buttons {};
    bool m_hasSavedCursor = false;
    QCursor m_savedCursor;
};

// A button code with its flags is a code word (C++20 leaves joining two
// different enumerations to deprecated arithmetic conversions).
constexpr int operator|(ZorvanDialog::ButtonCode code, ZorvanDialog::ButtonFlag flag)
{
    return int(code) | int(flag);
}
constexpr int operator|(ZorvanDialog::ButtonFlag flag, ZorvanDialog::ButtonCode code)
{
    return int(flag) | int(code);
}
