# Installs the current build into a fresh prefix, then builds the consumer program with nothing but
# the compiler and `pkg-config --cflags --libs korvex` against that prefix, and runs it. Run by
# ctest with: -DKORVEX_BUILD=<build dir> -DCONSUMER_SOURCE=<this folder> -DWORK=<scratch dir>
#   -DCXX=<compiler> -DCONFIG=<config> [-DCXX_FLAGS=<flags the library was built with, e.g. sanitizers>]

foreach(var KORVEX_BUILD CONSUMER_SOURCE WORK CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pkg_config.cmake needs -D${var}=...")
  endif()
endforeach()
find_program(PKG_CONFIG pkg-config REQUIRED)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
run("install" "${CMAKE_COMMAND}" --install "${KORVEX_BUILD}" --prefix "${prefix}" ${config_args})

file(GLOB_RECURSE pc_files "${prefix}/*/korvex.pc")
list(LENGTH pc_files found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "expected one korvex.pc under ${prefix}, found: ${pc_files}")
endif()
get_filename_component(pc_dir "${pc_files}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")

run("pkg-config --modversion" "${PKG_CONFIG}" --modversion korvex)
if(NOT last_output STREQUAL "${EXPECTED_VERSION}")
  message(FATAL_ERROR "korvex.pc says version \"${last_output}\", the project is ${EXPECTED_VERSION}")
endif()
run("pkg-config --cflags --libs" "${PKG_CONFIG}" --cflags --libs korvex)
separate_arguments(flags UNIX_COMMAND "${last_output}")
string(FIND "${last_output}" "${prefix}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the flags do not name the install prefix ${prefix}: ${last_output}")
endif()

set(program "${WORK}/korvex_pc_consumer")
separate_arguments(extra_flags UNIX_COMMAND "${CXX_FLAGS}")
run("compile and link" "${CXX}" ${extra_flags} "${CONSUMER_SOURCE}/main.cpp" -o "${program}" ${flags})
run("run" "${program}")
set(expected "héllo from Consumer, frame 1, score 19")
if(NOT last_output STREQUAL expected)
  message(FATAL_ERROR "consumer printed \"${last_output}\", expected \"${expected}\"")
endif()
message(STATUS "consumer built with pkg-config against ${prefix} and ran: ${last_output}")
