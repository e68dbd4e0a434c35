// The parser of ESCompiler: recursive descent over the lexer's tokens, building
// the syntax tree and declaring variables, parameters and function names in the
// code units' variable templates as it goes.
#include "script/escompiler.h"

#include "script/esatom.h"
#include "script/escode.h"
#include "script/escontext.h"
#include "script/esobject.h"
#include "script/esvalue.h"

#include <algorithm>

namespace {

// These three equal DontEnum, DontDelete and Parameter in PropertyEntry::Flag, since
// declareVariable writes them straight into entry flags. Change both sets together.
constexpr int FlagDontEnum = 2;
constexpr int FlagDontDelete = 4;
constexpr int FlagParameter = 8;
constexpr int VariableFlags = FlagDontEnum | FlagDontDelete;
// 4 | 8 = 12. The 8 is what makes declareVariable count an entry as a parameter rather than a
// local.
constexpr int ParameterFlags = FlagDontDelete | FlagParameter;

// Tells newNode which links add no height. Comma and Property are absent: a Comma may also be a
// comma expression, which does nest, so the argument and initialiser parsers zero their own links'
// heights instead.
bool isListLink(int kind)
{
    return kind == ESToken::Sequence || kind == ESToken::Case || kind == ESToken::Default;
}

// Binary precedence level of a token, loosest 0 to tightest 7; -1 for tokens
// that are no binary operator (=== !== and in included: they end the
// expression).
int binaryLevel(int token)
{
    switch (token) {
    case '|':
        return 0;
    case '^':
        return 1;
    case '&':
        return 2;
    case ESToken::Equal:
    case ESToken::NotEqual:
        return 3;
    case '<':
    case '>':
    case ESToken::LessEqual:
    case ESToken::GreaterEqual:
        return 4;
    case ESToken::Shl:
    case ESToken::Shr:
    case ESToken::UShr:
        return 5;
    case '+':
    case '-':
        return 6;
    case '*':
    case '/':
    case '%':
        return 7;
    default:
        return -1;
    }
}

} // namespace

// Counts one level of nesting for as long as a parsing function runs, so that
// a deeply nested text ends in a SyntaxError instead of exhausting the stack.
class NestingGuard
{
public:
    explicit NestingGuard(ESCompiler *compiler)
        : m_compiler(compiler)
    {
        compiler->enterNesting();
    }
    // Runs on each way out of a parsing function, including the many early returns of
    // parseStatement, so the count cannot drift.
    ~NestingGuard() { --m_compiler->m_nesting; }
    // A copy would lower the count a second time for a single raise.
    NestingGuard(const NestingGuard &) = delete;
    NestingGuard &operator=(const NestingGuard &) = delete;

private:
    ESCompiler *m_compiler;
};

// Tests before it counts, so m_nesting never passes MaxNesting and a refused level is not counted.
// This bounds the parser's own recursion; newNode separately bounds the height of the finished
// tree.
void ESCompiler::enterNesting()
{
    if (m_nesting >= MaxNesting)
        syntaxError(QStringLiteral("nesting too deep"));
    ++m_nesting;
}

// Takes a node from the block pool and derives its height from the children passed in. A child
// attached later is not seen, so parseVarList, parseSwitch and parseFunction correct the height
// themselves. The line is wherever the lexer stands now, which is why callers overwrite it with
// one saved earlier.
ESNode *ESCompiler::newNode(int kind, ESNode *first, ESNode *second, ESNode *third, ESNode *fourth)
{
    // A full count also stands for "no block yet". Adding a block leaves the earlier ones where
    // they are, so node pointers already handed out stay valid.
    if (m_nodesInLastBlock == NodeBlockSize) {
        m_nodeBlocks.push_back(std::make_unique<ESNode[]>(NodeBlockSize));
        m_nodesInLastBlock = 0;
    }
    ESNode &node = m_nodeBlocks.back()[m_nodesInLastBlock++];
    node.kind = kind;
    node.first = first;
    node.second = second;
    node.third = third;
    node.fourth = fourth;
    node.line = m_line;
    // A leaf has height 1 and a + b has 1 + 1 = 2, while a Sequence over children of heights 3 and
    // 5 stays at 5.
    int height = 0;
    for (const ESNode *child : { first, second, third, fourth }) {
        if (child)
            height = std::max(height, child->height);
    }
    // List links add nothing: their consumers walk them in loops.
    node.height = isListLink(kind) ? height : height + 1;
    if (node.height > MaxTreeHeight)
        syntaxError(QStringLiteral("nesting too deep"));
    return &node;
}

// Invalidates every node pointer at once. The code units of function literals survive, because a
// node holds only a plain pointer to them.
void ESCompiler::freeTree()
{
    m_nodeBlocks.clear();
    // Marking the last block as full makes the next newNode allocate one; with 0 here it would
    // call back() on an empty vector.
    m_nodesInLastBlock = NodeBlockSize;
}

ESAtom *ESCompiler::freshHiddenName()
{
    // Process-wide, so that hidden names never repeat across compilations that
    // share the global object.
    static int counter = 0;
    return internName(QStringLiteral("CG%1").arg(counter++));
}

// Finds a name's slot through a hash shared by all owners, or gives -1. Each call first enters the
// entries added since the owner's last lookup, so a long run of declarations does not rescan the
// table every time. A hit is compared with the table before it is used, because entries can be
// renamed or emptied without the index being told.
template <class Table>
int ESCompiler::findName(NameIndex &index, const void *owner, const Table &table, ESAtom *name)
{
    // A new owner starts at 0. The reference stays valid in the loop because only the other map,
    // names, is inserted into.
    int &indexed = index.indexed[owner];
    for (; indexed < int(table.size()); ++indexed) {
        ESAtom *entryName = table[indexed].name;
        const auto key = qMakePair(owner, entryName);
        // The first entry of a name wins: a table of a, b, a maps a to 0. This matches
        // ESObject::propertyIndex.
        if (entryName && !index.names.contains(key))
            index.names.insert(key, indexed);
    }
    const auto found = index.names.constFind(qMakePair(owner, name));
    if (found == index.names.constEnd())
        return -1;
    const int at = found.value();
    // The bound matters as well as the name, since a table may have become shorter than when the
    // slot was recorded.
    if (at < int(table.size()) && table[at].name == name)
        return at;
    // The entry changed behind the index (deleted or renamed): search plainly.
    for (int i = 0; i < int(table.size()); ++i) {
        if (table[i].name == name) {
            index.names.insert(qMakePair(owner, name), i);
            return i;
        }
    }
    index.names.remove(qMakePair(owner, name));
    return -1;
}

// Serves both a[1] and the key in {1: x}, so the two spellings reach their property name by the
// same conversion.
ESAtom *ESCompiler::nameOfNumber(double value)
{
    return m_context->toPropertyName(ESValue::fromNumber(value));
}

// Builds a left-leaning chain: null and s1 give {null, s1}, then s2 gives {{null, s1}, s2}.
// Readers must accept the null at the innermost link, as ESNode::chainItems does.
ESNode *ESCompiler::append(ESNode *chain, ESNode *item)
{
    return newNode(ESToken::Sequence, chain, item);
}

ESNode *ESCompiler::parseText(ESCode *topLevel)
{
    m_currentCode = topLevel;
    // With no current function, declareVariable also puts each name on the global object.
    m_currentFunction = nullptr;
    m_functionStack.clear();
    m_nesting = 0;
    return parseProgram(ESToken::End);
}

// Gathers function declarations apart from the other statements and puts them first, so that in
// "f(); function f() {}" the assignment to f precedes the call. The end token is only peeked; the
// caller consumes it.
ESNode *ESCompiler::parseProgram(int endToken)
{
    ESNode *declarations = nullptr;
    ESNode *statements = nullptr;
    for (;;) {
        const int token = peekToken();
        // Stopping at End as well keeps an unclosed block from looping forever; the caller's
        // expect('}') then reports the missing brace.
        if (token == endToken || token == ESToken::End)
            break;
        if (token == ESToken::Function) {
            nextToken();
            const int line = m_line;
            ESNode *function = parseFunction(false);
            ESNode *name = newNode(ESToken::Identifier);
            name->atom = function->atom;
            // By now m_line has moved past the function's body, so the line saved at the keyword
            // is put back.
            name->line = line;
            ESNode *assignment = newNode(ESToken::Assign, name, function);
            assignment->line = line;
            declarations = append(declarations, assignment);
        } else if (ESNode *statement = parseStatement()) {
            statements = append(statements, statement);
        }
    }
    // Made even for an empty list, with both children null, so the result is never null.
    // parseFunction reads its height without a check.
    return newNode(ESToken::Sequence, declarations, statements);
}

bool ESCompiler::labelFollows() const
{
    // Called with an identifier peeked: the raw characters after it decide,
    // without scanning a token, whether a colon makes it a label.
    for (int i = m_position; i < m_length; ++i) {
        const char16_t c = m_text[i].unicode();
        // A line break or a comment is not skipped and so ends the search: the colon must stand on
        // the identifier's own line.
        if (c == ' ' || c == '\t' || c == 11 || c == 12)
            continue;
        return c == ':';
    }
    return false;
}

// Goes through parseProgram, so a function declared inside a block is assigned at the start of
// that block. Unlike a lone ';', an empty block yields a node.
ESNode *ESCompiler::parseBlock()
{
    expect('{');
    ESNode *list = parseProgram('}');
    expect('}');
    return list;
}

// Returns null for an empty statement. The list builders drop it, while Label, If, While, For and
// With keep it as a null child, so whoever walks the tree must allow for a missing body.
ESNode *ESCompiler::parseStatement()
{
    NestingGuard guard(this);
    const int token = peekToken();
    // Saved here because parsing the parts moves m_line on; the finished node would otherwise
    // carry the line of its end.
    const int line = m_line;
    ESNode *node = nullptr;
    switch (token) {
    case ';':
        nextToken();
        return nullptr;
    case '{':
        return parseBlock();
    case ESToken::Identifier:
        // Must be decided before the identifier is consumed, because otherwise it has to stay the
        // first token of an expression.
        if (labelFollows()) {
            nextToken();
            ESAtom *label = m_tokenAtom;
            expect(':');
            node = newNode(ESToken::Label, parseStatement());
            node->atom = label;
            node->line = line;
            return node;
        }
        break;
    case ESToken::Var:
        nextToken();
        node = parseVarList();
        endStatement();
        return node;
    case ESToken::If: {
        nextToken();
        expect('(');
        ESNode *test = parseExpression();
        expect(')');
        ESNode *thenPart = parseStatement();
        ESNode *elsePart = nullptr;
        // The recursive call for the then part has already taken any else it could, so in "if (a)
        // if (b) x; else y" the else belongs to the inner if.
        if (peekToken() == ESToken::Else) {
            nextToken();
            elsePart = parseStatement();
        }
        node = newNode(ESToken::If, test, thenPart, elsePart);
        node->line = line;
        return node;
    }
    case ESToken::While: {
        nextToken();
        expect('(');
        ESNode *test = parseExpression();
        expect(')');
        node = newNode(ESToken::While, test, parseStatement());
        node->line = line;
        return node;
    }
    case ESToken::Do: {
        nextToken();
        // The body must be in braces. No endStatement follows the condition, so a ';' after it is
        // parsed next as an empty statement.
        ESNode *body = parseBlock();
        expect(ESToken::While);
        expect('(');
        ESNode *test = parseExpression();
        expect(')');
        node = newNode(ESToken::Do, body, test);
        node->line = line;
        return node;
    }
    case ESToken::For:
        return parseFor();
    case ESToken::Break:
    case ESToken::Continue:
        nextToken();
        node = newNode(token);
        node->line = line;
        // Without a label the node's atom stays null.
        if (peekToken() == ESToken::Identifier) {
            nextToken();
            node->atom = m_tokenAtom;
        }
        endStatement();
        return node;
    case ESToken::Return:
        return parseReturn();
    case ESToken::With: {
        nextToken();
        expect('(');
        ESNode *object = parseExpression();
        expect(')');
        // Raised for the body only: the object expression is evaluated outside the with, so it is
        // parsed outside the count.
        ++m_withDepth;
        ESNode *body = parseStatement();
        --m_withDepth;
        node = newNode(ESToken::With, object, body);
        node->line = line;
        return node;
    }
    case ESToken::Switch:
        return parseSwitch();
    default:
        break;
    }
    // parseProgram takes the function keyword before it gets here. One that does arrive, as in "if
    // (x) function f() {}" or directly in a case clause, is parsed as an expression, so f is
    // assigned where it stands and not at the start of the list.
    node = parseExpression();
    endStatement();
    return node;
}

ESNode *ESCompiler::parseReturn()
{
    nextToken();
    const int line = m_line;
    if (m_functionDepth == 0)
        syntaxError(QStringLiteral("return not in a function"));
    ESNode *value = nullptr;
    // The peek has to come before m_newlineBefore is read, since the flag describes the token just
    // scanned. With "return" on one line and "x" on the next, the return has no value and x is a
    // statement of its own.
    const int token = peekToken();
    // The end of the text ends a return like a closing brace does, so that a
    // Function constructor body may end in a bare return.
    if (token != ';' && token != '}' && token != ESToken::End && !m_newlineBefore)
        value = parseExpression();
    endStatement();
    ESNode *node = newNode(ESToken::Return, value);
    node->line = line;
    return node;
}

ESNode *ESCompiler::parseFor()
{
    nextToken();
    const int line = m_line;
    expect('(');
    ESNode *init = nullptr;
    if (peekToken() == ESToken::Var) {
        nextToken();
        init = parseVarList();
        // parseVarList gives a Comma node exactly when more than one variable was declared.
        if (peekToken() == ESToken::In && init->kind == ESToken::Comma)
            syntaxError(QStringLiteral("too many variables in for-in expression"));
    } else {
        init = parseOptionalExpression();
    }
    // An initial expression stops in front of "in" by itself, because binaryLevel does not count
    // it as an operator. That is what lets one parse serve both kinds of loop.
    if (init && peekToken() == ESToken::In) {
        nextToken();
        ESNode *object = parseExpression();
        expect(')');
        ESNode *body = parseStatement();
        // The third child is left null so that the body is the fourth child here as in a For node.
        ESNode *node = newNode(ESToken::ForIn, init, object, nullptr, body);
        node->line = line;
        return node;
    }
    expect(';');
    // An omitted test or update becomes a null child, so "for (;;)" has its first three children
    // null.
    ESNode *test = parseOptionalExpression();
    expect(';');
    ESNode *update = parseOptionalExpression();
    expect(')');
    ESNode *body = parseStatement();
    ESNode *node = newNode(ESToken::For, init, test, update, body);
    node->line = line;
    return node;
}

// Chains the clauses as {earlier clause, value} with the statements in third, the last clause
// outermost. The default clause keeps its place in that chain, which preserves the source order,
// and is also reachable directly as the switch node's second child.
ESNode *ESCompiler::parseSwitch()
{
    nextToken();
    const int line = m_line;
    expect('(');
    ESNode *discriminant = parseExpression();
    expect(')');
    expect('{');
    ESNode *defaultClause = nullptr;
    ESNode *lastClause = nullptr;
    for (;;) {
        const int token = peekToken();
        // End leaves the loop so that expect('}') below reports the unclosed switch.
        if (token == '}' || token == ESToken::End)
            break;
        nextToken();
        ESNode *clause = nullptr;
        if (token == ESToken::Case) {
            ESNode *value = parseExpression();
            expect(':');
            clause = newNode(ESToken::Case, lastClause, value);
        } else if (token == ESToken::Default) {
            if (defaultClause)
                syntaxError(QStringLiteral("default case already defined"));
            expect(':');
            clause = newNode(ESToken::Default, lastClause);
            defaultClause = clause;
        } else {
            syntaxError(QStringLiteral("expected 'case' or 'default' but found '%1'")
                            .arg(tokenName(token)));
        }
        ESNode *statements = nullptr;
        // The list stays null for a clause with no statements, as for the first in "case 1: case
        // 2: f();".
        for (;;) {
            const int next = peekToken();
            if (next == '}' || next == ESToken::Case || next == ESToken::Default
                || next == ESToken::End)
                break;
            if (ESNode *statement = parseStatement())
                statements = append(statements, statement);
        }
        clause->third = statements;
        // newNode ran before the statements were known. With an earlier clause of height 4, a
        // value of 1 and statements of 6, the clause becomes 6, and the next clause takes that
        // over through its first child.
        if (statements)
            clause->height = std::max(clause->height, statements->height);
        lastClause = clause;
    }
    expect('}');
    ESNode *node = newNode(ESToken::Switch, discriminant, defaultClause, lastClause);
    node->line = line;
    return node;
}

// "var a, b = 1, c" becomes {a, {b = 1, c}}; a single declaration is returned bare, without a
// link. The result is never null, which parseFor relies on.
ESNode *ESCompiler::parseVarList()
{
    // A right-leaning chain {declaration, rest}, built front to back in a loop.
    ESNode *head = nullptr;
    ESNode *tail = nullptr;
    std::vector<ESNode *> links;
    for (;;) {
        expect(ESToken::Identifier);
        ESNode *declaration = newNode(ESToken::Identifier);
        declaration->atom = m_tokenAtom;
        // Declared before the initialiser is parsed. Without replace, an existing parameter,
        // function or variable of that name keeps its entry.
        declareVariable(m_tokenAtom, VariableFlags, false);
        if (peekToken() == '=') {
            nextToken();
            const int line = m_line;
            // Stops at a comma, which here separates declarations; parseExpression would swallow
            // the ones that follow.
            declaration = newNode(ESToken::Assign, declaration, parseAssignment());
            declaration->line = line;
        }
        if (peekToken() != ',') {
            if (tail)
                tail->second = declaration;
            else
                head = declaration;
            break;
        }
        nextToken();
        ESNode *link = newNode(ESToken::Comma, declaration);
        links.push_back(link);
        if (tail)
            tail->second = link;
        else
            head = link;
        tail = link;
    }
    // The links were made before their rest existed: their heights follow now,
    // from the innermost outward.
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
        ESNode *link = *it;
        // For three plain names the inner link gets 1 + 1 = 2 and the outer one 3. Going outward
        // matters, as each link reads the height of the one inside it. The limit is tested again
        // because newNode saw only the first child.
        link->height = std::max(link->first->height, link->second->height) + 1;
        if (link->height > MaxTreeHeight)
            syntaxError(QStringLiteral("nesting too deep"));
    }
    return head;
}

// Entered with the function keyword consumed. A declaration comes back as the bare Function node,
// which parseProgram wraps in an assignment; a named expression comes back already wrapped.
ESNode *ESCompiler::parseFunction(bool isExpression)
{
    NestingGuard guard(this);
    const int line = m_line;
    ESAtom *name = nullptr;
    if (peekToken() == ESToken::Identifier) {
        nextToken();
        name = m_tokenAtom;
    } else if (!isExpression) {
        // The peeked token is no identifier, so this reports the missing name.
        expect(ESToken::Identifier);
    }
    // Must come before m_currentCode is switched: the name belongs to the enclosing code unit, not
    // to the function's own.
    if (name)
        declareVariable(name, 0, true);

    ESNode *function = newNode(ESToken::Function);
    function->atom = name;
    function->line = line;
    function->enclosingFunction = m_currentFunction;
    auto code = std::make_unique<ESCode>();
    function->functionIndex = m_context->addCode(code.get());
    function->code = code.release(); // its text's template group owns it now

    m_functionStack.push_back({ m_currentFunction, m_currentCode });
    m_currentFunction = function;
    m_currentCode = function->code;

    expect('(');
    if (peekToken() != ')') {
        for (;;) {
            expect(ESToken::Identifier);
            // For "function f(a, a)" the second a replaces the first, which keeps its slot under a
            // hidden name. parameterCount is still 2, so arguments and slots stay aligned.
            declareVariable(m_tokenAtom, ParameterFlags, true);
            if (peekToken() != ',')
                break;
            nextToken();
        }
    }
    expect(')');
    expect('{');
    // Lets parseReturn accept a return inside the body.
    ++m_functionDepth;
    function->first = parseProgram('}');
    expect('}');
    --m_functionDepth;
    // The node was made before its body existed, so its height is set now. The limit is applied
    // when a parent node takes it as a child.
    function->height = function->first->height + 1;

    m_currentFunction = m_functionStack.back().function;
    m_currentCode = m_functionStack.back().code;
    m_functionStack.pop_back();
    // Added after the body has been parsed, so inner functions stand before the ones that enclose
    // them.
    m_functionList.push_back(function);

    // "x = function g() {}" becomes x = (g = function), with g a variable of the enclosing code
    // unit.
    if (isExpression && name) {
        ESNode *target = newNode(ESToken::Identifier);
        target->atom = name;
        target->line = line;
        ESNode *assignment = newNode(ESToken::Assign, target, function);
        assignment->line = line;
        return assignment;
    }
    return function;
}

// Adds a name to the current code unit's templates and, at top level, to the global object too.
// With replace false an existing entry stays untouched, so in "function f(a) { var a; }" the name
// a remains the parameter.
void ESCompiler::declareVariable(ESAtom *name, int flags, bool replace)
{
    ESCode *code = m_currentCode;
    const int existing = findName(m_variableIndex, code, code->variables, name);
    if (existing >= 0) {
        if (!replace)
            return;
        // The newest declaration wins: the older one keeps its slot under a
        // name no lookup finds.
        code->variables[existing].name = freshHiddenName();
        // Otherwise the key would still point at the renamed slot, and findName would not enter
        // the new entry when it reaches it.
        m_variableIndex.names.remove(qMakePair(static_cast<const void *>(code), name));
    }
    code->variables.append(PropertyEntry { name, quint32(flags), ESValue() });
    // A replaced entry stays counted because it keeps its slot, so the two counts together match
    // the entries appended for a function.
    if (m_currentFunction) {
        // Counted only when a template is really added: a count above the
        // number of templates would make a call copy templates that do not
        // exist.
        if (flags & FlagParameter)
            ++code->parameterCount;
        else
            ++code->localCount;
        return;
    }
    ESObject *global = m_context->globalObject();
    // A global that already exists keeps its value and flags, so declaring it again does not reset
    // it.
    if (findName(m_globalIndex, global, global->properties, name) < 0) {
        // The table would grow by 50 entries at a time; a text declaring
        // thousands of globals would then copy the table quadratically often.
        std::vector<PropertyEntry> &table = global->properties;
        if (table.size() == table.capacity())
            table.reserve(std::max<size_t>(table.capacity() * 2, table.size() + 50));
        global->appendProperty(name, quint32(flags), ESValue());
    }
}

// Consumes only a ';'. A closing brace or the end of the text is left for the enclosing list, and
// a line break before the next token is enough by itself.
void ESCompiler::endStatement()
{
    const int token = peekToken();
    if (token == ';') {
        nextToken();
        return;
    }
    if (token == '}' || token == ESToken::End || m_newlineBefore)
        return;
    syntaxError(QStringLiteral("expected ; found %1").arg(tokenName(token)));
}

// "a, b, c" becomes {{a, b}, c}. Places where a comma separates items call parseAssignment
// instead.
ESNode *ESCompiler::parseExpression()
{
    ESNode *node = parseAssignment();
    while (peekToken() == ',') {
        nextToken();
        const int line = m_line;
        node = newNode(ESToken::Comma, node, parseAssignment());
        node->line = line;
    }
    return node;
}

ESNode *ESCompiler::parseOptionalExpression()
{
    // Only peeks; the caller's expect consumes the ';' or ')'.
    const int token = peekToken();
    if (token == ';' || token == ')')
        return nullptr;
    return parseExpression();
}

ESNode *ESCompiler::parseAssignment()
{
    NestingGuard guard(this);
    ESNode *node = parseOr();
    if (peekToken() == '?') {
        nextToken();
        const int line = m_line;
        ESNode *whenTrue = parseAssignment();
        expect(':');
        ESNode *whenFalse = parseAssignment();
        node = newNode(ESToken::Conditional, node, whenTrue, whenFalse);
        node->line = line;
    }
    const int token = peekToken();
    // The range test needs the compound assignment codes to stay contiguous, from AndAssign (129)
    // to ModAssign (138).
    if (token == '=' || (token >= ESToken::AndAssign && token <= ESToken::ModAssign)) {
        nextToken();
        const int line = m_line;
        // Recursing on the right makes assignment right-associative: "a = b = c" becomes {a, {b,
        // c}}. The operator's token is the node kind.
        node = newNode(token, node, parseAssignment());
        node->line = line;
    }
    return node;
}

// Looping groups to the left, and taking parseAnd for operands makes && bind tighter: "a || b &&
// c" becomes {a, {b, c}}.
ESNode *ESCompiler::parseOr()
{
    ESNode *node = parseAnd();
    while (peekToken() == ESToken::LogicalOr) {
        nextToken();
        const int line = m_line;
        node = newNode(ESToken::LogicalOr, node, parseAnd());
        node->line = line;
    }
    return node;
}

ESNode *ESCompiler::parseAnd()
{
    ESNode *node = parseBinary(0);
    while (peekToken() == ESToken::LogicalAnd) {
        nextToken();
        const int line = m_line;
        node = newNode(ESToken::LogicalAnd, node, parseBinary(0));
        node->line = line;
    }
    return node;
}

// In "a - b * c - d" the first minus has level 6, so its right side is parsed from level 7 and
// takes b * c. The second minus is too loose for that call, returns to this loop and gives ((a -
// (b * c)) - d).
ESNode *ESCompiler::parseBinary(int lowestLevel)
{
    // Precedence climbing over the eight levels: an operator's right operand
    // takes only tighter operators, which keeps every level left-associative.
    ESNode *node = parseUnary();
    for (;;) {
        const int token = peekToken();
        const int level = binaryLevel(token);
        if (level < 0 || level < lowestLevel)
            return node;
        nextToken();
        const int line = m_line;
        // After '*' this passes 8, which no operator reaches, so the call returns a single unary
        // operand. The recursion through levels is therefore bounded without a guard.
        ESNode *right = parseBinary(level + 1);
        node = newNode(token, node, right);
        node->line = line;
    }
}

ESNode *ESCompiler::parseUnary()
{
    const int token = peekToken();
    switch (token) {
    case ESToken::Delete:
    case ESToken::Void:
    case ESToken::Typeof:
    case ESToken::Increment:
    case ESToken::Decrement:
    case '+':
    case '-':
    case '~':
    case '!': {
        nextToken();
        const int line = m_line;
        // A run such as "- - - x" recurses here directly, without passing the guard in
        // parseAssignment.
        NestingGuard guard(this);
        ESNode *operand = parseUnary();
        // The plain '-' and '+' codes already mean the binary operators as node kinds, so the
        // unary forms need their own.
        const int kind = token == '-' ? int(ESToken::UnaryMinus)
            : token == '+'            ? int(ESToken::UnaryPlus)
                                      : token;
        ESNode *node = newNode(kind, operand);
        node->line = line;
        return node;
    }
    default:
        break;
    }
    ESNode *node = parsePostfix();
    const int next = peekToken();
    // An operator on a new line belongs to what follows: "a", a line break, then "++b" are two
    // statements.
    if ((next == ESToken::Increment || next == ESToken::Decrement) && !m_newlineBefore) {
        nextToken();
        node = newNode(
            next == ESToken::Increment ? ESToken::PostIncrement : ESToken::PostDecrement, node);
    }
    return node;
}

ESNode *ESCompiler::parsePostfix()
{
    if (peekToken() == ESToken::New) {
        nextToken();
        const int line = m_line;
        NestingGuard guard(this);
        // The operand is the whole postfix chain, so for "new A(1)" the Call node with its
        // arguments lies below New.
        ESNode *node = newNode(ESToken::New, parsePostfix());
        node->line = line;
        return node;
    }
    ESNode *node = parsePrimary();
    for (;;) {
        const int token = peekToken();
        const int line = m_line;
        if (token == '(') {
            ESNode *arguments = parseArguments();
            node = newNode(ESToken::Call, node, arguments);
        } else if (token == '.') {
            nextToken();
            expect(ESToken::Identifier);
            ESNode *name = newNode(ESToken::Identifier);
            name->atom = m_tokenAtom;
            node = newNode(ESToken::Member, node, name);
        } else if (token == '[') {
            nextToken();
            ESNode *index = parseExpression();
            expect(']');
            // o["x"] becomes the same Member node as o.x. The string node already holds the atom,
            // so changing its kind is enough.
            if (index->kind == ESToken::String) {
                index->kind = ESToken::Identifier;
                node = newNode(ESToken::Member, node, index);
            } else if (index->kind == ESToken::Number) {
                ESNode *name = newNode(ESToken::Identifier);
                // The node's number is an index into the current code unit's constant pool, not
                // the value, so it is looked up before being turned into a name.
                name->atom = nameOfNumber(m_currentCode->numbers[size_t(index->number)]);
                node = newNode(ESToken::Member, node, name);
            } else {
                node = newNode(ESToken::Index, node, index);
            }
        } else {
            return node;
        }
        node->line = line;
    }
}

ESNode *ESCompiler::parseArguments()
{
    // Links in source order {argument, next link}. They are list links for the
    // height: the call node takes the height of its highest argument.
    expect('(');
    if (peekToken() == ')') {
        nextToken();
        return nullptr;
    }
    ESNode *head = nullptr;
    ESNode *tail = nullptr;
    int height = 0;
    for (;;) {
        ESNode *argument = parseAssignment();
        ESNode *link = newNode(ESToken::Comma, argument);
        height = std::max(height, argument->height);
        // Only the head carries a height. In f(a, b + c) the arguments have heights 1 and 2, the
        // head gets 2 and the Call node 3, however many arguments there are.
        link->height = 0;
        if (tail)
            tail->second = link;
        else
            head = link;
        tail = link;
        if (peekToken() != ',')
            break;
        nextToken();
    }
    expect(')');
    head->height = height;
    return head;
}

ESNode *ESCompiler::parsePrimary()
{
    const int token = nextToken();
    switch (token) {
    case '(': {
        ESNode *node = parseExpression();
        expect(')');
        // Parentheses leave no node of their own; the shape of the tree keeps the grouping.
        return node;
    }
    case '[':
        return parseArrayInitialiser();
    case '{':
        return parseObjectInitialiser();
    case ESToken::Number: {
        ESNode *node = newNode(ESToken::Number);
        node->number = m_tokenValue;
        return node;
    }
    case ESToken::Identifier:
    case ESToken::String: {
        ESNode *node = newNode(token);
        node->atom = m_tokenAtom;
        return node;
    }
    case ESToken::This:
    case ESToken::True:
    case ESToken::False:
    case ESToken::Null:
        return newNode(token);
    case ESToken::Function:
        return parseFunction(true);
    default:
        // No return follows, so this function relies on syntaxError not returning.
        syntaxError(QStringLiteral("expected an expression, found %1").arg(tokenName(token)));
    }
}

ESNode *ESCompiler::parseArrayInitialiser()
{
    // Links {earlier links, element}; the outermost holds the last element.
    const int line = m_line;
    ESNode *links = nullptr;
    int height = 0;
    // Zeroing each link keeps the chain from gaining height with its length; the highest element's
    // height is put on the outermost link at the end.
    auto add = [&](ESNode *element) {
        height = std::max(height, element->height);
        links = newNode(ESToken::Comma, links, element);
        links->height = 0;
    };
    if (peekToken() == ']') {
        nextToken();
    } else {
        for (;;) {
            if (peekToken() == ',') {
                nextToken();
                add(newNode(ESToken::Elision));
                // A comma right before the bracket adds one more Elision, so there is one item
                // more than there are commas: [,] gives two Elisions, and [1,] gives 1 and an
                // Elision.
                if (peekToken() == ']') {
                    nextToken();
                    add(newNode(ESToken::Elision));
                    break;
                }
                continue;
            }
            add(parseAssignment());
            const int token = nextToken();
            if (token == ']')
                break;
            if (token != ',')
                syntaxError(QStringLiteral("']' or ',' expected, found %1").arg(tokenName(token)));
            if (peekToken() == ']') {
                nextToken();
                add(newNode(ESToken::Elision));
                break;
            }
        }
    }
    // Null for "[]", where there is no link to carry a height.
    if (links)
        links->height = height;
    ESNode *node = newNode(ESToken::ArrayInit, links);
    node->line = line;
    return node;
}

ESNode *ESCompiler::parseObjectInitialiser()
{
    // Properties {earlier properties, value} with the key as the atom; the
    // node holds the last one.
    const int line = m_line;
    ESNode *properties = nullptr;
    int height = 0;
    for (;;) {
        int token = nextToken();
        // Also reached after a comma, so "{a: 1,}" ends here and the last comma adds no property.
        if (token == '}')
            break;
        ESAtom *key = nullptr;
        if (token == ESToken::Identifier || token == ESToken::String)
            key = m_tokenAtom;
        else if (token == ESToken::Number)
            key = nameOfNumber(m_currentCode->numbers[size_t(m_tokenValue)]);
        else
            syntaxError(
                QStringLiteral("number, string, or identifier expected in object initialiser"));
        expect(':');
        ESNode *value = parseAssignment();
        height = std::max(height, value->height);
        // A key written twice gives two Property links, kept in source order.
        properties = newNode(ESToken::Property, properties, value);
        properties->atom = key;
        properties->height = 0;
        // The closing brace is only peeked, and the top of the loop consumes it.
        if (peekToken() != '}')
            expect(',');
    }
    if (properties)
        properties->height = height;
    ESNode *node = newNode(ESToken::ObjectInit, properties);
    node->line = line;
    return node;
}
