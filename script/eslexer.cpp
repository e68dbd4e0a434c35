// The lexer of ESCompiler: turns the source text into tokens for the parser,
// one token of look-ahead, strictly forward over the text's characters.
#include "script/escompiler.h"

#include "script/esatom.h"
#include "script/escode.h"
#include "script/escontext.h"

#include <QVarLengthArray>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>

#include <locale.h>

namespace {

// These are bit flags, so one character can belong to several classes and one mask can test for
// several. 'e' is Lower, ExponentLetter and HexDigit, 1 + 32 + 64 = 97, while '7' is Digit,
// HexDigit and OctalDigit, 8 + 64 + 128 = 200. A new class needs a bit of its own.
enum CharClass : int {
    Lower = 1,
    Upper = 2,
    IdentifierPunct = 4,
    Digit = 8,
    Sign = 16,
    ExponentLetter = 32,
    HexDigit = 64,
    OctalDigit = 128,
};

// One entry per character code below 256. The constructor adds bits with |=, so the loops may
// overlap and run in any order; a plain assignment would wipe what an earlier loop had set. Codes
// that no loop reaches keep 0, which belongs to no class.
struct CharClassTable
{
    int bits[256] = {};
    CharClassTable()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            bits[c] |= Lower;
        for (int c = 'A'; c <= 'Z'; ++c)
            bits[c] |= Upper;
        bits[int('$')] |= IdentifierPunct;
        bits[int('_')] |= IdentifierPunct;
        for (int c = '0'; c <= '9'; ++c)
            bits[c] |= Digit | HexDigit;
        bits[int('+')] |= Sign;
        bits[int('-')] |= Sign;
        bits[int('e')] |= ExponentLetter;
        bits[int('E')] |= ExponentLetter;
        for (int c = 'a'; c <= 'f'; ++c)
            bits[c] |= HexDigit;
        for (int c = 'A'; c <= 'F'; ++c)
            bits[c] |= HexDigit;
        for (int c = '0'; c <= '7'; ++c)
            bits[c] |= OctalDigit;
    }
};

// The table is built on the first call and shared from then on; the language makes that first
// construction happen once even if several threads arrive together.
const CharClassTable &charClasses()
{
    static const CharClassTable table;
    return table;
}

// Characters from 256 upward have no class, and the entries between 128 and 255 are zero, so
// identifiers and numbers are made of ASCII alone. Outside strings and comments such a character
// ends in the unknown character error of scanToken.
inline int classOf(QChar c)
{
    const char16_t u = c.unicode();
    return u < 256 ? charClasses().bits[u] : 0;
}

// A digit may continue an identifier but not begin one: scanToken tests the first character
// against IdentifierStart, and scanIdentifier the whole run against IdentifierPart.
constexpr int IdentifierStart = Lower | Upper | IdentifierPunct;
constexpr int IdentifierPart = IdentifierStart | Digit;

struct Keyword
{
    const char *text;
    int code;
};

// Every word here becomes a token of its own and so cannot name a variable. The list serves both
// ways: keywordTable maps text to code, and tokenName searches it for the text of a code.
constexpr Keyword keywords[] = {
    { "this", ESToken::This },
    { "typeof", ESToken::Typeof },
    { "delete", ESToken::Delete },
    { "void", ESToken::Void },
    { "while", ESToken::While },
    { "for", ESToken::For },
    { "break", ESToken::Break },
    { "continue", ESToken::Continue },
    { "with", ESToken::With },
    { "return", ESToken::Return },
    { "function", ESToken::Function },
    { "var", ESToken::Var },
    { "if", ESToken::If },
    { "else", ESToken::Else },
    { "in", ESToken::In },
    { "new", ESToken::New },
    { "case", ESToken::Case },
    { "default", ESToken::Default },
    { "switch", ESToken::Switch },
    { "true", ESToken::True },
    { "false", ESToken::False },
    { "null", ESToken::Null },
    { "catch", ESToken::Catch },
    { "class", ESToken::Class },
    { "const", ESToken::Const },
    { "debugger", ESToken::Debugger },
    { "do", ESToken::Do },
    { "enum", ESToken::Enum },
    { "export", ESToken::Export },
    { "extends", ESToken::Extends },
    { "finally", ESToken::Finally },
    { "import", ESToken::Import },
    { "super", ESToken::Super },
    { "throw", ESToken::Throw },
    { "try", ESToken::Try },
};

// Every compiler shares one keyword table; it never changes after start-up.
const QHash<QString, int> &keywordTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const Keyword &k : keywords)
            t.insert(QString::fromLatin1(k.text), k.code);
        return t;
    }();
    return table;
}

// The order must follow the codes of ESToken from AndAssign to Decrement without a gap, because
// tokenName indexes this array with code - AndAssign. The code AndAssign + 3, for instance, has to
// be the one for "<<=". An operator added to one list must go into the other at the same place.
const char *const operatorNames[] = {
    "&=",
    "|=",
    "^=",
    "<<=",
    ">>=",
    ">>>=",
    "+=",
    "-=",
    "*=",
    "/=",
    "%=",
    "||",
    "&&",
    "===",
    "!==",
    "==",
    "!=",
    "<=",
    ">=",
    "<<",
    ">>",
    ">>>",
    "++",
    "--",
};

// The decimal conversion must not follow the process's locale, which Qt sets
// from the environment: a German locale would read "1.5" as 1.
double decimalToDouble(const char *text)
{
    // The locale object is made once and kept for the life of the process, since making one for
    // each literal would cost far more than the conversion.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, nullptr, cLocale);
}

// Letters run past 'f' up to 35, and any other character gives 99. Both are at least as large as
// the radixes used here, 8 and 16, so a caller can reject a wrong character with the one test
// digit >= radix.
int digitValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

} // namespace

// A compiler may start while another one on the same context is still at work. The outer one's
// group of templates is therefore moved aside here and put back by the destructor, so compilers on
// one context must end in the reverse order of their creation. The number of exceptions in flight
// is noted so that the destructor can tell whether this compilation failed.
ESCompiler::ESCompiler(ESContext *context)
    : m_context(context)
    , m_outerGroup(std::move(context->m_compileGroup))
    , m_exceptionsAtStart(std::uncaught_exceptions())
{
    // The keyword table and the character classes are process-wide constants;
    // making them here keeps their start-up cost out of the first token.
    keywordTable();
    charClasses();
}

// compile() hands its text's templates to the unit it returns. Templates of
// a text that was only parsed stay with the context; those of a text whose
// compilation failed go.
ESCompiler::~ESCompiler()
{
    // The count is compared with the one at the start rather than with zero: a compiler made while
    // some other exception is already unwinding may still succeed, and its group must then be
    // kept.
    if (m_context->m_compileGroup && std::uncaught_exceptions() == m_exceptionsAtStart)
        m_context->m_parsedGroups.push_back(std::move(m_context->m_compileGroup));
    // On failure the group is still in the context at this point, and this assignment lets it go
    // as it restores the outer one. After a success the group has already been moved away.
    m_context->m_compileGroup = std::move(m_outerGroup);
}

// The scanning methods call this without a return after it and count on raiseError leaving by an
// exception. If it came back, scanString would read beyond the text and scanToken would meet the
// same character for ever.
void ESCompiler::syntaxError(const QString &message)
{
    // The error object takes its line number and source line from the
    // context's current line.
    m_context->setCurrentLine(m_line);
    m_context->raiseError(ESNativeKind::SyntaxError, message);
}

void ESCompiler::setSource(const QString &text)
{
    m_source = text;
    // m_text points into the characters m_source owns. Anything that changes m_source or makes it
    // detach would leave the pointer stale, so the two are set together here.
    m_text = m_source.constData();
    m_length = int(m_source.size());
    m_position = 0;
    m_line = 1;
    m_newlineBefore = false;
    m_functionDepth = 0;
    m_withDepth = 0;
    // -1 stands for no token waiting, which is why nextToken and peekToken test for a code of zero
    // or more.
    m_peekedToken = -1;
}

// Hands out the waiting token if there is one, otherwise scans. Scanning is what sets
// m_tokenValue, m_tokenAtom, m_line and m_newlineBefore, so after a peekToken they already
// describe the token ahead. A caller that needs the value of the current token must read it before
// it peeks.
int ESCompiler::nextToken()
{
    if (m_peekedToken >= 0) {
        const int token = m_peekedToken;
        m_peekedToken = -1;
        return token;
    }
    return scanToken();
}

// Repeated calls give the same token without scanning again, because the code stays in
// m_peekedToken until nextToken takes it.
int ESCompiler::peekToken()
{
    if (m_peekedToken < 0)
        m_peekedToken = scanToken();
    return m_peekedToken;
}

// The token is consumed whether or not it fits; the error message names both the wanted and the
// found kind.
void ESCompiler::expect(int code)
{
    const int token = nextToken();
    if (token != code)
        syntaxError(QStringLiteral("expected %1 found %2").arg(tokenName(code), tokenName(token)));
}

QString ESCompiler::tokenName(int code)
{
    // Single-character tokens use their own character code, as scanToken returns them, so a code
    // below 128 is its own name: 43 is shown as +.
    if (code >= 0 && code < 128)
        return QString(QChar(code));
    if (code == ESToken::End)
        return QStringLiteral("end of input");
    if (code >= ESToken::AndAssign && code <= ESToken::Decrement)
        return QString::fromLatin1(operatorNames[code - ESToken::AndAssign]);
    switch (code) {
    case ESToken::Number:
        return QStringLiteral("a number");
    case 154:
    case 155:
    case 156:
    case 157:
        return QString::number(code - 154);
    case ESToken::Identifier:
        return QStringLiteral("an identifier");
    case ESToken::String:
        return QStringLiteral("a string");
    case ESToken::LineMark:
        return QStringLiteral("#line");
    case ESToken::ColumnMark:
        return QStringLiteral("#col");
    case ESToken::PostIncrement:
        return QStringLiteral("++");
    case ESToken::PostDecrement:
        return QStringLiteral("--");
    case ESToken::UnaryMinus:
        return QStringLiteral("-");
    case ESToken::UnaryPlus:
        return QStringLiteral("+");
    case ESToken::Call:
        return QStringLiteral("call");
    case ESToken::NewCall:
        return QStringLiteral("newcall");
    case ESToken::ForIn:
        return QStringLiteral("forin");
    case ESToken::ForVar:
        return QStringLiteral("forvar");
    case ESToken::ForVarIn:
        return QStringLiteral("forvarin");
    case ESToken::ArrayInit:
        return QStringLiteral("arrayinit");
    case ESToken::ObjectInit:
        return QStringLiteral("objectinit");
    case ESToken::TryCatch:
        return QStringLiteral("try-catch");
    case ESToken::TryFinally:
        return QStringLiteral("try-finally");
    case ESToken::TryCatchFinally:
        return QStringLiteral("try-catch-finally");
    default:
        break;
    }
    // Keywords name themselves, except true, false and null, which messages
    // show by code like every other unnamed kind.
    if ((code >= ESToken::This && code <= ESToken::Switch)
        || (code >= ESToken::Catch && code <= ESToken::Try)) {
        for (const Keyword &k : keywords) {
            if (k.code == code)
                return QString::fromLatin1(k.text);
        }
    }
    return QStringLiteral("token<%1>").arg(code);
}

// Skips blanks, line breaks and comments, then returns one token, trying the longer operators
// before their prefixes. With ">>>=" the second and third characters are '>' and the fourth is
// '=', so four characters are taken; ">>>" followed by something else takes three. Testing the
// short form first would split the operator into several tokens.
int ESCompiler::scanToken()
{
    // Cleared for each scan, so the flag tells whether a line break lies between the previous
    // token and this one. Breaks in blanks and after a line comment set it.
    m_newlineBefore = false;
    const QChar *s = m_text;
    for (;;) {
        if (m_position >= m_length)
            return ESToken::End;
        const char16_t c = s[m_position].unicode();
        switch (c) {
        case 9:
        case 11:
        case 12:
        case 26:
        case 32:
            ++m_position;
            continue;
        case 10:
            ++m_line;
            m_newlineBefore = true;
            ++m_position;
            continue;
        // A carriage return marks a line break but does not count a line. CR LF therefore adds one
        // to m_line, by its line feed.
        case 13:
            m_newlineBefore = true;
            ++m_position;
            continue;
        default:
            break;
        }
        // Beyond the end the look-ahead characters read as 0, which matches no operator character,
        // so the tests below need no bounds checks of their own.
        const char16_t next = m_position + 1 < m_length ? s[m_position + 1].unicode() : 0;
        const char16_t next2 = m_position + 2 < m_length ? s[m_position + 2].unicode() : 0;
        const char16_t next3 = m_position + 3 < m_length ? s[m_position + 3].unicode() : 0;
        auto take = [this](int count, int token) {
            m_position += count;
            return token;
        };
        switch (c) {
        case '/':
            if (next == '/') {
                m_position += 2;
                // Stops in front of the line break instead of consuming it, so the outer loop
                // still counts the line and sets m_newlineBefore.
                while (m_position < m_length && s[m_position] != QChar(10)
                    && s[m_position] != QChar(13))
                    ++m_position;
                continue;
            }
            if (next == '*') {
                m_position += 2;
                skipBlockComment();
                continue;
            }
            // A slash that opens no comment is division or "/=" whatever token came before it; the
            // lexer has no token for a regular expression literal.
            return next == '=' ? take(2, ESToken::DivAssign) : take(1, '/');
        case '!':
            if (next == '=')
                return next2 == '=' ? take(3, ESToken::StrictNotEqual) : take(2, ESToken::NotEqual);
            return take(1, '!');
        case '=':
            if (next == '=')
                return next2 == '=' ? take(3, ESToken::StrictEqual) : take(2, ESToken::Equal);
            return take(1, '=');
        case '<':
            if (next == '=')
                return take(2, ESToken::LessEqual);
            if (next == '<')
                return next2 == '=' ? take(3, ESToken::ShlAssign) : take(2, ESToken::Shl);
            return take(1, '<');
        case '>':
            if (next == '=')
                return take(2, ESToken::GreaterEqual);
            if (next == '>') {
                if (next2 == '=')
                    return take(3, ESToken::ShrAssign);
                if (next2 == '>')
                    return next3 == '=' ? take(4, ESToken::UShrAssign) : take(3, ESToken::UShr);
                return take(2, ESToken::Shr);
            }
            return take(1, '>');
        case '&':
            if (next == '=')
                return take(2, ESToken::AndAssign);
            return next == '&' ? take(2, ESToken::LogicalAnd) : take(1, '&');
        case '|':
            if (next == '=')
                return take(2, ESToken::OrAssign);
            return next == '|' ? take(2, ESToken::LogicalOr) : take(1, '|');
        case '+':
            if (next == '=')
                return take(2, ESToken::AddAssign);
            return next == '+' ? take(2, ESToken::Increment) : take(1, '+');
        case '-':
            if (next == '=')
                return take(2, ESToken::SubAssign);
            return next == '-' ? take(2, ESToken::Decrement) : take(1, '-');
        case '*':
            return next == '=' ? take(2, ESToken::MulAssign) : take(1, '*');
        case '%':
            return next == '=' ? take(2, ESToken::ModAssign) : take(1, '%');
        case '^':
            return next == '=' ? take(2, ESToken::XorAssign) : take(1, '^');
        case '(':
        case ')':
        case ',':
        case ':':
        case ';':
        case '?':
        case '[':
        case ']':
        case '{':
        case '}':
        case '~':
            return take(1, int(c));
        case '.':
            // ".5" is a number, while a dot followed by anything but a digit is the member
            // operator.
            if (next >= '0' && next <= '9')
                return scanNumber();
            return take(1, '.');
        case '"':
        case '\'':
            return scanString(QChar(c));
        default:
            break;
        }
        if (c >= '0' && c <= '9')
            return scanNumber();
        if (classOf(QChar(c)) & IdentifierStart)
            return scanIdentifier();
        syntaxError(QStringLiteral("unknown character '%1'").arg(QChar(c)));
    }
}

void ESCompiler::skipBlockComment()
{
    // Line feeds inside count for line numbers but do not end a statement.
    const QChar *s = m_text;
    // If the closing mark never comes, the loop stops at the end of the text and scanToken then
    // returns End.
    while (m_position < m_length) {
        const char16_t c = s[m_position].unicode();
        if (c == '*' && m_position + 1 < m_length && s[m_position + 1] == QLatin1Char('/')) {
            m_position += 2;
            return;
        }
        if (c == 10)
            ++m_line;
        ++m_position;
    }
}

// scanToken has already checked the first character, so the run is never empty. For a keyword
// m_tokenAtom and m_tokenValue keep what the previous token left there; they have a meaning for
// identifiers, strings and numbers.
int ESCompiler::scanIdentifier()
{
    const int start = m_position;
    while (m_position < m_length && (classOf(m_text[m_position]) & IdentifierPart))
        ++m_position;
    const QString text = m_source.mid(start, m_position - start);
    const auto keyword = keywordTable().constFind(text);
    if (keyword != keywordTable().constEnd())
        return keyword.value();
    m_tokenAtom = internName(text);
    m_tokenValue = m_tokenAtom->index;
    return ESToken::Identifier;
}

// Chooses among three forms by the first two characters: "0x" starts a hexadecimal number, a zero
// without a dot after it an octal one, and the rest is decimal. "0.5" is decimal because of its
// dot, and a lone "0" goes the octal way and gives 0.
int ESCompiler::scanNumber()
{
    const QChar *s = m_text;
    auto at = [this, s](int i) -> char16_t { return i < m_length ? s[i].unicode() : 0; };
    const int start = m_position;
    double value = 0;

    // Builds the value digit by digit in a double, so a long literal loses precision rather than
    // overflowing an integer. "0x1F" gives 1, then 1 * 16 + 15 = 31; "017" gives 0, 1, then 1 * 8
    // + 7 = 15. No digits at all, as in a bare "0x", gives NaN.
    auto convertRadix = [this](int from, int to, int radix) {
        if (from == to)
            return std::numeric_limits<double>::quiet_NaN();
        double v = 0;
        for (int i = from; i < to; ++i) {
            const int digit = digitValue(m_text[i].unicode());
            if (digit >= radix) {
                syntaxError(QStringLiteral("digit '%1' is not radix %2").arg(m_text[i]).arg(radix));
            }
            v = v * radix + digit;
        }
        return v;
    };

    if (at(start) == '0' && (at(start + 1) == 'x' || at(start + 1) == 'X')) {
        m_position = start + 2;
        const int digits = m_position;
        while (m_position < m_length && (classOf(s[m_position]) & HexDigit))
            ++m_position;
        value = convertRadix(digits, m_position, 16);
    } else if (at(start) == '0' && at(start + 1) != '.') {
        m_position = start;
        while (m_position < m_length && (classOf(s[m_position]) & OctalDigit))
            ++m_position;
        value = convertRadix(start, m_position, 8);
    } else {
        m_position = start;
        while (classOf(QChar(at(m_position))) & Digit)
            ++m_position;
        if (at(m_position) == '.') {
            ++m_position;
            while (classOf(QChar(at(m_position))) & Digit)
                ++m_position;
        }
        // end marks what is converted, m_position what is consumed, and they differ when an
        // exponent is incomplete. For "2e3" both stop after the 3 and the value is 2000; for
        // "1.5e+" the position moves past the plus while end stays after the 5, giving 1.5.
        int end = m_position;
        if (classOf(QChar(at(m_position))) & ExponentLetter) {
            ++m_position;
            if (classOf(QChar(at(m_position))) & Sign)
                ++m_position;
            if (classOf(QChar(at(m_position))) & Digit) {
                while (classOf(QChar(at(m_position))) & Digit)
                    ++m_position;
                end = m_position;
            }
            // An exponent letter without digits is swallowed but adds nothing.
        }
        // The text holds only ASCII digits, '.', 'e', 'E', '+' and '-'.
        QVarLengthArray<char, 64> buffer(end - start + 1);
        for (int i = start; i < end; ++i)
            buffer[i - start] = char(s[i].unicode());
        buffer[end - start] = 0;
        value = decimalToDouble(buffer.constData());
    }
    // For a number m_tokenValue is an index into the constants of m_currentCode, not the number
    // itself, so a code unit has to be current before numbers are scanned. The atom is cleared
    // because an earlier identifier may have left one.
    m_tokenValue = numberConstant(value);
    m_tokenAtom = nullptr;
    return ESToken::Number;
}

namespace {
// The bit pattern serves as hash key, so two numbers share an entry exactly when their bits agree,
// apart from the two zeros.
quint64 numberKey(double value)
{
    const double key = value == 0 ? 0.0 : value; // +0 and -0 share an entry
    quint64 bits;
    std::memcpy(&bits, &key, sizeof bits);
    return bits;
}
} // namespace

// Returns the pool index of value, adding it if needed. A new entry is not indexed at once: the
// loop at the start of the next call does that. With a pool of 1 and 2, asking for 3 appends it
// and returns 2; asking again first indexes entry 2 and then finds it there.
int ESCompiler::numberConstant(double value)
{
    std::vector<double> &pool = m_currentCode->numbers;
    // Entries that reached the pool some other way are indexed first, so the
    // answer is always the first equal entry, as a plain search would give.
    int &indexed = m_numberIndexed[m_currentCode];
    for (; indexed < int(pool.size()); ++indexed) {
        const double v = pool[size_t(indexed)];
        const auto key = qMakePair(m_currentCode, numberKey(v));
        if (!std::isnan(v) && !m_numberIndex.contains(key))
            m_numberIndex.insert(key, indexed);
    }
    // NaN is neither indexed nor looked up, so each NaN constant gets an entry of its own.
    if (!std::isnan(value)) {
        const auto found = m_numberIndex.constFind(qMakePair(m_currentCode, numberKey(value)));
        if (found != m_numberIndex.constEnd())
            return found.value();
    }
    pool.push_back(value);
    return int(pool.size()) - 1;
}

// Copies the text in runs: runStart marks the first character not yet copied, and a run is flushed
// at an escape or at the closing quote. The other kind of quote is an ordinary character inside
// the string.
int ESCompiler::scanString(QChar quote)
{
    const QChar *s = m_text;
    ++m_position; // the opening quote
    QString text;
    int runStart = m_position;
    auto flushRun = [&] {
        if (m_position > runStart)
            text.append(s + runStart, m_position - runStart);
    };
    for (;;) {
        if (m_position >= m_length)
            syntaxError(QStringLiteral("end of file in string constant"));
        const QChar c = s[m_position];
        if (c == quote) {
            flushRun();
            ++m_position;
            break;
        }
        if (c.unicode() == 10 || c.unicode() == 13)
            syntaxError(QStringLiteral("newline in string constant"));
        if (c != QLatin1Char('\\')) {
            ++m_position;
            continue;
        }
        flushRun();
        ++m_position;
        if (m_position >= m_length)
            syntaxError(QStringLiteral("end of file in string constant"));
        const char16_t e = s[m_position].unicode();
        ++m_position;
        switch (e) {
        case 'b':
            text.append(QChar(8));
            break;
        case 'f':
            text.append(QChar(12));
            break;
        case 'n':
            text.append(QChar(10));
            break;
        case 'r':
            text.append(QChar(13));
            break;
        case 't':
            text.append(QChar(9));
            break;
        case 'x':
        case 'u': {
            const int count = e == 'x' ? 2 : 4;
            int code = 0;
            for (int i = 0; i < count; ++i) {
                if (m_position >= m_length || !(classOf(s[m_position]) & HexDigit))
                    syntaxError(QStringLiteral("malformed hex escape sequence"));
                code = code * 16 + digitValue(s[m_position].unicode());
                ++m_position;
            }
            text.append(QChar(char16_t(code)));
            break;
        }
        default:
            if (classOf(QChar(e)) & OctalDigit) {
                int code = e - '0';
                if (m_position < m_length && (classOf(s[m_position]) & OctalDigit)) {
                    code = code * 8 + (s[m_position].unicode() - '0');
                    ++m_position;
                    // A third digit is taken only while the value so far is at most 31, which
                    // keeps the result within 31 * 8 + 7 = 255. "\101" gives 1, 8, then 65; "\400"
                    // stops at 4 * 8 + 0 = 32 and leaves the last 0 as ordinary text.
                    if (code <= 31 && m_position < m_length
                        && (classOf(s[m_position]) & OctalDigit)) {
                        code = code * 8 + (s[m_position].unicode() - '0');
                        ++m_position;
                    }
                }
                text.append(QChar(char16_t(code)));
            } else {
                // Any other escaped character stands for itself. An escaped
                // line break stays in the text and still counts as a line of
                // the source; CR LF is one line break.
                text.append(QChar(e));
                if (e == 13 && m_position < m_length && s[m_position].unicode() == 10) {
                    text.append(QChar(10));
                    ++m_position;
                    ++m_line;
                } else if (e == 10) {
                    ++m_line;
                }
            }
            break;
        }
        // The next run starts after the whole escape; without this the escape's own characters
        // would be copied as well.
        runStart = m_position;
    }
    // Strings are interned in the same way as identifiers, so the token code alone tells the
    // parser which of the two it has.
    m_tokenAtom = internName(text);
    m_tokenValue = m_tokenAtom->index;
    return ESToken::String;
}
