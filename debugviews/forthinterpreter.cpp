/*
 * Runs Forth text one word at a time: interpret takes a word with readForthWord, looks it up, and
 * then runs it, compiles it or tries it as a number. Words run through runChain, which follows the
 * next pointers, and they share the stacks, the state and the current definition held by the
 * interpreter. State 0 means run; other values mean compile, which hands new nodes to
 * appendToDefinition. The reading position lives in the interpreter and is copied to the source as
 * words are consumed. Failures travel as ForthException up to interpret, which turns them into a
 * message.
 */
#include "debugviews/forthinterpreter.h"

#include "debugviews/forthentry.h"
#include "debugviews/forthoutput.h"
#include "debugviews/pcode.h"
#include "debugviews/source.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <locale.h>
#include <stdlib.h>

namespace {

// Every character outside this range separates words: tabs, line ends and control characters, but
// also letters beyond ASCII.
bool isWordCharacter(QChar c)
{
    return c.unicode() >= '!' && c.unicode() <= '~';
}

// The code's own text; empty for the abort codes when the exception has a
// text.
QString fixedErrorText(const ForthException &exception)
{
    static const struct
    {
        int code;
        const char *text;
    } texts[] = {
        { -3, "stack underflow" },
        { -4, "stack overflow" },
        { -5, "return stack overflow" },
        { -6, "return stack underflow" },
        { -7, "loop stack overflow" },
        { -9, "invalid address" },
        { -10, "divide by zero" },
        { -12, "argument type mismatch" },
        { -13, "undefined word" },
        { -14, "interpreting a compile-only word" },
        { -17, "string buffer overflow" },
        { -20, "write error" },
        { -21, "unsupported operation" },
        { -22, "control structure mismatch" },
        { -23, "misaligned address" },
        { -24, "invalid argument" },
        { -25, "return stack imbalance" },
        { -26, "loop parameters unavailable" },
        { -27, "invalid recursion" },
        { -28, "user interrupt" },
        { -30, "olsolescent feature" },
        { -31, ">BODY error" },
        { -36, "invalid file position" },
        { -37, "file I/O exception" },
        { -38, "non-existent file" },
        { -39, "unexpected EOF" },
        { -49, "search order overflow" },
        { -50, "search order underflow" },
        { -53, "exception stack overflow" },
        { -57, "receive/transmit exception" },
        { -256, "no current definition" },
        { -257, "LEAVE not in DO" },
        { -264, "no DO loop" },
        { -265, "host execution of this word not supported" },
        { -266, "invalid wordlist" },
        { -267, "unimplemented word" },
        { -268, "no store method defined" },
        { -269, "out of context" },
        { -270, "sealed definition" },
    };
    const int code = exception.code();
    // The empty result lets forthErrorText show the exception's text alone, without a leading ":
    // ".
    if (code == -1 || code == -2)
        return exception.text().isEmpty() ? QStringLiteral("abort thrown") : QString();
    for (const auto &entry : texts)
        if (entry.code == code)
            return QString::fromLatin1(entry.text);
    return QStringLiteral("%1 THROW undefined").arg(code);
}

// Keeps the instruction pointer of the caller's chain across a nested run,
// also when a node throws.
class InstructionPointerGuard
{
public:
    explicit InstructionPointerGuard(ForthInterpreter &forth)
        : m_forth(forth), m_saved(forth.instructionPointer())
    {
    }
    ~InstructionPointerGuard() { m_forth.setInstructionPointer(m_saved); }

private:
    ForthInterpreter &m_forth;
    pcode *m_saved;
};

} // namespace

// Code -13 with the text FOO gives "undefined word: FOO"; code -1 with the text FOO gives just
// "FOO".
QString forthErrorText(const ForthException &exception)
{
    QString text = fixedErrorText(exception);
    if (!exception.text().isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(": ");
        text += exception.text();
    }
    return text;
}

ForthInterpreter::ForthInterpreter()
{
    // push refuses to grow past StackSize, so with this reservation the vector does not reallocate
    // and a reference from top stays valid while other cells are pushed.
    m_stack.reserve(StackSize);
}

ForthInterpreter::~ForthInterpreter() = default;

// The state and the current definition are not reset on entry, so a definition left open at the
// end of one run goes on in the next. Exceptions of other types than ForthException pass through
// to the caller.
QString ForthInterpreter::interpret()
{
    m_position = 0;
    m_instructionPointer = nullptr;
    try {
        for (;;) {
            const QString word = readForthWord(*this, QLatin1Char(' '), true, false);
            if (word.isEmpty()) {
                // With the blank delimiter an empty word means the text is used up or there is no
                // source. A successful refill starts again at index 0 of the new text; otherwise
                // the run ends without error.
                if (!m_source || !m_source->refill(*this))
                    return QString();
                m_position = 0;
                continue;
            }
            pcode *node = nullptr;
            if (m_preferred)
                node = m_preferred->value(word);
            if (!node)
                node = findWord(word);
            // The dictionary comes before number conversion, so an entry named 10 would hide the
            // number 10.
            if (node) {
                // Immediate entries run even while compiling, which is how a word such as ";" can
                // act inside a definition. Other entries are compiled as a new PCall, because the
                // definition owns the nodes of its body while the entry stays with its own owner.
                if (m_state == 0 || (node->entryFlags() & ForthEntry::Immediate))
                    runChain(node);
                else
                    appendToDefinition(*this, std::make_unique<PCall>(node));
                continue;
            }
            std::optional<ForthCell> number = convertNumber(word);
            if (!number)
                throw ForthException(-13, word);
            if (m_state == 0)
                push(*number);
            else
                appendToDefinition(*this, std::make_unique<PLiteralChild>(std::move(*number)));
        }
    } catch (const ForthException &exception) {
        const QString message = forthErrorText(exception);
        if (m_output)
            m_output->error(message);
        // Leaving compile state here keeps the next run from appending to the definition that
        // failed. The instruction pointer needs no reset, since the guards in runChain restore it
        // while the exception unwinds.
        m_state = 0;
        m_current = nullptr;
        return message;
    }
}

// A later wordlist hides equal names in earlier ones. A null node does not end the search; the
// older lists are still tried.
pcode *ForthInterpreter::findWord(const QString &name) const
{
    for (int i = m_searchOrderCount - 1; i >= 0; --i)
        if (pcode *node = m_searchOrder[i]->value(name))
            return node;
    return nullptr;
}

// Just the pointer is kept, so the list must outlive its use here. Adding the same list twice
// takes two of the slots.
void ForthInterpreter::addWordList(const ForthWordList *list)
{
    if (m_searchOrderCount >= SearchOrderSize)
        throw ForthException(-49);
    m_searchOrder[m_searchOrderCount++] = list;
}

void ForthInterpreter::runChain(pcode *first)
{
    InstructionPointerGuard guard(*this);
    m_instructionPointer = first;
    while (pcode *node = m_instructionPointer) {
        // The pointer moves on before the node runs, so a node that sets the instruction pointer
        // in execute decides what runs next. Advancing afterwards would overwrite its choice. A
        // null pointer ends the loop.
        m_instructionPointer = node->next;
        node->execute(*this);
    }
}

void ForthInterpreter::push(const ForthCell &cell)
{
    if (m_stack.size() >= StackSize)
        throw ForthException(-4);
    m_stack.push_back(cell);
}

ForthCell ForthInterpreter::pop()
{
    if (m_stack.empty())
        throw ForthException(-3);
    ForthCell cell = std::move(m_stack.back());
    m_stack.pop_back();
    return cell;
}

const ForthCell &ForthInterpreter::top() const
{
    if (m_stack.empty())
        throw ForthException(-3);
    return m_stack.back();
}

// Without a source, the place noted for an earlier word is kept.
void ForthInterpreter::noteWordStart()
{
    if (!m_source)
        return;
    m_lastPosition = m_source->position;
    m_lastLine = m_source->line;
    m_lastSourceName = m_source->name;
}

// Tries a float first, then an integer. A float needs an E and otherwise just digits, signs and
// points: 1E3 is the float 1000, while $1E3 fails that test because of the $ and becomes the
// hexadecimal integer 483.
std::optional<ForthCell> ForthInterpreter::convertNumber(const QString &word) const
{
    bool floatForm = !word.isEmpty();
    bool hasExponent = false;
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if (u == 'E' || u == 'e')
            hasExponent = true;
        else if (!(u >= '0' && u <= '9') && u != '+' && u != '-' && u != '.')
            floatForm = false;
    }
    if (floatForm && hasExponent) {
        QByteArray text = word.toLatin1();
        if (text.endsWith('E') || text.endsWith('e'))
            text.append('0');
        // The C library's conversion of the longest leading number, in the C
        // locale whatever the process's locale is: a text without one (E5)
        // converts to 0, one past the range of a double to an infinity
        // (1e999) or to 0 (1e-999).
        static const locale_t forthNumberLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        // The plain strtod is the fallback when the C locale could not be created; it reads the
        // decimal point of the process's locale.
        const double value = forthNumberLocale ? strtod_l(text.constData(), nullptr, forthNumberLocale)
                                               : std::strtod(text.constData(), nullptr);
        return ForthCell::fromFloat(value);
    }

    int i = 0;
    const int size = int(word.size());
    bool negative = false;
    // The sign comes before the base prefix: -$10 is -16, while $-10 has no digit after its prefix
    // and is refused.
    if (i < size && (word.at(i) == QLatin1Char('-') || word.at(i) == QLatin1Char('+')))
        negative = word.at(i++) == QLatin1Char('-');
    int base = 10;
    if (i < size) {
        switch (word.at(i).unicode()) {
        case '$': base = 16; ++i; break;
        case '%': base = 2; ++i; break;
        case '#': base = 10; ++i; break;
        default: break;
        }
    }
    if (i >= size)
        return std::nullopt;
    quint64 value = 0;
    int digits = 0;
    int points = 0;
    for (; i < size; ++i) {
        const char16_t c = word.at(i).unicode();
        // Points are counted here and make the integer form fail below, so 1.5 without an exponent
        // is not a number.
        if (c == '.') {
            ++points;
            continue;
        }
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else
            break;
        if (digit >= base)
            break;
        // Unsigned arithmetic wraps modulo 2^64 when a number is too long, instead of reporting an
        // overflow.
        value = value * quint64(base) + quint64(digit);
        ++digits;
    }
    if (digits == 0 || points > 0)
        return std::nullopt;
    if (negative)
        value = 0 - value;
    // $FFFFFFFF gives -1 when interpreted, but 4294967295 when compiled.
    if (m_state == 0)
        return ForthCell::fromInteger(qint64(qint32(quint32(value))));
    return ForthCell::fromInteger(qint64(value));
}

// When this throws, the node is destroyed with the parameter and the definition is unchanged.
void appendToDefinition(ForthInterpreter &forth, std::unique_ptr<pcode> node)
{
    ForthColonDefinition *definition = forth.currentDefinition();
    if (!definition)
        throw ForthException(-256);
    if (definition->sealed)
        throw ForthException(-270, definition->name);
    definition->append(std::move(node));
}

QString readForthWord(ForthInterpreter &forth, QChar delimiter, bool recordStart, bool keepCase)
{
    Source *source = forth.source();
    if (!source)
        return QString();
    const QString &text = source->text;
    const qint64 size = text.size();
    // The clamp keeps the scan inside the text even if a word has set the position beyond either
    // end.
    qint64 position = qBound<qint64>(0, forth.position(), size);
    if (delimiter == QLatin1Char(' ')) {
        while (position < size && !isWordCharacter(text.at(position)))
            ++position;
        forth.setPosition(position);
        if (recordStart)
            forth.noteWordStart();
        if (position >= size)
            return QString();
        const qint64 start = position;
        while (position < size && isWordCharacter(text.at(position)))
            ++position;
        QString word = text.mid(start, position - start);
        if (!keepCase)
            word = word.toUpper();
        // Steps over the one separator that ended the word, so a following readToDelimiter starts
        // at the text after it.
        if (position < size)
            ++position;
        forth.setPosition(position);
        source->position = qint32(qMin<qint64>(position, INT_MAX));
        return word;
    }
    // Leading delimiters are skipped, so with ")" the input "))abc) d" gives "abc" and leaves the
    // position before " d". An empty text between two delimiters is therefore not returned.
    while (position < size && text.at(position) == delimiter)
        ++position;
    forth.setPosition(position);
    source->position = qint32(qMin<qint64>(position, INT_MAX));
    if (recordStart)
        forth.noteWordStart();
    QString word = readToDelimiter(forth, delimiter);
    return keepCase ? word : word.toUpper();
}

// Leading delimiters are not skipped here: if the delimiter is the next character, the result is
// empty and the position moves past it. If the delimiter is missing, the rest of the text is
// taken. Letter case is kept.
QString readToDelimiter(ForthInterpreter &forth, QChar delimiter)
{
    Source *source = forth.source();
    if (!source)
        return QString();
    const QString &text = source->text;
    const qint64 size = text.size();
    const qint64 start = qBound<qint64>(0, forth.position(), size);
    qint64 position = start;
    const bool blank = delimiter == QLatin1Char(' ');
    while (position < size
           && (blank ? isWordCharacter(text.at(position)) : text.at(position) != delimiter))
        ++position;
    const QString word = text.mid(start, position - start);
    if (position < size)
        ++position;
    forth.setPosition(position);
    source->position = qint32(qMin<qint64>(position, INT_MAX));
    return word;
}
