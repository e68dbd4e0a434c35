// The lexer of the C-style expression language: its token table, and no
// identifier expansion.
#pragma once

#include "foundation/expression/lexer.h"

class CStyleLexer : public Lexer
{
public:
    CStyleLexer();
    QString expandIdentifier(const QString &name) override;

protected:
    // The table's tokens without regular expressions (see Lexer).
    int scanBuiltin(QStringView text, qsizetype *length) const override;
};
