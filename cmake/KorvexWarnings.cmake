# Warnings and floating-point rules for every Korvex target.
# CI turns warnings into errors; a user's build only shows them. Sign conversions are not reported:
# clang's -Wconversion would include them, GCC's does not.
# CI sets it through the environment, so that .ci/run calls the README's commands as they stand.
if(DEFINED ENV{KORVEX_WARNINGS_AS_ERRORS})
  set(korvex_werror_default "$ENV{KORVEX_WARNINGS_AS_ERRORS}")
else()
  set(korvex_werror_default OFF)
endif()
option(KORVEX_WARNINGS_AS_ERRORS "Treat compiler warnings as errors (-Werror), as CI does" ${korvex_werror_default})
function(korvex_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
                                           -Wconversion -Wno-sign-conversion -ffp-contract=off)
  if(KORVEX_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12's optimiser reports string and variant copies inside libstdc++ as overlapping or
  # uninitialised (false positives, GCC bugs 105329 and 105562); other compilers keep the checks.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
  endif()
endfunction()
