# The native tree: the core's unit tests, the project's small tools and the benchmarks.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB TAP_NATIVE_TESTS CONFIGURE_DEPENDS tests/native/*.cpp)

if(TAPESTREL_TSAN)
  # Every native test under ThreadSanitizer, whole: a new test of threads is covered
  # wherever it is written, with no list of names to keep.
  add_executable(native_tests_tsan ${TAP_NATIVE_TESTS})
  target_link_libraries(native_tests_tsan PRIVATE tapcore GTest::gtest GTest::gtest_main)
  target_include_directories(native_tests_tsan PRIVATE tests/native)
  target_compile_options(native_tests_tsan PRIVATE ${TAP_WARNINGS})
  add_test(NAME native_tests_under_tsan COMMAND native_tests_tsan)
  set_tests_properties(native_tests_under_tsan PROPERTIES ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1" TIMEOUT 1200)
  return()
endif()

add_executable(native_tests ${TAP_NATIVE_TESTS})
target_link_libraries(native_tests PRIVATE tapcore GTest::gtest GTest::gtest_main)
target_include_directories(native_tests PRIVATE tests/native)
target_compile_options(native_tests PRIVATE ${TAP_WARNINGS})
gtest_discover_tests(native_tests DISCOVERY_TIMEOUT 60)

add_executable(mkdefaults tools/mkdefaults.cpp)
target_link_libraries(mkdefaults PRIVATE tapcore)
target_compile_options(mkdefaults PRIVATE ${TAP_WARNINGS})

add_executable(compose tools/compose.cpp)
target_link_libraries(compose PRIVATE tapcore)
target_compile_options(compose PRIVATE ${TAP_WARNINGS})

if(TAPESTREL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  include(cmake/Fuzz.cmake)
endif()

find_package(benchmark QUIET)
if(benchmark_FOUND AND NOT TAPESTREL_SANITIZE)
  # A benchmark program over the core, with any more sources it needs after its name.
  function(tap_bench name)
    add_executable(${name} bench/${name}.cpp ${ARGN})
    target_link_libraries(${name} PRIVATE tapcore benchmark::benchmark)
    target_include_directories(${name} PRIVATE tests/native)
    target_compile_options(${name} PRIVATE ${TAP_WARNINGS})
  endfunction()
  tap_bench(bench_library)
  tap_bench(bench_search tests/native/Pictures.cpp)
  tap_bench(bench_change tests/native/Pictures.cpp)
  tap_bench(bench_thumbs)
  tap_bench(bench_png)
  tap_bench(bench_picture)
endif()

# The model depends on nothing above it: no header of the renderer, the views or Windows.
add_test(NAME model_includes_nothing_above
  COMMAND sh -c "! grep -nE '#include [<\"](render|app|library|settings|update|win)/|#include <windows' src/model/*"
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
# The Win32 layer knows nothing of backgrounds: not the record layout either. The core has
# no Windows header (a file's name tells its layer: Form_*, Thread_* and WinMain are the exe's).
add_test(NAME win_layer_and_core_stay_apart
  COMMAND sh -c "! grep -nE '#include \"model/(Records|RecordFiles|LibraryFile)\\.h\"' src/win/* && ! grep -lE '#include <windows' $(ls src/*/*.cpp src/*/*.h | grep -vE '/(Form_|Thread_|WinMain|win/)')"
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
# The tray program composes the windows, never the reverse; the update check needs the
# model alone (its downloader and file system are handed to it).
add_test(NAME layers_include_only_below
  COMMAND sh -c "! grep -nE '#include \"app/' src/library/* src/settings/* src/update/* src/render/* src/win/* && ! grep -nE '#include \"(render|app|library|settings|win)/' src/update/*"
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
