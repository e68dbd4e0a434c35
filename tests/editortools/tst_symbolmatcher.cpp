/*
 * Checks how symbol texts from an installed SymbolSource become Match rows. ListedSymbols installs
 * itself on construction, and a SymbolMatcher built without arguments finds it there, so the
 * source has to exist before matches is called.
 */
#include "editortools/symbolmatcher.h"
#include "editortools/symbolsource.h"

#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

class ListedSymbols : public SymbolSource
{
public:
    explicit ListedSymbols(QStringList symbolmatcherTexts) : m_texts(std::move(symbolmatcherTexts)) { install(this); }
    QList<Row> symbolRows() const override
    {
        QList<Row> rows;
        // Each row points at the string held in m_texts, so its data stays valid only as long as
        // this object lives.
        for (const QString &text : m_texts)
            rows.append({ text, QPixmap(), const_cast<QString *>(&text) });
        return rows;
    }

private:
    QStringList m_texts;
};

QStringList symbolmatcherTexts(const QList<Match> &matches)
{
    QStringList result;
    for (const Match &match : matches)
        result << match.text;
    return result;
}

} // namespace

TEST(SymbolMatcher, OverloadsKeepTheirParametersAndSingleNamesShowBare)
{
    ListedSymbols symbols({ "init(int)", "reset()", "init(void)", "counter" });
    SymbolMatcher matcher;
    const QList<Match> all = matcher.matches("");
    // "init" occurs twice and needs its parameters to be told apart; reset() is alone and loses
    // its parentheses.
    EXPECT_EQ(symbolmatcherTexts(all), QStringList({ "init(int)", "reset", "init(void)", "counter" }));
    for (const Match &match : all)
        EXPECT_EQ(match.ranges, (QList<QPair<int, int>>{ { 0, 0 } }));
    EXPECT_EQ(all[1].name, "reset");
    EXPECT_NE(all[1].data, nullptr);

    const QList<Match> some = matcher.matches("ni");
    EXPECT_EQ(symbolmatcherTexts(some), QStringList({ "init(int)", "init(void)" }));
    EXPECT_EQ(some[0].ranges, (QList<QPair<int, int>>{ { 1, 2 } }));
    // The parameter list is not searched.
    EXPECT_TRUE(matcher.matches("void").isEmpty());
}

TEST(SymbolMatcher, NoSourceNoSymbols)
{
    SymbolSource::install(nullptr);
    SymbolMatcher matcher;
    EXPECT_TRUE(matcher.matches("").isEmpty());
}
