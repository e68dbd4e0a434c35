// The tree behind the watch, locals, globals and autos windows and the quick
// watch: a list view that is also the builder the debugger reports evaluated
// expressions into. Each report updates the row of the same full expression
// in place (a different value turns it red) or makes one; rows a
// re-evaluation does not report again are marked stale and pruned. Users
// pick a display format and a pointer mode per row, expand pointers and long
// arrays on demand, edit values in place and run the data commands.
#pragma once

#include "foundation/debugger/evaluationcontext.h"
#include "foundation/debugger/variablelistbuilder.h"
#include "debugviews/variableviewitem.h"
#include "gui/lists/zorvanlistview.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <utility>

class EnvironmentPropertyValue;
class PropertyClass;
class Q3Action;
class QActionGroup;
class QResizeEvent;
class VariableViewDynamicTip;
class ZorvanAction;
class ZorvanPopupMenu;

class VariableView : public ZorvanListView, public VariableListBuilder
{
    Q_OBJECT
public:
    enum ViewFlag { WatchViewFlag = 0x1 };
    enum Column { ExpressionColumn = 0, ValueColumn, AddressColumn, SizeColumn, TypeColumn };

    VariableView(QWidget *parent, int viewFlags);
    ~VariableView() override;

    bool isWatchView() const { return m_viewFlags & WatchViewFlag; }

    // The builder's operations.
    bool setEvaluationContext(const EvaluationContext &context) override;
    int getPointerDisplayMode(const QString &expression, const QString &targetType,
                              quint64 pointerValue, int &elementCount) override;
    int getArrayDisplayMode(const QString &expression, const QString &type,
                            unsigned &elementCount) override;
    void addPrimitive(const QString &name, const QString &expression, const ExpressionValue &value,
                      const QString &type, const QString &address) override;
    void *beginStruct(const QString &name, const QString &expression, const ExpressionValue &value,
                      const QString &type, const QString &address, int byteSize) override;
    void endStruct(void *handle) override;
    void *beginArray(const QString &name, const QString &expression, const ExpressionValue &value,
                     const QString &type, const QString &address, int byteSize) override;
    void endArray(void *handle) override;
    void clearParent() override;
    XMLElement *getListTemplate(const QString &expression) override;
    bool showMemberFunctions() override;

    // Evaluates one expression below the current parent row (top level
    // without one). Throws ParserException, with an empty message when there
    // is no debugger.
    void addExpression(const EvaluationContext &context, const QString &name,
                       const QString &expression);
    VariableViewItem *findItem(const QString &expression) const;
    // The top-level row of the expression, first in order; null when none.
    VariableViewItem *findTopLevelItem(const QString &expression) const;
    void markStale(VariableViewItem *row);
    // Removes the stale rows among the row, its later siblings and their
    // subtrees.
    void pruneFrom(VariableViewItem *row);
    void pruneAll();
    // Re-evaluates the view's rows in the call frame.
    virtual void updateValues(void *frame) = 0;
    void clear() override;
    // Makes the first top-level row without a name editable in its name and
    // the last row, or adds one: the row a watch view types new watches into.
    void ensureBlankRow();
    // Re-evaluates every named top-level row in its own file and line and
    // the given frame, in place; a failure turns the row into an error row.
    void reevaluateRows(void *frame);
    // Shows exactly these expressions as top-level rows, evaluated in the
    // frame (the view's evaluationFrame of it), keeping the rows of
    // expressions shown before.
    void evaluateExpressions(void *frame, const QStringList &expressions);
    // The row shows the message instead of a value; its children go at the
    // next pruning.
    void showError(VariableViewItem *row, const QString &message);
    // What the properties dialog lists for the row, by class name.
    static QList<std::pair<QString, QString>> propertyTexts(const VariableViewItem *row);

    VariableViewItem *parentItem() const { return m_parentItem; }
    void setParentItem(VariableViewItem *row) { m_parentItem = row; }
    VariableViewItem *reuseItem() const { return m_reuseItem; }
    void setReuseItem(VariableViewItem *row) { m_reuseItem = row; }
    int newItemFormat() const { return m_newItemFormat; }
    void setNewItemFormat(int format) { m_newItemFormat = format; }
    int takeSequenceNumber() { return m_sequenceCounter++; }
    // Pixels per width unit: a space of the fixed-width font plus one.
    int charWidth() const { return m_charWidth; }
    VariableViewItem *firstItem() const;
    VariableViewItem *selectedVariableItem() const;

    // The options the window supplies; null ones read as off.
    void setColumnOptions(EnvironmentPropertyValue *address, EnvironmentPropertyValue *size,
                          EnvironmentPropertyValue *type);
    void setShowMemberFunctionsOption(EnvironmentPropertyValue *option);

    // The row's display format, and its children's; -1 follows the
    // environment.
    void setFormat(VariableViewItem *row, int format);
    // Shows the row again in a pointer mode (with an element count, or as a
    // list through the next field) and re-evaluates it in place.
    void redisplay(VariableViewItem *row, int mode, int count, const QString &nextField);
    // Enables and switches the display actions for the row (null: none).
    void updateActions(VariableViewItem *row);
    // The HTML of the value tip for the row at a viewport point, and the
    // row's rectangle; empty when no tip applies.
    QString toolTipAt(const QPoint &viewportPos, QRect *rect = nullptr);
    // Cancels the in-place edit of a cell, if one is open.
    void cancelRenaming();

    // Format actions by display format code (1, 2, 8, 10, 11, 16); pointer
    // actions by mode (String 3, Array 2, Value 1) and List (0). They and
    // the context menu are made when first asked for, in the state the
    // selected row gives them.
    ZorvanAction *formatAction(int format) const;
    ZorvanAction *pointerAction(int mode) const;
    ZorvanAction *listAction() const;
    ZorvanAction *deleteAllAction() const;
    ZorvanPopupMenu *contextMenu() const;
    // Fills the menu; done again before each showing, so that commands the
    // host made after the view are in it.
    void fillContextMenu();
    // The object names of the main window's commands the context menu
    // shows: the six data commands, Locate Memory, then Delete Watch.
    static QStringList sharedCommandNames();
    // The properties dialog's classes, made once per process.
    static const QList<PropertyClass *> &propertyClasses();

public slots:
    void deleteWatch();
    void deleteAllWatches();
    void del();
    void dataIncrement();
    void dataDecrement();
    void dataSetToZero();
    void dataSetToOne();
    void dataInvert();
    void dataNegate();
    virtual void contextMenuRequested(Q3ListViewItem *item, const QPoint &pos, int col);
    void changeSortColumn(int section);
    void displayModeChanged(EnvironmentPropertyValue *option);
    void showMemberFunctionsChanged(EnvironmentPropertyValue *option);
    void selectionChanged(Q3ListViewItem *item);
    void itemExpanded(Q3ListViewItem *item);
    void showAsBinary(bool on);
    void showAsOctal(bool on);
    void showAsDecimal(bool on);
    void showAsUnsigned(bool on);
    void showAsHexadecimal(bool on);
    void showAsAscii(bool on);
    void showAsString();
    void showAsArray();
    void showAsValue();
    void showAsList();
    void properties();
    void locateMemory();
    void clickedItem(Q3ListViewItem *item, const QPoint &pnt, int c);
    void renamedItem(Q3ListViewItem *item, int col, const QString &text);
    void updateColumnWidths(int addressColumnWidth, int sizeColumnWidth, int typeColumnWidth);
    void updateColumnWidths();
    void initialiseColumnWidths();
    void updateColumn(int column, int defaultCharWidth, EnvironmentPropertyValue *propertyValue);
    void updateAddressColumn();
    void updateSizeColumn();
    void updateTypeColumn();

protected:
    void viewportResizeEvent(QResizeEvent *event) override;
    // The call frame the view's names are looked up in when the given one is
    // selected; null looks them up without a frame.
    virtual void *evaluationFrame(void *selected) const { return selected; }
    // The context of an evaluation of the row in the selected call frame.
    EvaluationContext rowContext(const VariableViewItem *row, void *frame) const;
    // Sorting off while rows are re-evaluated; back on the outermost exit.
    void beginUpdate();
    void endUpdate();

private:
    VariableViewItem *obtainItem(const QString &name, const QString &expression,
                                 const ExpressionValue &value, const QString &type,
                                 const QString &address, int size);
    void formatSlot(bool on, int format);
    void runDataCommand(const char *suffix, bool repeat);
    void makeActions();
    void ensureActions() const;
    bool askElementCount(int initial, int &count);

    int m_viewFlags;
    EvaluationContext m_context;
    // Guarded: pruning may delete either.
    QPointer<VariableViewItem> m_parentItem;
    QPointer<VariableViewItem> m_reuseItem;
    bool m_pendingPointerMode = false;
    bool m_pendingStringDefault = false;
    bool m_pendingArrayCount = false;
    int m_pendingElementCount = 0;
    int m_newItemFormat = -1;
    int m_sequenceCounter = 0;
    int m_charWidth = 1;
    int m_updateNesting = 0;
    int m_savedSortColumn = -1;
    bool m_savedSortAscending = true;
    VariableViewDynamicTip *m_dataTip = nullptr;
    EnvironmentPropertyValue *m_showMemberFunctionsOption = nullptr;
    EnvironmentPropertyValue *m_addressColumnOption = nullptr;
    EnvironmentPropertyValue *m_sizeColumnOption = nullptr;
    EnvironmentPropertyValue *m_typeColumnOption = nullptr;

    QHash<int, ZorvanAction *> m_formatActions;
    QHash<int, ZorvanAction *> m_pointerActions;
    ZorvanAction *m_listAction = nullptr;
    ZorvanAction *m_deleteAllAction = nullptr;
    QActionGroup *m_formatGroup = nullptr;
    QActionGroup *m_pointerGroup = nullptr;
    ZorvanPopupMenu *m_contextMenu = nullptr;
    bool m_updatingActions = false;

    friend class VariableViewItem;
    // The top-level rows by expression.
    QHash<QString, QList<VariableViewItem *>> m_topIndex;
    bool m_destroying = false;
    // Index entries holding more than one row (over all levels).
    int m_duplicateExpressions = 0;
};
