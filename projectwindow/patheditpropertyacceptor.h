// A path field on an options page: a line edit with a button that asks for
// a file or folder and one that opens the named file in the IDE.
#pragma once

#include "projectwindow/propertyacceptorinterface.h"

#include <QWidget>

class QPushButton;
class ZorvanLineEdit;

class PathEditPropertyAcceptor : public QWidget, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    enum Mode { ChooseFile = 0, ChooseDirectory = 1 };

    // mode: ChooseFile asks for an existing file (filter as in "C Files
    // (*.c)"), any other value for a folder. A null value gives an unbound
    // field that accept leaves alone.
    PathEditPropertyAcceptor(QWidget *parent, PropertyValue *value, int mode,
                             const QString &filter, const QString &caption);

    ZorvanLineEdit *lineEdit() const { return m_lineEdit; }
    QPushButton *browseButton() const { return m_browseButton; }
    QPushButton *openButton() const { return m_openButton; }

    // Writes the line edit's text.
    void refresh() override;
    void accept() override;

public slots:
    // The line edit and both buttons together.
    void setEnabled(bool enabled);
    // Asks for a file or folder starting at the line edit's text; a choice
    // replaces the text, cancelling changes nothing.
    void browse();
    // Opens the named file through the main window's file types (a text
    // editor for unknown ones); nothing for an empty text.
    void open();

private:
    qint32 m_mode;
    QString m_filter;
    QString m_caption;
    ZorvanLineEdit *m_lineEdit;
    QPushButton *m_browseButton;
    QPushButton *m_openButton;
};
