# SQLite, which keeps the library memory: Debian's libsqlite3 on Linux; for
# Windows, compiled here from the amalgamation of Debian's source package.
# Target: sqlite_library.
add_library(sqlite_library INTERFACE)
if(CMAKE_CROSSCOMPILING)
    # scripts/build_windows_sqlite.sh makes sqlite3.c at configure time; its
    # cache outside the build tree (TESSARIN_SQLITE_CACHE, by default
    # ~/.cache/tessarin/windows-sqlite) makes later runs take seconds.
    enable_language(C)
    set(TESSARIN_WINDOWS_SQLITE_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/build_windows_sqlite.sh)
    set(TESSARIN_WINDOWS_SQLITE_BUILT ${CMAKE_BINARY_DIR}/windows-sqlite)
    message(STATUS "Windows SQLite: scripts/build_windows_sqlite.sh")
    execute_process(
        COMMAND bash ${TESSARIN_WINDOWS_SQLITE_SCRIPT} ${TESSARIN_WINDOWS_SQLITE_BUILT}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "scripts/build_windows_sqlite.sh failed")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSARIN_WINDOWS_SQLITE_SCRIPT})

    # SQLite's own code, not ours: none of the project's warning options.
    add_library(sqlite3_static STATIC ${TESSARIN_WINDOWS_SQLITE_BUILT}/sqlite3.c)
    target_compile_options(sqlite3_static PRIVATE -w)
    # Serialized by default, so threads may share a connection; no extension
    # loaded from a DLL; double-quoted strings are identifiers only.
    target_compile_definitions(sqlite3_static PRIVATE
        SQLITE_THREADSAFE=1
        SQLITE_OMIT_LOAD_EXTENSION
        SQLITE_DQS=0)
    target_include_directories(sqlite3_static SYSTEM INTERFACE ${TESSARIN_WINDOWS_SQLITE_BUILT})
    target_link_libraries(sqlite_library INTERFACE sqlite3_static)

    # Its notice, for the Windows packages.
    set(TESSARIN_WINDOWS_SQLITE_NOTICES
        ${TESSARIN_WINDOWS_SQLITE_BUILT}/sqlite-README.txt
        ${TESSARIN_WINDOWS_SQLITE_BUILT}/sqlite-copyright.txt)
else()
    find_package(SQLite3 REQUIRED)
    target_link_libraries(sqlite_library INTERFACE SQLite::SQLite3)
endif()
