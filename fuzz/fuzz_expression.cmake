# Under libFuzzer only the expression evaluator is compiled into the target,
# instrumented, instead of linking the whole library.
set(FUZZ_SOURCES
    foundation/expression/basetype.cpp
    foundation/expression/cstylelexer.cpp
    foundation/expression/expression.cpp
    foundation/expression/expressionparser.cpp
    foundation/expression/expressionvalue.cpp
    foundation/expression/lexer.cpp
    foundation/expression/simpleexpressionparser.cpp
)
