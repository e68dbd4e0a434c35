#include "foundation/expression/lexer.h"

#include "foundation/parserexception.h"

#include <QHash>
#include <QMutex>

namespace {

// An identifier may expand to text that begins with itself; stop there.
constexpr int kMaxExpansionDepth = 100;

const char *const kTokenNames[] = {
    "TOKEN_EOL",           "TOKEN_EOF",           "TOKEN_SPACE",         "TOKEN_INTEGER",
    "TOKEN_HEXINTEGER",    "TOKEN_BININTEGER",    "TOKEN_FLOAT",         "TOKEN_STRING",
    "TOKEN_IDENT",         "TOKEN_REGISTER",      "TOKEN_SEMICOLON",     "TOKEN_COLON",
    "TOKEN_COLONCOLON",    "TOKEN_LPAREN",        "TOKEN_RPAREN",        "TOKEN_LBRACK",
    "TOKEN_RBRACK",        "TOKEN_LCURLY",        "TOKEN_RCURLY",        "TOKEN_DOT",
    "TOKEN_POINTSAT",      "TOKEN_INCREMENT",     "TOKEN_DECREMENT",     "TOKEN_BITNOT",
    "TOKEN_LOGNOT",        "TOKEN_STAR",          "TOKEN_SLASH",         "TOKEN_MOD",
    "TOKEN_PLUS",          "TOKEN_MINUS",         "TOKEN_LSHIFT",        "TOKEN_RSHIFT",
    "TOKEN_ARSHIFT",       "TOKEN_LT",            "TOKEN_LE",            "TOKEN_GT",
    "TOKEN_GE",            "TOKEN_EQ",            "TOKEN_NE",            "TOKEN_BITAND",
    "TOKEN_BITXOR",        "TOKEN_BITOR",         "TOKEN_LOGAND",        "TOKEN_LOGOR",
    "TOKEN_CONDITION",     "TOKEN_ASSIGN",        "TOKEN_PLUS_ASSIGN",   "TOKEN_MINUS_ASSIGN",
    "TOKEN_STAR_ASSIGN",   "TOKEN_DIV_ASSIGN",    "TOKEN_MOD_ASSIGN",    "TOKEN_RSHIFT_ASSIGN",
    "TOKEN_LSHIFT_ASSIGN", "TOKEN_ARSHIFT_ASSIGN", "TOKEN_BITAND_ASSIGN", "TOKEN_BITXOR_ASSIGN",
    "TOKEN_BITOR_ASSIGN",  "TOKEN_COMMA",
};

// The character classes \s and \d take Unicode white space and digits, as
// the expression language always has.
constexpr auto kPatternOptions = QRegularExpression::UseUnicodePropertiesOption;

// Compiling the combined table takes milliseconds, and the XML preprocessor
// makes a parser (and so a lexer) for every expression it evaluates. Lexers
// with the same table share one compiled pattern; QRegularExpression copies
// share their compiled form and may be used from several threads.
QRegularExpression sharedPattern(const QString &pattern, bool optimize)
{
    static QMutex mutex;
    static QHash<QString, QRegularExpression> cache;
    const QMutexLocker locker(&mutex);
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        QRegularExpression compiled(pattern, kPatternOptions);
        if (optimize)
            compiled.optimize();
        else
            (void)compiled.isValid(); // compiles it once, for all the copies
        it = cache.insert(pattern, compiled);
    }
    return it.value();
}

} // namespace

Lexer::Lexer() = default;
Lexer::~Lexer() = default;

void Lexer::addToken(const QString &pattern, int kind, int precedence)
{
    m_entries.append(Entry { pattern, kind, precedence,
                             sharedPattern(QStringLiteral("\\G(?:") + pattern + QLatin1Char(')'), false) });
    m_compiled = false;
}

void Lexer::compile()
{
    if (m_compiled)
        return;
    m_compiled = true;
    m_combined = QRegularExpression();
    m_entryOfGroup.clear();
    m_entryOfKind.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const int kind = m_entries.at(i).kind;
        if (kind < 0 || kind > 1024)
            continue;
        if (m_entryOfKind.size() <= kind)
            m_entryOfKind.resize(kind + 1, -1);
        if (m_entryOfKind.at(kind) < 0)
            m_entryOfKind[kind] = i;
    }
    // Patterns with groups of their own would shift the group numbers (and
    // back-references) of the combined pattern; such tables are scanned entry
    // by entry instead.
    QString combined;
    m_entryOfGroup.append(-1);
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (!entry.regex.isValid())
            continue; // matches nothing, like the "?" entry of the C table
        if (entry.regex.captureCount() != 0)
            return;
        if (!combined.isEmpty())
            combined += QLatin1Char('|');
        combined += QLatin1Char('(') + entry.pattern + QLatin1Char(')');
        m_entryOfGroup.append(i);
    }
    // \G anchors the match at the read position inside the pattern itself:
    // an anchoring option at match time would make the engine give up its
    // compiled (JIT) form and interpret the table instead.
    m_combined = sharedPattern(QStringLiteral("\\G(?:") + combined + QLatin1Char(')'), true);
    if (!m_combined.isValid())
        m_entryOfGroup.clear();
}

int Lexer::scan(int depth)
{
    compile();
    const QString &text = m_texts.last();
    const int p = m_positions.last();
    int entryIndex = -1;
    qsizetype length = 0;
    const int builtinKind = scanBuiltin(QStringView(text).mid(p), &length);
    if (builtinKind >= 0 && builtinKind < m_entryOfKind.size())
        entryIndex = m_entryOfKind.at(builtinKind);
    if (entryIndex >= 0) {
        // found by the hand-written scanner
    } else if (m_combined.isValid() && !m_entryOfGroup.isEmpty()) {
        const QRegularExpressionMatch match = m_combined.match(text, p);
        if (match.hasMatch()) {
            // Each alternative is one group without groups inside, so the
            // last group that captured is the alternative that matched.
            entryIndex = m_entryOfGroup.value(match.lastCapturedIndex(), -1);
            length = match.capturedLength(0);
        }
    } else {
        for (int i = 0; i < m_entries.size(); ++i) {
            const Entry &entry = m_entries.at(i);
            if (!entry.regex.isValid())
                continue;
            const QRegularExpressionMatch match = entry.regex.match(text, p);
            if (match.hasMatch()) {
                entryIndex = i;
                length = match.capturedLength(0);
                break;
            }
        }
    }
    // An empty match would leave the position where it is and read the same
    // token for ever; it counts as no token.
    if (entryIndex < 0 || length == 0)
        throw ParserException(QStringLiteral("unrecognised token: ") + text.mid(p));

    const Entry &entry = m_entries.at(entryIndex);
    m_currentText = text.mid(p, length);
    m_positions.last() = int(p + length);
    m_currentPrecedence = entry.precedence;
    if (entry.kind == TOKEN_IDENT) {
        const QString expansion = expandIdentifier(m_currentText);
        if (!expansion.isEmpty() && expansion != m_currentText && depth < kMaxExpansionDepth) {
            m_texts.append(expansion);
            m_positions.append(0);
            return scan(depth + 1);
        }
    }
    return entry.kind;
}

int Lexer::scanBuiltin(QStringView, qsizetype *) const
{
    return -1;
}

void Lexer::setText(const QString &text)
{
    m_texts.clear();
    m_positions.clear();
    m_texts.append(text);
    m_positions.append(0);
    m_currentText.clear();
    if (text.isEmpty()) {
        m_currentKind = TOKEN_EOL;
        m_currentPrecedence = NoOperator;
        return;
    }
    m_currentKind = scan(0);
    if (m_currentKind == TOKEN_SPACE)
        next();
}

void Lexer::next()
{
    for (;;) {
        if (m_texts.isEmpty() || (m_positions.last() >= m_texts.last().size() && m_texts.size() == 1)) {
            m_currentKind = TOKEN_EOL;
            m_currentPrecedence = NoOperator;
            m_currentText.clear();
            return;
        }
        if (m_positions.last() < m_texts.last().size()) {
            m_currentKind = scan(0);
            if (m_currentKind != TOKEN_SPACE)
                return;
            continue;
        }
        // An expansion is used up: go on in the text below it.
        m_texts.removeLast();
        m_positions.removeLast();
    }
}

int Lexer::position() const
{
    return m_positions.isEmpty() ? 0 : m_positions.last();
}

QByteArray Lexer::tokenName() const
{
    return tokenName(m_currentKind);
}

QByteArray Lexer::tokenName(int kind)
{
    if (kind < 0 || kind >= int(std::size(kTokenNames)))
        return QByteArray::number(kind);
    return QByteArray(kTokenNames[kind]);
}
