# The distribution's hardening for the builds we ship: fortified libc calls,
# the stack protector, full RELRO with immediate binding and PIE, exactly as
# dpkg-buildflags gives them with every hardening feature on (it adds nothing
# for PIE where the compiler makes PIE anyway, as Debian's does). Its -O2 and
# -g come before the build type's own flags, which therefore still decide.
#
# Left out: sanitizer and fuzzing builds, which are never shipped (fortified
# calls get in the way of the sanitizers' interceptors), and unoptimised
# builds, where _FORTIFY_SOURCE only warns. Where dpkg-buildflags is missing
# (not a Debian system) the build goes on with the compiler's defaults.
option(QUILLMERE_HARDENING "Build with the distribution's hardening flags, from dpkg-buildflags" ON)

function(quillmere_apply_distribution_hardening)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
    if(NOT QUILLMERE_HARDENING OR QUILLMERE_SANITIZE OR QUILLMERE_FUZZ OR build_type STREQUAL "DEBUG")
        return()
    endif()
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        message(STATUS "dpkg-buildflags not found: building without the distribution's hardening flags")
        return()
    endif()
    # Only the hardening: the reproducible-build feature would map the folder
    # cmake runs in out of the debug information.
    set(flags "")
    foreach(name CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
                    ${DPKG_BUILDFLAGS} --get ${name}
            OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "dpkg-buildflags --get ${name} failed")
        endif()
        set(${name} "${value}")
    endforeach()
    message(STATUS "Hardening from dpkg-buildflags: ${CPPFLAGS} ${CXXFLAGS} ${LDFLAGS}")
    set(CMAKE_C_FLAGS "${CPPFLAGS} ${CFLAGS} ${CMAKE_C_FLAGS}" PARENT_SCOPE)
    set(CMAKE_CXX_FLAGS "${CPPFLAGS} ${CXXFLAGS} ${CMAKE_CXX_FLAGS}" PARENT_SCOPE)
    foreach(kind EXE SHARED MODULE)
        set(CMAKE_${kind}_LINKER_FLAGS "${LDFLAGS} ${CMAKE_${kind}_LINKER_FLAGS}" PARENT_SCOPE)
    endforeach()
    set(QUILLMERE_HARDENED ON PARENT_SCOPE)
endfunction()
set(QUILLMERE_HARDENED OFF)
quillmere_apply_distribution_hardening()
