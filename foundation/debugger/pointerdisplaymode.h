// How a builder asks the debugger to report a pointer or an array: the
// answers to VariableListBuilder's display-mode questions.
#pragma once

namespace PointerDisplayMode {

enum Mode : int {
    // The engine's own way: a pointer's value, an array as one aggregate value.
    Default = 0,
    // The pointer's value, expandable to the object it points to.
    Value = 1,
    // A number of elements (the count the builder gave back).
    Array = 2,
    // A character pointer or array read as a null-terminated string.
    String = 3,
};

} // namespace PointerDisplayMode
