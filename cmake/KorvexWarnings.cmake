# Warnings and floating-point rules for every Korvex target.
function(korvex_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
                                           -Wconversion -Wsign-conversion -Wno-sign-conversion
                                           -ffp-contract=off)
endfunction()
