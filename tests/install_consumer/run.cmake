# Installs the current build into a fresh prefix, then configures, builds and runs the consumer
# project against that prefix alone. Run by ctest with:
#   -DKORVEX_BUILD=<build dir> -DCONSUMER_SOURCE=<this folder> -DWORK=<scratch dir>
#   -DGENERATOR=<generator> -DCONFIG=<config> -DCXX=<compiler> -DCXX_FLAGS=<flags>
#   [-DCONSUMER=<program> -DEXPECTED=<what it prints>] (default: korvex_consumer and its greeting)

foreach(var KORVEX_BUILD CONSUMER_SOURCE WORK GENERATOR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run.cmake needs -D${var}=...")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
set(build "${WORK}/build")

set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()

run("install" "${CMAKE_COMMAND}" --install "${KORVEX_BUILD}" --prefix "${prefix}" ${config_args})
# Only the fresh prefix may provide korvex: the build tree's own package registry is not consulted.
run("configure" "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${build}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_BUILD_TYPE=${CONFIG}" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("build" "${CMAKE_COMMAND}" --build "${build}" ${config_args})

if(NOT DEFINED CONSUMER)
  set(CONSUMER korvex_consumer)
endif()
find_program(consumer ${CONSUMER} PATHS "${build}" "${build}/${CONFIG}" NO_DEFAULT_PATH REQUIRED)
run("run" "${consumer}")
set(expected "héllo from Consumer, frame 1, score 19\n")
if(DEFINED EXPECTED)
  string(REPLACE "\\n" "\n" expected "${EXPECTED}")
endif()
if(NOT last_output STREQUAL expected)
  message(FATAL_ERROR "consumer printed \"${last_output}\", expected \"${expected}\"")
endif()
message(STATUS "consumer built against ${prefix} and ran: ${last_output}")
