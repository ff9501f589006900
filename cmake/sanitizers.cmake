# Checked builds, both for clang only:
#   VELNORIS_SANITIZE  every target built with AddressSanitizer (leak checks included) and
#                      UndefinedBehaviorSanitizer; any undefined behaviour stops the program.
#   VELNORIS_FUZZ      the same sanitizers plus libFuzzer coverage, and the fuzz targets of fuzz/.
option(VELNORIS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (clang)" OFF)
option(VELNORIS_FUZZ "Build the libFuzzer targets of fuzz/ (clang)" OFF)

if(VELNORIS_SANITIZE OR VELNORIS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELNORIS_SANITIZE and VELNORIS_FUZZ need clang: "
      "configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(_velnoris_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_compile_options(${_velnoris_sanitizers})
  add_link_options(${_velnoris_sanitizers})
  # Fuzz targets add -fsanitize=fuzzer themselves; everything else gets its coverage hooks.
  if(VELNORIS_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
  # clang links the sanitizer runtimes into executables only: a shared library or plug-in
  # leaves their symbols for the program to provide.
  set(VELNORIS_SANITIZED ON)
else()
  set(VELNORIS_SANITIZED OFF)
endif()
