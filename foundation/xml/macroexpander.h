// Replaces macro references ("$(Name)", with an optional ":default" or
// "::literal default") in paths and other texts, looking names up in the
// caller's map, then the global macros, then the system macros. Also the small
// text form in which macro maps are stored: "name=value" items joined by ";".
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

using MacroMap = QMap<QString, QString>;

class MacroExpander
{
public:
    // A reference that keeps producing references could otherwise make the
    // re-scan run for ever or grow the text without end.
    static constexpr int MaxPasses = 32;
    static constexpr qsizetype MaxGrowth = 16;
    static constexpr qsizetype MinLimit = 1024 * 1024;

    // The process-wide expander, made on first use; the host fills its
    // system macros.
    static MacroExpander *instance();

    QString expand(const QString &text, const MacroMap &callerMacros, bool useGlobal,
                   bool useSystem) const;
    // As expand, but no pass may make a text of more than maxLength
    // characters: the pass stops as soon as one would, *overflow is set and
    // the text is given back as it was.
    QString expandWithin(const QString &text, const MacroMap &callerMacros, bool useGlobal,
                         bool useSystem, qsizetype maxLength, bool *overflow) const;
    QString expandAll(const QString &text) const { return expand(text, MacroMap(), true, true); }
    QString expandSystem(const QString &text) const { return expand(text, MacroMap(), false, true); }

    MacroMap systemMacros;
    MacroMap globalMacros;
    char macroCharacter = '$';

private:
    QString expandOnce(const QString &text, const MacroMap &callerMacros, bool useGlobal,
                       bool useSystem, bool *rescan, qsizetype maxLength, bool *overflow) const;
};

// The global macro's value, else the system macro's, else a null text.
QString lookupGlobalMacro(const QString &name);
// The current value of "Date", "DateYear", ..., "UnixTime"; false for other names.
bool expandBuiltinDateMacro(const QString &name, QString &value);

MacroMap parseMacroList(const QString &text);
MacroMap parseMacroList(const QStringList &items);
MacroMap mergeMacroMaps(const MacroMap &base, const MacroMap &over);
QStringList splitEscapedList(const QString &text, bool keepEmpty);
QString joinEscapedList(const QStringList &items);
QStringList macroMapToList(const MacroMap &map);
