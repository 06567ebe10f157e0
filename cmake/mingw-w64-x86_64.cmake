# Cross build of obnova and its tests for 64-bit Windows with Debian's MinGW-w64 (POSIX threads);
# CTest runs the results under Wine. The Qt user interface needs Qt for Windows on
# CMAKE_PREFIX_PATH (scripts/build-windows unpacks it) and QT_HOST_PATH=/usr for the host tools;
# without it configure with -DOBNOVA_GUI=OFF for the Qt-free part alone.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Qt's CMake packages live outside the MinGW root.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# The compiler's own runtime goes into each program; Qt's DLLs bring their copy for themselves.
# winpthread too, so that the Qt-free programs stand alone: -static takes each library as an
# archive where there is one (Qt's DLLs are still linked through their import libraries), and
# only the objects used; --whole-archive would bring winpthread's own version resource too, which
# names a program "POSIX WinThreads for Windows" in Explorer and Task Manager.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(OBNOVA_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/bin NO_CMAKE_FIND_ROOT_PATH)
if(OBNOVA_WINE)
    # Through a script that hands on the program's words once it has ended (cmake/wine-run.sh).
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${OBNOVA_WINE})
endif()
