# Installs the build into a fresh prefix and checks what a user gets: a program folder with the
# executable, the White sheet and the icon, and on Linux a desktop entry that
# desktop-file-validate accepts and that starts the installed executable, with its icons.
#   cmake -DBUILD_DIR=... -DCONFIG=... -DPREFIX=... -DPROGRAM_DIR=... -DDATA_DIR=...
#         -DTARGET_SYSTEM=Linux|Windows|... [-DVALIDATE=desktop-file-validate]
#         -P check_install.cmake
# TARGET_SYSTEM is the system the build is for, which a cross build does not run this script on.

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "install check: ${text}")
endfunction()

function(expect_file path)
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
        fail("missing ${path}")
    endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    fail("cmake --install failed:\n${output}")
endif()

foreach(dir PROGRAM_DIR DATA_DIR)
    if(NOT IS_ABSOLUTE "${${dir}}")
        set(${dir} "${PREFIX}/${${dir}}")
    endif()
    get_filename_component(${dir} "${${dir}}" ABSOLUTE)
endforeach()

# The program folder.
if(TARGET_SYSTEM STREQUAL "Windows")
    set(executable "${PROGRAM_DIR}/quorvel.exe")
else()
    set(executable "${PROGRAM_DIR}/quorvel")
endif()
expect_file("${executable}")
expect_file("${PROGRAM_DIR}/Qss/qss.css")
expect_file("${PROGRAM_DIR}/Qss/icon/tag.ico")
# No data files come with an install: the program makes them at its first start.
foreach(data data.json path.json)
    if(EXISTS "${PROGRAM_DIR}/${data}")
        fail("the install brought ${data}; it must come from the user's first start")
    endif()
endforeach()

if(NOT TARGET_SYSTEM STREQUAL "Linux")
    message(STATUS "install check passed: ${PROGRAM_DIR}")
    return()
endif()

# The menu entry and its icons.
set(entry "${DATA_DIR}/applications/quorvel.desktop")
expect_file("${entry}")
expect_file("${DATA_DIR}/icons/hicolor/scalable/apps/quorvel.svg")
set(png "${DATA_DIR}/icons/hicolor/256x256/apps/quorvel.png")
expect_file("${png}")
# The PNG header: signature, IHDR, then the width and the height as 32-bit big-endian numbers.
file(READ "${png}" header LIMIT 24 HEX)
if(NOT header STREQUAL "89504e470d0a1a0a0000000d494844520000010000000100")
    fail("${png} is not a 256 x 256 PNG")
endif()

if(NOT VALIDATE)
    fail("desktop-file-validate not found (Debian: desktop-file-utils)")
endif()
execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    fail("desktop-file-validate rejects ${entry}:\n${output}")
endif()

file(STRINGS "${entry}" exec_lines REGEX "^Exec=")
file(STRINGS "${entry}" icon_lines REGEX "^Icon=")
set(quoted "${executable}")
foreach(special "\\" "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
endforeach()
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
if(NOT exec_lines STREQUAL "Exec=\"${quoted}\"")
    fail("the entry does not start ${executable}: ${exec_lines}")
endif()
if(NOT icon_lines STREQUAL "Icon=quorvel")
    fail("the entry's icon is not the installed one: ${icon_lines}")
endif()
message(STATUS "install check passed: ${PROGRAM_DIR}, ${entry}")
