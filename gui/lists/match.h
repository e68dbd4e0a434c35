// One entry of a type-to-narrow chooser, the interface that turns the typed
// text into entries, and the list row that shows an entry with its matched
// characters in red. The editor tools' and project window's matchers fill
// these; the chooser itself sits below them.
#pragma once

#include "gui/qt3/q3listbox.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>

struct Match
{
    // Character ranges (start, length) of text painted as matched.
    QList<QPair<int, int>> ranges;
    // Shown, compared with the typed text and reported.
    QString text;
    // What the entry stands for when that is not the text: a full path, a
    // macro's value.
    QString value;
    // The bare name acted upon (a function name without its scope).
    QString name;
    // An object the entry belongs to; not owned.
    void *data = nullptr;
    // A short annotation shown at the right of the row.
    QString note;
    QPixmap pixmap;
    // One-based line, or an index into the matcher's list; -1 for none.
    int line = -1;
    // Lower sorts first.
    int priority = 0;
};

class MatchIterator
{
public:
    virtual ~MatchIterator();
    // The entries for the typed text (lower-cased and simplified by the
    // caller), in list order; a fresh list each time.
    virtual QList<Match> matches(const QString &text) = 0;
};

// By priority, then by the text in lower case, then by the text itself.
void sortMatches(QList<Match> &matches);
// By start.
void sortRanges(QList<QPair<int, int>> &ranges);

class MatchListBoxItem : public Q3ListBoxItem
{
public:
    explicit MatchListBoxItem(const Match &match);

    const Match &match() const { return m_match; }

    int height(const Q3ListBox *listBox) const override;
    int width(const Q3ListBox *listBox) const override;

protected:
    void paint(QPainter *painter) override;

private:
    Match m_match;
};
