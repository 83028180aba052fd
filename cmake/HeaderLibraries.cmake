# The header-only libraries from Debian: nlohmann/json for FFprobe's JSON and
# the command-line program's, CLI11 for its arguments.
# The Windows build may not search the system's /usr/include (the mingw
# toolchain keeps its look-ups to its own root), so it gets a staged include
# folder that holds these headers alone.
set(TESSARIN_JSON_INCLUDE /usr/include CACHE PATH "Where nlohmann/json.hpp lies")
if(NOT EXISTS ${TESSARIN_JSON_INCLUDE}/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp is missing: run scripts/setup.sh (nlohmann-json3-dev)")
endif()
add_library(json_headers INTERFACE)
if(CMAKE_CROSSCOMPILING)
    set(staged ${CMAKE_BINARY_DIR}/header-libraries)
    file(COPY ${TESSARIN_JSON_INCLUDE}/nlohmann DESTINATION ${staged})
    target_include_directories(json_headers SYSTEM INTERFACE ${staged})
else()
    find_package(nlohmann_json 3.11 REQUIRED)
    target_link_libraries(json_headers INTERFACE nlohmann_json::nlohmann_json)
endif()

set(TESSARIN_CLI11_INCLUDE /usr/include CACHE PATH "Where CLI/CLI.hpp lies")
if(NOT EXISTS ${TESSARIN_CLI11_INCLUDE}/CLI/CLI.hpp)
    message(FATAL_ERROR "CLI/CLI.hpp is missing: run scripts/setup.sh (libcli11-dev)")
endif()
add_library(cli11_headers INTERFACE)
if(CMAKE_CROSSCOMPILING)
    file(COPY ${TESSARIN_CLI11_INCLUDE}/CLI DESTINATION ${staged})
    target_include_directories(cli11_headers SYSTEM INTERFACE ${staged})
else()
    find_package(CLI11 2.1 REQUIRED)
    target_link_libraries(cli11_headers INTERFACE CLI11::CLI11)
endif()
