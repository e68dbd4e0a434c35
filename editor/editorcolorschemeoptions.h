// The options page that edits a colour scheme: a row of controls per style
// entry (foreground, and for the entries that colour text runs also the
// background and the bold, italic and underline boxes) over a working copy
// of the scheme. The host's options dialog shows it and stores the result.
#pragma once

#include "editor/editorcolorscheme.h"

#include <QMap>
#include <QWidget>

class ColorToolButton;
class QCheckBox;

class EditorColorSchemeOptions : public QWidget
{
    Q_OBJECT
public:
    struct Row
    {
        ColorToolButton *foreground = nullptr;
        // Null for entries whose background and flags are not edited.
        ColorToolButton *background = nullptr;
        QCheckBox *bold = nullptr;
        QCheckBox *italic = nullptr;
        QCheckBox *underline = nullptr;
    };

    explicit EditorColorSchemeOptions(QWidget *parent = nullptr);

    const EditorColorScheme &scheme() const { return m_scheme; }
    // Takes a scheme (the stored option's) and shows it.
    void setScheme(const EditorColorScheme &scheme);
    const Row &row(int entry) const { return *m_rows.constFind(entry); }
    // Whether an entry colours text runs (and so has a background and flags).
    static bool editsBackground(int entry);

public slots:
    void selectColorScheme(int index);
    void updateScheme();

private:
    void showScheme();

    EditorColorScheme m_scheme;
    QMap<int, Row> m_rows;
    bool m_updating = false;
};
