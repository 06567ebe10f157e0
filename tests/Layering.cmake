# The layers, kept by the build: fails when a file includes a header of a layer above its own,
# when a file outside a ui/ folder includes one inside, when a Qt-free file includes Qt (by a
# <QClass> or a lowercase <qheader.h>), when a file outside platform/ includes a header of its
# posix/ or win32/ folders, or when a quoted header of src/ is not there, however the include is
# spelt (spaces around the #, a path relative to the file). Run as:
# cmake -DSOURCE_DIR=<src> -P Layering.cmake
#
#   platform          -> platform
#   app               -> app, platform
#   prompt            -> prompt, platform
#   restore/records   -> platform                        (the record files)
#   restore/verdict   -> restore/records, platform       (gbak's words, the header, the verdict)
#   restore/progress  -> restore/verdict, restore/records, platform
#   restore/texts     -> restore/progress, restore/verdict, restore/records, platform
#   restore/plan      -> restore/verdict, restore/records, app, platform
#   restore/steps     -> restore/plan, restore/texts, restore/progress, restore/verdict,
#                        restore/records, app, prompt, platform
#   restore/verify    -> restore/steps and what it may use
#   restore           -> every room of restore, app, prompt, platform
#   cli               -> cli, restore and every room of it, app, prompt, platform
#   prompt/ui         -> the above of prompt, Qt
#   restore/ui        -> everything, Qt
# A room of restore is a folder below it (restore/steps/ is restore_steps); a folder of restore
# that is no room is in no known layer.
set(allowed_platform platform)
set(allowed_app app platform)
set(allowed_prompt prompt platform)
set(allowed_restore_records platform)
set(allowed_restore_verdict restore_records platform)
set(allowed_restore_progress restore_verdict restore_records platform)
set(allowed_restore_texts restore_progress restore_verdict restore_records platform)
set(allowed_restore_plan restore_verdict restore_records app platform)
set(allowed_restore_steps restore_plan restore_texts restore_progress restore_verdict
    restore_records app prompt platform)
set(allowed_restore_verify restore_steps ${allowed_restore_steps})
set(allowed_restore restore_verify ${allowed_restore_verify})
set(allowed_cli cli restore ${allowed_restore})
set(allowed_prompt_ui prompt platform)
set(allowed_restore_ui restore ${allowed_restore})

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h.in)
# The layer a file of src/ belongs to: its first folder, with _ui for a ui/ folder below it, and
# for restore/ the room it stands in (restore_steps).
function(layer_of path out)
    string(REGEX MATCH "^[a-z0-9]+" first "${path}")
    if(path MATCHES "^[a-z0-9]+/ui/")
        set(first "${first}_ui")
    elseif(path MATCHES "^restore/([a-z0-9]+)/")
        set(first "restore_${CMAKE_MATCH_1}")
    endif()
    set(${out} "${first}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(source ${sources})
    if(source STREQUAL "main.cpp")
        continue()
    endif()
    layer_of("${source}" layer)
    set(qt_allowed OFF)
    if(layer MATCHES "_ui$")
        set(qt_allowed ON)
    endif()
    if(NOT DEFINED allowed_${layer})
        list(APPEND faults "${source}: in no known layer")
        continue()
    endif()
    get_filename_component(source_folder "${source}" DIRECTORY)
    # Whatever the preprocessor takes for an include: spaces around the #, either bracket.
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "#include " line "${line}")
        if(NOT line MATCHES "^#include ([\"<])([^\">]+)[\">]")
            continue()
        endif()
        set(bracket "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        # A header of src/: named from src/ (as the build's include folder has it) or, in
        # quotes, from the including file's own folder, "../" and all.
        set(target "")
        string(REGEX MATCH "^[a-z0-9]+" first "${name}")
        if(first AND DEFINED allowed_${first} AND name MATCHES "^[a-z0-9]+/")
            set(target "${name}")
        elseif(bracket STREQUAL "\"")
            get_filename_component(resolved "${SOURCE_DIR}/${source_folder}/${name}" ABSOLUTE)
            file(RELATIVE_PATH target "${SOURCE_DIR}" "${resolved}")
            if(target MATCHES "^\\.\\./")
                list(APPEND faults "${source}: ${line} (a header outside src/)")
                continue()
            endif()
        endif()
        if(target AND bracket STREQUAL "\"" AND NOT EXISTS "${SOURCE_DIR}/${target}"
                AND NOT EXISTS "${SOURCE_DIR}/${target}.in")
            # A header no tree holds (a generated one is there as its .in).
            list(APPEND faults "${source}: ${line} (no such header in src/)")
            continue()
        endif()
        if(target MATCHES "^platform/(posix|win32)/" AND NOT layer STREQUAL "platform")
            # A system's own code stays behind the platform's portable headers.
            list(APPEND faults "${source}: ${line} (a system's own header outside platform/)")
            continue()
        endif()
        if(target)
            layer_of("${target}" target_layer)
            string(REGEX REPLACE "_ui$" "" target_base "${target_layer}")
            list(FIND allowed_${layer} ${target_base} found)
            string(REGEX REPLACE "_ui$" "" own_base "${layer}")
            if(found EQUAL -1 AND NOT target_base STREQUAL own_base)
                list(JOIN allowed_${layer} ", " may)
                list(APPEND faults "${source}: ${line} (layer ${layer} may include: ${may})")
            elseif(target_layer MATCHES "_ui$" AND NOT qt_allowed)
                list(APPEND faults "${source}: ${line} (a ui/ header outside a ui/ folder)")
            endif()
        elseif(bracket STREQUAL "<" AND name MATCHES "^(Q|q[a-z0-9_]*\\.h$)" AND NOT qt_allowed)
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
