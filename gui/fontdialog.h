// The font picker: family, style, size, writing system and the strike-out
// and underline effects, with a live sample. It can offer fixed-pitch
// families only (for properties that want a fixed-pitch font).
#pragma once

#include "gui/zorvandialog.h"

#include <QFont>

#include <memory>

class QCheckBox;
class QLineEdit;
class ZorvanComboBox;
class ZorvanLineEdit;
class ZorvanListBox;

class FontDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    FontDialog(bool fixedPitchOnly, QWidget *parent = nullptr, const char *name = nullptr,
               bool closeOnOk = true, Qt::WindowFlags flags = {});
    ~FontDialog() override;

    // Selects the font's family (or the nearest stand-in), style, size and
    // effects. Hides QWidget::setFont on purpose: the dialog's own font is
    // never what a caller of this means.
    void setFont(const QFont &font);
    // The current family, style and size (12 points when the size is no
    // number), with the chosen effects.
    QFont selectedFont() const;

    // What setFont falls back to after the font's default family.
    static QString lastResortFamily();

    // The families offered, in list order.
    QStringList familyNames() const;
    ZorvanListBox *familyList() const;
    ZorvanListBox *styleList() const;
    ZorvanListBox *sizeList() const;
    ZorvanLineEdit *familyLineEdit() const;
    ZorvanLineEdit *styleLineEdit() const;
    ZorvanLineEdit *sizeLineEdit() const;
    ZorvanComboBox *scriptComboBox() const;
    QCheckBox *strikeOutBox() const;
    QCheckBox *underlineBox() const;
    QLineEdit *sampleLineEdit() const;

signals:
    void fontSelected(const QFont &font);
    void fontHighlighted(const QFont &font);

public slots:
    void sizeChanged(const QString &text);
    void familyHighlighted(const QString &family);
    void familyHighlighted(int index);
    void scriptHighlighted(const QString &script);
    void scriptHighlighted(int index);
    void styleHighlighted(const QString &style);
    void sizeHighlighted(const QString &size);
    void updateSample();
    void emitSelectedFont();

protected:
    virtual void updateFamilies();
    virtual void updateStyles();
    virtual void updateSizes();
    virtual void updateScripts();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Private;
    void showCurrentRows();
    void reselectStyle();
    void showInLineEdit(QLineEdit *edit, const QString &text);

    std::unique_ptr<Private> d;
};
