# Compiler set-up and the small helpers every module uses.

macro(kv_setup_compiler)
  find_program(KV_CCACHE ccache)
  if(KV_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${KV_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KV_CCACHE})
  endif()
  add_compile_options(-Wall -Wextra)
  if(KV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "KV_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    # Everything is instrumented for coverage; only the targets get the fuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  elseif(KV_SANITIZE)
    # GCC leaves float-cast-overflow out of "undefined"; clang's fuzz build has it.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                        -fno-sanitize-recover=undefined,float-cast-overflow
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  endif()
endmacro()

# CTest runs every test program through scripts/run-test-program: a run
# whose tests all passed and whose only error is a crash of LeakSanitizer's
# tracer at exit runs once more; any other failure stands.
set(KV_RUN_TEST_PROGRAM ${PROJECT_SOURCE_DIR}/scripts/run-test-program)

# kv_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT s] [SERIAL] [X11])
# One GoogleTest executable per module, registered as one CTest entry that
# runs on the offscreen Qt platform with its own temporary home. With X11 it
# runs on a virtual X server instead, where a window gets the keyboard focus
# only when it asks for it (the offscreen platform gives it to every new one).
function(kv_add_test name)
  cmake_parse_arguments(ARG "SERIAL;X11" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_testsupport GTest::gtest GTest::gmock ${ARG_LIBS})
  set(platform offscreen)
  if(ARG_X11)
    find_program(KV_XVFB_RUN xvfb-run)
    if(NOT KV_XVFB_RUN)
      message(FATAL_ERROR "${name} needs xvfb-run (package xvfb); scripts/install-deps.sh installs it")
    endif()
    set(platform xcb)
    add_test(NAME ${name} COMMAND ${KV_RUN_TEST_PROGRAM} ${KV_XVFB_RUN} -a -s "-screen 0 1920x1080x24"
                                  $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${KV_RUN_TEST_PROGRAM} $<TARGET_FILE:${name}>)
  endif()
  # The limit only ends a module that hangs: a busy machine running the
  # sanitizer build takes several times as long as a quiet one.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1200)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
  # Tests that run a simulator in real time beside the driven clock run alone.
  if(ARG_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# kv_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target; its seed corpus is fuzz/corpus/<name>/.
function(kv_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY KV_FUZZERS ${name})
endfunction()

# kv_export_only(<target> <version script>)
# A shared library that exports only what its version script lists, and is
# linked with every symbol resolved. Clang leaves the sanitizer and fuzzer
# runtimes to the executable, so an instrumented clang build cannot check that.
function(kv_export_only target script)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (KV_FUZZ OR KV_SANITIZE)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# kv_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(kv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()
