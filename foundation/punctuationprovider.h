// Quotes and dashes for texts shown to the user: typographic characters, or
// plain ASCII stand-ins when typographic is off. The composites go through
// the single-character operations, so a derived provider that changes one
// character changes them too.
#pragma once

#include <QString>

class PunctuationProvider
{
public:
    explicit PunctuationProvider(bool typographic = true)
        : m_typographic(typographic)
    { }
    virtual ~PunctuationProvider() = default;

    virtual QString openingSingleQuote() const;
    virtual QString closingSingleQuote() const;
    virtual QString openingDoubleQuote() const;
    virtual QString closingDoubleQuote() const;
    virtual QString joinWithDash(const QString &a, const QString &b) const;
    virtual QString emDash() const;
    virtual QString doubleQuoted(const QString &text) const;
    virtual QString singleQuoted(const QString &text) const;
    virtual QString quoted(const QString &text) const;

    bool isTypographic() const { return m_typographic; }
    void setTypographic(bool typographic) { m_typographic = typographic; }

    // The process-wide provider, typographic from the start.
    static PunctuationProvider &instance();

private:
    bool m_typographic;
};
