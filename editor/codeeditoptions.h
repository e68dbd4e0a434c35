// The code editor's copy of the environment options it reads, with the
// values an editor has before any options are applied, and the conversions
// of the option texts (caret styles, click actions, column guides).
#pragma once

#include <QFont>
#include <QMap>
#include <QList>
#include <QString>
#include <QStringList>

struct CodeEditOptions
{
    // Caret style bits: shape in bits 0-1, blinking in bit 2.
    enum CaretShape : int { UnderlineCaret = 0, BlockCaret = 1, VerticalCaret = 2 };
    static constexpr int caretShapeMask = 0x3;
    static constexpr int caretBlinking = 0x4;

    int insertCaretStyle = 6;
    int overwriteCaretStyle = 5;
    // Empty: the default font at 10 points.
    QString editorFont;
    QString editorFontPitch;
    int antialiasFontSize = 0;
    int lineNumbering = 0;
    bool showMargin = false;
    bool showDiagnosticIcons = false;
    bool highlightCaretLine = false;
    bool highlightSelectedText = false;
    bool showWhitespace = false;
    int delimiterHighlighting = 2;
    bool delimiterHighlightOffScreen = true;
    bool shadeSkippedRanges = false;
    int skippedRangeOpacity = 0;
    bool showHorizontalScrollBar = true;
    bool showVerticalScrollBar = true;
    int horizontalScrollWidth = 0;
    bool scrollMarginsEnabled = false;
    int topScrollMargin = 0;
    int bottomScrollMargin = 0;
    int leftScrollMargin = 0;
    int rightScrollMargin = 0;
    bool caretBeyondLineEnd = false;
    bool editReadOnlyFiles = false;
    int typingUndoGrouping = 1;
    int cutWithoutSelection = 0;
    int copyWithoutSelection = 0;
    // Whether a copy of white space only replaces the clipboard's text.
    bool copyBlankText = false;
    bool indentPreprocessorLines = true;
    // New documents and documents without a line ending get the native one
    // (line feed) until the options say otherwise.
    int defaultLineEnding = 1;
    bool hidePointerWhileTyping = false;
    bool textPointer = true;
    bool textDragAndDrop = false;
    bool copyOnMouseSelection = false;
    bool showActionStrip = false;
    bool ctrlWheelTextSize = false;
    QString middleClickAction;
    QString shiftMiddleClickAction;
    QString shiftRightClickAction;
    QString ctrlLeftClickAction;
    QString ctrlMiddleClickAction;
    QString ctrlRightClickAction;
    QString altLeftClickAction;
    QString altMiddleClickAction;
    QString altRightClickAction;
    bool suggestWhileTyping = false;
    QString suggestionAcceptKey;
    bool completeWholeIdentifier = false;
    bool codeModelCompletionOption = false;
    bool suggestCodeTemplates = true;
    int codeTemplateMinimumPrefix = 2;
    // "Always" puts a space before a completed call's bracket.
    QString spaceBeforeParenthesis;
    bool showCodeModelTips = true;
    // The diagnostic pop-up at the caret, and its text in bold.
    bool showDiagnosticPopups = true;
    bool boldDiagnosticPopupText = false;
    // The source formatter: the style from clang-format's own file, further
    // "key: value" entries, empty lines added after a whole document.
    bool formatterUseStyleFile = false;
    QString formatterExtraStyleOptions;
    int formatterTrailingEmptyLines = 0;
    bool surroundSelectionOnDelimiter = false;
    bool slashTogglesComment = false;
    QString defaultBookmarkColor;
    // Files: a load without a mark takes UTF-8 when the bytes pass the
    // UTF-8 test; otherwise the default encoding ("Default": the locale's).
    bool detectUtf8 = false;
    QString defaultTextEncoding = QStringLiteral("Default");
    bool deleteTrailingWhitespaceOnSave = false;
    // 1 spaces for tabs, 2 tabs for spaces, before every save; 0 neither.
    int tabsOnSave = 0;
    // Minutes between recovery copies (0 none) and days a copy is kept (0
    // for ever).
    int autoRecoveryInterval = 0;
    int autoRecoveryDays = 0;
    // The scheme text; empty gives the default scheme.
    QStringList editorColorScheme;

    // The options of the environment settings, read through the property
    // value conversions; a null option keeps the value before options apply.
    static CodeEditOptions fromEnvironment();
    // Writes an option's new text back when the environment has that option.
    static void storeShowWhitespace(bool on);
    static void storeLineNumbering(int mode);
    static void storeEditorFont(const QString &font);
    static void storeColorScheme(const QStringList &scheme);

    // "Vertical" gives 2, else "Block" 1, else 0; "Blinking" adds 4.
    static int parseCaretStyle(const QString &text);
    // Column guides: numbers split at ',', ';' and ':', empty parts dropped,
    // a part that is no number read as 0.
    static QList<int> parseColumnGuides(const QString &text);
};

// A language's record of settings: what the editor copies when a file of
// that language is shown.
struct CodeEditLanguageSettings
{
    enum Language : int { DefaultLanguage = 0, CFamily = 1, Java = 2, Assembly = 3 };
    static constexpr int languageCount = 4;
    // By the file's last extension, without regard to case.
    static Language languageOf(const QString &fileName);

    int tabSize = 2;
    int indentSize = 2;
    int useTabs = 0;
    int autoIndent = 0;
    bool indentOpeningBrace = false;
    bool indentClosingBrace = false;
    int lookBackLines = 0;
    QStringList strings;
    QString columnGuides;

    // The records the environment has, by language. A record whose column
    // guides the environment keeps no option for takes them from current's
    // record of that language: the editor's toggles live there alone.
    static QMap<int, CodeEditLanguageSettings> fromEnvironment(
        const QMap<int, CodeEditLanguageSettings> &current = {});
    static void storeColumnGuides(int language, const QString &guides);
};
