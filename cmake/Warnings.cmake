# One place for the compiler's strictness; every target links it.
add_library(tessarin_warnings INTERFACE)
option(TESSARIN_WERROR "Treat warnings as errors" OFF)
target_compile_options(tessarin_warnings INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${TESSARIN_WERROR}>:-Werror>)
target_compile_definitions(tessarin_warnings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_NO_KEYWORDS)
