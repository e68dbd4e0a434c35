// Editor parsers for the IDE tests that only say which language they colour,
// and a scope that registers them for the C and assembly file extensions.
#pragma once

#include "editor/codeeditparser.h"

class KindParser : public CodeEditParser
{
public:
    explicit KindParser(Kind kind) : m_kind(kind) { }
    void colourLine(const QString &text, QString &out, int &delta) override
    {
        out = text;
        delta = 0;
    }
    Kind kind() const override { return m_kind; }

private:
    Kind m_kind;
};

// While it lives, ".c" files open with a C parser and ".s" files with an
// assembly parser, as the host registers them.
struct RegisteredKindParsers
{
    RegisteredKindParsers()
    {
        CodeEditParser::registerExtension(QStringLiteral("c"), &c);
        CodeEditParser::registerExtension(QStringLiteral("s"), &assembly);
    }
    ~RegisteredKindParsers()
    {
        CodeEditParser::unregister(&c);
        CodeEditParser::unregister(&assembly);
    }
    RegisteredKindParsers(const RegisteredKindParsers &) = delete;
    RegisteredKindParsers &operator=(const RegisteredKindParsers &) = delete;

    KindParser c { CodeEditParser::CKind };
    KindParser assembly { CodeEditParser::AssemblyKind };
};
