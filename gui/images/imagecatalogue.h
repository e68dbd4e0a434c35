// The built-in pictures: one getter per picture, named after what it shows.
// Each getter builds its picture from data compiled into the library on its
// first call and returns the same shared object ever after; callers use or
// copy it but never change or delete it.
#pragma once

// Both types appear below only behind pointers, so these declarations are enough here; a source
// file that paints with a picture or copies it must include the Qt header itself.
class QIcon;
class QPixmap;

// Widgets are drawn on a dark background: variant pictures built from now on
// take their pale form. Nothing in the library sets it; a picture already
// built keeps its look.
extern bool darkBackground;

// How many getters the catalogue has.
extern const int imageCatalogueSize;


// Drives, sliders, disclosure and message levels
const QPixmap *localDiskPixmap();
const QPixmap *networkDrivePixmap();
const QPixmap *opticalDrivePixmap();
const QPixmap *removableDiskPixmap();
const QPixmap *checkSliderPartialPixmap();
const QPixmap *checkSliderOffPixmap();
const QPixmap *checkSliderOnPixmap();
const QPixmap *lowPriorityPixmap();
const QPixmap *collapsePixmap();
const QPixmap *expandPixmap();
const QPixmap *warningShieldPixmap();
const QPixmap *questionShieldPixmap();
const QPixmap *informationShieldPixmap();
const QPixmap *successShieldPixmap();
// A QIcon can hold several pixmaps and lets Qt pick one for the size asked for, where the pixmap
// getters hand out a single picture.
const QIcon *clearSearchIcon();

// Main window, actions and environment
const QPixmap *aboutBannerPixmap();
const QPixmap *fileComparisonPixmap();
const QPixmap *recentProjectPixmap();
const QPixmap *binaryFilePixmap();
// Bookmark records whose title contains "release notes", in any letter case, show this, unless an
// earlier test such as the one for "package" has matched.
const QPixmap *softwareUpdatePixmap();
const QPixmap *buildingPixmap();
const QPixmap *exitFullScreenPixmap();

// Project model and build
const QPixmap *messagePixmap();
const QPixmap *taskDonePixmap();
const QPixmap *busyFrame1Pixmap();
const QPixmap *busyFrame2Pixmap();
const QPixmap *busyFrame3Pixmap();
const QPixmap *busyFrame4Pixmap();
const QPixmap *taskFailedPixmap();
const QIcon *copyIcon();

// Code editor
const QPixmap *previousDisabledPixmap();
const QPixmap *previousPixmap();
const QPixmap *nextDisabledPixmap();
const QPixmap *nextPixmap();
const QPixmap *codeLineMarkerPixmap();
const QPixmap *keywordPixmap();
const QPixmap *executionPointPixmap();
const QPixmap *completionOtherPixmap();
const QPixmap *enumeratorPixmap();
const QPixmap *typedefPixmap();
const QIcon *saveIcon();

// Editor tools
const QPixmap *docOutlineTrianglePixmap();
const QPixmap *docOutlineSquarePixmap();
const QPixmap *findFileGroupPixmap();
const QPixmap *windowPixmap();
const QPixmap *folderUpPixmap();
const QPixmap *declinedPixmap();
const QPixmap *matchCasePixmap();
const QPixmap *matchWholeWordPixmap();
const QPixmap *regularExpressionPixmap();
const QPixmap *findPixmap();
const QPixmap *alertPixmap();
const QPixmap *boldPixmap();
const QPixmap *italicPixmap();
const QPixmap *underlinePixmap();
const QPixmap *bulletListPixmap();
const QPixmap *containerElementPixmap();
// The bookmark chooser gives this to locations ending in .png, .jpg or .svg. The spelling .jpeg is
// not in its list, so such a record falls through to the pin pictures.
const QPixmap *imagePixmap();
const QPixmap *linkPixmap();
const QPixmap *listItemPixmap();
const QPixmap *numberedListPixmap();
const QPixmap *paragraphPixmap();
const QPixmap *tableCellPixmap();
const QPixmap *tablePixmap();
const QPixmap *tableRowPixmap();
const QPixmap *preformattedPixmap();
const QPixmap *tipPixmap();
const QPixmap *macrosPixmap();
// For bookmark records with "package" anywhere in the title or location, a folder name in the path
// included. This test comes second, right after the one for completed records.
const QPixmap *packagePixmap();
// Marks bookmark locations that end in .rss, .xml or .atom. A local XML file counts as well, since
// the test looks at the ending and not at the scheme.
const QPixmap *feedPixmap();
const QPixmap *returnArrowPixmap();
const QPixmap *bracesPixmap();
const QPixmap *privateFunctionPixmap();
const QPixmap *privateVariablePixmap();
const QPixmap *protectedFunctionPixmap();
const QPixmap *protectedVariablePixmap();
const QPixmap *personPixmap();
const QPixmap *clipboardPixmap();
// Has the highest priority among the bookmark pictures: a title containing " [is now completed]",
// with the leading space, gets it whatever the location is.
const QPixmap *completedPixmap();
const QPixmap *commentPixmap();
const QIcon *deleteIcon();
const QIcon *findPreviousIcon();
const QIcon *findNextIcon();
const QIcon *nextDifferenceIcon();
const QIcon *previousDifferenceIcon();
const QPixmap *binocularsPixmap();
const QIcon *pasteIcon();

// Project window and property editing
const QPixmap *connectedFolderPixmap();
const QPixmap *connectedFolderOpenPixmap();
// Stands for bookmark locations with the extension .s or .asm; the location is lowered first, so
// .S counts too.
const QPixmap *assemblyFilePixmap();
const QPixmap *newCFilePixmap();
const QPixmap *newCppFilePixmap();
// Because the bookmark chooser ignores case, "main.C" gets this picture and not the C++ one.
const QPixmap *cFilePixmap();
// Shared by the extensions .cpp, .cc and .cxx when the bookmark chooser picks a picture by file
// type.
const QPixmap *cppFilePixmap();
// Serves .h and .hpp alike, so C and C++ headers look the same in a list of bookmarks.
const QPixmap *headerFilePixmap();
const QPixmap *includeFilePixmap();
const QPixmap *targetDevicePixmap();
const QPixmap *recentFilesPixmap();
const QPixmap *lockedConfigurationPixmap();
const QPixmap *linkedProjectPixmap();
// Chosen for bookmark records with "librar" in the title or location, after the package test: a
// record that mentions both words shows the package.
const QPixmap *libraryPixmap();
const QPixmap *stagingPixmap();
const QPixmap *specialFolderPixmap();
const QPixmap *specialFolderOpenPixmap();
const QPixmap *propertyListPixmap();
const QPixmap *redMarkOverlayPixmap();
const QPixmap *lockOverlayPixmap();
const QPixmap *purpleMarkOverlayPixmap();
const QPixmap *recentProjectsPixmap();
const QPixmap *forwardDisabledPixmap();
const QPixmap *forwardActivePixmap();
const QPixmap *forwardPixmap();
const QIcon *moveDownIcon();
const QIcon *moveUpIcon();
const QPixmap *cmakeProjectPixmap();

// Debugger views and target consoles
const QPixmap *goToSourcePixmap();
const QPixmap *checkedPixmap();
const QPixmap *greenStatePixmap();
const QPixmap *redStatePixmap();
const QPixmap *greyStatePixmap();
const QPixmap *yellowStatePixmap();
const QPixmap *chipPixmap();
const QPixmap *deleteAllWatchesPixmap();
const QPixmap *exceptionPixmap();
const QPixmap *localRedSymbolPixmap();
const QPixmap *localFunctionSymbolPixmap();
const QPixmap *localGreenSymbolPixmap();
const QPixmap *localVariableSymbolPixmap();
const QPixmap *redSymbolPixmap();
const QPixmap *functionSymbolPixmap();
const QPixmap *greenSymbolPixmap();
const QPixmap *variableSymbolPixmap();
const QPixmap *sectionSymbolPixmap();
const QPixmap *displayArrayPixmap();
const QPixmap *displayCharacterPixmap();
const QPixmap *displayStringPixmap();
const QPixmap *displayValuePixmap();
const QPixmap *propertiesPixmap();
const QIcon *refreshPeriodIcon();
const QPixmap *breakpointGroupPixmap();
const QIcon *displayUnsignedIcon();
const QIcon *displayHexadecimalIcon();
const QIcon *displayBinaryIcon();
const QIcon *displayOctalIcon();
const QIcon *displayDecimalIcon();

// Binary editor and load files
const QPixmap *extendFilePixmap();
const QIcon *goToLineIcon();
const QIcon *toggleTextHexIcon();

// Web views, help and page scripting
const QPixmap *bookClosedPixmap();
const QPixmap *bookOpenPixmap();
// For .htm and .html files reached by a path. The same page at an http or https address shows
// webPagePixmap instead, as the scheme is tested first.
const QPixmap *webDocumentPixmap();
const QPixmap *helpDocumentPixmap();
const QPixmap *helpPixmap();
// Used for bookmarked .pdf files outside http and https addresses.
const QPixmap *pdfPixmap();
const QPixmap *dynamicContentsPixmap();

// Source control
const QPixmap *vcsLocalChangePixmap();
const QPixmap *vcsInRepositoryPixmap();
const QPixmap *repositoryPixmap();
const QPixmap *vcsBusyPixmap();
const QPixmap *vcsUpdateAvailablePixmap();

// Used by several subsystems
const QPixmap *minusPixmap();
const QPixmap *plusPixmap();
const QPixmap *removePixmap();
const QPixmap *breakpointPixmap();
const QPixmap *breakpointHollowPixmap();
const QPixmap *breakpointUnknownPixmap();
const QPixmap *blankPixmap();
const QPixmap *elementPixmap();
const QPixmap *textLinesPixmap();
const QPixmap *favoritePixmap();
const QPixmap *collapsedBranchPixmap();
const QPixmap *expandedBranchPixmap();
const QPixmap *folderPixmap();
const QPixmap *openFolderPixmap();
const QPixmap *documentPixmap();
const QPixmap *webPagePixmap();
const QPixmap *greenSquarePixmap();
const QPixmap *greyDotPixmap();
const QPixmap *headingPixmap();
const QPixmap *computerPixmap();
// Doubles as the sign for moving pictures: bookmark titles with "screencast" or "video" show it.
const QPixmap *monitorPixmap();
const QPixmap *configurationPixmap();
const QPixmap *vcsAddedPixmap();
const QPixmap *vcsConflictPixmap();
const QPixmap *vcsModifiedPixmap();
const QPixmap *vcsNotControlledPixmap();
const QPixmap *vcsRemovedPixmap();
const QPixmap *vcsCleanPixmap();
const QPixmap *vcsUnknownPixmap();
const QPixmap *executablePixmap();
// With unpinnedPixmap, the fallback pair of the bookmark chooser: it shows the pin state of a
// record that neither its words nor its file type could place. A pinned record with a recognised
// type shows the type, so the pin state cannot be read off the picture alone.
const QPixmap *pinnedPixmap();
// What a bookmark record shows when nothing else fits and isPinned() is false, for example one
// with an empty title and location.
const QPixmap *unpinnedPixmap();
const QPixmap *oneStarPixmap();
const QPixmap *twoStarsPixmap();
const QPixmap *threeStarsPixmap();
const QPixmap *fourStarsPixmap();
const QPixmap *fiveStarsPixmap();
const QPixmap *unratedPixmap();
const QPixmap *errorPixmap();
const QPixmap *infoPixmap();
const QPixmap *warningPixmap();
const QPixmap *solutionPixmap();
const QPixmap *macroPixmap();
const QPixmap *typePixmap();
const QPixmap *functionPixmap();
const QPixmap *variablePixmap();
const QPixmap *highPriorityPixmap();
const QPixmap *tracepointPixmap();
const QPixmap *tracepointHollowPixmap();
const QPixmap *tracepointUnknownPixmap();
const QPixmap *backDisabledPixmap();
const QPixmap *backActivePixmap();
const QPixmap *backPixmap();
const QPixmap *stopPixmap();
const QPixmap *homePixmap();
const QPixmap *errorShieldPixmap();
const QIcon *optionsIcon();
const QIcon *refreshIcon();
