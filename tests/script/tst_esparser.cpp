/*
 * Checks the parser by feeding it script text through CompilerHarness and looking at what it
 * leaves behind: the tree, the variable templates, the function list, the number tables and the
 * error raised. Tree cases print each top-level statement as text and compare it with a table row,
 * while error cases compare message and line. failureOf runs a parse and hands back the syntax
 * error if there was one, so each test checks that result before it uses the tree. Further tests
 * set limits on nesting, which must end in an error, against long lists, which must not.
 */
#include "compilerharness.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace {

// The tree as an S-expression: "_" for none, identifiers bare, numbers "#n",
// strings quoted, other nodes "(kind children...)" with trailing nones left
// out, or the kind alone when it has no children. Function literals show their
// name and body only.
QString kindName(int kind)
{
    // These kinds need names of their own, either because tokenName has no word for them (an error
    // case below expects token<181> for true) or because the printed tree must tell two uses of
    // one sign apart: binary minus prints as "-", unary minus as "neg", and the postfix forms as
    // "post++" and "post--".
    switch (kind) {
    case ESToken::True:
        return QStringLiteral("true");
    case ESToken::False:
        return QStringLiteral("false");
    case ESToken::Null:
        return QStringLiteral("null");
    case ESToken::Elision:
        return QStringLiteral("elision");
    case ESToken::Label:
        return QStringLiteral("label");
    case ESToken::PostIncrement:
        return QStringLiteral("post++");
    case ESToken::PostDecrement:
        return QStringLiteral("post--");
    case ESToken::UnaryMinus:
        return QStringLiteral("neg");
    case ESToken::UnaryPlus:
        return QStringLiteral("pos");
    default:
        return ESCompiler::tokenName(kind);
    }
}

// Recurses over up to four children of each node. The code argument is the unit the node belongs
// to and is needed to look up numbers.
QString printTree(const ESNode *node, const ESCode *code)
{
    // A missing child still prints, so that the children after it keep their position: in "(for _
    // _ _ ;)" the body is clearly the fourth.
    if (!node)
        return QStringLiteral("_");
    switch (node->kind) {
    case ESToken::Identifier:
        return node->atom->text;
    case ESToken::Number:
        // A number node holds an index into its unit's number table, not the value. With a table
        // of {9, 7}, index 1 prints as "#7".
        return QLatin1Char('#') + numberText(code->numbers.at(size_t(node->number)));
    case ESToken::String:
        return quoted(node->atom->text);
    case ESToken::This:
    case ESToken::True:
    case ESToken::False:
    case ESToken::Null:
    case ESToken::Elision:
        return kindName(node->kind);
    case ESToken::Function:
        // The body is printed with the function's own code, because its number indexes refer to
        // that unit's table. Passing the outer code on would print wrong numbers or run past the
        // table's end, where at() throws.
        return QStringLiteral("(function %1 %2)")
            .arg(node->atom ? node->atom->text : QStringLiteral("_"), printTree(node->first, node->code));
    default:
        break;
    }
    // A name kept on the node itself joins the head with a colon, as in "label:foo" or
    // "break:foo". An object key does the same on a node of kind ":", which gives "::a".
    QString head = kindName(node->kind);
    if (node->atom)
        head += QLatin1Char(':') + node->atom->text;
    QStringList parts{head};
    const ESNode *children[] = {node->first, node->second, node->third, node->fourth};
    // Finds the last child present. For "for (k in o) ;" only the first two are set, so last stops
    // at 1 and the result is "(forin k o)", without trailing "_" marks.
    int last = 3;
    while (last >= 0 && !children[last])
        --last;
    // Nothing is left to put in parentheses: an empty array literal prints as plain "arrayinit".
    if (last < 0)
        return head;
    for (int i = 0; i <= last; ++i)
        parts << printTree(children[i], code);
    return QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The statements of a whole text (its root is {declarations, statements}),
// each printed on its own and joined by " | ".
QString printStatements(const ESNode *root, const ESCode *code)
{
    QStringList out;
    // chainItems flattens the nested ";" nodes into a list, so the joined text shows statements
    // and not the chain. It takes a non-const node, hence the cast; the tree is only read here.
    // Blocks inside other statements are not flattened and show their ";" nodes.
    for (const ESNode *item : ESNode::chainItems(const_cast<ESNode *>(root), ';'))
        out << printTree(item, code);
    return out.join(QStringLiteral(" | "));
}

// One source text with the printed form of its statements. An empty expected text means that the
// source leaves no statements at all.
struct TreeCase
{
    const char *name;
    const char16_t *source;
    const char *expected;
};

class Trees : public ::testing::TestWithParam<TreeCase>
{
};

TEST_P(Trees, ShapeOfTheTree)
{
    const TreeCase &c = GetParam();
    CompilerHarness h(QString::fromUtf16(c.source));
    ESNode *root = nullptr;
    // Depth 0 stands for the top level, where return is refused; FunctionDepthAllowsReturn uses 1
    // for the opposite case.
    h.compiler()->setFunctionDepth(0);
    const auto failure = h.failureOf([&] { root = h.compiler()->parseText(h.code()); });
    // Stops here on an error, because root is then still null and there is no tree to print.
    ASSERT_FALSE(failure) << failure->message.toStdString();
    EXPECT_EQ(printStatements(root, h.code()).toStdString(), c.expected);
}

// How to read the less obvious rows: binary operators lean left, so a-b-c is "(- (- a b) c)",
// while assignments and conditionals lean right. o['x'] gives the same tree as o.x. Argument
// chains lean right, array chains lean left from an empty start, so [1, 2] is "(, (, _ #1) #2)",
// and a trailing comma leaves an elision. Function declarations become assignments placed before
// the other statements. A line break ends a bare return, and keeps ++ from binding to the operand
// before it.
INSTANTIATE_TEST_SUITE_P(Table, Trees,
    ::testing::Values(
        TreeCase { "precedence", u"1+2*3", "(+ #1 (* #2 #3))" },
        TreeCase { "left_associative", u"a-b-c", "(- (- a b) c)" },
        TreeCase { "eight_levels",
            u"a | b ^ c & d == e < f << g + h * i",
            "(| a (^ b (& c (== d (< e (<< f (+ g (* h i))))))))" },
        TreeCase { "levels_back_down", u"a * b + c << d", "(<< (+ (* a b) c) d)" },
        TreeCase { "relational_operators", u"a <= b >= c > d != e", "(!= (> (>= (<= a b) c) d) e)" },
        TreeCase { "shifts", u"a >> b >>> c % d / e", "(>>> (>> a b) (/ (% c d) e))" },
        TreeCase { "logical", u"a || b && c || d", "(|| (|| a (&& b c)) d)" },
        TreeCase { "assignment_right_associative", u"a = b = c", "(= a (= b c))" },
        TreeCase { "compound_assignments",
            u"a += 1; a -= 1; a *= 1; a /= 1; a %= 1; a <<= 1; a >>= 1; a >>>= 1; a &= 1; a ^= 1; a |= 1",
            "(+= a #1) | (-= a #1) | (*= a #1) | (/= a #1) | (%= a #1) | (<<= a #1) | (>>= a #1) | "
            "(>>>= a #1) | (&= a #1) | (^= a #1) | (|= a #1)" },
        TreeCase { "conditional", u"a ? b : c", "(? a b c)" },
        TreeCase { "conditional_nests_right", u"a ? b : c ? d : e", "(? a b (? c d e))" },
        TreeCase { "comma_left_leaning", u"a, b, c", "(, (, a b) c)" },
        TreeCase { "unary_operators", u"-a; +a; !a; ~a; typeof a; void 0; delete o.p; ++a; --a",
            "(neg a) | (pos a) | (! a) | (~ a) | (typeof a) | (void #0) | (delete (. o p)) | (++ a) | (-- a)" },
        TreeCase { "postfix", u"a++; b--", "(post++ a) | (post-- b)" },
        TreeCase { "unary_nests", u"- - !a", "(neg (neg (! a)))" },
        TreeCase { "line_break_before_increment", u"a = b\n++c", "(= a b) | (++ c)" },
        TreeCase { "member_and_string_index_agree", u"o.x; o['x']", "(. o x) | (. o x)" },
        TreeCase { "number_index_is_member", u"o[1]; o[1.5]; o[150]", "(. o 1) | (. o 1.5) | (. o 150)" },
        TreeCase { "computed_index", u"o[i + 1]", "([ o (+ i #1))" },
        TreeCase { "call_arguments_in_source_order", u"f(a, b, c)", "(call f (, a (, b (, c))))" },
        TreeCase { "call_without_arguments", u"f()", "(call f)" },
        TreeCase { "member_call_chain", u"a.b(1).c[d]()", "(call ([ (. (call (. a b) (, #1)) c) d))" },
        TreeCase { "new_with_arguments", u"new a.b(x)", "(new (call (. a b) (, x)))" },
        TreeCase { "new_without_arguments", u"new F", "(new F)" },
        TreeCase { "member_after_new_arguments", u"new F().x", "(new (. (call F) x))" },
        TreeCase { "parenthesised_function_called", u"(function(){})()", "(call (function _ ;))" },
        TreeCase { "function_literal_called_in_parentheses", u"(function(a){ return a; }(1))",
            "(call (function _ (; _ (; _ (return a)))) (, #1))" },
        TreeCase { "named_function_expression", u"x = function g(){}", "(= x (= g (function g ;)))" },
        TreeCase { "primaries", u"this; true; false; null; 'x'; 2", "this | true | false | null | 'x' | #2" },
        TreeCase { "array_empty", u"[]", "arrayinit" },
        TreeCase { "array_elements", u"[1, 2]", "(arrayinit (, (, _ #1) #2))" },
        TreeCase { "array_hole", u"[1,,2]", "(arrayinit (, (, (, _ #1) elision) #2))" },
        TreeCase { "array_trailing_comma", u"[1,]", "(arrayinit (, (, _ #1) elision))" },
        TreeCase { "array_only_comma", u"[,]", "(arrayinit (, (, _ elision) elision))" },
        TreeCase { "object_empty", u"o = {}", "(= o objectinit)" },
        TreeCase { "object_keys", u"o = {a: 1, 'b': 2, 3: 4,}",
            "(= o (objectinit (::3 (::b (::a _ #1) #2) #4)))" },
        TreeCase { "block_at_statement_start", u"{a: 1}", "(label:a #1)" },
        TreeCase { "empty_statements_vanish", u";;a;;", "a" },
        TreeCase { "block", u"{ a; b }", "a | b" },
        TreeCase { "var_list", u"var a = 1, b, c = a", "(, (= a #1) (, b (= c a)))" },
        TreeCase { "var_single", u"var a", "a" },
        TreeCase { "if_else", u"if (a) b; else c", "(if a b c)" },
        TreeCase { "if_without_else", u"if (a) b", "(if a b)" },
        TreeCase { "dangling_else", u"if (a) if (b) c; else d", "(if a (if b c d))" },
        TreeCase { "while", u"while (a) b()", "(while a (call b))" },
        TreeCase { "do_while", u"do { a() } while (b)", "(do (; _ (; _ (call a))) b)" },
        TreeCase { "do_while_no_terminator", u"do {} while (b) c", "(do ; b) | c" },
        TreeCase { "for_full", u"for (i = 0; i < n; i++) f()", "(for (= i #0) (< i n) (post++ i) (call f))" },
        TreeCase { "for_empty", u"for (;;) {}", "(for _ _ _ ;)" },
        TreeCase { "for_var", u"for (var i = 0, j; i; ) ;", "(for (, (= i #0) j) i)" },
        TreeCase { "for_in", u"for (k in o) f(k)", "(forin k o _ (call f (, k)))" },
        TreeCase { "for_var_in", u"for (var k in o) ;", "(forin k o)" },
        TreeCase { "for_var_in_with_initialiser_parses", u"for (var x = 1 in o) ;", "(forin (= x #1) o)" },
        TreeCase { "for_member_target", u"for (o.p in q) ;", "(forin (. o p) q)" },
        TreeCase { "break_continue", u"while (1) { break; continue }",
            "(while #1 (; _ (; (; _ break) continue)))" },
        TreeCase { "break_then_statement_same_line", u"while (1) { break; a }", "(while #1 (; _ (; (; _ break) a)))" },
        TreeCase { "break_label", u"foo: while (1) break foo;", "(label:foo (while #1 break:foo))" },
        TreeCase { "label_with_blanks", u"lbl \t: while (1) {}", "(label:lbl (while #1 ;))" },
        TreeCase { "label_of_empty_statement", u"x: ;", "label:x" },
        TreeCase { "with", u"with (o) a = 1", "(with o (= a #1))" },
        TreeCase { "switch",
            u"switch (x) { case 1: a; b; case 2: default: c }",
            "(switch x (default (case (case _ #1 (; (; _ a) b)) #2) _ (; _ c)) (default (case (case _ #1 (; (; _ a) b)) #2) _ (; _ c)))" },
        TreeCase { "switch_empty", u"switch (x) {}", "(switch x)" },
        TreeCase { "function_declarations_first", u"a(); function f() {} b(); function g() {}",
            "(= f (function f ;)) | (= g (function g ;)) | (call a) | (call b)" },
        TreeCase { "return_forms", u"function f() { return; return 1; return\nx }",
            "(= f (function f (; _ (; (; (; (; _ return) (return #1)) return) x))))" },
        TreeCase { "return_before_brace", u"function f() { return }", "(= f (function f (; _ (; _ return))))" },
        TreeCase { "semicolon_inserted_at_brace", u"function f() { a = 1 }",
            "(= f (function f (; _ (; _ (= a #1)))))" },
        TreeCase { "empty_text", u"", "" },
        TreeCase { "only_comments", u"// nothing\n/* here */", "" }),
    [](const auto &info) { return std::string(info.param.name); });

// A source that must fail, with the exact message and the line, counted from 1, on which the error
// is raised.
struct ParseErrorCase
{
    const char *name;
    const char16_t *source;
    const char16_t *message;
    int line;
};

class ParseErrors : public ::testing::TestWithParam<ParseErrorCase>
{
};

TEST_P(ParseErrors, RaiseSyntaxErrorWithLine)
{
    const ParseErrorCase &c = GetParam();
    CompilerHarness h(QString::fromUtf16(c.source));
    const auto failure = h.failureOf([&] { h.compiler()->parseText(h.code()); });
    // The checks below read through failure, which is empty when the text parses.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QString::fromUtf16(c.message));
    EXPECT_EQ(failure->line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseErrors,
    ::testing::Values(
        ParseErrorCase { "strict_equality_not_accepted", u"x = a === b;", u"expected ; found ===", 1 },
        ParseErrorCase { "strict_inequality_not_accepted", u"x = a !== b;", u"expected ; found !==", 1 },
        ParseErrorCase { "in_operator_not_accepted", u"x = a in b;", u"expected ; found in", 1 },
        ParseErrorCase { "return_at_top_level", u"return 1", u"return not in a function", 1 },
        ParseErrorCase { "return_in_block_at_top_level", u"{\n return }", u"return not in a function", 2 },
        ParseErrorCase { "second_default", u"switch (x) { default: ; default: ; }", u"default case already defined", 1 },
        ParseErrorCase { "clause_expected", u"switch (x) { foo }",
            u"expected 'case' or 'default' but found 'an identifier'", 1 },
        ParseErrorCase { "switch_unclosed", u"switch (x) { case 1: a", u"expected } found end of input", 1 },
        ParseErrorCase { "do_needs_block", u"do x++; while (x < 3)", u"expected { found an identifier", 1 },
        ParseErrorCase { "for_in_two_variables", u"for (var a, b in o) ;", u"too many variables in for-in expression", 1 },
        ParseErrorCase { "for_missing_semicolon", u"for (a b) ;", u"expected ; found an identifier", 1 },
        ParseErrorCase { "array_missing_comma", u"[1 2]", u"']' or ',' expected, found a number", 1 },
        ParseErrorCase { "object_bad_key", u"o = {+: 1}", u"number, string, or identifier expected in object initialiser", 1 },
        ParseErrorCase { "object_keyword_key", u"o = {default: 1}", u"number, string, or identifier expected in object initialiser", 1 },
        ParseErrorCase { "object_missing_comma", u"o = {a: 1 b: 2}", u"expected , found an identifier", 1 },
        ParseErrorCase { "object_missing_colon", u"o = {a 1}", u"expected : found a number", 1 },
        ParseErrorCase { "try_is_reserved", u"try { a } catch (e) {}", u"expected an expression, found try", 1 },
        ParseErrorCase { "throw_is_reserved", u"throw x", u"expected an expression, found throw", 1 },
        ParseErrorCase { "const_is_reserved", u"const x = 1", u"expected an expression, found const", 1 },
        ParseErrorCase { "regular_expression", u"x = /a/", u"expected an expression, found /", 1 },
        ParseErrorCase { "two_identifiers", u"a b", u"expected ; found an identifier", 1 },
        ParseErrorCase { "unclosed_parenthesis", u"(1", u"expected ) found end of input", 1 },
        ParseErrorCase { "unclosed_block", u"{\n", u"expected } found end of input", 2 },
        ParseErrorCase { "unclosed_call", u"f(", u"expected an expression, found end of input", 1 },
        ParseErrorCase { "call_missing_comma", u"f(a b)", u"expected ) found an identifier", 1 },
        ParseErrorCase { "declaration_without_name", u"function () {}", u"expected an identifier found (", 1 },
        ParseErrorCase { "parameter_not_identifier", u"function f(1) {}", u"expected an identifier found a number", 1 },
        ParseErrorCase { "keyword_after_dot", u"o.class", u"expected an identifier found class", 1 },
        ParseErrorCase { "true_is_named_by_code", u"o.true", u"expected an identifier found token<181>", 1 },
        ParseErrorCase { "line_break_before_label_colon", u"lbl\n: 1", u"expected an expression, found :", 2 },
        ParseErrorCase { "else_without_if", u"else x", u"expected an expression, found else", 1 },
        ParseErrorCase { "var_without_name", u"var 1", u"expected an identifier found a number", 1 },
        ParseErrorCase { "conditional_without_colon", u"a ? b", u"expected : found end of input", 1 },
        ParseErrorCase { "error_line_after_line_breaks", u"a\n\nb c", u"expected ; found an identifier", 3 },
        ParseErrorCase { "lexer_error_inside_parse", u"a = 'x", u"end of file in string constant", 1 }),
    [](const auto &info) { return std::string(info.param.name); });

// A name and a function that builds the source for a given depth, so that one shape serves both
// the failing and the passing run. The lambdas in the table capture nothing, which lets them
// convert to the plain function pointer.
struct DeepCase
{
    const char *name;
    QString (*source)(int depth);
};

class DeepNesting : public ::testing::TestWithParam<DeepCase>
{
};

// Deep nesting ends in a SyntaxError instead of overflowing the stack; a
// nesting well within the limit still parses.
TEST_P(DeepNesting, EndsInSyntaxError)
{
    const DeepCase &c = GetParam();
    {
        // Far past the limit. The braces around each half destroy the first harness and its long
        // source before the second is made.
        CompilerHarness h(c.source(100000));
        const auto failure = h.failureOf([&] { h.compiler()->parseText(h.code()); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, QStringLiteral("nesting too deep"));
    }
    {
        // The same shape at depth 50 must parse, so a limit set too low fails here as surely as a
        // missing one fails above.
        CompilerHarness h(c.source(50));
        const auto failure = h.failureOf([&] { h.compiler()->parseText(h.code()); });
        EXPECT_FALSE(failure) << failure->message.toStdString();
    }
}

// Not all of these look nested in the source. Operator, member, call and comma chains and var
// lists are flat text, but each link puts one more level into the tree: "1+1+1" becomes "(+ (+ #1
// #1) #1)". They must meet the limit as well, because code that walks the tree recursively, as
// printTree does, goes as deep as the tree. A depth of 2 for "assignments" builds "a=a=1".
INSTANTIATE_TEST_SUITE_P(Table, DeepNesting,
    ::testing::Values(
        DeepCase { "parentheses",
            [](int n) { return QString(n, QLatin1Char('(')) + QLatin1Char('1') + QString(n, QLatin1Char(')')); } },
        DeepCase { "blocks",
            [](int n) { return QString(n, QLatin1Char('{')) + QString(n, QLatin1Char('}')); } },
        DeepCase { "arrays",
            [](int n) { return QString(n, QLatin1Char('[')) + QString(n, QLatin1Char(']')); } },
        DeepCase { "unary_minus", [](int n) { return QString(n, QLatin1Char('-')) + QLatin1Char('1'); } },
        DeepCase { "new", [](int n) { return QStringLiteral("new ").repeated(n) + QLatin1Char('F'); } },
        DeepCase { "assignments", [](int n) { return QStringLiteral("a=").repeated(n) + QLatin1Char('1'); } },
        DeepCase { "if_statements", [](int n) { return QStringLiteral("if(1)").repeated(n) + QLatin1Char(';'); } },
        DeepCase { "functions",
            [](int n) { return QStringLiteral("function f(){").repeated(n) + QString(n, QLatin1Char('}')); } },
        DeepCase { "operator_chain", [](int n) { return QStringLiteral("1+").repeated(n) + QLatin1Char('1'); } },
        DeepCase { "member_chain", [](int n) { return QLatin1Char('a') + QStringLiteral(".b").repeated(n); } },
        DeepCase { "call_chain", [](int n) { return QLatin1Char('f') + QStringLiteral("()").repeated(n); } },
        DeepCase { "comma_chain", [](int n) { return QStringLiteral("a,").repeated(n) + QLatin1Char('a'); } },
        DeepCase { "var_list",
            [](int n) { return QStringLiteral("var a") + QStringLiteral(",a").repeated(n); } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParserScale, LongListsAreNotNesting)
{
    // Statement lists, array elements, arguments and properties are lists,
    // walked in loops: long ones parse.
    const QString source = QStringLiteral("x = 1;\n").repeated(50000)
        + QStringLiteral("a = [") + QStringLiteral("1,").repeated(20000) + QStringLiteral("1];\n")
        + QStringLiteral("f(") + QStringLiteral("1,").repeated(20000) + QStringLiteral("1);\n")
        + QStringLiteral("o = {") + QStringLiteral("p: 1,").repeated(20000) + QStringLiteral("};\n");
    CompilerHarness h(source);
    ESNode *root = nullptr;
    const auto failure = h.failureOf([&] { root = h.compiler()->parseText(h.code()); });
    ASSERT_FALSE(failure) << failure->message.toStdString();
    // 50000 assignments to x, plus one statement each for the array, the call and the object, make
    // 50003.
    EXPECT_EQ(ESNode::chainItems(root, ';').size(), 50003u);
    // Frees the tree while the chain is at its full length, so that freeing is put to the same
    // test as parsing. root must not be used after this.
    h.compiler()->freeTree();
}

// Finds a function's code unit by name. Anonymous functions have a null atom and are passed over.
// If a name occurs twice, the first in list order wins, and that order puts inner functions before
// outer ones. The result is null when no name matches, which the callers assert against.
ESCode *codeOfFunction(ESCompiler *compiler, const char *name)
{
    for (ESNode *function : compiler->functionList()) {
        if (function->atom && function->atom->text == QLatin1String(name))
            return function->code;
    }
    return nullptr;
}

// Prints a unit's variable entries in table order as "name/flags", separated by blanks, so that
// one text comparison checks names, flags and order together.
QString templates(const ESCode *code)
{
    QStringList out;
    for (const PropertyEntry &entry : code->variables) {
        // Entries whose declared name was replaced carry a name that starts with "CG". They print
        // as "<hidden>", so the expected text need not know the rest. A test variable must
        // therefore not begin with these two letters.
        const QString name = entry.name->text.startsWith(QLatin1String("CG"))
            ? QStringLiteral("<hidden>")
            : entry.name->text;
        out << QStringLiteral("%1/%2").arg(name).arg(entry.flags);
    }
    return out.join(QLatin1Char(' '));
}

// One source, the unit to look at, its expected variable entries, and the two counts that go with
// them.
struct DeclarationCase
{
    const char *name;
    const char16_t *source;
    const char *function; // whose templates are checked; null for the top level
    const char *templates;
    int parameterCount;
    int localCount;
};

class Declarations : public ::testing::TestWithParam<DeclarationCase>
{
};

TEST_P(Declarations, FillTheVariableTemplates)
{
    const DeclarationCase &c = GetParam();
    CompilerHarness h(QString::fromUtf16(c.source));
    const auto failure = h.failureOf([&] { h.compiler()->parseText(h.code()); });
    ASSERT_FALSE(failure) << failure->message.toStdString();
    // A null function name picks the top-level unit; otherwise the unit comes from the parsed
    // function of that name.
    const ESCode *code = c.function ? codeOfFunction(h.compiler(), c.function) : h.code();
    ASSERT_TRUE(code);
    EXPECT_EQ(templates(code).toStdString(), c.templates);
    EXPECT_EQ(code->parameterCount, c.parameterCount);
    EXPECT_EQ(code->localCount, c.localCount);
}

// In these rows parameters carry flags 12, var names 6 and function names 0. Parameters come
// first, then locals. When a name is declared again as a function, or a parameter repeats, the old
// entry is hidden but keeps its place: f(a, a) gives "<hidden>/12 a/12" with a count of 2, so the
// second argument still lands in the second entry. A repeated var, or a var named like a
// parameter, adds nothing. The top level reports 0 locals even when it declares names.
INSTANTIATE_TEST_SUITE_P(Table, Declarations,
    ::testing::Values(
        DeclarationCase { "top_level_var", u"var declTopA, declTopB = 1", nullptr,
            "declTopA/6 declTopB/6", 0, 0 },
        DeclarationCase { "top_level_function_name", u"function declTopF() {}", nullptr, "declTopF/0", 0, 0 },
        DeclarationCase { "function_replaces_var", u"var declTopG; function declTopG() {}", nullptr,
            "<hidden>/6 declTopG/0", 0, 0 },
        DeclarationCase { "var_keeps_function", u"function declTopH() {} var declTopH;", nullptr,
            "declTopH/0", 0, 0 },
        DeclarationCase { "parameters_then_locals", u"function f(a, b) { var c; var d = a; }", "f",
            "a/12 b/12 c/6 d/6", 2, 2 },
        DeclarationCase { "repeated_parameter_last_wins", u"function f(a, a) { return a; }", "f",
            "<hidden>/12 a/12", 2, 0 },
        DeclarationCase { "repeated_var_counted_once", u"function f(a) { var b; var b; var a; }", "f",
            "a/12 b/6", 1, 1 },
        DeclarationCase { "inner_function_name_is_local", u"function f() { function g() {} }", "f",
            "g/0", 0, 1 },
        DeclarationCase { "named_expression_declares_name", u"function f() { x = function h() {}; }", "f",
            "h/0", 0, 1 },
        DeclarationCase { "for_in_var", u"function f(o) { for (var k in o) ; }", "f", "o/12 k/6", 1, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParserDeclarations, TopLevelNamesEnterTheGlobalObject)
{
    CompilerHarness h(QStringLiteral("var parserGlobalOne; function parserGlobalTwo() {}"));
    ASSERT_FALSE(h.failureOf([&] { h.compiler()->parseText(h.code()); }));
    ESObject *global = h.context()->globalObject();
    // Both pointers lead into the global object's own table, so they are read before the second
    // parse gets a chance to add to it.
    const PropertyEntry *one = global->findOwnProperty(internName(QStringLiteral("parserGlobalOne")));
    const PropertyEntry *two = global->findOwnProperty(internName(QStringLiteral("parserGlobalTwo")));
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_EQ(one->flags, 6u);
    EXPECT_EQ(two->flags, 0u);
    // Parsing only declares the name; no script has run, so it has no value yet.
    EXPECT_TRUE(one->value.isUndefined());

    // A second declaration of a name the table has adds no entry.
    const size_t count = global->properties.size();
    CompilerHarness again(QStringLiteral("var parserGlobalOne;"));
    ASSERT_FALSE(again.failureOf([&] { again.compiler()->parseText(again.code()); }));
    EXPECT_EQ(global->properties.size(), count);
}

// A function joins the list once its body has been parsed. For this source that gives inner, the
// anonymous function, outer and then after, so code that goes through the list in order meets a
// nested function before the one around it.
TEST(ParserFunctions, ListedInnerBeforeOuter)
{
    CompilerHarness h(QStringLiteral("function outer() { function inner() {} x = function () {}; }\n"
                                     "function after() {}"));
    ASSERT_FALSE(h.failureOf([&] { h.compiler()->parseText(h.code()); }));
    const std::vector<ESNode *> &list = h.compiler()->functionList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->atom->text, QStringLiteral("inner"));
    // The function expression has no name, so its atom is null; code that reads names from the
    // list must check for this.
    EXPECT_EQ(list[1]->atom, nullptr);
    EXPECT_EQ(list[2]->atom->text, QStringLiteral("outer"));
    EXPECT_EQ(list[3]->atom->text, QStringLiteral("after"));
    // Both functions inside outer point back to it, although it comes later in the list. A
    // function declared at the top level has no enclosing function.
    EXPECT_EQ(list[0]->enclosingFunction, list[2]);
    EXPECT_EQ(list[1]->enclosingFunction, list[2]);
    EXPECT_EQ(list[2]->enclosingFunction, nullptr);
    for (ESNode *function : list) {
        ASSERT_TRUE(function->code);
        EXPECT_GE(function->functionIndex, 0);
    }
    // Functions of different nesting levels must not share an index.
    EXPECT_NE(list[0]->functionIndex, list[2]->functionIndex);
    // The parser leaves the top level current again.
    EXPECT_EQ(h.compiler()->currentCode(), h.code());
    EXPECT_EQ(h.compiler()->currentFunction(), nullptr);
}

// Each unit numbers its constants from 0, in the order in which they occur. The 7 is therefore
// stored twice, at index 0 of the top level and at index 1 of f, behind the 9. An index means
// nothing without its unit, which is why printTree changes to the function's code.
TEST(ParserFunctions, NumbersGoToTheirOwnUnit)
{
    CompilerHarness h(QStringLiteral("a = 7; function f() { return 9 + 7; }"));
    ASSERT_FALSE(h.failureOf([&] { h.compiler()->parseText(h.code()); }));
    EXPECT_EQ(h.code()->numbers, std::vector<double>{7});
    const ESCode *f = codeOfFunction(h.compiler(), "f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->numbers, (std::vector<double>{9, 7}));
}

TEST(ParserFunctions, FunctionDepthAllowsReturn)
{
    // The Function constructor parses a body at function depth 1.
    CompilerHarness h(QStringLiteral("return"));
    h.compiler()->setFunctionDepth(1);
    ESNode *root = nullptr;
    // Starts below parseText, naming the end of input as the token to stop at. The same text is
    // refused by the return_at_top_level case, so the depth set above is what lets it through.
    const auto failure = h.failureOf([&] { root = h.compiler()->parseProgram(ESToken::End); });
    ASSERT_FALSE(failure) << failure->message.toStdString();
    EXPECT_EQ(printStatements(root, h.code()), QStringLiteral("return"));
}

TEST(ParserLines, NodesCarryTheLineOfTheirConstruct)
{
    CompilerHarness h(QStringLiteral("\n\nif (a)\n  b = 1\n"));
    ESNode *root = nullptr;
    ASSERT_FALSE(h.failureOf([&] { root = h.compiler()->parseText(h.code()); }));
    const auto items = ESNode::chainItems(root, ';');
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->kind, int(ESToken::If));
    EXPECT_EQ(items[0]->line, 3);
    // The second child of an if is the statement that runs when the condition holds, here b = 1.
    EXPECT_EQ(items[0]->second->line, 4);
}

} // namespace
