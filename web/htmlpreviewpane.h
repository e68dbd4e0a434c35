// The rendered page beside a code editor that holds HTML: refreshed half a
// second after the user stops typing, and only while the pane is visible.
// It also shows HTML handed to it (the outline window's preview, the web
// browser window's dynamic pages).
#pragma once

#include <QString>
#include <QWidget>

class CodeEdit;
class HelpPage;
class QTimer;

class HTMLPreviewPane : public QWidget
{
    Q_OBJECT
public:
    explicit HTMLPreviewPane(QWidget *parent = nullptr);
    ~HTMLPreviewPane() override;

    HelpPage *preview() const { return m_preview; }
    CodeEdit *sourceEditor() const { return m_sourceEditor; }
    // Follows the editor's text changes; null stops following.
    void setSourceEditor(CodeEdit *editor);
    QTimer *updateTimer() const { return m_updateTimer; }

    // Shows HTML text at once, under the title and with the address as its
    // base.
    void setHtml(const QString &html, const QString &title = QString(),
                 const QString &address = QString());
    // The HTML shown last.
    QString html() const { return m_html; }

    // Makes the outline window's HTML preview pages panes of this kind.
    static void installOutlinePreview();

signals:
    // The pane showed new HTML.
    void htmlShown();

public slots:
    // Postpones the refresh to 500 ms from now.
    void editingFinished();
    // Shows the editor's text, when the pane is visible.
    void delayedUpdateHtml();

private:
    HelpPage *m_preview;
    CodeEdit *m_sourceEditor = nullptr;
    QTimer *m_updateTimer;
    QString m_html;
};
