# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads) and the Qt built by
# scripts/windows/build-qt.sh. QUORVEL_QT_PREFIX names that Qt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT QUORVEL_QT_PREFIX AND DEFINED ENV{QUORVEL_QT_PREFIX})
    set(QUORVEL_QT_PREFIX "$ENV{QUORVEL_QT_PREFIX}")
endif()
if(NOT QUORVEL_QT_PREFIX)
    message(FATAL_ERROR "Set QUORVEL_QT_PREFIX to the Qt for Windows (scripts/windows/build-qt.sh)")
endif()
# Try-compiles run with their own cache: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_QT_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${QUORVEL_QT_PREFIX}" "${CMAKE_CURRENT_LIST_DIR}")
set(CMAKE_PREFIX_PATH "${QUORVEL_QT_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)


# The MinGW runtime stays in DLLs, shared with Qt's own: one C++ runtime in the process, so an
# exception or allocation may cross between Qt and the program. scripts/windows/env.sh copies the
# DLLs beside the programs.

# The tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/wine-run.sh")
