// One independent script world: the global object and standard classes, the
// prototypes, the object pool, the value stack and the registers of the
// bytecode machine, the scope chain, and the text being run. Hosts derive
// from it to decide in poll() whether a running script goes on.
#pragma once

#include "script/esatom.h"
#include "script/esexception.h"
#include "script/esobject.h"
#include "script/esvalue.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

struct ESCode;
struct ESCodeGroup;
class ESCompiler;
class ESContext;

// Keeps a value, and everything it reaches, from being collected while the
// handle lives. For host code that keeps a script object made during a
// running evaluation past the call that handed it over (a native that stores
// its argument, a callback registered by a script). The handle must not
// outlive its context.
class ESRoot
{
public:
    explicit ESRoot(ESContext *context, const ESValue &value = ESValue());
    ~ESRoot();
    ESRoot(const ESRoot &) = delete;
    ESRoot &operator=(const ESRoot &) = delete;

    const ESValue &value() const { return m_value; }
    ESObject *object() const { return m_value.isObject() ? m_value.object : nullptr; }
    void set(const ESValue &value) { m_value = value; }

private:
    friend class ESContext;
    ESContext *m_context;
    ESValue m_value;
    ESRoot *m_previous = nullptr;
    ESRoot *m_next = nullptr;
};

// Frees a code unit; defined with the code unit.
struct ESCodeDeleter
{
    void operator()(ESCode *code) const;
};
using ESCodePointer = std::unique_ptr<ESCode, ESCodeDeleter>;

// The standard native kinds, in the order initializeContext installs them.
enum class ESNativeKind {
    Object,
    Boolean,
    Array,
    Global,
    Error,
    RangeError,
    ReferenceError,
    SyntaxError,
    TypeError,
    EvalError,
    Number,
    Math,
    String,
    Function,
    Date,
};

class ESContext
{
public:
    static constexpr int defaultStackSize = 1048576;

    ESContext();
    virtual ~ESContext();
    // Asked after every instruction; false stops the running script.
    virtual bool poll();

    ESContext(const ESContext &) = delete;
    ESContext &operator=(const ESContext &) = delete;

    // --- Evaluation and calls ---------------------------------------------
    ESCompletion evaluate(const QString &fileName, const QString &sourceText);
    // Runs a code unit on the registers (the virtual machine); the result is
    // left in the accumulator.
    void execute(ESCode *code);
    // Calls with the top argumentCount stack entries as arguments; the result
    // is left in the accumulator and the arguments are removed.
    void callFunction(ESObject *function, ESObject *thisObject, int argumentCount);
    // For native code: saves the accumulator, pushes the arguments, calls,
    // stores the result and restores the accumulator.
    void callFunction(ESObject *function, ESObject *thisObject, int argumentCount,
                      const ESValue *arguments, ESValue *result);
    ESObject *construct(ESObject *function, int argumentCount, const ESValue *arguments);
    [[noreturn]] void raiseError(ESObject *errorConstructor, const QString &message);
    // raiseError with the constructor of that error kind (Error, TypeError, ...).
    [[noreturn]] void raiseError(ESNativeKind errorKind, const QString &message);
    // Returns the scope object that holds the name (the global object when
    // none does) and stores the value.
    ESObject *lookupVariable(ESAtom *name, ESValue *value);
    void assignVariable(ESAtom *name, const ESValue &value);
    // Pushes a scope cell for the object on the scope chain, and removes the first.
    void pushScope(ESObject *scopeObject);
    void popScope();

    // --- Conversions --------------------------------------------------------
    bool toBoolean(const ESValue &value);
    void toNumber(ESValue *value);
    double toNumber(const ESValue &value);
    double toInteger(const ESValue &value);
    qint32 toInt32(const ESValue &value);
    quint32 toUint32(const ESValue &value);
    quint16 toUint16(const ESValue &value);
    QString toString(const ESValue &value, int radix = 10);
    void toPrimitive(ESValue *value, ESValueType hint);
    ESValue defaultValue(ESObject *object, ESValueType hint);
    void toObject(ESValue *value);
    ESObject *toObject(const ESValue &value);
    void wrapPrimitive(ESValue *value);
    ESValue unwrapPrimitive(const ESValue &value);
    bool strictEquals(const ESValue &a, const ESValue &b);
    // Reads an Array of integers; null (and count 0) for an empty array.
    std::unique_ptr<qint32[]> toIntArray(const ESValue &value, int *count);
    ESAtom *toPropertyName(const ESValue &value);

    static bool isObject(const ESValue &value) { return value.isObject(); }
    static bool isString(const ESValue &value) { return value.isString(); }
    static bool isUndefined(const ESValue &value) { return value.isUndefined(); }
    bool isArray(const ESValue &value) const;
    bool isBoolean(const ESValue &value) const;
    bool isNumber(const ESValue &value) const;
    bool isStringObject(const ESValue &value) const;
    bool isDate(const ESValue &value) const;
    // The value is an object whose prototype chain (not the object itself)
    // contains the given object.
    bool hasPrototype(ESObject *object, const ESValue &value) const;
    static ESValue booleanValue(bool flag) { return ESValue::fromBoolean(flag); }
    static ESValue argumentAt(int count, const ESValue *arguments, int i)
    {
        return i < count ? arguments[i] : ESValue();
    }
    // A tag-4 value. Its text lives while a value the collector can reach
    // refers to it (see Collection). A host that keeps such a value past the
    // next evaluation holds it in an ESRoot, or converts it to a QString or
    // an atom.
    ESValue newString(const QString &text);
    // Texts of tag-4 values the context holds now (for tests and figures).
    size_t stringCount() const { return m_strings.size(); }

    // --- Collection -----------------------------------------------------------
    // Between two instructions of the outermost evaluation, once enough was
    // made since the last time, and once more when it ends, the objects and
    // texts that nothing reaches go back to the pool, whichever evaluation
    // (or host code between two) made them. Reached means from the
    // registers, the value stack, the scope chain, the running calls, the
    // global object and prototypes, the objects made while the context was
    // set up, an ESRoot, or the completion value of the last outermost
    // evaluation (kept until the next one ends, so the host may read it).
    // A host that keeps any other script value past an evaluation, or makes
    // one before an evaluation to use after it, holds it in an ESRoot. No
    // collection runs outside an evaluation, nor while a native's frame has
    // called back into script.
    //
    // Collects after every `objects` objects made (0: at every such point)
    // instead of the default, which grows with what survives; for tests.
    void setCollectionInterval(qint64 objects);
    // Off, an outermost evaluation ends without its collection (the ones
    // during it still run): for a host that exits right after it, such as a
    // command-line runner on its last file, where it would only free what
    // the exit gives back anyway.
    void setCollectsAfterEvaluation(bool collects) { m_collectsAfterEvaluation = collects; }
    // Object records taken from the pool and not given back, and collections
    // run so far (for tests and figures).
    size_t objectCount() const { return m_objectsInUse; }
    quint64 collectionCount() const { return m_collections; }

    // --- Objects ------------------------------------------------------------
    ESObject *allocateObject();
    // Returns a record nothing refers to any more to the pool.
    void releaseObject(ESObject *object);
    ESObject *newObject(ESObject *prototype, ESClass *cls);
    // A function record owned by the context; it takes the code unit too.
    ESFunction *newFunction(int parameterCount, int localCount, ESCode *code, ESObject *scope);
    ESValue getProperty(ESObject *object, ESAtom *name)
    {
        ESValue result;
        object->cls->getProperty(&result, this, object, name);
        return result;
    }
    void putProperty(ESObject *object, ESAtom *name, const ESValue &value)
    {
        object->cls->putProperty(this, object, name, value);
    }
    bool hasOwnProperty(ESObject *object, ESAtom *name) const;
    bool hasProperty(ESObject *object, ESAtom *name) const;
    bool isEnumerable(ESObject *object, ESAtom *name) const;
    bool deleteProperty(ESObject *object, ESAtom *name);
    bool deleteProperty(ESObject *object, quint32 index);
    ESObject *constructObject(int argumentCount, const ESValue *arguments);
    ESObject *newArray(int count, const ESValue *values);
    ESObject *defineBuiltinMethod(ESObject *target, const ESBuiltinMethod &method,
                                  ESObject *functionPrototype, ESClass *cls);
    ESObject *defineBuiltinConstructor(const ESBuiltinMethod &method, ESObject *prototype,
                                       ESClass *cls);

    // --- Function templates (with the code unit) ------------------------------
    // Takes a template of the text being compiled; its index in that text.
    int addCode(ESCode *code);
    ESCode *cloneCode(const ESCode *code);

    // --- Value stack ----------------------------------------------------------
    // Every push is checked: a full stack raises ESFatalError
    // "virtual machine stack too small".
    void push(const ESValue &value)
    {
        if (Q_UNLIKELY(m_stackTop >= m_stackSize))
            stackTooSmall();
        m_stack[m_stackTop++] = value;
    }
    ESValue pop() { return m_stack[--m_stackTop]; }
    // Checks that count more entries fit.
    void reserveStack(int count)
    {
        if (Q_UNLIKELY(count > m_stackSize - m_stackTop))
            stackTooSmall();
    }
    [[noreturn]] void stackTooSmall() const;
    ESValue *stack() const { return m_stack.get(); }
    int stackSize() const { return m_stackSize; }
    int stackTop() const { return m_stackTop; }
    void setStackTop(int top) { m_stackTop = top; }

    // --- Registers and standard objects ----------------------------------------
    ESValue &accumulator() { return m_accumulator; }
    ESValue &scratch() { return m_scratch; }
    ESObject *scopeChain() const { return m_scopeChain; }
    void setScopeChain(ESObject *cell) { m_scopeChain = cell; }
    ESObject *thisObject() const { return m_this; }
    void setThisObject(ESObject *object) { m_this = object; }
    ESValue *argumentBase() const { return m_argumentBase; }
    int argumentCount() const { return m_argumentCount; }
    int currentLine() const { return m_currentLine; }
    void setCurrentLine(int line) { m_currentLine = line; }
    const QString &sourceText() const { return m_sourceText; }
    const QString &fileName() const { return m_fileName; }

    ESObject *objectPrototype() const { return m_objectPrototype; }
    ESObject *functionPrototype() const { return m_functionPrototype; }
    ESObject *stringPrototype() const { return m_stringPrototype; }
    ESObject *numberPrototype() const { return m_numberPrototype; }
    ESObject *booleanPrototype() const { return m_booleanPrototype; }
    ESObject *arrayPrototype() const { return m_arrayPrototype; }
    ESObject *datePrototype() const { return m_datePrototype; }
    ESObject *globalObject() const { return m_globalObject; }

    ESClass *globalClass() const { return m_globalClass.get(); }
    ESClass *arrayClass() const { return m_arrayClass.get(); }
    ESClass *functionClass() const { return m_functionClass.get(); }
    ESClass *errorClass() const { return m_errorClass.get(); }
    ESClass *evalErrorClass() const { return m_evalErrorClass.get(); }
    ESClass *numberClass() const { return m_numberClass.get(); }
    ESClass *stringClass() const { return m_stringClass.get(); }
    ESClass *booleanClass() const { return m_booleanClass.get(); }
    ESClass *referenceErrorClass() const { return m_referenceErrorClass.get(); }
    ESClass *rangeErrorClass() const { return m_rangeErrorClass.get(); }
    ESClass *syntaxErrorClass() const { return m_syntaxErrorClass.get(); }
    ESClass *typeErrorClass() const { return m_typeErrorClass.get(); }
    ESClass *dateClass() const { return m_dateClass.get(); }
    ESClass *objectClass() const { return m_objectClass.get(); }
    ESClass *mathClass() const { return m_mathClass.get(); }
    ESClass *activationClass() const { return m_activationClass.get(); }
    ESClass *nativeClass(ESNativeKind kind) const;

    // --- Natives' side of set-up (defined with the native classes) --------------
    // A new instance of the kind's class.
    static std::unique_ptr<ESClass> createNativeClass(ESNativeKind kind);
    // Installs the kind's constructor, prototype methods or global functions.
    void installNative(ESNativeKind kind);
    // The constructor and prototype object kept by an error kind's class.
    ESObject *errorConstructor(ESNativeKind errorKind) const;
    ESObject *errorPrototype(ESNativeKind errorKind) const;

private:
    friend ESContext *initializeContext(ESContext *context);
    friend class ESCompiler;

    void callScriptFunction(ESObject *function, ESObject *thisObject, int argumentCount);
    // A point between two instructions where every live value is on the
    // value stack, in a register, in a running call's frame or in an object,
    // so unreachable objects and texts may go.
    void safePoint()
    {
        if (Q_UNLIKELY(m_stringBytes + m_objectsMade * ObjectCost > m_byteBudget
                       || m_objectsMade > m_objectBudget)
            && m_nativeCallbacks == 0 && m_evaluateDepth > 0)
            collectGarbage();
    }
    void collectGarbage();
    void collectAfterEvaluation(const ESValue &completion);
    void freeFunctionRecord(ESFunction *record);
    // What a script function's call saved of its caller, and the function
    // itself (its code runs while the frame lives), linked from the
    // innermost call out, so that the collector sees them.
    struct CallFrame
    {
        ESObject *function;
        ESObject *savedThis;
        ESObject *savedScope;
        CallFrame *caller;
    };
    friend class ESRoot;
    // Counts the running frames of native code (builtins, and host code that
    // calls into scripts): such a frame may hold objects and tag-4 values in
    // its own variables, out of the collector's sight.
    struct NativeCallback
    {
        explicit NativeCallback(ESContext *context) : m_context(context)
        {
            ++context->m_nativeCallbacks;
        }
        ~NativeCallback() { --m_context->m_nativeCallbacks; }
        ESContext *m_context;
    };
    void enterCall();
    void leaveCall() { --m_callDepth; }
    friend struct ESCallDepthGuard;

    ESValue m_accumulator;
    ESValue m_scratch;
    struct StackDeleter
    {
        void operator()(ESValue *stack) const;
    };
    std::unique_ptr<ESValue[], StackDeleter> m_stack;
    int m_stackSize = 0;
    int m_stackTop = 0;
    ESObject *m_scopeChain = nullptr;
    ESObject *m_objectPrototype = nullptr;
    ESObject *m_functionPrototype = nullptr;
    ESObject *m_stringPrototype = nullptr;
    ESObject *m_numberPrototype = nullptr;
    ESObject *m_booleanPrototype = nullptr;
    ESObject *m_arrayPrototype = nullptr;
    ESObject *m_datePrototype = nullptr;
    ESObject *m_globalObject = nullptr;
    ESObject *m_this = nullptr;
    ESValue *m_argumentBase = nullptr;
    int m_argumentCount = 0;
    std::unique_ptr<ESClass> m_globalClass;
    std::unique_ptr<ESClass> m_arrayClass;
    std::unique_ptr<ESClass> m_functionClass;
    std::unique_ptr<ESClass> m_errorClass;
    std::unique_ptr<ESClass> m_evalErrorClass;
    std::unique_ptr<ESClass> m_numberClass;
    std::unique_ptr<ESClass> m_stringClass;
    std::unique_ptr<ESClass> m_booleanClass;
    std::unique_ptr<ESClass> m_referenceErrorClass;
    std::unique_ptr<ESClass> m_rangeErrorClass;
    std::unique_ptr<ESClass> m_syntaxErrorClass;
    std::unique_ptr<ESClass> m_typeErrorClass;
    std::unique_ptr<ESClass> m_dateClass;
    std::unique_ptr<ESClass> m_objectClass;
    std::unique_ptr<ESClass> m_mathClass;
    std::unique_ptr<ESClass> m_activationClass;
    ESObject *m_freeObjects = nullptr;
    int m_currentLine = 0;
    QString m_sourceText;
    QString m_fileName;
    // The templates of the text being compiled (see ESCode::group), and
    // those of texts that were parsed and never compiled, kept with the
    // context.
    ESCodeGroupHold m_compileGroup;
    std::vector<ESCodeGroupHold> m_parsedGroups;

    // Storage behind the lists above: object records in blocks of 64, function
    // records and tag-4 texts, all freed with the context. The collector
    // sweeps the records block by block, in address order.
    static constexpr int ObjectBlockSize = 64;
    std::vector<std::unique_ptr<ESObject[]>> m_objectBlocks;
    // The records made while the context was set up: roots of every
    // collection while they are in use.
    std::vector<ESObject *> m_permanentObjects;
    std::deque<ESFunction> m_functions;
    // Texts of tag-4 values. Those below m_stringFloor were made while the
    // context was set up and stay; the others are collected when unreachable.
    // Their holders come in blocks and a collected one is emptied and reused,
    // so that making a text costs one allocation (its characters), not two.
    // A block is aligned to its size and keeps a mark per holder, so the
    // collector finds a text's mark from its address alone.
    struct alignas(8192) TextBlock
    {
        static constexpr size_t Count = 8192 / (sizeof(QString) + 1);
        QString texts[Count];
        bool marks[Count] = {};
        static bool &markOf(const QString *text)
        {
            auto *block = reinterpret_cast<TextBlock *>(quintptr(text) & ~quintptr(alignof(TextBlock) - 1));
            return block->marks[text - block->texts];
        }
    };
    static_assert(sizeof(TextBlock) == alignof(TextBlock), "a text's block is found by its address");
    std::vector<QString *> m_strings;
    std::vector<std::unique_ptr<TextBlock>> m_stringBlocks;
    size_t m_stringBlockUsed = 0; // holders handed out of the last block
    std::vector<QString *> m_freeStrings;
    size_t m_stringFloor = 0;
    qint64 m_stringBytes = 0; // made since the last collection
    // What a record costs the collector to count: the record and room for a
    // few properties. Objects and texts made are weighed together against
    // the live heap (see collectGarbage).
    static constexpr qint64 ObjectCost = qint64(sizeof(ESObject)) + 64;
    static constexpr qint64 MinimumByteBudget = 1024 * 1024;
    qint64 m_byteBudget = MinimumByteBudget;
    int m_nativeCallbacks = 0;
    int m_evaluateDepth = 0;
    // The collector's state (see safePoint).
    CallFrame *m_frames = nullptr;
    ESRoot *m_roots = nullptr;
    std::vector<ESFunction *> m_freeFunctions;
    // The collector's work lists, kept between collections with their room.
    std::vector<ESObject *> m_markStack;
    // Until initializeContext ends, every record made is permanent.
    bool m_settingUp = true;
    ESValue m_lastCompletion;
    qint64 m_objectsMade = 0; // since the last collection
    // Only a collection interval set by the host counts objects alone.
    qint64 m_objectBudget = std::numeric_limits<qint64>::max();
    qint64 m_collectionInterval = -1;
    bool m_collectsAfterEvaluation = true;
    size_t m_objectsInUse = 0;
    quint64 m_collections = 0;
    // Function records made with a scope chain so far: a call during which
    // none was made left no reference to its activation behind.
    quint64 m_scopeCaptures = 0;
    // Guards the native stack against unbounded script recursion, which the
    // value stack alone would not stop in time.
    const char *m_nativeStackBase = nullptr;
    int m_callDepth = 0;
};

// Completes a context (or a new plain one when given null) and returns it.
ESContext *initializeContext(ESContext *context);
