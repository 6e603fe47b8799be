# Host builds come in two flavours within one configure:
#   - programs and benches (build/bin): optimised, never sanitized, as shipped;
#   - tests: the sanitizers when KEYQUILL_SANITIZE is on.
# Tests link keyquill_host_flags; programs keyquill_host_release_flags; DOS
# objects neither.
add_library(keyquill_host_release_flags INTERFACE)
target_compile_options(keyquill_host_release_flags INTERFACE -Wall -Wextra -O2 -g)

add_library(keyquill_host_flags INTERFACE)
target_compile_options(keyquill_host_flags INTERFACE -Wall -Wextra -O1 -g)
if(KEYQUILL_WERROR)
    target_compile_options(keyquill_host_release_flags INTERFACE -Werror)
    target_compile_options(keyquill_host_flags INTERFACE -Werror)
endif()
if(KEYQUILL_SANITIZE)
    target_compile_options(keyquill_host_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(keyquill_host_flags INTERFACE -fsanitize=address,undefined)
endif()

# Libraries of pure logic add themselves here. `name` is the optimised one
# that programs link; every unit test links the checked twins, listed in
# KEYQUILL_HOST_LIBS (the same targets when the sanitizers are off).
set_property(GLOBAL PROPERTY KEYQUILL_HOST_LIBS "")
set_property(GLOBAL PROPERTY KEYQUILL_HOST_LIBRARY_NAMES "")
function(keyquill_host_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC keyquill_host_release_flags)
    set_property(GLOBAL APPEND PROPERTY KEYQUILL_HOST_LIBRARY_NAMES ${name})
    if(KEYQUILL_SANITIZE)
        add_library(${name}_checked STATIC ${ARGN})
        target_link_libraries(${name}_checked PUBLIC keyquill_host_flags)
        target_include_directories(${name}_checked PUBLIC ${CMAKE_SOURCE_DIR})
        set_property(GLOBAL APPEND PROPERTY KEYQUILL_HOST_LIBS ${name}_checked)
    else()
        set_property(GLOBAL APPEND PROPERTY KEYQUILL_HOST_LIBS ${name})
    endif()
endfunction()

# Called once every folder is read: each checked twin takes the include
# folders, definitions and library links its folder gave the optimised one,
# twins for twins.
function(keyquill_mirror_checked_twins)
    if(NOT KEYQUILL_SANITIZE)
        return()
    endif()
    get_property(names GLOBAL PROPERTY KEYQUILL_HOST_LIBRARY_NAMES)
    foreach(name ${names})
        get_target_property(dirs ${name} INTERFACE_INCLUDE_DIRECTORIES)
        if(dirs)
            target_include_directories(${name}_checked PUBLIC ${dirs})
        endif()
        get_target_property(definitions ${name} INTERFACE_COMPILE_DEFINITIONS)
        if(definitions)
            target_compile_definitions(${name}_checked PUBLIC ${definitions})
        endif()
        get_target_property(links ${name} INTERFACE_LINK_LIBRARIES)
        foreach(link ${links})
            if(link STREQUAL "keyquill_host_release_flags")
                continue()
            endif()
            list(FIND names ${link} at)
            if(at GREATER -1)
                set(link ${link}_checked)
            endif()
            target_link_libraries(${name}_checked PUBLIC ${link})
        endforeach()
    endforeach()
endfunction()

# A host program in build/bin, on the POSIX service layer, optimised.
function(keyquill_host_program name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE keyquill_host_main keyquill_host_platform keyquill_host_release_flags)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEYQUILL_BIN_DIR})
endfunction()
