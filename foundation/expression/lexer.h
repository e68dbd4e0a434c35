// Cuts an expression text into tokens by a table of regular expressions tried
// in order at the read position. A stack of texts lets a subclass replace an
// identifier by text of its own, which is then read in the identifier's place.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

enum TokenKind : qint32 {
    TOKEN_EOL = 0,
    TOKEN_EOF,
    TOKEN_SPACE,
    TOKEN_INTEGER,
    TOKEN_HEXINTEGER,
    TOKEN_BININTEGER,
    TOKEN_FLOAT,
    TOKEN_STRING,
    TOKEN_IDENT,
    TOKEN_REGISTER,
    TOKEN_SEMICOLON,
    TOKEN_COLON,
    TOKEN_COLONCOLON,
    TOKEN_LPAREN,
    TOKEN_RPAREN,
    TOKEN_LBRACK,
    TOKEN_RBRACK,
    TOKEN_LCURLY,
    TOKEN_RCURLY,
    TOKEN_DOT,
    TOKEN_POINTSAT,
    TOKEN_INCREMENT,
    TOKEN_DECREMENT,
    TOKEN_BITNOT,
    TOKEN_LOGNOT,
    TOKEN_STAR,
    TOKEN_SLASH,
    TOKEN_MOD,
    TOKEN_PLUS,
    TOKEN_MINUS,
    TOKEN_LSHIFT,
    TOKEN_RSHIFT,
    TOKEN_ARSHIFT,
    TOKEN_LT,
    TOKEN_LE,
    TOKEN_GT,
    TOKEN_GE,
    TOKEN_EQ,
    TOKEN_NE,
    TOKEN_BITAND,
    TOKEN_BITXOR,
    TOKEN_BITOR,
    TOKEN_LOGAND,
    TOKEN_LOGOR,
    TOKEN_CONDITION,
    TOKEN_ASSIGN,
    TOKEN_PLUS_ASSIGN,
    TOKEN_MINUS_ASSIGN,
    TOKEN_STAR_ASSIGN,
    TOKEN_DIV_ASSIGN,
    TOKEN_MOD_ASSIGN,
    TOKEN_RSHIFT_ASSIGN,
    TOKEN_LSHIFT_ASSIGN,
    TOKEN_ARSHIFT_ASSIGN,
    TOKEN_BITAND_ASSIGN,
    TOKEN_BITXOR_ASSIGN,
    TOKEN_BITOR_ASSIGN,
    TOKEN_COMMA,
};

class Lexer
{
public:
    // The precedence of every token that is no binary operator.
    static constexpr int NoOperator = 10;

    Lexer();
    virtual ~Lexer();
    Lexer(const Lexer &) = delete;
    Lexer &operator=(const Lexer &) = delete;

    // Replacement text for an identifier; empty (or the identifier itself)
    // keeps the identifier.
    virtual QString expandIdentifier(const QString &name) = 0;

    // Appends a table entry; entries are tried in the order they were added.
    void addToken(const QString &pattern, int kind, int precedence);

    // Starts reading text; the first current token is never white space.
    void setText(const QString &text);
    void next();

    int currentKind() const { return m_currentKind; }
    int currentPrecedence() const { return m_currentPrecedence; }
    // The parser ends a binary expression after a template name this way.
    void setCurrentPrecedence(int precedence) { m_currentPrecedence = precedence; }
    const QString &currentText() const { return m_currentText; }
    // The read position in the top text, just behind the current token.
    int position() const;
    QByteArray tokenName() const;
    static QByteArray tokenName(int kind);

protected:
    // A hand-written scanner for the table's leading entries: the kind of the
    // token at the start of text and its length, or -1 to let the table's
    // regular expressions decide. It must answer as the table would, and
    // saves a regular-expression match (and its match object) per token.
    virtual int scanBuiltin(QStringView text, qsizetype *length) const;

private:
    struct Entry
    {
        QString pattern;
        int kind;
        int precedence;
        QRegularExpression regex; // invalid patterns never match
    };

    int scan(int depth);
    void compile();

    int m_currentKind = TOKEN_EOL;
    int m_currentPrecedence = NoOperator;
    QList<int> m_positions;
    QList<QString> m_texts;
    QString m_currentText;
    QList<Entry> m_entries;
    // All valid entries as one alternation, each in its own group: the
    // regular-expression engine tries the alternatives in table order, so the
    // first group that matched is the first entry that matches, found in one
    // pass instead of one search per entry.
    QRegularExpression m_combined;
    QList<int> m_entryOfGroup; // capture group of the combined pattern -> entry
    QList<int> m_entryOfKind; // token kind -> its first entry, -1 when none
    bool m_compiled = false;
};
