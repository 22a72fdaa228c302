# The strictness the program's own code is held to, on top of -Wall -Wextra: linked PRIVATE by each target
# built from src/, so tests, benchmarks and fuzzers are free to take shortcuts.
add_library(quipstack_strict INTERFACE)
target_compile_options(quipstack_strict INTERFACE
    -Wshadow
    -Wold-style-cast
    -Wnon-virtual-dtor
    -Woverloaded-virtual
)
# Every conversion between bytes and text says which encoding it means.
target_compile_definitions(quipstack_strict INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
)
