// A language parser that colours the code editor's lines. The host supplies
// the parsers and registers them here by name, file name and extension; the
// editor hands each line the state its predecessor ended in and keeps the
// state the parser leaves behind.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CodeEditParser
{
public:
    virtual ~CodeEditParser();

    // The languages the IDE tells apart: the code model serves C parsers,
    // skipped ranges C and assembly parsers.
    enum Kind : int { OtherKind = 0, CKind = 1, AssemblyKind = 2 };
    virtual Kind kind() const { return OtherKind; }

    // Colours one line. On entry state and stateText hold the state at the
    // line's start; on return the state at its end. out receives the text with
    // colour switches (switchChar followed by one code unit) and may grow as
    // far as the parser needs; delta is the line's block nesting change.
    virtual void colourLine(const QString &text, QString &out, int &delta) = 0;
    // Groups of four characters: '\\', an opening delimiter, '\\', its closer.
    virtual QString delimiterSet() const;
    // Whether the character at column is code (not in a string or comment).
    virtual bool isCode(const QString &lineText, int column) const;

    int state = 0;
    QString stateText;
    // The language settings' string list, handed over by the editor.
    QStringList strings;

    // Starts a colour switch: the next code unit selects a style (0 to 35) or
    // turns modifier bits on ('%' low byte) or off ('&' low byte).
    static constexpr char16_t switchChar = 0xFDD0;
    static constexpr int styleCount = 36;

    // Registries filled by the host; parsers are not owned.
    static void registerParser(const QString &name, CodeEditParser *parser);
    static void registerFileName(const QString &fileName, CodeEditParser *parser);
    static void registerExtension(const QString &extension, CodeEditParser *parser);
    // Drops every registration of the parser.
    static void unregister(CodeEditParser *parser);
    static QStringList parserNames(); // sorted
    static CodeEditParser *parserByName(const QString &name);
    // The n-th name of parserNames(); null out of range (noParser included).
    static CodeEditParser *parserByIndex(int n);
    // The parser for a file: by its name as spelled, else by its lower-case
    // last extension, else none.
    static CodeEditParser *parserForFile(const QString &filePath);

    static constexpr int noParser = 0x9999;
};
