// One node of the syntax tree that the parser builds and the code generator
// walks, and the token codes that double as node kinds. Nodes live in the
// compiler's node pool (ESCompiler::newNode); the pool frees the whole tree at
// once, so a long statement list or operator chain never recurses on release.
#pragma once

#include <vector>

struct ESAtom;
struct ESCode;

// Token codes of the lexer. The parser uses the same numbers as node kinds, and
// adds kinds of its own where no token exists. Codes below 128 are the single
// characters themselves: '(' ')' ',' ':' ';' '?' '[' ']' '{' '}' '~' '!' '%'
// '&' '*' '+' '-' '.' '/' '<' '=' '>' '^' '|'.
namespace ESToken {
enum : int {
    End = 128,
    AndAssign = 129,
    OrAssign = 130,
    XorAssign = 131,
    ShlAssign = 132,
    ShrAssign = 133,
    UShrAssign = 134,
    AddAssign = 135,
    SubAssign = 136,
    MulAssign = 137,
    DivAssign = 138,
    ModAssign = 139,
    LogicalOr = 140,
    LogicalAnd = 141,
    StrictEqual = 142,
    StrictNotEqual = 143,
    Equal = 144,
    NotEqual = 145,
    LessEqual = 146,
    GreaterEqual = 147,
    Shl = 148,
    Shr = 149,
    UShr = 150,
    Increment = 151,
    Decrement = 152,
    Number = 153,
    Identifier = 159,
    String = 161,
    This = 162,
    Typeof = 163,
    Delete = 164,
    Void = 165,
    While = 166,
    For = 167,
    Break = 168,
    Continue = 169,
    With = 170,
    Return = 171,
    Function = 172,
    Var = 173,
    If = 174,
    Else = 175,
    In = 176,
    New = 177,
    Case = 178,
    Default = 179,
    Switch = 180,
    True = 181,
    False = 182,
    Null = 183,
    // Node kinds without a token of their own.
    LineMark = 184,
    ColumnMark = 185,
    PostIncrement = 186,
    PostDecrement = 187,
    UnaryMinus = 188,
    UnaryPlus = 189,
    Call = 190,
    NewCall = 191,
    ForIn = 192,
    ForVar = 193,
    ForVarIn = 194,
    ArrayInit = 195,
    ObjectInit = 196,
    Elision = 197,
    Label = 198,
    // Reserved words: scanned as keywords, accepted by no grammar rule except
    // "do".
    Catch = 199,
    Class = 200,
    Const = 201,
    Debugger = 202,
    Do = 203,
    Enum = 204,
    Export = 205,
    Extends = 206,
    Finally = 207,
    Import = 208,
    Super = 209,
    Throw = 210,
    Try = 211,
    TryCatch = 212,
    TryFinally = 213,
    TryCatchFinally = 214,

    // Single-character kinds used as nodes, named for readability.
    Sequence = ';',
    Comma = ',',
    Property = ':',
    Assign = '=',
    Conditional = '?',
    Member = '.',
    Index = '[',
};
}

struct ESNode
{
    // Patch-list heads of the code generator; 0xFFFF is the empty list.
    static constexpr int NoPatch = 0xFFFF;

    int breakList = NoPatch;
    int continueList = NoPatch;
    int kind = 0;
    // A number literal's index in its code unit's number-constant pool.
    double number = 0;
    // Identifier, string, member name, label, function name, property key.
    ESAtom *atom = nullptr;
    // A function literal's index in its text's template group.
    int functionIndex = -1;
    ESNode *first = nullptr;
    ESNode *second = nullptr;
    ESNode *third = nullptr;
    ESNode *fourth = nullptr;
    // A function literal's enclosing function literal; null at top level.
    ESNode *enclosingFunction = nullptr;
    // A function literal's code unit, owned by its text's template group.
    ESCode *code = nullptr;
    int line = 0;
    // Nesting height of the expression below this node, not counting the
    // links of lists (statement sequences, argument, element, property and
    // clause chains), which consumers walk in loops. The parser caps it so
    // that whatever recurses over the tree has a bounded depth.
    int height = 1;

    // The items of a left-leaning chain (first = the earlier links, second =
    // the item), in source order, without recursion: array initialiser links
    // (',') and object initialiser properties (':'). For statement sequences
    // (';') sequences found in either child are flattened too (blocks, a
    // list's declarations and statements). A node that is not a link of the
    // given kind is the single item; absent items are skipped.
    static std::vector<ESNode *> chainItems(ESNode *chain, int linkKind);
};
