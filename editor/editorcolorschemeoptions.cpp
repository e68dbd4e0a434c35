/*
 * Keeps a working copy of a colour scheme and a grid of controls in step. Data flows both ways:
 * setting a scheme replaces the copy and fills the controls from it, while a change in a control
 * reads the rows back into the copy. A flag shared by both directions stops the first from setting
 * off the second.
 */
#include "editor/editorcolorschemeoptions.h"

#include "gui/colorpickers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

// True for 0 to 16 and 29 to 32. For example, 16 and 29 pass, while 17, 28 and 33 do not.
bool EditorColorSchemeOptions::editsBackground(int entry)
{
    // The painter reads only the foreground of its own entries (17 to 28 and
    // 33 to 35); the others colour the parser's runs.
    return entry < EditorColorScheme::TextBackground
        || (entry > EditorColorScheme::ColumnGuide && entry < EditorColorScheme::WavyUnderline);
}

EditorColorSchemeOptions::EditorColorSchemeOptions(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < EditorColorScheme::styleCount; ++i) {
        Row row;
        grid->addWidget(new QLabel(QStringLiteral("Style %1").arg(i), this), i, 0);
        row.foreground = new ColorToolButton(this);
        grid->addWidget(row.foreground, i, 1);
        connect(row.foreground, &ColorToolButton::colorChanged, this,
                &EditorColorSchemeOptions::updateScheme);
        if (editsBackground(i)) {
            row.background = new ColorToolButton(this);
            row.bold = new QCheckBox(QStringLiteral("Bold"), this);
            row.italic = new QCheckBox(QStringLiteral("Italic"), this);
            row.underline = new QCheckBox(QStringLiteral("Underline"), this);
            grid->addWidget(row.background, i, 2);
            grid->addWidget(row.bold, i, 3);
            grid->addWidget(row.italic, i, 4);
            grid->addWidget(row.underline, i, 5);
            connect(row.background, &ColorToolButton::colorChanged, this,
                    &EditorColorSchemeOptions::updateScheme);
            for (QCheckBox *box : {row.bold, row.italic, row.underline})
                connect(box, &QCheckBox::toggled, this, &EditorColorSchemeOptions::updateScheme);
        }
        m_rows.insert(i, row);
    }
    // Must come after the loop, since showing a scheme dereferences the foreground button of every
    // row. An empty name means the current scheme has not been filled in yet, so the page starts
    // from the default.
    setScheme(currentColorScheme().name.isEmpty() ? defaultColorScheme() : currentColorScheme());
}

void EditorColorSchemeOptions::setScheme(const EditorColorScheme &scheme)
{
    m_scheme = scheme;
    showScheme();
}

void EditorColorSchemeOptions::selectColorScheme(int index)
{
    const QList<EditorColorScheme> &schemes = builtInColorSchemes();
    // An index outside the list, such as -1, leaves the working copy and its edits as they are.
    if (index < 0 || index >= schemes.size())
        return;
    setScheme(schemes.at(index));
}

// Filling the controls makes each of them report a change; the updating flag
// keeps those reports from writing half-filled rows back.
void EditorColorSchemeOptions::showScheme()
{
    m_updating = true;
    for (int i = 0; i < EditorColorScheme::styleCount; ++i) {
        const Row &row = m_rows[i];
        const EditorStyle &style = m_scheme.style(i);
        row.foreground->setColor(style.foreground);
        // The background pointer stands for all four optional controls, which are created together
        // or not at all.
        if (row.background) {
            row.background->setColor(style.background);
            row.bold->setChecked(style.flags & EditorStyle::Bold);
            row.italic->setChecked(style.flags & EditorStyle::Italic);
            row.underline->setChecked(style.flags & EditorStyle::Underline);
        }
    }
    m_updating = false;
}

void EditorColorSchemeOptions::updateScheme()
{
    if (m_updating)
        return;
    // Any single change rereads every row. The scheme's name is not touched, so an edited built-in
    // scheme keeps its name.
    for (int i = 0; i < EditorColorScheme::styleCount; ++i) {
        const Row &row = m_rows[i];
        EditorStyle &style = m_scheme.style(i);
        style.foreground = row.foreground->color();
        if (row.background) {
            style.background = row.background->color();
            // Built afresh from the boxes: bold and underline give 1 | 4 = 5. Rows without boxes
            // keep the flags and background they were loaded with.
            style.flags = (row.bold->isChecked() ? EditorStyle::Bold : 0)
                | (row.italic->isChecked() ? EditorStyle::Italic : 0)
                | (row.underline->isChecked() ? EditorStyle::Underline : 0);
        }
    }
}
