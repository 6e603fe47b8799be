# Host builds: warnings, and the sanitizers when KEYQUILL_SANITIZE is on.
# Host targets link keyquill_host_flags; DOS objects never do.
add_library(keyquill_host_flags INTERFACE)
target_compile_options(keyquill_host_flags INTERFACE -Wall -Wextra -O1 -g)
if(KEYQUILL_SANITIZE)
    target_compile_options(keyquill_host_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(keyquill_host_flags INTERFACE -fsanitize=address,undefined)
endif()

# Libraries of pure logic add themselves here; every unit test links them all.
set_property(GLOBAL PROPERTY KEYQUILL_HOST_LIBS "")
function(keyquill_host_library name)
    add_library(${name} STATIC ${ARGN})
    target_link_libraries(${name} PUBLIC keyquill_host_flags)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY KEYQUILL_HOST_LIBS ${name})
endfunction()

# A host program in build/bin, on the POSIX service layer.
function(keyquill_host_program name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE keyquill_host_main keyquill_host_platform keyquill_host_flags)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KEYQUILL_BIN_DIR})
endfunction()
