/*
 * Checks macro expansion in text and the list format that macros are stored in. A name is looked
 * up in the caller's map, then in the global one if allowed, then in the system one, and failing
 * all three its default is used or the reference stays as written. A default that holds another
 * reference leads to a further pass over the text, which is why endless and growing input is
 * tried. One test works on the process-wide expander and must leave it as found; the others use
 * their own.
 */
#include "foundation/xml/macroexpander.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

struct ExpandCase
{
    const char *name;
    QString text;
    MacroMap caller;
    MacroMap global;
    bool useGlobal;
    QString expected;
};

// Builds a map from literals; on a repeated key the later entry replaces the earlier.
MacroMap map(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    MacroMap m;
    for (const auto &e : entries)
        m.insert(QString::fromUtf8(e.first), QString::fromUtf8(e.second));
    return m;
}

class MacroExpand : public ::testing::TestWithParam<ExpandCase> {};

} // namespace

TEST_P(MacroExpand, Table)
{
    const ExpandCase &c = GetParam();
    MacroExpander expander;
    expander.globalMacros = c.global;
    expander.systemMacros = map({ { "ZorvanDir", "/opt/zorvan" } });
    EXPECT_EQ(expander.expand(c.text, c.caller, c.useGlobal, true), c.expected);
}

// A found value is not scanned again by itself: $(v) with the value $(c) ends as $(c). In
// $(v)$(u:$(w)) the default asks for another pass over the whole text, which also replaces that
// $(c), giving CW. A double colon marks a literal default, which asks for no such pass. An
// unclosed $( loses its $ and expansion goes on behind it: "$(x $(y)" becomes "(x 1".
INSTANTIATE_TEST_SUITE_P(
    Table, MacroExpand,
    ::testing::Values(
        ExpandCase { "plain_text", "no macros here", {}, {}, true, "no macros here" },
        ExpandCase { "escaped_macro_character", "$$(x)", map({ { "x", "1" } }), {}, true, "$(x)" },
        ExpandCase { "lone_macro_character", "a$b$", {}, {}, true, "a$b$" },
        ExpandCase { "unknown_stays", "$(unknown)", {}, {}, true, "$(unknown)" },
        ExpandCase { "default", "$(unknown:abc)", {}, {}, true, "abc" },
        ExpandCase { "literal_default", "$(unknown::abc)", {}, {}, true, "abc" },
        ExpandCase { "nested_parentheses_in_name", "$(a(b)c)", map({ { "a(b)c", "ok" } }), {}, true,
                     "ok" },
        ExpandCase { "unclosed", "$(x", map({ { "x", "1" } }), {}, true, "(x" },
        ExpandCase { "unclosed_then_macro", "$(x $(y)", map({ { "y", "1" } }), {}, true, "(x 1" },
        ExpandCase { "caller_before_global", "$(x)", map({ { "x", "1" } }), map({ { "x", "2" } }),
                     true, "1" },
        ExpandCase { "global_when_caller_lacks", "$(x)", {}, map({ { "x", "2" } }), true, "2" },
        ExpandCase { "global_off", "$(x)", {}, map({ { "x", "2" } }), false, "$(x)" },
        ExpandCase { "system_last", "$(ZorvanDir)/bin", {}, {}, true, "/opt/zorvan/bin" },
        ExpandCase { "default_refers_to_other_macro", "$(unknown:$(y))", map({ { "y", "Y" } }), {},
                     true, "Y" },
        ExpandCase { "nested_defaults", "$(a:$(b:$(c)))", map({ { "c", "C" } }), {}, true, "C" },
        ExpandCase { "literal_default_not_rescanned", "$(a::$(c))", map({ { "c", "C" } }), {}, true,
                     "$(c)" },
        ExpandCase { "found_value_not_rescanned", "$(v)", map({ { "v", "$(c)" }, { "c", "C" } }), {},
                     true, "$(c)" },
        ExpandCase { "found_value_rescanned_when_asked", "$(v)$(u:$(w))",
                     map({ { "v", "$(c)" }, { "c", "C" }, { "w", "W" } }), {}, true, "CW" },
        ExpandCase { "unresolvable_inner_reference_ends", "$(a$(b))", {}, {}, true, "$(a$(b))" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MacroExpander, SelfReferringDefaultTerminates)
{
    MacroExpander expander;
    // x's value asks for itself again through a default on every pass.
    const MacroMap caller = map({ { "x", "$(none:$(x))" } });
    const QString out = expander.expand(QStringLiteral("$(none:$(x))"), caller, true, true);
    // The exact remainder is no rule; what counts is that the call returns.
    EXPECT_FALSE(out.isEmpty());

    // A value that doubles the text on every pass is cut off.
    const MacroMap growing = map({ { "g", "$(g)$(g)$(n:$(z))" } });
    const QString big = expander.expand(QStringLiteral("$(g)$(n:$(z))"), growing, false, false);
    // Each pass turns one $(g) into two and brings back the default that asks for the next pass.
    // The text may outgrow MinLimit before it is cut off, but by no more than four times.
    EXPECT_GT(big.size(), MacroExpander::MinLimit);
    EXPECT_LE(big.size(), 4 * MacroExpander::MinLimit);
}

TEST(MacroExpander, BuiltinDateNamesNeedAMapEntry)
{
    MacroExpander expander;
    // The entry merely switches the name on: its value "x" is ignored and the current year used.
    EXPECT_EQ(expander.expand(QStringLiteral("$(DateYear)"), map({ { "DateYear", "x" } }), false, false),
              QString::number(QDate::currentDate().year()));
    EXPECT_EQ(expander.expand(QStringLiteral("$(DateYear)"), {}, false, false), QStringLiteral("$(DateYear)"));
    QString value;
    EXPECT_TRUE(expandBuiltinDateMacro(QStringLiteral("UnixTime"), value));
    EXPECT_GT(value.toLongLong(), 1600000000);
    EXPECT_TRUE(expandBuiltinDateMacro(QStringLiteral("Time"), value));
    EXPECT_EQ(value.size(), 8);
    EXPECT_FALSE(expandBuiltinDateMacro(QStringLiteral("Other"), value));
}

TEST(MacroExpander, ProcessWideLookup)
{
    MacroExpander *e = MacroExpander::instance();
    e->systemMacros.insert(QStringLiteral("TestSys"), QStringLiteral("s"));
    e->globalMacros.insert(QStringLiteral("TestGlob"), QStringLiteral("g"));
    EXPECT_EQ(lookupGlobalMacro(QStringLiteral("TestSys")), QStringLiteral("s"));
    EXPECT_EQ(lookupGlobalMacro(QStringLiteral("TestGlob")), QStringLiteral("g"));
    // isNull, not isEmpty, to tell a missing macro from one defined as empty.
    EXPECT_TRUE(lookupGlobalMacro(QStringLiteral("TestNone")).isNull());
    // The system-only expansion leaves the global reference standing for a later full one.
    EXPECT_EQ(e->expandSystem(QStringLiteral("$(TestGlob)$(TestSys)")), QStringLiteral("$(TestGlob)s"));
    EXPECT_EQ(e->expandAll(QStringLiteral("$(TestGlob)$(TestSys)")), QStringLiteral("gs"));
    // The instance outlives this test, so its entries are taken out again.
    e->systemMacros.remove(QStringLiteral("TestSys"));
    e->globalMacros.remove(QStringLiteral("TestGlob"));
}

TEST(MacroLists, ParseSplitJoin)
{
    // An entry splits at its first =, so c becomes "p=q"; \; keeps a semicolon inside a value, an
    // entry without = gets an empty value, blank ones are dropped and the second a wins.
    const MacroMap m = parseMacroList(QStringLiteral("a=1;b=x\\;y;c=p=q;d;;a=2"));
    EXPECT_EQ(m, map({ { "a", "2" }, { "b", "x;y" }, { "c", "p=q" }, { "d", "" } }));

    EXPECT_EQ(splitEscapedList(QStringLiteral(";;a"), false), QStringList { QStringLiteral("a") });
    EXPECT_EQ(splitEscapedList(QStringLiteral(";;a"), true),
              (QStringList { QString(), QString(), QStringLiteral("a") }));
    EXPECT_EQ(splitEscapedList(QStringLiteral("a\\"), false), QStringList { QStringLiteral("a\\") });

    const QStringList items { QStringLiteral("x;y"), QStringLiteral("back\\slash"), QString(),
                              QStringLiteral("z") };
    const QString joined = joinEscapedList(items);
    EXPECT_EQ(joined, QStringLiteral("x\\;y;back\\\\slash;;z"));
    // Empty items must be kept here, or the third of the four would be lost on the way back.
    EXPECT_EQ(splitEscapedList(joined, true), items);

    // Spaces around a name are trimmed, those inside a value stay.
    EXPECT_EQ(macroMapToList(map({ { " n ", "v = 1" }, { "a", "" } })),
              (QStringList { QStringLiteral("n=v = 1"), QStringLiteral("a=") }));
    // The second map wins on a shared key, and names found in just the first are kept.
    EXPECT_EQ(mergeMacroMaps(map({ { "a", "1" }, { "b", "1" } }), map({ { "b", "2" } })),
              map({ { "a", "1" }, { "b", "2" } }));
}
