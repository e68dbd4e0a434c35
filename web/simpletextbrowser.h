// A read-only rich-text viewer whose links open in the external web
// browser of the environment options, never inside the viewer.
#pragma once

#include <QTextBrowser>

class SimpleTextBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit SimpleTextBrowser(QWidget *parent = nullptr);

    // Anchors in the text are always clickable.
    bool linksEnabled() const { return true; }

public slots:
    // Hands the link to the main window's external browser.
    void emitLinkClicked(const QString &link);
};
