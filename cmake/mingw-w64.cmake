# Cross build for 64-bit Windows with Debian's mingw-w64. The posix thread
# model is the one whose C++ runtime has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSARIN_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSARIN_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSARIN_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSARIN_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSARIN_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without the runtime linked in, an .exe needs DLLs that are not beside it
# and, under Wine, silently fails to start.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs, gtest discovery and ctest run the .exe files under Wine.
# The project replaces this with scripts/wine, which keeps a private prefix.
find_program(TESSARIN_WINE_PROGRAM wine)
if(TESSARIN_WINE_PROGRAM)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSARIN_WINE_PROGRAM})
endif()
