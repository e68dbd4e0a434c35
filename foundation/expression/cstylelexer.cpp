/*
 * Describes the tokens of the C-style language twice: as a table of regular expressions with a
 * number for each, filled in by the constructor, and as a hand-written scanner that recognises the
 * same spellings directly. The scanner looks at the start of the given text, reports the token's
 * length through a pointer and gives its kind, or -1 when nothing fits. A token added or changed
 * in one of the two has to be changed in the other as well, or they will split the same text
 * differently.
 */
#include "foundation/expression/cstylelexer.h"

// The third argument follows the order of C's binary operators: 9 for * / %, 8 for + and -, 7 for
// shifts, 6 for < and its kin, 5 for equality, then 4, 3 and 2 for & ^ |, 1 for && and 0 for ||.
// Plain assignment has -2, the compound ones -3 and the comma -4. Names, literals, brackets and
// unary operators have 10.
CStyleLexer::CStyleLexer()
{
    addToken(QStringLiteral("[\\s]+"), TOKEN_SPACE, 10);
    addToken(QStringLiteral("\"[^\"]*\""), TOKEN_STRING, 10);
    // The star lets "0x" stand as a token with no digits after it; the scanner accepts that too.
    addToken(QStringLiteral("0x[0-9A-Fa-f]*U?L?L?u?l?l?"), TOKEN_HEXINTEGER, 10);
    addToken(QStringLiteral("0b[0-1]*"), TOKEN_BININTEGER, 10);
    // Stands before the integer pattern, which would also match the "1" of "1.5".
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
    // Here and in the rest of the table a longer operator comes before the shorter one it begins
    // with, such as "*=" before "*" and ">>>=" before ">>>". Keep that order when adding one, so
    // that the first match is also the longest.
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

namespace {

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isIdentifierStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
}

// The dollar sign is left out because register names do not take it; the identifier loop adds it
// for itself.
bool isWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The table's \s: Unicode white space (the Mongolian vowel separator too).
bool isSpace(char16_t c)
{
    return QChar::isSpace(c) || c == 0x180E;
}

// Length of the run of Unicode decimal digits (the table's \d) at i.
qsizetype digitRun(QStringView s, qsizetype i)
{
    const qsizetype start = i;
    while (i < s.size()) {
        const char16_t c = s[i].unicode();
        // A digit outside the 16-bit range is stored as two units, so the pair is joined before
        // the test and counts as 2 in the length. A lone surrogate is not a digit and ends the
        // run.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            if (!QChar::isDigit(QChar::surrogateToUcs4(c, s[i + 1].unicode())))
                break;
            i += 2;
        } else if (QChar::isDigit(c)) {
            ++i;
        } else {
            break;
        }
    }
    return i - start;
}

} // namespace

// The tests run from the most specific start to the least: prefixed numbers before plain digits,
// operators last. When the answer is -1, *length is left as it was.
int CStyleLexer::scanBuiltin(QStringView s, qsizetype *length) const
{
    const qsizetype n = s.size();
    if (n == 0)
        return -1;
    // Reading past the end gives a null character, which none of the character tests accept, so
    // the loops and lookaheads below need no bounds checks of their own.
    const auto at = [&](qsizetype i) -> char16_t { return i < n ? s[i].unicode() : u'\0'; };
    // The integer suffixes U?L?L?u?l?l? from i.
    const auto suffix = [&](qsizetype i) {
        // Each letter is taken at most once and in this order. "10ULL" is consumed whole, but in
        // "10LU" the L is taken after U has been passed over, so the token ends at "10L" and "U"
        // is left for the next one.
        for (char16_t letter : {u'U', u'L', u'L', u'u', u'l', u'l'}) {
            if (at(i) == letter)
                ++i;
        }
        return i;
    };
    const auto token = [&](qsizetype size, int kind) {
        *length = size;
        return kind;
    };
    const char16_t c = at(0);
    if (isSpace(c)) {
        qsizetype i = 1;
        while (i < n && isSpace(at(i)))
            ++i;
        return token(i, TOKEN_SPACE);
    }
    if (c == u'"') {
        // A string runs to the next quote, across line breaks too, and a backslash does not escape
        // one. Without a closing quote there is no token.
        const qsizetype close = s.indexOf(u'"', 1);
        return close < 0 ? -1 : token(close + 1, TOKEN_STRING);
    }
    // Must come before the digit run, which would take the "0" of "0x1F" as an integer and leave
    // "x1F" as a name.
    if (c == u'0' && at(1) == u'x') {
        qsizetype i = 2;
        while (isHexDigit(at(i)))
            ++i;
        return token(suffix(i), TOKEN_HEXINTEGER);
    }
    // Binary literals take no suffix, and another digit ends them: "0b12" gives "0b1" and leaves
    // "2".
    if (c == u'0' && at(1) == u'b') {
        qsizetype i = 2;
        while (at(i) == u'0' || at(i) == u'1')
            ++i;
        return token(i, TOKEN_BININTEGER);
    }
    if (const qsizetype digits = digitRun(s, 0)) {
        // A dot counts only with a digit behind it. "1.5" has one digit, the dot and one fraction
        // digit, so its length is 3; in "1.x" the token is the integer "1" and the dot comes next.
        if (at(digits) == u'.') {
            if (const qsizetype fraction = digitRun(s, digits + 1))
                return token(digits + 1 + fraction, TOKEN_FLOAT);
        }
        return token(suffix(digits), TOKEN_INTEGER);
    }
    if (isIdentifierStart(c)) {
        qsizetype i = 1;
        while (isWordCharacter(at(i)) || at(i) == u'$')
            ++i;
        return token(i, TOKEN_IDENT);
    }
    // A bare "@" is a register token of length 1, as in the table.
    if (c == u'@') {
        qsizetype i = 1;
        while (isWordCharacter(at(i)))
            ++i;
        return token(i, TOKEN_REGISTER);
    }
    // Two characters of lookahead settle the operators except ">>>=", which needs a third.
    const char16_t d = at(1), e = at(2);
    switch (c) {
    case u';': return token(1, TOKEN_SEMICOLON);
    case u':': return d == u':' ? token(2, TOKEN_COLONCOLON) : token(1, TOKEN_COLON);
    case u'(': return token(1, TOKEN_LPAREN);
    case u')': return token(1, TOKEN_RPAREN);
    case u'[': return token(1, TOKEN_LBRACK);
    case u']': return token(1, TOKEN_RBRACK);
    case u'{': return token(1, TOKEN_LCURLY);
    case u'}': return token(1, TOKEN_RCURLY);
    case u'.': return token(1, TOKEN_DOT);
    case u'-':
        if (d == u'>')
            return token(2, TOKEN_POINTSAT);
        if (d == u'-')
            return token(2, TOKEN_DECREMENT);
        return d == u'=' ? token(2, TOKEN_MINUS_ASSIGN) : token(1, TOKEN_MINUS);
    case u'+':
        if (d == u'+')
            return token(2, TOKEN_INCREMENT);
        return d == u'=' ? token(2, TOKEN_PLUS_ASSIGN) : token(1, TOKEN_PLUS);
    case u'!': return d == u'=' ? token(2, TOKEN_NE) : token(1, TOKEN_LOGNOT);
    case u'~': return token(1, TOKEN_BITNOT);
    case u'*': return d == u'=' ? token(2, TOKEN_STAR_ASSIGN) : token(1, TOKEN_STAR);
    case u'/': return d == u'=' ? token(2, TOKEN_DIV_ASSIGN) : token(1, TOKEN_SLASH);
    case u'%': return d == u'=' ? token(2, TOKEN_MOD_ASSIGN) : token(1, TOKEN_MOD);
    case u'<':
        // There is no "<<<" operator, so that text splits into "<<" and "<".
        if (d == u'<')
            return e == u'=' ? token(3, TOKEN_LSHIFT_ASSIGN) : token(2, TOKEN_LSHIFT);
        return d == u'=' ? token(2, TOKEN_LE) : token(1, TOKEN_LT);
    case u'>':
        // The three-arrow forms are tested first; otherwise ">>>=" would be cut after ">>".
        if (d == u'>' && e == u'>')
            return at(3) == u'=' ? token(4, TOKEN_ARSHIFT_ASSIGN) : token(3, TOKEN_ARSHIFT);
        if (d == u'>')
            return e == u'=' ? token(3, TOKEN_RSHIFT_ASSIGN) : token(2, TOKEN_RSHIFT);
        return d == u'=' ? token(2, TOKEN_GE) : token(1, TOKEN_GT);
    case u'=': return d == u'=' ? token(2, TOKEN_EQ) : token(1, TOKEN_ASSIGN);
    case u'^': return d == u'=' ? token(2, TOKEN_BITXOR_ASSIGN) : token(1, TOKEN_BITXOR);
    case u'&':
        if (d == u'=')
            return token(2, TOKEN_BITAND_ASSIGN);
        return d == u'&' ? token(2, TOKEN_LOGAND) : token(1, TOKEN_BITAND);
    case u'|':
        if (d == u'=')
            return token(2, TOKEN_BITOR_ASSIGN);
        return d == u'|' ? token(2, TOKEN_LOGOR) : token(1, TOKEN_BITOR);
    case u',': return token(1, TOKEN_COMMA);
    // A question mark ends up here, which keeps the scanner in line with the table's refusal of
    // it.
    default:
        return -1;
    }
}
