# libFuzzer targets (clang only): one per decoder and one for the record refresh, each
# run by ctest over its seed corpus and then for a short, bounded time.
set(TAP_FUZZ_SECONDS 10 CACHE STRING "How long ctest lets each fuzzer run")
# The fuzzers get a core of their own: instrumented for coverage, with the decoders' bounds
# made smaller for the memory limit they run under and PNG checksums not checked (random
# inputs rarely carry right ones). The tests of this tree keep the product's core.
add_library(tapcore_fuzz STATIC ${TAP_CORE_SOURCES})
target_include_directories(tapcore_fuzz PUBLIC src ${CMAKE_BINARY_DIR}/generated)
target_compile_options(tapcore_fuzz PRIVATE ${TAP_WARNINGS} -fsanitize=fuzzer-no-link)
target_compile_definitions(tapcore_fuzz PUBLIC TAP_FUZZING)
target_link_libraries(tapcore_fuzz PUBLIC JPEG::JPEG PNG::PNG GIF::GIF ZLIB::ZLIB)

add_executable(make_seeds tests/fuzz/make_seeds.cpp tests/native/Pictures.cpp)
target_link_libraries(make_seeds PRIVATE tapcore)
target_include_directories(make_seeds PRIVATE tests/native)
set(TAP_SEEDS ${CMAKE_BINARY_DIR}/fuzz-seeds)
add_custom_command(OUTPUT ${TAP_SEEDS}/stamp
  COMMAND make_seeds ${TAP_SEEDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${TAP_SEEDS}/stamp
  DEPENDS make_seeds)
add_custom_target(fuzz_seeds ALL DEPENDS ${TAP_SEEDS}/stamp)

function(tap_fuzzer name source seeds)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE tapcore_fuzz)
  target_include_directories(${name} PRIVATE tests/native)
  target_compile_options(${name} PRIVATE ${TAP_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${name} PRIVATE ${ARGN})
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  # Every seed once, then new inputs for a while (written to a work folder, not the seeds).
  add_test(NAME ${name}_seeds COMMAND ${name} -runs=0 -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-crashes- ${seeds})
  add_test(NAME ${name}_workdir COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
  set_tests_properties(${name}_workdir PROPERTIES FIXTURES_SETUP ${name}_work)
  add_test(NAME ${name}_run COMMAND ${name} -max_total_time=${TAP_FUZZ_SECONDS} -rss_limit_mb=256 -malloc_limit_mb=256
    -timeout=60 -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-crashes- ${work} ${seeds})
  # ASan keeps freed memory aside for a while; under the 256 MB limit that must stay small.
  set_tests_properties(${name}_run PROPERTIES FIXTURES_REQUIRED ${name}_work TIMEOUT 300
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=32")
endfunction()

# A decoder's fuzzer is named by an extension of its format; its seeds sit in a folder so named.
foreach(ext bmp gif jpeg png)
  tap_fuzzer(fuzz_${ext} tests/fuzz/fuzz_decoder.cpp ${TAP_SEEDS}/${ext} FUZZ_EXT=${ext})
endforeach()
tap_fuzzer(fuzz_bginfo tests/fuzz/fuzz_bginfo.cpp ${TAP_SEEDS})
tap_fuzzer(fuzz_thumbs tests/fuzz/fuzz_thumbs.cpp ${TAP_SEEDS}/thumbs)

# The library file: seeds are a well-formed file and a damaged one.
set(TAP_LIBRARY_SEEDS ${CMAKE_BINARY_DIR}/fuzz-seeds-library)
file(MAKE_DIRECTORY ${TAP_LIBRARY_SEEDS})
file(WRITE ${TAP_LIBRARY_SEEDS}/good.cfg
  "<fn>C:\\Pictures\\Sea.jpg</fn><ctg>1</ctg><w>1024</w><h>768</h><sz>123456</sz><pos>6</pos>\r\n"
  "<fn></fn><ctg>0</ctg><w>0</w><h>0</h><sz>0</sz><pos>0</pos>\r\n")
file(WRITE ${TAP_LIBRARY_SEEDS}/odd.cfg
  "x<POS>257</pos><sz>-5</sz><h>4</h><w>3</w><ctg>1</ctg><FN>B.gif</FN>\r<fn>bad</fn><ctg>x</ctg>\n\n")
tap_fuzzer(fuzz_library tests/fuzz/fuzz_library.cpp ${TAP_LIBRARY_SEEDS})
