# Installs the current build into a fresh prefix and compiles every installed header on its own
# (a file that includes it and nothing else), with the flags that pkg-config gives for korvex.pc.
# Run by ctest with: -DKORVEX_BUILD=<build dir> -DWORK=<scratch dir> -DCXX=<compiler> -DCONFIG=<config>

foreach(var KORVEX_BUILD WORK CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "headers.cmake needs -D${var}=...")
  endif()
endforeach()
find_program(PKG_CONFIG pkg-config REQUIRED)

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
set(config_args)
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${KORVEX_BUILD}" --prefix "${prefix}" ${config_args}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}):\n${err}")
endif()
file(GLOB_RECURSE pc_files "${prefix}/*/korvex.pc")
get_filename_component(pc_dir "${pc_files}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
execute_process(COMMAND "${PKG_CONFIG}" --cflags korvex OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags korvex failed")
endif()

file(GLOB_RECURSE headers RELATIVE "${prefix}/include" "${prefix}/include/korvex/*.h")
list(LENGTH headers count)
if(count LESS 100)
  message(FATAL_ERROR "only ${count} headers installed under ${prefix}/include/korvex")
endif()
# One translation unit per header, compiled several at a time; each failure is reported with its
# compiler output.
set(list_file "${WORK}/headers.txt")
list(JOIN headers "\n" text)
file(WRITE "${list_file}" "${text}\n")
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
set(script [=[
h="$1"; src="$WORK/tu/$(echo "$h" | tr '/.' '__').cpp"
printf '#include "%s"\n' "$h" > "$src"
out=$("$CXX" $CFLAGS -fsyntax-only "$src" 2>&1) || { printf 'FAILED %s\n%s\n' "$h" "$out"; exit 1; }
]=])
file(MAKE_DIRECTORY "${WORK}/tu")
file(WRITE "${WORK}/one.sh" "${script}")
set(ENV{WORK} "${WORK}")
set(ENV{CXX} "${CXX}")
set(ENV{CFLAGS} "${cflags}")
execute_process(COMMAND sh -c "xargs -P ${cores} -n 1 sh '${WORK}/one.sh' < '${list_file}'"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed headers that do not compile on their own:\n${out}${err}")
endif()
message(STATUS "${count} installed headers each compile on their own")
