# A toolchain that builds for another ABI of the host (e.g. 32-bit x86 on x86_64)
# names an emulator in OSTREL_EMULATOR_NAME. Whether the kernel runs such programs
# itself is checked once per build tree; only if it does not are test programs
# run through the emulator.

option(OSTREL_FORCE_EMULATOR "Run test programs through the emulator even when the kernel runs them" OFF)

if(DEFINED OSTREL_EMULATOR_NAME AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
   if(NOT DEFINED OSTREL_RUNS_NATIVELY)
      try_run(ostrel_run_check_result ostrel_run_check_compiled
         ${CMAKE_BINARY_DIR}/CMakeFiles/ostrel-run-check
         ${CMAKE_CURRENT_LIST_DIR}/run-check.cpp
         COMPILE_OUTPUT_VARIABLE compile_output)
      if(NOT ostrel_run_check_compiled)
         message(FATAL_ERROR "Cannot build a program for the target:\n${compile_output}")
      endif()
      if(ostrel_run_check_result STREQUAL "0")
         set(native ON)
      else()
         set(native OFF)
      endif()
      set(OSTREL_RUNS_NATIVELY ${native} CACHE INTERNAL "Target programs run on this kernel")
   endif()

   if(OSTREL_FORCE_EMULATOR OR NOT OSTREL_RUNS_NATIVELY)
      find_program(OSTREL_EMULATOR ${OSTREL_EMULATOR_NAME})
      if(NOT OSTREL_EMULATOR)
         message(FATAL_ERROR "This kernel does not run target programs and ${OSTREL_EMULATOR_NAME} was not found")
      endif()
      # Must be set before any target is created: targets copy it.
      set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_EMULATOR})
      message(NOTICE "-- Test programs run through ${OSTREL_EMULATOR}")
   else()
      message(NOTICE "-- Test programs run natively")
   endif()
endif()
