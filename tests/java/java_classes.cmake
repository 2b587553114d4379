# The stand-in Java classes that the Java bridge's tests and benchmarks run against, compiled with
# the JDK's javac into ${KORVEX_JAVA_CLASSES} (a class path folder). Included by tests/ and bench/.
if(NOT TARGET korvex_java_classes)
  find_program(KORVEX_JAVAC javac HINTS "${KORVEX_JAVA_HOME}/bin" REQUIRED)
  file(GLOB_RECURSE korvex_java_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.java)
  set(KORVEX_JAVA_CLASSES ${PROJECT_BINARY_DIR}/java_classes CACHE INTERNAL "stand-in Java classes")
  add_custom_command(OUTPUT ${KORVEX_JAVA_CLASSES}/classes.stamp
                     COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVEX_JAVA_CLASSES}
                     COMMAND ${KORVEX_JAVAC} -encoding UTF-8 -d ${KORVEX_JAVA_CLASSES} ${korvex_java_sources}
                     COMMAND ${CMAKE_COMMAND} -E touch ${KORVEX_JAVA_CLASSES}/classes.stamp
                     DEPENDS ${korvex_java_sources}
                     COMMENT "Compiling the stand-in Java classes"
                     VERBATIM)
  add_custom_target(korvex_java_classes ALL DEPENDS ${KORVEX_JAVA_CLASSES}/classes.stamp)
endif()
