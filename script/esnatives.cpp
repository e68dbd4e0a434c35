// The natives' side of setting up a context: which class implements each
// standard kind, and how each kind is installed.
#include "script/escontext.h"
#include "script/esnativearray.h"
#include "script/esnativeboolean.h"
#include "script/esnativedate.h"
#include "script/esnativeerror.h"
#include "script/esnativefunction.h"
#include "script/esnativeglobal.h"
#include "script/esnativemath.h"
#include "script/esnativenumber.h"
#include "script/esnativeobject.h"
#include "script/esnativestring.h"

// Makes a new implementation object for the kind and hands its ownership to the caller. The type
// chosen here must match the cast for the same kind in installNative and errorKindClass, as
// neither checks it at run time.
std::unique_ptr<ESClass> ESContext::createNativeClass(ESNativeKind kind)
{
    switch (kind) {
    case ESNativeKind::Object: return std::make_unique<ESNativeObject>();
    case ESNativeKind::Boolean: return std::make_unique<ESNativeBoolean>();
    case ESNativeKind::Array: return std::make_unique<ESNativeArray>();
    case ESNativeKind::Global: return std::make_unique<ESNativeGlobal>();
    case ESNativeKind::Error: return std::make_unique<ESNativeError>();
    case ESNativeKind::RangeError: return std::make_unique<ESNativeRangeError>();
    case ESNativeKind::ReferenceError: return std::make_unique<ESNativeReferenceError>();
    case ESNativeKind::SyntaxError: return std::make_unique<ESNativeSyntaxError>();
    case ESNativeKind::TypeError: return std::make_unique<ESNativeTypeError>();
    case ESNativeKind::EvalError: return std::make_unique<ESNativeEvalError>();
    case ESNativeKind::Number: return std::make_unique<ESNativeNumber>();
    case ESNativeKind::Math: return std::make_unique<ESNativeMath>();
    case ESNativeKind::String: return std::make_unique<ESNativeString>();
    case ESNativeKind::Function: return std::make_unique<ESNativeFunction>();
    case ESNativeKind::Date: return std::make_unique<ESNativeDate>();
    }
    // Reached only with a value outside the cases above. The switch has no default, so that
    // compilers can warn when a new kind is added without a case.
    throw ESFatalError("unknown native kind");
}

void ESContext::installNative(ESNativeKind kind)
{
    // install is called on the concrete type, so the class pointer must be cast back to the type
    // that createNativeClass chose for this kind.
    ESClass *cls = nativeClass(kind);
    switch (kind) {
    case ESNativeKind::Object: static_cast<ESNativeObject *>(cls)->install(this); return;
    case ESNativeKind::Boolean: static_cast<ESNativeBoolean *>(cls)->install(this); return;
    case ESNativeKind::Array: static_cast<ESNativeArray *>(cls)->install(this); return;
    case ESNativeKind::Global: static_cast<ESNativeGlobal *>(cls)->install(this); return;
    // The six error kinds share one cast, which is valid only as long as their classes derive from
    // ESNativeError.
    case ESNativeKind::Error:
    case ESNativeKind::RangeError:
    case ESNativeKind::ReferenceError:
    case ESNativeKind::SyntaxError:
    case ESNativeKind::TypeError:
    case ESNativeKind::EvalError: static_cast<ESNativeError *>(cls)->install(this); return;
    case ESNativeKind::Number: static_cast<ESNativeNumber *>(cls)->install(this); return;
    case ESNativeKind::Math: static_cast<ESNativeMath *>(cls)->install(this); return;
    case ESNativeKind::String: static_cast<ESNativeString *>(cls)->install(this); return;
    case ESNativeKind::Function: static_cast<ESNativeFunction *>(cls)->install(this); return;
    case ESNativeKind::Date: static_cast<ESNativeDate *>(cls)->install(this); return;
    }
}

// Gives the class behind an error kind, or null for the other kinds. The check has to come before
// the cast: treating, say, the Number class as an ESNativeError would be undefined behaviour.
static ESNativeError *errorKindClass(const ESContext *cx, ESNativeKind errorKind)
{
    switch (errorKind) {
    case ESNativeKind::Error:
    case ESNativeKind::RangeError:
    case ESNativeKind::ReferenceError:
    case ESNativeKind::SyntaxError:
    case ESNativeKind::TypeError:
    case ESNativeKind::EvalError: return static_cast<ESNativeError *>(cx->nativeClass(errorKind));
    default: return nullptr;
    }
}

// Null when errorKind is not one of the error kinds, so a caller that passes an arbitrary kind
// must test the result.
ESObject *ESContext::errorConstructor(ESNativeKind errorKind) const
{
    ESNativeError *cls = errorKindClass(this, errorKind);
    return cls ? cls->constructorObject() : nullptr;
}

// Follows the same rule as errorConstructor: ESNativeKind::TypeError gives that class's prototype
// object, ESNativeKind::Math gives null.
ESObject *ESContext::errorPrototype(ESNativeKind errorKind) const
{
    ESNativeError *cls = errorKindClass(this, errorKind);
    return cls ? cls->prototypeObject() : nullptr;
}
