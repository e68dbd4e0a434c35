// A small interpreter in the manner of Forth, for the command console and the
// address box: text is split into blank-separated words; a word found in the
// dictionary runs (or, while a definition is compiled, is appended to it),
// any other word is converted to a number and pushed (or compiled as a
// literal). A new interpreter knows no words: its owner installs wordlists.
// Errors are ForthExceptions, turned into their message by interpret.
#pragma once

#include "debugviews/forthcell.h"
#include "debugviews/forthexception.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ForthOutput;
class Source;
class pcode;

// Word names (upper case) to their entries; a name with a null node counts
// as absent.
using ForthWordList = QMap<QString, pcode *>;

class ForthColonDefinition;

class ForthInterpreter
{
public:
    static constexpr int StackSize = 512;
    static constexpr int SearchOrderSize = 8;

    ForthInterpreter();
    ~ForthInterpreter();
    ForthInterpreter(const ForthInterpreter &) = delete;
    ForthInterpreter &operator=(const ForthInterpreter &) = delete;

    // Runs the whole input of the source; empty on success, else the message
    // of the error that ended the run (also handed to the error output).
    // Errors clear the state and the current definition; the stacks keep
    // their contents.
    QString interpret();

    // Searched from the last wordlist added to the first.
    pcode *findWord(const QString &name) const;
    // Adds a wordlist (not owned) to the search order; -49 when full.
    void addWordList(const ForthWordList *list);
    int searchOrderCount() const { return m_searchOrderCount; }
    // Searched before the search order; null for none. Not owned.
    void setPreferredWordList(const ForthWordList *list) { m_preferred = list; }

    // Runs the node and the nodes chained after it.
    void runChain(pcode *first);

    // -4 when the data stack is full.
    void push(const ForthCell &cell);
    // -3 when the data stack is empty.
    ForthCell pop();
    const ForthCell &top() const;
    int depth() const { return int(m_stack.size()); }
    const std::vector<ForthCell> &stack() const { return m_stack; }
    // The second stack, for the words.
    std::vector<ForthCell> &returnStack() { return m_returnStack; }

    Source *source() const { return m_source; }
    // Not owned; the caller releases it after interpret.
    void setSource(Source *source) { m_source = source; }
    ForthOutput *output() const { return m_output; }
    // Not owned; null shows no errors.
    void setOutput(ForthOutput *output) { m_output = output; }

    qint64 state() const { return m_state; }
    void setState(qint64 state) { m_state = state; }
    ForthColonDefinition *currentDefinition() const { return m_current; }
    void setCurrentDefinition(ForthColonDefinition *definition) { m_current = definition; }
    pcode *instructionPointer() const { return m_instructionPointer; }
    void setInstructionPointer(pcode *node) { m_instructionPointer = node; }
    // Index in the source's text where the word reader goes on.
    qint64 position() const { return m_position; }
    void setPosition(qint64 position) { m_position = position; }

    // Where the last word read began.
    qint32 lastWordPosition() const { return m_lastPosition; }
    qint32 lastWordLine() const { return m_lastLine; }
    QString lastWordSourceName() const { return m_lastSourceName; }
    void noteWordStart();

    // The number a word stands for, converted as the current state asks
    // (interpreting keeps 32 bits sign-extended, compiling all 64); none
    // when the word is not a number.
    std::optional<ForthCell> convertNumber(const QString &word) const;

private:
    const ForthWordList *m_searchOrder[SearchOrderSize] = {};
    int m_searchOrderCount = 0;
    const ForthWordList *m_preferred = nullptr;
    ForthColonDefinition *m_current = nullptr;
    pcode *m_instructionPointer = nullptr;
    qint64 m_position = 0;
    qint64 m_state = 0;
    Source *m_source = nullptr;
    qint32 m_lastPosition = 0;
    qint32 m_lastLine = 0;
    QString m_lastSourceName;
    std::vector<ForthCell> m_stack;
    std::vector<ForthCell> m_returnStack;
    ForthOutput *m_output = nullptr;
};

// Appends the node to the current definition: -256 without one, -270 when
// it is sealed. The definition takes the node.
void appendToDefinition(ForthInterpreter &forth, std::unique_ptr<pcode> node);

// The next word of the input from the interpreter's position. With the blank
// delimiter a word is a run of printable characters ('!' to '~'); with
// another delimiter, the text up to it. Upper-cased unless keepCase; an
// empty word at the end of the text.
QString readForthWord(ForthInterpreter &forth, QChar delimiter, bool recordStart, bool keepCase);
// The characters from the position up to the delimiter (or the end), which
// is stepped over.
QString readToDelimiter(ForthInterpreter &forth, QChar delimiter);
