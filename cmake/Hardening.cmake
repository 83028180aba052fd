# The distribution's hardening flags, as dpkg-buildflags gives them with every
# hardening feature on: fortified functions, stack protector, relro and
# bind-now. Its optimisation, debug and path-mapping flags are left to the
# build type.
find_program(TESSARIN_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TESSARIN_DPKG_BUILDFLAGS)
    return()
endif()

function(tessarin_buildflags variable out)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${TESSARIN_DPKG_BUILDFLAGS} --get ${variable}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g|O|ffile-prefix-map=|fdebug-prefix-map=)")
    set(${out} ${flags} PARENT_SCOPE)
endfunction()

tessarin_buildflags(CPPFLAGS hardening_cppflags)
tessarin_buildflags(CXXFLAGS hardening_cxxflags)
tessarin_buildflags(LDFLAGS hardening_ldflags)
# glibc's fortified functions need optimisation and warn without it.
list(TRANSFORM hardening_cppflags REPLACE "^(-D_FORTIFY_SOURCE=.*)$"
     "$<$<NOT:$<CONFIG:Debug>>:\\1>")
add_compile_options(${hardening_cppflags} ${hardening_cxxflags})
add_link_options(${hardening_ldflags})
message(STATUS "Hardening: ${hardening_cppflags} ${hardening_cxxflags} ${hardening_ldflags}")
