# The header-only libraries from Debian: nlohmann/json for FFprobe's JSON and
# the command-line program's, CLI11 for its arguments.
# The Windows build may not search the system's /usr/include (the mingw
# toolchain keeps its look-ups to its own root), so it gets a staged include
# folder that holds these headers alone.
set(TESSARIN_STAGED_HEADERS ${CMAKE_BINARY_DIR}/header-libraries)

# header_library(TARGET FOLDER HEADER DEBIAN_PACKAGE PACKAGE VERSION IMPORTED):
# TARGET, an interface library for FOLDER/HEADER under TESSARIN_<FOLDER>_INCLUDE
# (default /usr/include), from find_package(PACKAGE VERSION)'s IMPORTED
# target, or staged when cross-compiling.
function(header_library target folder header debian_package package version imported)
    string(TOUPPER ${folder} name)
    set(TESSARIN_${name}_INCLUDE /usr/include CACHE PATH "Where ${folder}/${header} lies")
    set(include ${TESSARIN_${name}_INCLUDE})
    if(NOT EXISTS ${include}/${folder}/${header})
        message(FATAL_ERROR "${folder}/${header} is missing: run scripts/setup.sh (${debian_package})")
    endif()
    add_library(${target} INTERFACE)
    if(CMAKE_CROSSCOMPILING)
        file(COPY ${include}/${folder} DESTINATION ${TESSARIN_STAGED_HEADERS})
        target_include_directories(${target} SYSTEM INTERFACE ${TESSARIN_STAGED_HEADERS})
    else()
        find_package(${package} ${version} REQUIRED)
        target_link_libraries(${target} INTERFACE ${imported})
    endif()
endfunction()

header_library(json_headers nlohmann json.hpp nlohmann-json3-dev
               nlohmann_json 3.11 nlohmann_json::nlohmann_json)
header_library(cli11_headers CLI CLI.hpp libcli11-dev CLI11 2.1 CLI11::CLI11)
