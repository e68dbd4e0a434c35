// A combo box of font families, each row showing the family's name and a
// sample in it, with the recently chosen fonts in a block at the top.
#pragma once

#include "gui/qt3/q3combobox.h"

#include <QFont>
#include <QStringList>

class FontListItem;

class FontCombo : public Q3ComboBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList recentFonts READ recentFonts WRITE setRecentFonts)
    Q_PROPERTY(QStringList symbolFonts READ symbolFonts WRITE setSymbolFonts)
    Q_PROPERTY(bool preview READ preview WRITE setPreview)
public:
    // Lists every family of the font database; keeps five recent fonts.
    explicit FontCombo(QWidget *parent = nullptr, const char *name = nullptr);
    ~FontCombo() override;

    QFont selectedFont() const { return m_selectedFont; }
    // Most recent first.
    QStringList recentFonts() const { return m_recentFonts; }
    int maximumRecentFonts() const { return m_maximumRecentFonts; }
    // Families counted as symbol fonts besides those the name rule finds.
    QStringList symbolFonts() const { return m_symbolFonts; }
    // Whether rows show a sample after the name (on by default).
    bool preview() const { return m_preview; }

    FontListItem *fontItem(int index) const;

signals:
    void familySelected(const QString &family);
    void fontSelected(const QFont &font);

public slots:
    // The families below the recent block.
    virtual void setFonts(const QStringList &families);
    virtual void setRecentFonts(const QStringList &families);
    virtual void setSymbolFonts(const QStringList &families);
    virtual void setPreview(bool preview);
    // Shows the font's family without counting it as a recent choice.
    virtual void setSelectedFont(const QFont &font);
    void fontActivated(int index);
    void fontActivated(const QString &family);
    void fontHighlighted(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addRecentFont(const QString &family);
    void rebuildRecentBlock();

    QFont m_selectedFont;
    QStringList m_recentFonts;
    int m_maximumRecentFonts = 5;
    QStringList m_symbolFonts;
    bool m_preview = true;
    // Set by keyboard browsing of the open list: the next highlighted row's
    // family goes into the edit field.
    bool m_highlightOnce = false;
};
