#include "foundation/expression/cstylelexer.h"

CStyleLexer::CStyleLexer()
{
    addToken(QStringLiteral("[\\s]+"), TOKEN_SPACE, 10);
    addToken(QStringLiteral("\"[^\"]*\""), TOKEN_STRING, 10);
    addToken(QStringLiteral("0x[0-9A-Fa-f]*U?L?L?u?l?l?"), TOKEN_HEXINTEGER, 10);
    addToken(QStringLiteral("0b[0-1]*"), TOKEN_BININTEGER, 10);
    addToken(QStringLiteral("\\d+\\.\\d+"), TOKEN_FLOAT, 10);
    addToken(QStringLiteral("\\d+U?L?L?u?l?l?"), TOKEN_INTEGER, 10);
    addToken(QStringLiteral("[A-Za-z_$][A-Za-z_0-9$]*"), TOKEN_IDENT, 10);
    addToken(QStringLiteral("@[A-Za-z_0-9]*"), TOKEN_REGISTER, 10);
    addToken(QStringLiteral(";"), TOKEN_SEMICOLON, 10);
    addToken(QStringLiteral("::"), TOKEN_COLONCOLON, 10);
    addToken(QStringLiteral(":"), TOKEN_COLON, 10);
    addToken(QStringLiteral("\\("), TOKEN_LPAREN, 10);
    addToken(QStringLiteral("\\)"), TOKEN_RPAREN, 10);
    addToken(QStringLiteral("\\["), TOKEN_LBRACK, 10);
    addToken(QStringLiteral("\\]"), TOKEN_RBRACK, 10);
    addToken(QStringLiteral("\\{"), TOKEN_LCURLY, 10);
    addToken(QStringLiteral("\\}"), TOKEN_RCURLY, 10);
    addToken(QStringLiteral("\\."), TOKEN_DOT, 10);
    addToken(QStringLiteral("->"), TOKEN_POINTSAT, 10);
    addToken(QStringLiteral("\\+\\+"), TOKEN_INCREMENT, 10);
    addToken(QStringLiteral("\\-\\-"), TOKEN_DECREMENT, 10);
    addToken(QStringLiteral("!="), TOKEN_NE, 5);
    addToken(QStringLiteral("!"), TOKEN_LOGNOT, 10);
    addToken(QStringLiteral("~"), TOKEN_BITNOT, 10);
    addToken(QStringLiteral("\\*="), TOKEN_STAR_ASSIGN, -3);
    addToken(QStringLiteral("\\*"), TOKEN_STAR, 9);
    addToken(QStringLiteral("/="), TOKEN_DIV_ASSIGN, -3);
    addToken(QStringLiteral("/"), TOKEN_SLASH, 9);
    addToken(QStringLiteral("%="), TOKEN_MOD_ASSIGN, -3);
    addToken(QStringLiteral("%"), TOKEN_MOD, 9);
    addToken(QStringLiteral("\\+="), TOKEN_PLUS_ASSIGN, -3);
    addToken(QStringLiteral("\\+"), TOKEN_PLUS, 8);
    addToken(QStringLiteral("\\-="), TOKEN_MINUS_ASSIGN, -3);
    addToken(QStringLiteral("-"), TOKEN_MINUS, 8);
    addToken(QStringLiteral("<<="), TOKEN_LSHIFT_ASSIGN, -3);
    addToken(QStringLiteral("<<"), TOKEN_LSHIFT, 7);
    addToken(QStringLiteral(">>>="), TOKEN_ARSHIFT_ASSIGN, -3);
    addToken(QStringLiteral(">>>"), TOKEN_ARSHIFT, 7);
    addToken(QStringLiteral(">>="), TOKEN_RSHIFT_ASSIGN, -3);
    addToken(QStringLiteral(">>"), TOKEN_RSHIFT, 7);
    addToken(QStringLiteral("<="), TOKEN_LE, 6);
    addToken(QStringLiteral("<"), TOKEN_LT, 6);
    addToken(QStringLiteral(">="), TOKEN_GE, 6);
    addToken(QStringLiteral(">"), TOKEN_GT, 6);
    addToken(QStringLiteral("=="), TOKEN_EQ, 5);
    addToken(QStringLiteral("\\^="), TOKEN_BITXOR_ASSIGN, -3);
    addToken(QStringLiteral("\\^"), TOKEN_BITXOR, 3);
    addToken(QStringLiteral("&="), TOKEN_BITAND_ASSIGN, -3);
    addToken(QStringLiteral("&&"), TOKEN_LOGAND, 1);
    addToken(QStringLiteral("&"), TOKEN_BITAND, 4);
    addToken(QStringLiteral("\\|="), TOKEN_BITOR_ASSIGN, -3);
    addToken(QStringLiteral("\\|\\|"), TOKEN_LOGOR, 0);
    addToken(QStringLiteral("\\|"), TOKEN_BITOR, 2);
    // Not a valid regular expression, so it matches nothing and a question
    // mark is an unrecognised token: the conditional operator is refused.
    addToken(QStringLiteral("?"), TOKEN_CONDITION, -1);
    addToken(QStringLiteral("="), TOKEN_ASSIGN, -2);
    addToken(QStringLiteral(","), TOKEN_COMMA, -4);
}

QString CStyleLexer::expandIdentifier(const QString &)
{
    return QString();
}
