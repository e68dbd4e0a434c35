/*
 * Copies the environment's options into plain values an editor can work with, and writes a few of
 * them back. Reading starts from a struct with its own initial values, lays a second set of
 * defaults over it, and then lets each property that exists overwrite its field, so a missing
 * property leaves the default standing. Language records follow the same pattern, but a language
 * without any property gets no record. Both directions go through the global environmentSettings
 * pointer, which may be null: reading then gives defaults or an empty map, and storing does
 * nothing.
 */
#include "editor/codeeditoptions.h"

#include "settings/environmentsettings.h"
#include "settings/environmentpropertyvalue.h"

#include <QRegularExpression>

namespace {

using Member = EnvironmentPropertyValue *EnvironmentSettings::EditorOptions::*;

// Gives null both when there are no settings and when the property itself is null, so callers need
// a single test. The pointer to member lets one function serve all the options that are held as
// property pointers.
const PropertyValue *editorOption(Member member)
{
    return environmentSettings ? environmentSettings->editorOptions.*member : nullptr;
}

// Leaves out untouched when the property is missing, which is what keeps the default already
// stored there. The other read helpers rely on the same rule.
void readFlag(bool &out, Member member)
{
    if (const PropertyValue *v = editorOption(member))
        out = v->toBool();
}

void readNumber(int &out, Member member)
{
    if (const PropertyValue *v = editorOption(member))
        out = v->toInt();
}

void readText(QString &out, Member member)
{
    if (const PropertyValue *v = editorOption(member))
        out = v->toString();
}

// The property holds words while the field holds style bits. A text with none of the known words
// is still applied and gives 0, a steady underline, instead of keeping the default.
void readCaretStyle(int &out, Member member)
{
    if (const PropertyValue *v = editorOption(member))
        out = CodeEditOptions::parseCaretStyle(v->toString());
}

// Tests just the settings pointer; the property pointer goes on to setOptionText() as it is, null
// included.
void storeText(Member member, const QString &text)
{
    if (environmentSettings)
        setOptionText(environmentSettings->editorOptions.*member, text);
}

// The defaults of the options: what an editor works with for every option
// the host has not made (the struct's own initial values are an editor's
// before any options apply). Those not set here keep those values: the
// insert caret a blinking vertical bar, the overwrite caret a blinking
// block, the default font at 10 points, delimiters highlighted after every
// caret move (also off screen), both scroll bars, typing grouped up to a
// space, preprocessor lines indented, line feeds for new documents, the
// I-beam pointer, code templates suggested from 2 typed characters, code
// model tips and diagnostic pop-ups shown, the locale's encoding for a file
// that is not UTF-8, the default colour scheme; everything else off, 0 or empty.
void applyCodeEditOptionDefaults(CodeEditOptions &o)
{
    // These assignments replace the struct's initial values, so a plain CodeEditOptions and the
    // result of fromEnvironment() differ even when there are no settings: lineNumbering is 0 in
    // the first and 2 in the second.
    o.editorFontPitch = QStringLiteral("Auto");
    // A margin with its icon column (breakpoints, bookmarks, error marks)
    // and every line numbered.
    o.showMargin = true;
    o.lineNumbering = 2;
    o.showDiagnosticIcons = true;
    // Percent, once shading is switched on.
    o.skippedRangeOpacity = 50;
    o.detectUtf8 = true;
}

// A language record's settings the host has not made: what a new editor
// starts with (CodeEditCore::Indentation and its use of tabs), so that a
// record the host made in part indents as no record does. Spaces: a tab
// two columns wide here is eight wide in most other tools.
void applyCodeEditLanguageDefaults(CodeEditLanguageSettings &r)
{
    r.tabSize = 2;
    r.indentSize = 2;
    r.useTabs = 0;
    // From here on the values differ from the struct's own, which are 0 and false, so a
    // default-constructed record does not indent like one that went through this function.
    r.autoIndent = 1;
    r.indentOpeningBrace = true;
    r.indentClosingBrace = true;
    r.lookBackLines = 40;
}

} // namespace

// Each call builds a fresh copy, so a later change in the environment reaches an editor only when
// the options are read again.
CodeEditOptions CodeEditOptions::fromEnvironment()
{
    using E = EnvironmentSettings::EditorOptions;
    CodeEditOptions o;
    // Has to run before the reads below: it assigns without looking at what is there and would
    // overwrite the host's values if it came later.
    applyCodeEditOptionDefaults(o);
    readCaretStyle(o.insertCaretStyle, &E::insertCaretStyle);
    readCaretStyle(o.overwriteCaretStyle, &E::overwriteCaretStyle);
    readText(o.editorFont, &E::editorFont);
    readText(o.editorFontPitch, &E::editorFontPitch);
    readNumber(o.antialiasFontSize, &E::antialiasFontSize);
    readNumber(o.lineNumbering, &E::lineNumbering);
    readFlag(o.showMargin, &E::showMargin);
    readFlag(o.showDiagnosticIcons, &E::showDiagnosticIcons);
    readFlag(o.highlightCaretLine, &E::highlightCaretLine);
    readFlag(o.highlightSelectedText, &E::highlightSelectedText);
    readFlag(o.showWhitespace, &E::showWhitespace);
    readNumber(o.delimiterHighlighting, &E::delimiterHighlighting);
    readFlag(o.delimiterHighlightOffScreen, &E::delimiterHighlightOffScreen);
    readFlag(o.shadeSkippedRanges, &E::shadeSkippedRanges);
    readNumber(o.skippedRangeOpacity, &E::skippedRangeOpacity);
    readFlag(o.showHorizontalScrollBar, &E::showHorizontalScrollBar);
    readFlag(o.showVerticalScrollBar, &E::showVerticalScrollBar);
    readNumber(o.horizontalScrollWidth, &E::horizontalScrollWidth);
    readFlag(o.scrollMarginsEnabled, &E::scrollMarginsEnabled);
    readNumber(o.topScrollMargin, &E::topScrollMargin);
    readNumber(o.bottomScrollMargin, &E::bottomScrollMargin);
    readNumber(o.leftScrollMargin, &E::leftScrollMargin);
    readNumber(o.rightScrollMargin, &E::rightScrollMargin);
    readFlag(o.caretBeyondLineEnd, &E::caretBeyondLineEnd);
    readFlag(o.editReadOnlyFiles, &E::editReadOnlyFiles);
    readNumber(o.typingUndoGrouping, &E::typingUndoGrouping);
    readFlag(o.detectUtf8, &E::detectUtf8);
    readText(o.defaultTextEncoding, &E::defaultTextEncoding);
    readFlag(o.deleteTrailingWhitespaceOnSave, &E::deleteTrailingWhitespaceOnSave);
    readNumber(o.tabsOnSave, &E::tabsOnSave);
    readNumber(o.autoRecoveryInterval, &E::autoRecoveryInterval);
    readNumber(o.autoRecoveryDays, &E::autoRecoveryDays);
    readNumber(o.cutWithoutSelection, &E::cutWithoutSelection);
    readNumber(o.copyWithoutSelection, &E::copyWithoutSelection);
    readFlag(o.copyBlankText, &E::copyBlankText);
    readFlag(o.indentPreprocessorLines, &E::indentPreprocessorLines);
    readNumber(o.defaultLineEnding, &E::defaultLineEnding);
    readFlag(o.hidePointerWhileTyping, &E::hidePointerWhileTyping);
    readFlag(o.textPointer, &E::textPointer);
    readFlag(o.textDragAndDrop, &E::textDragAndDrop);
    readFlag(o.copyOnMouseSelection, &E::copyOnMouseSelection);
    readFlag(o.showActionStrip, &E::showActionStrip);
    readFlag(o.ctrlWheelTextSize, &E::ctrlWheelTextSize);
    readText(o.middleClickAction, &E::middleClickAction);
    readText(o.shiftMiddleClickAction, &E::shiftMiddleClickAction);
    readText(o.shiftRightClickAction, &E::shiftRightClickAction);
    readText(o.ctrlLeftClickAction, &E::ctrlLeftClickAction);
    readText(o.ctrlMiddleClickAction, &E::ctrlMiddleClickAction);
    readText(o.ctrlRightClickAction, &E::ctrlRightClickAction);
    readText(o.altLeftClickAction, &E::altLeftClickAction);
    readText(o.altMiddleClickAction, &E::altMiddleClickAction);
    readText(o.altRightClickAction, &E::altRightClickAction);
    readFlag(o.suggestWhileTyping, &E::suggestWhileTyping);
    readText(o.suggestionAcceptKey, &E::suggestionAcceptKey);
    readFlag(o.completeWholeIdentifier, &E::completeWholeIdentifier);
    readFlag(o.codeModelCompletionOption, &E::codeModelCompletionOption);
    readFlag(o.suggestCodeTemplates, &E::suggestCodeTemplates);
    readNumber(o.codeTemplateMinimumPrefix, &E::codeTemplateMinimumPrefix);
    readText(o.spaceBeforeParenthesis, &E::spaceBeforeParenthesis);
    readFlag(o.showCodeModelTips, &E::showCodeModelTips);
    readFlag(o.showDiagnosticPopups, &E::showDiagnosticPopups);
    readFlag(o.boldDiagnosticPopupText, &E::boldDiagnosticPopupText);
    readFlag(o.formatterUseStyleFile, &E::formatterUseStyleFile);
    readText(o.formatterExtraStyleOptions, &E::formatterExtraStyleOptions);
    readNumber(o.formatterTrailingEmptyLines, &E::formatterTrailingEmptyLines);
    readFlag(o.surroundSelectionOnDelimiter, &E::surroundSelectionOnDelimiter);
    readFlag(o.slashTogglesComment, &E::slashTogglesComment);
    // This property sits directly in the settings and not in editorOptions, so the member-pointer
    // helpers cannot reach it and both pointers are tested here. Without it the colour text stays
    // empty.
    if (environmentSettings && environmentSettings->defaultBookmarkFill)
        o.defaultBookmarkColor = environmentSettings->defaultBookmarkFill->toString();
    // The scheme is a list of strings, which none of the read helpers handles. A property holding
    // an empty list is applied too, and that selects the default scheme.
    if (const PropertyValue *v = editorOption(&E::editorColorScheme))
        o.editorColorScheme = v->toStringList();
    return o;
}

// Sets the property as a bool and not as text, so the property pointer has to be tested here
// before it is used.
void CodeEditOptions::storeShowWhitespace(bool on)
{
    if (environmentSettings && environmentSettings->editorOptions.showWhitespace)
        environmentSettings->editorOptions.showWhitespace->setValue(on);
}

// The mode is written as decimal text, so 2 is stored as "2"; fromEnvironment() reads the same
// property back with toInt().
void CodeEditOptions::storeLineNumbering(int mode)
{
    storeText(&EnvironmentSettings::EditorOptions::lineNumbering, QString::number(mode));
}

void CodeEditOptions::storeEditorFont(const QString &font)
{
    storeText(&EnvironmentSettings::EditorOptions::editorFont, font);
}

// Hands the list over whole, in the form fromEnvironment() takes back with toStringList().
void CodeEditOptions::storeColorScheme(const QStringList &scheme)
{
    if (environmentSettings && environmentSettings->editorOptions.editorColorScheme)
        environmentSettings->editorOptions.editorColorScheme->setValue(scheme);
}

// Builds a new map and leaves current alone, which serves as the source of column guides the
// environment does not hold. Callers must expect gaps among the keys 0 to 3.
QMap<int, CodeEditLanguageSettings> CodeEditLanguageSettings::fromEnvironment(
    const QMap<int, CodeEditLanguageSettings> &current)
{
    QMap<int, CodeEditLanguageSettings> records;
    // Without settings the map is empty and nothing is carried over from current, because guides
    // are taken over just for the records built below.
    if (!environmentSettings)
        return records;
    // The index is at once the Language value, the position in languageOptions and the key in the
    // map, so these three must keep the same order.
    for (int i = 0; i < languageCount; ++i) {
        const EnvironmentSettings::LanguageOptions &l = environmentSettings->languageOptions[std::size_t(i)];
        // One property is enough to make a record. If a language has just a tab size of 4, its
        // record gets that 4 and takes the rest from the defaults: indent size 2, spaces, 40
        // look-back lines.
        if (!l.tabSize && !l.indentSize && !l.useTabs && !l.autoIndent && !l.indentOpeningBrace
            && !l.indentClosingBrace && !l.lookBackLines && !l.columnGuides && !l.strings)
            continue; // the host keeps no record of this language
        CodeEditLanguageSettings r;
        // The defaults go in first because the lines below pass each field's present value as the
        // one to fall back on.
        applyCodeEditLanguageDefaults(r);
        r.tabSize = optionNumber(l.tabSize, r.tabSize);
        r.indentSize = optionNumber(l.indentSize, r.indentSize);
        r.useTabs = optionNumber(l.useTabs, r.useTabs);
        r.autoIndent = optionNumber(l.autoIndent, r.autoIndent);
        r.indentOpeningBrace = optionFlag(l.indentOpeningBrace, r.indentOpeningBrace);
        r.indentClosingBrace = optionFlag(l.indentClosingBrace, r.indentClosingBrace);
        r.lookBackLines = optionNumber(l.lookBackLines, r.lookBackLines);
        if (l.strings)
            r.strings = l.strings->toStringList();
        // An existing property wins even when its text is empty, so guides cleared in the
        // environment stay cleared. The guides in current count only when there is no property.
        if (l.columnGuides)
            r.columnGuides = l.columnGuides->toString();
        else if (const auto kept = current.constFind(i); kept != current.cend())
            r.columnGuides = kept->columnGuides;
        records.insert(i, r);
    }
    return records;
}

// A language outside 0 to 3 is ignored, which keeps the array access within bounds.
void CodeEditLanguageSettings::storeColumnGuides(int language, const QString &guides)
{
    if (environmentSettings && language >= 0 && language < languageCount)
        setOptionText(environmentSettings->languageOptions[std::size_t(language)].columnGuides, guides);
}

// The words are found anywhere in the text, with regard to case, and "Vertical" is tried first, so
// it wins over "Block". "Blinking Vertical" gives 2 + 4 = 6, "Block" gives 1 and "vertical" gives
// 0.
int CodeEditOptions::parseCaretStyle(const QString &text)
{
    int style = 0;
    if (text.contains(QLatin1String("Vertical")))
        style = VerticalCaret;
    else if (text.contains(QLatin1String("Block")))
        style = BlockCaret;
    if (text.contains(QLatin1String("Blinking")))
        style |= caretBlinking;
    return style;
}

// Keeps the order and any duplicates. Empty parts are dropped before trimming, so a part of blanks
// still counts: "80,,100" gives 80 and 100, but "80, ,100" gives 80, 0 and 100.
QList<int> CodeEditOptions::parseColumnGuides(const QString &text)
{
    // Static, so the expression is built once and reused by later calls.
    static const QRegularExpression separators(QStringLiteral("[,;:]"));
    QList<int> guides;
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts))
        guides << part.trimmed().toInt();
    return guides;
}

CodeEditLanguageSettings::Language CodeEditLanguageSettings::languageOf(const QString &fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a directory. In "v1.c/readme" the dot is at 2 and the
    // slash at 4, so the file has no extension. Paths are expected with '/', as Qt writes them.
    if (dot < 0 || dot < slash)
        return DefaultLanguage;
    // A dot at the very start is accepted, so a file named ".h" counts as C family. A name ending
    // in a dot gives an empty extension, which matches no list and ends as DefaultLanguage.
    const QString extension = fileName.mid(dot + 1).toLower();
    static const QStringList cFamily = {"c", "h", "cpp", "hpp", "cxx", "hxx", "cc", "hh"};
    static const QStringList assembly = {"s", "asm", "inc"};
    if (extension == QLatin1String("java"))
        return Java;
    if (cFamily.contains(extension))
        return CFamily;
    if (assembly.contains(extension))
        return Assembly;
    return DefaultLanguage;
}
