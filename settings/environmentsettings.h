// The process-wide holder of the environment options: everything the user
// configures about the IDE itself. The host creates the one object and
// publishes it through environmentSettings; options read and write their text
// through it and every change is broadcast by settingChanged.
#pragma once

#include "settings/propertyvaluelist.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QHash>
#include <QString>

#include <array>
#include <map>
#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;
class PropertyValue;
class SettingsFile;
struct FindParameters;

class EnvironmentSettings : public QObject
{
    Q_OBJECT
public:
    explicit EnvironmentSettings(QObject *parent = nullptr);
    ~EnvironmentSettings() override;

    // The name of the options dialog's page of the environment itself.
    static QString environmentPageName() { return QStringLiteral("Environment"); }

    // Registers an option under its options page and its name: listed once
    // per class on its page; a later option of the same name replaces the
    // earlier one in the name index. A null or classless value is refused.
    void addPropertyValue(const QString &page, EnvironmentPropertyValue *value);
    PropertyValue *option(const QString &name) const;
    QList<EnvironmentPropertyValue *> pageOptions(const QString &page) const;
    // Every page's options in the order they were listed, by page name.
    const std::map<QString, std::unique_ptr<PropertyValueList>> &pages() const { return m_pageLists; }
    // Every registered option by name.
    const QMap<QString, EnvironmentPropertyValue *> &options() const { return m_options; }

    // The host's two settings stores (scope 0 and scope 1), not owned. A
    // scope without a store keeps its values in memory for the process.
    void setStores(SettingsFile *first, SettingsFile *second);
    SettingsFile *store(int scope) const { return m_stores[scope == 0 ? 0 : 1]; }

    // Makes every registered option read its store again (options without a
    // page keep their cached text: a merge must not undo what a window holds).
    void forgetCachedValues();
    // Empties both stores (their files move to the backup name) and makes
    // every live option, registered or not, read its default again.
    void restoreDefaults();
    // Removes every key matching the wildcard pattern ("*" spans "/") from
    // both stores, then makes every live option read its store again.
    void removeMatching(const QString &pattern);

    // Set by the host; while false saveSettings writes nothing.
    bool savingEnabled = true;

    // Options named by role, set by the host; a null one reads as its
    // default and ignores writes.
    EnvironmentPropertyValue *outputView = nullptr;
    EnvironmentPropertyValue *locateInListOrder = nullptr;
    EnvironmentPropertyValue *showBuildProgressBars = nullptr;
    EnvironmentPropertyValue *showBuildStatistics = nullptr;
    EnvironmentPropertyValue *sizeUnits = nullptr;
    // The windows window: 0 groups the editors by file type, 1 sorts them
    // alphabetically; whether it shows the line and size columns.
    EnvironmentPropertyValue *windowsArrangement = nullptr;
    EnvironmentPropertyValue *windowsDetails = nullptr;
    // The find commands' histories and choices; find in files has its own.
    EnvironmentPropertyValue *findHistory = nullptr;
    EnvironmentPropertyValue *replaceHistory = nullptr;
    EnvironmentPropertyValue *findMatchCase = nullptr;
    EnvironmentPropertyValue *findWholeWord = nullptr;
    EnvironmentPropertyValue *findRegularExpression = nullptr;
    EnvironmentPropertyValue *findGreedy = nullptr; // shared by both
    // Whether the find dialog's options panel is open.
    EnvironmentPropertyValue *findOptionsRevealed = nullptr;
    EnvironmentPropertyValue *findInFilesHistory = nullptr;
    EnvironmentPropertyValue *findInFilesReplaceHistory = nullptr;
    EnvironmentPropertyValue *findInFilesMatchCase = nullptr;
    EnvironmentPropertyValue *findInFilesWholeWord = nullptr;
    EnvironmentPropertyValue *findInFilesRegularExpression = nullptr;
    EnvironmentPropertyValue *findInFilesDependencies = nullptr;
    // Find in files: the folders searched (a history), the look-in and
    // file-type texts last chosen, the patterns of paths never searched, one
    // flat list instead of groups per file, and groups shown collapsed.
    EnvironmentPropertyValue *findInFilesFolderHistory = nullptr;
    EnvironmentPropertyValue *findInFilesLookIn = nullptr;
    EnvironmentPropertyValue *findInFilesFileTypes = nullptr;
    EnvironmentPropertyValue *findInFilesExcludePatterns = nullptr;
    EnvironmentPropertyValue *findInFilesFlatList = nullptr;
    EnvironmentPropertyValue *findInFilesCollapseGroups = nullptr;
    // The folder packages go into (a text that may hold system macros) and
    // the user's own projects folder (used as stored); the open dialogs list
    // both as places.
    EnvironmentPropertyValue *packagesFolder = nullptr;
    EnvironmentPropertyValue *myProjectsFolder = nullptr;
    // The colour name of new line bookmarks (a gradient fill's name).
    EnvironmentPropertyValue *defaultBookmarkFill = nullptr;
    // The clipboard ring's texts, oldest first (a list joined with escapes),
    // and how many it keeps.
    EnvironmentPropertyValue *clipboardRingItems = nullptr;
    EnvironmentPropertyValue *clipboardRingSize = nullptr;
    // Whether the code outline gathers #defines, #includes and file-scope
    // variables and typedefs into group rows.
    EnvironmentPropertyValue *groupOutlineDefines = nullptr;
    EnvironmentPropertyValue *groupOutlineIncludes = nullptr;
    EnvironmentPropertyValue *groupOutlineFileScope = nullptr;
    // The list of user settings ("name=value" entries); without one from the
    // host an option of this object's own keeps them.
    EnvironmentPropertyValue *userSettings = nullptr;
    // The debugger's value displays ("Environment/Debugger/..."; the keys,
    // types and defaults are debugviews/debuggeroptions.h's): the display
    // format text, the floating-point format, character pointers shown as
    // strings, the array elements shown in tips, the largest array expanded
    // without asking, and the six extra formats of the data tips.
    EnvironmentPropertyValue *debuggerDisplayFormat = nullptr;
    EnvironmentPropertyValue *debuggerFloatFormat = nullptr;
    EnvironmentPropertyValue *debuggerCharPointersAsStrings = nullptr;
    EnvironmentPropertyValue *debuggerArrayElementsShown = nullptr;
    EnvironmentPropertyValue *debuggerLargestArrayExpanded = nullptr;
    EnvironmentPropertyValue *debuggerTipAscii = nullptr;
    EnvironmentPropertyValue *debuggerTipBinary = nullptr;
    EnvironmentPropertyValue *debuggerTipOctal = nullptr;
    EnvironmentPropertyValue *debuggerTipDecimal = nullptr;
    EnvironmentPropertyValue *debuggerTipUnsigned = nullptr;
    EnvironmentPropertyValue *debuggerTipHexadecimal = nullptr;
    // The memory window: automatic columns rounded down to a power of two,
    // and the question before showing more than 4096 bytes.
    EnvironmentPropertyValue *debuggerMemoryPowerOfTwoColumns = nullptr;
    EnvironmentPropertyValue *debuggerMemoryAskLargeSize = nullptr;
    // The main window's status bar, its sections, and the quiet time (in
    // seconds) during which a note does not replace an important message.
    EnvironmentPropertyValue *statusBarShown = nullptr;
    EnvironmentPropertyValue *ribbonShown = nullptr;
    EnvironmentPropertyValue *errorsOnStatusBar = nullptr;
    EnvironmentPropertyValue *statusQuietTime = nullptr;
    EnvironmentPropertyValue *targetDeviceStatusShown = nullptr;
    EnvironmentPropertyValue *buildStatusShown = nullptr;
    EnvironmentPropertyValue *insertOverwriteStatusShown = nullptr;
    EnvironmentPropertyValue *caretPositionStatusShown = nullptr;
    EnvironmentPropertyValue *readOnlyStatusShown = nullptr;
    EnvironmentPropertyValue *timeStatusShown = nullptr;
    EnvironmentPropertyValue *sizeGripShown = nullptr;
    // The Window menu's list of open editors: how many (integer) and
    // whether the first nine get access keys.
    EnvironmentPropertyValue *windowListSize = nullptr;
    EnvironmentPropertyValue *windowListNumbering = nullptr;
    // The program that opens a file for editing outside the IDE.
    EnvironmentPropertyValue *externalEditor = nullptr;
    // Window groups: title bars shown, document buttons (0 one for the
    // current editor, 1 one per editor), the code editors' context strip.
    EnvironmentPropertyValue *dockTitles = nullptr;
    EnvironmentPropertyValue *documentButtons = nullptr;
    EnvironmentPropertyValue *editorToolbar = nullptr;
    // The user's own perspectives, a list after the built-in ones.
    EnvironmentPropertyValue *userPerspectives = nullptr;
    // Names of path macros (a string list, empty by default) through which
    // a location chooser shows an absolute path, tried in order before
    // "ProjectDir".
    EnvironmentPropertyValue *pathMacroNames = nullptr;
    // Where the open-solution dialog starts while no solution is loaded.
    EnvironmentPropertyValue *solutionsFolder = nullptr;

    // The build commands' options; a null one reads as the default in
    // brackets.
    struct BuildOptions
    {
        EnvironmentPropertyValue *builderSlots = nullptr;          // (0: one per processor)
        EnvironmentPropertyValue *keepGoingOnError = nullptr;      // (No)
        EnvironmentPropertyValue *saveProjectFiles = nullptr;      // (No)
        EnvironmentPropertyValue *showTranscriptOnClear = nullptr; // (No)
        EnvironmentPropertyValue *locateFirstError = nullptr;      // (No)
        // A plain build does not ask the generator alone first (No).
        EnvironmentPropertyValue *plainBuildSkipsCheck = nullptr;
        EnvironmentPropertyValue *oneStepOption = nullptr;         // (No)
        EnvironmentPropertyValue *extraFlag = nullptr;             // (No)
    };
    BuildOptions build;

    // The project tree's options; a null one reads as the default in
    // brackets. The keys a host gives them are listed in the architecture
    // notes.
    struct ProjectTreeOptions
    {
        EnvironmentPropertyValue *showCodeAndDataSizes = nullptr;   // (Yes)
        EnvironmentPropertyValue *countReadOnlyDataAsCode = nullptr; // (Yes)
        EnvironmentPropertyValue *byteCountSizes = nullptr;          // (0: plain numbers)
        EnvironmentPropertyValue *byteCountUnits = nullptr;          // (0: units of 1000)
        EnvironmentPropertyValue *showSolutionProjectCounts = nullptr; // (Yes)
        EnvironmentPropertyValue *showFolderFileCounts = nullptr;    // (Yes)
        EnvironmentPropertyValue *showModifiedOptionsTag = nullptr;  // (Yes)
        EnvironmentPropertyValue *showSourceControlStatus = nullptr; // (Yes)
        EnvironmentPropertyValue *favoriteFilePatterns = nullptr;    // (none)
        EnvironmentPropertyValue *markDynamicFolders = nullptr;      // (Yes)
        EnvironmentPropertyValue *markMissingFiles = nullptr;        // (Yes)
        EnvironmentPropertyValue *coloredItems = nullptr;            // (No)
        EnvironmentPropertyValue *showOutputFiles = nullptr;         // (Yes)
        // 0 none, 1 under the item, 2 under a "Dependencies" folder (2).
        EnvironmentPropertyValue *showDependencies = nullptr;
        // 0 none, 1 under the item, 2 under an options item (2).
        EnvironmentPropertyValue *showPropertyGroups = nullptr;
        EnvironmentPropertyValue *showCommonConfiguration = nullptr; // (Yes)
        EnvironmentPropertyValue *dependencyQuery = nullptr;         // (No)
        EnvironmentPropertyValue *checkSolutionTarget = nullptr;     // (Yes)
        EnvironmentPropertyValue *cleanAddsFlag1024 = nullptr;       // (No)
        EnvironmentPropertyValue *ensureSelectionVisible = nullptr;  // (Yes)
        // Asks before the changes of a cancelled property dialog go (Yes).
        EnvironmentPropertyValue *confirmForgetChanges = nullptr;
        // The external editor's command; empty: none is configured.
        EnvironmentPropertyValue *externalEditor = nullptr;
        // Asks before every setting of a configuration row goes (Yes).
        EnvironmentPropertyValue *confirmPropertyRemoval = nullptr;
        // Shows column 3, source control's state text (No).
        EnvironmentPropertyValue *showFourthColumn = nullptr;
    };
    ProjectTreeOptions projectTree;

    // The code editor's options: every code editor copies them when they
    // change; a null one reads as the editor's value before options apply.
    struct EditorOptions
    {
        // Texts: "Vertical", "Block", "Blinking" in any combination.
        EnvironmentPropertyValue *insertCaretStyle = nullptr;
        EnvironmentPropertyValue *overwriteCaretStyle = nullptr;
        EnvironmentPropertyValue *editorFont = nullptr;
        EnvironmentPropertyValue *editorFontPitch = nullptr;
        EnvironmentPropertyValue *antialiasFontSize = nullptr;
        EnvironmentPropertyValue *lineNumbering = nullptr;
        EnvironmentPropertyValue *showMargin = nullptr;
        EnvironmentPropertyValue *showDiagnosticIcons = nullptr;
        EnvironmentPropertyValue *highlightCaretLine = nullptr;
        EnvironmentPropertyValue *highlightSelectedText = nullptr;
        EnvironmentPropertyValue *showWhitespace = nullptr;
        EnvironmentPropertyValue *delimiterHighlighting = nullptr;
        EnvironmentPropertyValue *delimiterHighlightOffScreen = nullptr;
        EnvironmentPropertyValue *shadeSkippedRanges = nullptr;
        EnvironmentPropertyValue *skippedRangeOpacity = nullptr;
        EnvironmentPropertyValue *showHorizontalScrollBar = nullptr;
        EnvironmentPropertyValue *showVerticalScrollBar = nullptr;
        EnvironmentPropertyValue *horizontalScrollWidth = nullptr;
        EnvironmentPropertyValue *scrollMarginsEnabled = nullptr;
        EnvironmentPropertyValue *topScrollMargin = nullptr;
        EnvironmentPropertyValue *bottomScrollMargin = nullptr;
        EnvironmentPropertyValue *leftScrollMargin = nullptr;
        EnvironmentPropertyValue *rightScrollMargin = nullptr;
        EnvironmentPropertyValue *caretBeyondLineEnd = nullptr;
        EnvironmentPropertyValue *editReadOnlyFiles = nullptr;
        EnvironmentPropertyValue *typingUndoGrouping = nullptr;
        EnvironmentPropertyValue *cutWithoutSelection = nullptr;
        EnvironmentPropertyValue *copyWithoutSelection = nullptr;
        EnvironmentPropertyValue *copyBlankText = nullptr;
        EnvironmentPropertyValue *indentPreprocessorLines = nullptr;
        EnvironmentPropertyValue *defaultLineEnding = nullptr;
        EnvironmentPropertyValue *hidePointerWhileTyping = nullptr;
        EnvironmentPropertyValue *textPointer = nullptr;
        EnvironmentPropertyValue *textDragAndDrop = nullptr;
        EnvironmentPropertyValue *copyOnMouseSelection = nullptr;
        EnvironmentPropertyValue *showActionStrip = nullptr;
        EnvironmentPropertyValue *ctrlWheelTextSize = nullptr;
        EnvironmentPropertyValue *middleClickAction = nullptr;
        EnvironmentPropertyValue *shiftMiddleClickAction = nullptr;
        EnvironmentPropertyValue *shiftRightClickAction = nullptr;
        EnvironmentPropertyValue *ctrlLeftClickAction = nullptr;
        EnvironmentPropertyValue *ctrlMiddleClickAction = nullptr;
        EnvironmentPropertyValue *ctrlRightClickAction = nullptr;
        EnvironmentPropertyValue *altLeftClickAction = nullptr;
        EnvironmentPropertyValue *altMiddleClickAction = nullptr;
        EnvironmentPropertyValue *altRightClickAction = nullptr;
        EnvironmentPropertyValue *suggestWhileTyping = nullptr;
        EnvironmentPropertyValue *suggestionAcceptKey = nullptr;
        EnvironmentPropertyValue *completeWholeIdentifier = nullptr;
        EnvironmentPropertyValue *codeModelCompletionOption = nullptr;
        EnvironmentPropertyValue *suggestCodeTemplates = nullptr;
        EnvironmentPropertyValue *codeTemplateMinimumPrefix = nullptr;
        // "Always" puts a space before a completed call's bracket.
        EnvironmentPropertyValue *spaceBeforeParenthesis = nullptr;
        EnvironmentPropertyValue *showCodeModelTips = nullptr;
        // The diagnostic pop-up at the caret, and its text in bold.
        EnvironmentPropertyValue *showDiagnosticPopups = nullptr;
        EnvironmentPropertyValue *boldDiagnosticPopupText = nullptr;
        // Whether a symbol the code model cannot find asks to index the
        // project: the question's "show this dialog next time" box.
        EnvironmentPropertyValue *askToIndexProject = nullptr;
        // An enumeration: the formatter's base style.
        EnvironmentPropertyValue *formatterStyle = nullptr;
        EnvironmentPropertyValue *formatterUseStyleFile = nullptr;
        // "key: value" entries separated by ';' ('\' escapes).
        EnvironmentPropertyValue *formatterExtraStyleOptions = nullptr;
        EnvironmentPropertyValue *formatterTrailingEmptyLines = nullptr;
        EnvironmentPropertyValue *surroundSelectionOnDelimiter = nullptr;
        EnvironmentPropertyValue *slashTogglesComment = nullptr;
        EnvironmentPropertyValue *detectUtf8 = nullptr;
        // An encoding name, or "Default" for the locale's.
        EnvironmentPropertyValue *defaultTextEncoding = nullptr;
        EnvironmentPropertyValue *deleteTrailingWhitespaceOnSave = nullptr;
        EnvironmentPropertyValue *tabsOnSave = nullptr;
        // Minutes; 0 writes no recovery copies.
        EnvironmentPropertyValue *autoRecoveryInterval = nullptr;
        // Days a recovery copy is kept; 0 keeps it for ever.
        EnvironmentPropertyValue *autoRecoveryDays = nullptr;
        // A string list: the name, then one "flags,foreground,background"
        // per style entry.
        EnvironmentPropertyValue *editorColorScheme = nullptr;
    };
    EditorOptions editorOptions;
    // A language's record of editor settings; the four records are, in
    // order, the default language, the C family, Java and assembly.
    struct LanguageOptions
    {
        EnvironmentPropertyValue *tabSize = nullptr;
        EnvironmentPropertyValue *indentSize = nullptr;
        EnvironmentPropertyValue *useTabs = nullptr;
        EnvironmentPropertyValue *autoIndent = nullptr;
        EnvironmentPropertyValue *indentOpeningBrace = nullptr;
        EnvironmentPropertyValue *indentClosingBrace = nullptr;
        EnvironmentPropertyValue *lookBackLines = nullptr;
        EnvironmentPropertyValue *strings = nullptr;
        EnvironmentPropertyValue *columnGuides = nullptr;
    };
    std::array<LanguageOptions, 4> languageOptions;

    // The user's own named texts (pages keep their state in them); null when
    // absent. A name ends at its first "=", so names holding one are refused.
    QString userSetting(const QString &name) const;
    void setUserSetting(const QString &name, const QString &value);
    void removeUserSetting(const QString &name);

    // The record of the find commands from the user's last choices.
    void findOptions(FindParameters &parameters) const;
    void findInFilesOptions(FindParameters &parameters) const;

signals:
    void settingChanged(const QString &key);
    void userSettingChanged(const QString &name, const QString &value);

public slots:
    // Writes both stores, the second merged with what other instances wrote
    // meanwhile. False when a store could not be written: it is named on the
    // error channel, the user is told once "Cannot write <path>: <reason>."
    // (QTx::tellUser) and it stays dirty for the next save.
    bool saveSettings();

private:
    friend class EnvironmentPropertyValue;

    void trackOption(EnvironmentPropertyValue *value);
    void removePropertyValue(EnvironmentPropertyValue *value);
    EnvironmentPropertyValue *userSettingsOption() const;
    bool saveStore(SettingsFile *store, bool *merged);

    // The options reach the stores only through these three calls.
    QString storedValue(int scope, const QString &key, const QString &defaultText) const;
    void setStoredValue(int scope, const QString &key, const QString &text);
    void removeStoredValue(int scope, const QString &key);

    std::array<SettingsFile *, 2> m_stores {};
    // The failure last told per settings file, so each is told once.
    QHash<QString, QString> m_toldSaveErrors;
    std::array<QMap<QString, QString>, 2> m_memoryStores;
    std::map<QString, std::unique_ptr<PropertyValueList>> m_pageLists;
    QMap<QString, EnvironmentPropertyValue *> m_options;
    // Every option alive while this object exists, with the page it was
    // listed on (empty when it is on none).
    QHash<EnvironmentPropertyValue *, QString> m_liveOptions;
    std::unique_ptr<PropertyClass> m_ownUserSettingsClass;
    std::unique_ptr<EnvironmentPropertyValue> m_ownUserSettings;
};

// The one environment settings object, or null in a program without one.
extern EnvironmentSettings *environmentSettings;

// The option member of the one settings object, null without one.
PropertyValue *environmentOption(EnvironmentPropertyValue *EnvironmentSettings::*member);
// An option's value as a number: a decimal text, else the index of its
// choice, else "Yes"/"No" as 1/0; a null option or an unreadable text
// reads as the default.
int optionNumber(const PropertyValue *option, int defaultValue);
bool optionFlag(const PropertyValue *option, bool defaultValue);
// The option's name, empty for a null option.
QString optionName(const PropertyValue *option);
// Writes the text unless the option is null.
void setOptionText(PropertyValue *option, const QString &text);
