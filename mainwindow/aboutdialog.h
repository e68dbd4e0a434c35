// The IDE's About box: the product banner with a small block of grey text
// over it (product, release and build, the installation's variant, the
// platform, the legal notice and the tool versions) and an OK button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // The rich text the box shows, made from the product identity and the
    // installation's settings.
    static QString aboutText();
    // The same with the tool-chain versions given; an empty one leaves its
    // paragraph out.
    static QString aboutText(const QString &gccVersion, const QString &llvmVersion);

    QLabel *textLabel() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLabel *m_text;
    QPushButton *m_ok;
};
