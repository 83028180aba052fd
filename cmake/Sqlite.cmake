# SQLite, which keeps the library memory: Debian's libsqlite3 on Linux.
# Target: sqlite_library.
add_library(sqlite_library INTERFACE)
if(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "SQLite for Windows is not built yet")
else()
    find_package(SQLite3 REQUIRED)
    target_link_libraries(sqlite_library INTERFACE SQLite::SQLite3)
endif()
