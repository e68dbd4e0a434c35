/*
 * Builds a settings environment that owns everything it hands out. The constructor opens two
 * stores on files in the temporary folder, attaches them to the settings, then passes each option
 * member to add(), which creates a property class and a value, keeps both in vectors and points
 * the member at the value. Tests reach a value through its member or, by key, through option().
 * Teardown runs the other way: the members are reset before the values are freed, and the stores
 * are detached before they are destroyed.
 */
#include "editortesthost.h"

#include "foundation/xml/settingsfile.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

namespace {

// Every option is registered under this one page, whatever its key says, including the language
// options and those from addOption().
const QString page = QStringLiteral("Editor");

} // namespace

EditorTestHost::EditorTestHost()
{
    // The folder is declared before the stores, so it exists before they are built and is removed
    // only after they are gone.
    m_userStore = std::make_unique<SettingsFile>(Path(folder.filePath(QStringLiteral("user.xml"))));
    m_machineStore =
        std::make_unique<SettingsFile>(Path(folder.filePath(QStringLiteral("machine.xml"))));
    // The folder is fresh and holds neither file yet, so no saved value can carry over from an
    // earlier test.
    m_userStore->reload();
    m_machineStore->reload();
    // The settings get plain pointers; ownership stays with the two unique_ptr members, which is
    // why the destructor has to detach them.
    settings.setStores(m_userStore.get(), m_machineStore.get());

    using T = PropertyClass;
    // A reference, not a copy: add() writes the new value's address into the members of the
    // settings themselves.
    EnvironmentSettings::EditorOptions &e = settings.editorOptions;
    // Defaults are passed as text whatever the option's type, so booleans are spelled as these
    // words and integers as digits.
    const QString yes = QStringLiteral("Yes");
    const QString no = QStringLiteral("No");
    add(e.insertCaretStyle, "Editor/Caret/Insert", T::Text, "Blinking Vertical Bar");
    add(e.overwriteCaretStyle, "Editor/Caret/Overwrite", T::Text, "Blinking Block");
    add(e.editorFont, "Editor/Font", T::Font, QString());
    add(e.editorFontPitch, "Editor/Font Pitch", T::Text, "Auto");
    add(e.antialiasFontSize, "Editor/Antialias Size", T::Integer, "0");
    add(e.lineNumbering, "Editor/Line Numbering", T::Integer, "2");
    add(e.showMargin, "Editor/Margin", T::Boolean, yes);
    add(e.showDiagnosticIcons, "Editor/Diagnostic Icons", T::Boolean, yes);
    add(e.highlightCaretLine, "Editor/Highlight Caret Line", T::Boolean, yes);
    add(e.highlightSelectedText, "Editor/Highlight Selected Text", T::Boolean, yes);
    add(e.showWhitespace, "Editor/Show Whitespace", T::Boolean, no);
    add(e.delimiterHighlighting, "Editor/Delimiter Highlighting", T::Integer, "2");
    add(e.delimiterHighlightOffScreen, "Editor/Delimiter Off Screen", T::Boolean, yes);
    add(e.shadeSkippedRanges, "Editor/Shade Skipped Ranges", T::Boolean, yes);
    add(e.skippedRangeOpacity, "Editor/Skipped Range Opacity", T::Integer, "40");
    add(e.showHorizontalScrollBar, "Editor/Horizontal Scroll Bar", T::Boolean, yes);
    add(e.showVerticalScrollBar, "Editor/Vertical Scroll Bar", T::Boolean, yes);
    add(e.horizontalScrollWidth, "Editor/Horizontal Scroll Width", T::Integer, "0");
    add(e.scrollMarginsEnabled, "Editor/Scroll Margins", T::Boolean, no);
    add(e.topScrollMargin, "Editor/Scroll Margins/Top", T::Integer, "0");
    add(e.bottomScrollMargin, "Editor/Scroll Margins/Bottom", T::Integer, "0");
    add(e.leftScrollMargin, "Editor/Scroll Margins/Left", T::Integer, "0");
    add(e.rightScrollMargin, "Editor/Scroll Margins/Right", T::Integer, "0");
    add(e.caretBeyondLineEnd, "Editor/Caret Beyond Line End", T::Boolean, no);
    add(e.editReadOnlyFiles, "Editor/Edit Read-Only Files", T::Boolean, no);
    add(e.typingUndoGrouping, "Editor/Typing Undo Grouping", T::Integer, "1");
    add(e.cutWithoutSelection, "Editor/Cut Without Selection", T::Integer, "1");
    add(e.copyWithoutSelection, "Editor/Copy Without Selection", T::Integer, "1");
    add(e.indentPreprocessorLines, "Editor/Indent Preprocessor Lines", T::Boolean, yes);
    add(e.defaultLineEnding, "Editor/Default Line Ending", T::Integer, "1");
    add(e.hidePointerWhileTyping, "Editor/Hide Pointer While Typing", T::Boolean, no);
    add(e.textPointer, "Editor/Text Pointer", T::Boolean, yes);
    add(e.textDragAndDrop, "Editor/Text Drag and Drop", T::Boolean, yes);
    add(e.copyOnMouseSelection, "Editor/Copy On Mouse Selection", T::Boolean, no);
    add(e.showActionStrip, "Editor/Action Strip", T::Boolean, no);
    add(e.ctrlWheelTextSize, "Editor/Ctrl Wheel Text Size", T::Boolean, yes);
    add(e.middleClickAction, "Editor/Click/Middle", T::Text, "Default");
    add(e.shiftMiddleClickAction, "Editor/Click/Shift Middle", T::Text, "Default");
    add(e.shiftRightClickAction, "Editor/Click/Shift Right", T::Text, "Default");
    add(e.ctrlLeftClickAction, "Editor/Click/Ctrl Left", T::Text, "Go To Definition");
    add(e.ctrlMiddleClickAction, "Editor/Click/Ctrl Middle", T::Text, "Default");
    add(e.ctrlRightClickAction, "Editor/Click/Ctrl Right", T::Text, "Default");
    add(e.altLeftClickAction, "Editor/Click/Alt Left", T::Text, "Default");
    add(e.altMiddleClickAction, "Editor/Click/Alt Middle", T::Text, "Default");
    add(e.altRightClickAction, "Editor/Click/Alt Right", T::Text, "Default");
    add(e.suggestWhileTyping, "Editor/Suggest While Typing", T::Boolean, yes);
    add(e.suggestionAcceptKey, "Editor/Suggestion Accept Key", T::Text, "Tab");
    add(e.showDiagnosticPopups, "Editor/Diagnostic Popups", T::Boolean, yes);
    add(e.boldDiagnosticPopupText, "Editor/Bold Diagnostic Popup Text", T::Boolean, no);
    add(e.askToIndexProject, "Editor/Ask To Index Project", T::Boolean, yes);
    add(e.surroundSelectionOnDelimiter, "Editor/Surround Selection", T::Boolean, yes);
    add(e.slashTogglesComment, "Editor/Slash Toggles Comment", T::Boolean, no);
    add(e.editorColorScheme, "Editor/Color Scheme", T::Text, QString());
    add(e.detectUtf8, "Editor/Detect UTF-8", T::Boolean, no);
    add(e.defaultTextEncoding, "Editor/Default Text Encoding", T::Text, "UTF-8");
    add(e.deleteTrailingWhitespaceOnSave, "Editor/Delete Trailing Whitespace On Save",
        T::Boolean, no);
    add(e.tabsOnSave, "Editor/Tabs On Save", T::Integer, "0");
    add(e.autoRecoveryInterval, "Editor/Auto Recovery Interval", T::Integer, "5");
    add(e.autoRecoveryDays, "Editor/Auto Recovery Days", T::Integer, "0");
    // The order matters: a name's place here is the index of its record in languageOptions. Index
    // 1 is C, the one language with its own defaults.
    const char *languages[] = {"Default", "C", "Java", "Assembly"};
    // The bound must match the number of names above. For i = 1 the keys start with
    // "Editor/Languages/C/" and the tab size is 4, the indent 4 and the column guide 80; for i = 3
    // they start with "Editor/Languages/Assembly/" with a tab size of 8, an indent of 2 and no
    // guide.
    for (int i = 0; i < 4; ++i) {
        EnvironmentSettings::LanguageOptions &l = settings.languageOptions[std::size_t(i)];
        const QString base = QStringLiteral("Editor/Languages/%1/").arg(QLatin1String(languages[i]));
        add(l.tabSize, base + "Tab Size", T::Integer, i == 1 ? "4" : "8");
        add(l.indentSize, base + "Indent Size", T::Integer, i == 1 ? "4" : "2");
        add(l.useTabs, base + "Use Tabs", T::Integer, "0");
        add(l.autoIndent, base + "Auto Indent", T::Integer, "1");
        add(l.indentOpeningBrace, base + "Indent Opening Brace", T::Boolean, no);
        add(l.indentClosingBrace, base + "Indent Closing Brace", T::Boolean, no);
        add(l.lookBackLines, base + "Look Back Lines", T::Integer, "40");
        add(l.strings, base + "Strings", T::Text, QString());
        add(l.columnGuides, base + "Column Guides", T::Text, i == 1 ? "80" : QString());
    }
}

// The settings are declared before the vectors and the stores, so they are destroyed after them.
// Without these steps they would still hold pointers to freed objects at that point.
EditorTestHost::~EditorTestHost()
{
    // Fresh records replace the ones whose members point into m_options, so no member is left
    // pointing at a value once the vector is cleared.
    settings.editorOptions = {};
    settings.languageOptions = {};
    // The values go while the property classes they were built on still exist; m_classes is freed
    // later, with the other members.
    m_options.clear();
    settings.setStores(nullptr, nullptr);
}

// Creates one option, keeps it alive for the life of the host and sets the caller's member to it.
// The pointer stays valid as more options are added, because a growing vector moves the
// unique_ptrs and not the objects they own.
EnvironmentPropertyValue *EditorTestHost::add(EnvironmentPropertyValue *&member, const QString &key,
                                              int type, const QString &defaultText)
{
    // The key fills three of the arguments; option() later finds the value by comparing its key
    // with the class's name().
    m_classes.push_back(std::make_unique<PropertyClass>(key, page, QString(), key, key,
                                                        defaultText, type));
    // The class has to be in its vector first, since the value is given a plain pointer to it.
    m_options.push_back(std::make_unique<EnvironmentPropertyValue>(m_classes.back().get(), 1));
    member = m_options.back().get();
    settings.addPropertyValue(page, member);
    return member;
}

EnvironmentPropertyValue *EditorTestHost::addOption(const QString &key, int type,
                                                   const QString &defaultText)
{
    // add() needs a member to set, and an option outside the records has none, so a local takes
    // that place and is dropped. The value itself stays owned by m_options.
    EnvironmentPropertyValue *unlisted = nullptr;
    return add(unlisted, key, type, defaultText);
}

// Searches in the order of adding, so the first option wins if a key was added twice. The
// comparison is exact, including case, and covers both the constructor's options and those from
// addOption().
EnvironmentPropertyValue *EditorTestHost::option(const QString &key) const
{
    for (const auto &o : m_options) {
        if (o->propertyClass()->name() == key)
            return o.get();
    }
    return nullptr;
}
