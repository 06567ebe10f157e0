# Cross build of the Qt-free libraries and their tests for 64-bit Windows with Debian's
# MinGW-w64 (POSIX threads); CTest runs the results under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# No MinGW runtime DLLs to carry around: every program stands alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(OBNOVA_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/bin NO_CMAKE_FIND_ROOT_PATH)
if(OBNOVA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${OBNOVA_WINE})
endif()
set(OBNOVA_GUI OFF CACHE BOOL "" FORCE)
