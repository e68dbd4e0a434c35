// The one-shot compiler of one script text: lexer, parser and code generator
// are operations of this object and share its state. ESContext::evaluate and
// the Function constructor make one per text and drop it afterwards.
#pragma once

#include "script/esnode.h"
#include "script/esobject.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class ESContext;
struct ESCode;
struct ESCodeGroup;
struct ESObject;
struct ESAtom;

class ESCompiler
{
public:
    explicit ESCompiler(ESContext *context);
    ~ESCompiler();
    ESCompiler(const ESCompiler &) = delete;
    ESCompiler &operator=(const ESCompiler &) = delete;

    ESContext *context() const { return m_context; }

    // --- Lexer (eslexer.cpp) ---
    void setSource(const QString &text);
    // The next token: the peeked one when held, else a freshly scanned one.
    int nextToken();
    // The next token without consuming it.
    int peekToken();
    void expect(int code);
    static QString tokenName(int code);
    [[noreturn]] void syntaxError(const QString &message);

    // Value of the last identifier, string (atom index) or number (pool index).
    int tokenValue() const { return m_tokenValue; }
    // The atom of the last identifier or string token.
    ESAtom *tokenAtom() const { return m_tokenAtom; }
    int line() const { return m_line; }
    bool newlineBefore() const { return m_newlineBefore; }

    // --- Parser (esparser.cpp) ---
    // Parses a whole text into the given top-level code unit: no current
    // function, statements up to the end of input. Returns the tree's root.
    ESNode *parseText(ESCode *topLevel);
    ESNode *parseProgram(int endToken);
    ESNode *parseStatement();
    ESNode *parseBlock();
    ESNode *parseVarList();
    ESNode *parseFunction(bool isExpression);
    ESNode *parseExpression();
    ESNode *parseOptionalExpression();
    ESNode *parseAssignment();
    ESNode *parseOr();
    ESNode *parseAnd();
    ESNode *parseBinary(int lowestLevel);
    ESNode *parseUnary();
    ESNode *parsePostfix();
    ESNode *parsePrimary();
    ESNode *parseArguments();
    void endStatement();
    void declareVariable(ESAtom *name, int flags, bool replace);

    ESNode *newNode(int kind, ESNode *first = nullptr, ESNode *second = nullptr,
        ESNode *third = nullptr, ESNode *fourth = nullptr);
    // Releases every node of the tree at once.
    void freeTree();

    // Function literals whose parsing has finished, inner ones before the
    // functions that contain them. The code generator compiles and clears it.
    std::vector<ESNode *> &functionList() { return m_functionList; }
    void clearFunctionList() { m_functionList.clear(); }

    ESNode *currentFunction() const { return m_currentFunction; }
    ESCode *currentCode() const { return m_currentCode; }
    void setCurrentFunction(ESNode *function) { m_currentFunction = function; }
    void setCurrentCode(ESCode *code) { m_currentCode = code; }
    int functionDepth() const { return m_functionDepth; }
    void setFunctionDepth(int depth) { m_functionDepth = depth; }

    // A fresh hidden name "CG<n>" (process-wide counter), for a declaration
    // pushed aside by a newer one of the same name and for the generator's
    // hidden loop variables.
    static ESAtom *freshHiddenName();

    // --- Code generator (escodegen.cpp) ---
    // Compiles the text given to setSource; the caller owns the top-level unit.
    ESCode *compile();
    // A function body for the Function constructor; the caller owns the unit.
    ESCode *compileFunction(const QString &parameters, const QString &body);
    void genStatement(ESNode *node, bool wantValue);
    void genExpression(ESNode *node, bool wantValue);
    enum NameClass { GlobalSlot = 0, ParameterSlot = 1, LocalSlot = 2, Dynamic = 3 };
    struct ResolvedName
    {
        int nameClass;
        int index; // the slot; unused for Dynamic
    };
    ResolvedName resolveName(ESAtom *name);
    void patch(int listHead, int target);
    void emitJump(int opcode, int *listHead);
    void resetPatchLists(ESNode *node);

private:
    class LineScope;
    void emitByte(int byte);
    void emitOperand(int value, const char *what);
    void emitOp(int opcode);
    void emitOp(int opcode, int operand, const char *what);
    void emitOp(int opcode, int operand, int count, const char *what);
    void emitAtom(int opcode, ESAtom *atom);
    void emitJumpTo(int opcode, int target);
    int declareGenerated(ESAtom *name, int flags);
    int accessOpcode(const ResolvedName &resolved, int access) const;
    void emitVariable(ESAtom *name, int access);
    static bool hasSideEffects(const ESNode *node);
    [[noreturn]] void notLhs();
    int argumentList(ESNode *arguments);
    void genCall(ESNode *node);
    void genAssignment(ESNode *node, bool wantValue);
    void genIncrement(ESNode *node, bool wantValue);
    void genNumber(double value);
    void emitWithExits(ESNode *target);
    ESNode *findLabelTarget(ESAtom *label);
    void genBreak(ESNode *node);
    void genContinue(ESNode *node);
    void genForIn(ESNode *node);
    void genSwitch(ESNode *node);
    void listCode(const ESCode *code);
    void genFunctionBody(ESNode *function, ESNode *body, bool forceSecondPass);
    void genPendingFunctions();

    ESNode *m_genFunction = nullptr;
    ESCode *m_genCode = nullptr;
    int m_pass = 1;
    int m_genWithDepth = 0;
    int m_genLine = 0;
    int m_endLine = 0;
    std::vector<ESNode *> m_statementStack;

public:

    // Deepest nesting of statements and expressions the parser accepts; the
    // tree below any node is no higher than MaxTreeHeight.
    static constexpr int MaxNesting = 200;
    static constexpr int MaxTreeHeight = 2000;

private:
    int scanToken();
    void skipBlockComment();
    int scanNumber();
    int scanString(QChar quote);
    int scanIdentifier();
    int numberConstant(double value);
    bool labelFollows() const;
    ESNode *parseArrayInitialiser();
    ESNode *parseObjectInitialiser();
    ESNode *parseFor();
    ESNode *parseSwitch();
    ESNode *parseReturn();
    ESAtom *nameOfNumber(double value);
    ESNode *append(ESNode *chain, ESNode *item);

    // Finds a name in a table of property entries (a code unit's templates,
    // the global object's properties) through a hash kept beside it, so that
    // many declarations stay linear. Entries appended by anyone are indexed
    // on the next search.
    struct NameIndex
    {
        QHash<QPair<const void *, ESAtom *>, int> names;
        QHash<const void *, int> indexed;
    };
    template <class Table>
    int findName(NameIndex &index, const void *owner, const Table &table, ESAtom *name);
    void enterNesting();

    friend class NestingGuard;

    ESContext *m_context;
    // The templates a compiler that is still alive had been given (a
    // running text's compiler while eval compiles another), and how many
    // exceptions were in flight when this one was made.
    ESCodeGroupHold m_outerGroup;
    int m_exceptionsAtStart = 0;

    // Lexer state.
    QString m_source;
    const QChar *m_text = nullptr;
    int m_length = 0;
    int m_position = 0;
    int m_line = 1;
    bool m_newlineBefore = false;
    int m_peekedToken = -1;
    int m_tokenValue = 0;
    ESAtom *m_tokenAtom = nullptr;
    // Number-pool index by code unit and value bits, so that finding a
    // constant stays constant time however many a unit holds.
    QHash<QPair<ESCode *, quint64>, int> m_numberIndex;
    QHash<ESCode *, int> m_numberIndexed;

    // Parser state.
    struct EnclosingFunction
    {
        ESNode *function;
        ESCode *code;
    };
    ESNode *m_currentFunction = nullptr;
    ESCode *m_currentCode = nullptr;
    std::vector<EnclosingFunction> m_functionStack;
    int m_functionDepth = 0;
    int m_withDepth = 0;
    int m_nesting = 0;
    // Nodes are handed out of blocks of NodeBlockSize, so a tree costs one
    // allocation per block and is released at once.
    static constexpr int NodeBlockSize = 1024;
    std::vector<std::unique_ptr<ESNode[]>> m_nodeBlocks;
    int m_nodesInLastBlock = NodeBlockSize;
    std::vector<ESNode *> m_functionList;
    NameIndex m_variableIndex;
    NameIndex m_globalIndex;
};
