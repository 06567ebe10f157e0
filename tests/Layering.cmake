# The layers, kept by the build: fails when a file includes a header of a layer above its own,
# when a file outside a ui/ folder includes one inside, or when a Qt-free file includes Qt (by a
# <QClass> or a lowercase <qheader.h>). Run as: cmake -DSOURCE_DIR=<src> -P Layering.cmake
#
#   platform          -> platform
#   app               -> app, platform
#   prompt            -> prompt, platform
#   restore           -> restore, app, prompt, platform
#   prompt/ui         -> the above of prompt, Qt
#   restore/ui        -> everything, Qt
set(allowed_platform platform)
set(allowed_app app platform)
set(allowed_prompt prompt platform)
set(allowed_restore restore app prompt platform)
set(allowed_prompt_ui prompt platform)
set(allowed_restore_ui restore app prompt platform)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h.in)
set(faults "")
foreach(source ${sources})
    if(source STREQUAL "main.cpp")
        continue()
    endif()
    string(REGEX MATCH "^[a-z]+" layer ${source})
    set(qt_allowed OFF)
    if(source MATCHES "^[a-z]+/ui/")
        set(layer "${layer}_ui")
        set(qt_allowed ON)
    endif()
    if(NOT DEFINED allowed_${layer})
        list(APPEND faults "${source}: in no known layer")
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include ")
    foreach(line ${includes})
        if(line MATCHES "^#include \"([a-z]+)/")
            set(target ${CMAKE_MATCH_1})
            list(FIND allowed_${layer} ${target} found)
            if(found EQUAL -1 AND NOT source MATCHES "^${target}/")
                list(APPEND faults "${source}: ${line} (layer ${layer} may include: ${allowed_${layer}})")
            elseif(line MATCHES "^#include \"[a-z]+/ui/" AND NOT qt_allowed)
                list(APPEND faults "${source}: ${line} (a ui/ header outside a ui/ folder)")
            endif()
        elseif(line MATCHES "^#include <(Q|q[a-z0-9_]*\\.h>)" AND NOT qt_allowed)
            list(APPEND faults "${source}: ${line} (Qt outside a ui/ folder)")
        endif()
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Layering broken:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "layering: ${count} files, each within its layer")
