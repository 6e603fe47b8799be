# DOS images: assembly, or (the test probes KEYTEST.COM and MPROBE.COM)
# C++ compiled by g++ for 16-bit real mode (386 instructions), linked by a
# linker script into a flat image.
set(KEYQUILL_DOS_FLAGS
    -m16 -march=i386 -std=c++20 -Os -mregparm=3 -fomit-frame-pointer
    -mpreferred-stack-boundary=2 -ffreestanding -fno-exceptions -fno-rtti -fno-pic
    -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-use-cxa-atexit
    -ffunction-sections -fdata-sections -fno-stack-protector -Wall -Wextra)
if(KEYQUILL_WERROR)
    list(APPEND KEYQUILL_DOS_FLAGS -Werror)
endif()

# keyquill_dos_image(NAME <target> OUTPUT <file> SCRIPT <ld script>
#                    SOURCES <files...> [INCLUDES <dirs...>] [NO_ENTRY])
# Builds <file> in build/dos. The C++ images' entry (the test probes') is
# added unless NO_ENTRY is given.
function(keyquill_dos_image)
    cmake_parse_arguments(D "NO_ENTRY" "NAME;OUTPUT;SCRIPT" "SOURCES;INCLUDES" ${ARGN})
    set(sources ${D_SOURCES})
    if(NOT D_NO_ENTRY)
        list(APPEND sources ${CMAKE_SOURCE_DIR}/platform/dos/entry.S)
    endif()
    add_library(${D_NAME}_objects OBJECT ${sources})
    target_compile_options(${D_NAME}_objects PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:${KEYQUILL_DOS_FLAGS}> $<$<COMPILE_LANGUAGE:ASM>:-m16 $<$<BOOL:${KEYQUILL_WERROR}>:-Wa,--fatal-warnings>>)
    target_include_directories(${D_NAME}_objects PRIVATE
        ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform ${D_INCLUDES})
    set(out ${KEYQUILL_DOS_DIR}/${D_OUTPUT})
    add_custom_command(
        OUTPUT ${out}
        # ld drops unused sections only when it writes ELF, so link to ELF
        # and flatten that (the script's OUTPUT_FORMAT(binary) is overridden).
        COMMAND ld -m elf_i386 --gc-sections --no-warn-rwx-segments -z noexecstack --oformat elf32-i386 -T ${D_SCRIPT} -Map ${out}.map
                -o ${out}.elf $<TARGET_OBJECTS:${D_NAME}_objects>
        COMMAND objcopy -O binary ${out}.elf ${out}
        DEPENDS ${D_NAME}_objects $<TARGET_OBJECTS:${D_NAME}_objects> ${D_SCRIPT}
        COMMAND_EXPAND_LISTS
        COMMENT "Linking ${D_OUTPUT}")
    add_custom_target(${D_NAME} ALL DEPENDS ${out})
endfunction()
