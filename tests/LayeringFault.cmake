# One fault the layering check is there for: the check must fail on the tree that holds it, and
# fail for that reason. Run as:
# cmake -DSOURCE_DIR=<tree> -DLAYERING=<Layering.cmake> -DSAYS=<regex> -P LayeringFault.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${LAYERING}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with a fault:\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${SAYS}")
    message(FATAL_ERROR "the check failed for another reason:\n${out}${err}")
endif()
message(STATUS "the check failed for its reason")
