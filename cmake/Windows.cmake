# The Windows trees: tapestrel.exe, its install tree, and (64-bit) the Win32 tests.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0800)
# No DLLs beside the exe but the system's own.
add_link_options(-static -static-libgcc -static-libstdc++)

set(TAP_DIST_DIR "${CMAKE_SOURCE_DIR}/dist/${TAP_DIST_NAME}" CACHE PATH "Install tree of this build")

# Imports of a system DLL that only the windows need (the picture dialogs, the pie chart,
# the update check), bound at their first call instead of at start-up, so that the DLL and
# everything it loads stay out of the program while it waits in the tray. The delay-load
# import library is made from the toolchain's own import library.
find_program(TAP_DLLTOOL NAMES ${TAP_TRIPLE}-dlltool REQUIRED)
function(tap_delay_import target name)
  find_library(TAP_IMPLIB_${name} NAMES lib${name}.a REQUIRED)
  execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${TAP_IMPLIB_${name}} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "[0-9a-fA-F]+ T [^\n]+" lines "${symbols}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]+ T " "" symbol "${line}")
    # The 32-bit names carry the C prefix "_" and their stack size "@n" (dropped at import).
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(REGEX REPLACE "^_" "" symbol "${symbol}")
    endif()
    list(APPEND names "${symbol}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(JOIN names "\n  " exports)
  set(dir ${CMAKE_BINARY_DIR}/delay)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/${name}.def "LIBRARY ${name}.dll\nEXPORTS\n  ${exports}\n")
  set(kill)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(kill --kill-at)
  endif()
  # Made anew at each configure, but put in place only when it differs: a library newer
  # than the programs would have them linked again by a build that has nothing to do.
  execute_process(COMMAND ${TAP_DLLTOOL} --input-def ${dir}/${name}.def --dllname ${name}.dll ${kill}
                          --output-delaylib ${dir}/lib${name}-delay.a.new
                  COMMAND_ERROR_IS_FATAL ANY)
  file(COPY_FILE ${dir}/lib${name}-delay.a.new ${dir}/lib${name}-delay.a ONLY_IF_DIFFERENT)
  target_link_libraries(${target} PUBLIC ${dir}/lib${name}-delay.a)
endfunction()

file(GLOB TAP_WIN_SOURCES CONFIGURE_DEPENDS src/win/*.cpp)
add_library(tapwin STATIC ${TAP_WIN_SOURCES})
target_link_libraries(tapwin PUBLIC tapcore comctl32 uxtheme)
tap_delay_import(tapwin gdiplus)
tap_delay_import(tapwin comdlg32)
target_include_directories(tapwin PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(tapwin PRIVATE ${TAP_WARNINGS})

# Views of the tray program (its windows and their workers, by their names), shared by the
# exe and the Win32 tests.
file(GLOB TAP_VIEW_SOURCES CONFIGURE_DEPENDS src/*/Form_*.cpp src/*/Thread_*.cpp)
add_library(tapapp STATIC ${TAP_VIEW_SOURCES})
target_include_directories(tapapp PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tapapp PUBLIC tapwin ole32 uuid shell32 comctl32 uxtheme user32 gdi32 advapi32)
tap_delay_import(tapapp wininet)
target_compile_options(tapapp PRIVATE ${TAP_WARNINGS})

add_executable(tapestrel WIN32 src/app/WinMain.cpp resources/tapestrel.rc)
target_link_libraries(tapestrel PRIVATE tapapp)
target_compile_options(tapestrel PRIVATE ${TAP_WARNINGS})
set_source_files_properties(resources/tapestrel.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/resources/tapestrel.ico;${CMAKE_SOURCE_DIR}/resources/tapestrel.manifest;${CMAKE_SOURCE_DIR}/resources/calbg.bmp;${CMAKE_SOURCE_DIR}/resources/imglist18.bmp;${CMAKE_SOURCE_DIR}/resources/imglist27.bmp;${CMAKE_SOURCE_DIR}/resources/imglist36.bmp")

# The yardstick of bench/idle-memory.sh.
add_executable(mintray WIN32 bench/mintray.cpp)
target_compile_options(mintray PRIVATE ${TAP_WARNINGS})
# The stopwatch of bench/start-time.sh.
add_executable(starttime bench/starttime.cpp)
target_compile_options(starttime PRIVATE ${TAP_WARNINGS})
# The stopwatch of scrolling in bench/idle-memory.sh.
add_executable(scrolltime bench/scrolltime.cpp)
target_compile_options(scrolltime PRIVATE ${TAP_WARNINGS})

# The default record files come from the core's own record writer, run natively.
if(NOT TAPESTREL_MKDEFAULTS)
  message(FATAL_ERROR "Set TAPESTREL_MKDEFAULTS to the native mkdefaults tool (scripts/build.sh does).")
endif()
set(TAP_DEFAULTS_DIR ${CMAKE_BINARY_DIR}/defaults)
set(TAP_DEFAULT_FILES ${TAP_DEFAULTS_DIR}/setting.cfg ${TAP_DEFAULTS_DIR}/category.cfg ${TAP_DEFAULTS_DIR}/liboption.cfg)
add_custom_command(OUTPUT ${TAP_DEFAULT_FILES}
  COMMAND ${TAPESTREL_MKDEFAULTS} ${TAP_DEFAULTS_DIR}
  DEPENDS ${TAPESTREL_MKDEFAULTS}
  COMMENT "Writing the default record files")

# The install tree, file by file, so that a build with nothing new copies nothing.
file(GLOB_RECURSE TAP_DIST_RESOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources
     ${CMAKE_SOURCE_DIR}/resources/help/* ${CMAKE_SOURCE_DIR}/resources/calendars/*)
set(TAP_DIST_SOURCES $<TARGET_FILE:tapestrel> ${TAP_DEFAULT_FILES})
set(TAP_DIST_FILES tapestrel.exe setting.cfg category.cfg liboption.cfg)
foreach(resource IN LISTS TAP_DIST_RESOURCES)
  list(APPEND TAP_DIST_SOURCES ${CMAKE_SOURCE_DIR}/resources/${resource})
  list(APPEND TAP_DIST_FILES ${resource})
endforeach()
set(TAP_DIST_OUTPUTS)
foreach(source file IN ZIP_LISTS TAP_DIST_SOURCES TAP_DIST_FILES)
  get_filename_component(folder ${TAP_DIST_DIR}/${file} DIRECTORY)
  add_custom_command(OUTPUT ${TAP_DIST_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${TAP_DIST_DIR}/${file}
    DEPENDS ${source}
    COMMENT "Installing ${file} into ${TAP_DIST_DIR}")
  list(APPEND TAP_DIST_OUTPUTS ${TAP_DIST_DIR}/${file})
endforeach()
add_custom_target(dist ALL DEPENDS ${TAP_DIST_OUTPUTS})

# What the setup program (installer/tapestrel.nsi, made by scripts/package.sh from both trees)
# needs to know of this tree: the version, its files to extract into the folder held in
# $Staging, and the list of files (each "replace" or "keep" on upgrade) and folders every
# install has, whichever tree it came from.
string(REPLACE "-" "_" tap_arch ${TAP_DIST_NAME})
set(nsh "!define /ifndef TAP_VERSION \"${PROJECT_VERSION}\"\n!define /ifndef TAP_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}\n")
string(APPEND nsh "!define /ifndef TAP_VERSION_MINOR ${PROJECT_VERSION_MINOR}\n!macro TAP_EXTRACT_${tap_arch}\n")
set(list_nsh "!macro TAP_EACH_FILE DO\n")
set(folders)
set(out_dir "-")
foreach(file IN LISTS TAP_DIST_FILES)
  get_filename_component(folder "${file}" DIRECTORY)
  string(REPLACE "/" "\\" win_file "${file}")
  string(REPLACE "/" "\\" win_folder "${folder}")
  if(NOT folder STREQUAL out_dir)
    set(out_dir "${folder}")
    if(folder STREQUAL "")
      string(APPEND nsh "  SetOutPath \"$Staging\"\n")
    else()
      string(APPEND nsh "  SetOutPath \"$Staging\\${win_folder}\"\n")
      list(APPEND folders "${win_folder}")
    endif()
  endif()
  string(APPEND nsh "  File \"${TAP_DIST_DIR}/${file}\"\n")
  # The default record files beside the exe may have been edited to suit a site: an
  # upgrade keeps them.
  set(kind replace)
  if(file MATCHES "^[^/]*\\.cfg$")
    set(kind keep)
  endif()
  string(APPEND list_nsh "  !insertmacro \${DO} \"${win_file}\" ${kind}\n")
endforeach()
string(APPEND nsh "!macroend\n")
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)  # a folder's subfolders before it
string(APPEND list_nsh "!macroend\n!macro TAP_EACH_FOLDER DO\n")
foreach(folder IN LISTS folders)
  string(APPEND list_nsh "  !insertmacro \${DO} \"${folder}\"\n")
endforeach()
string(APPEND list_nsh "!macroend\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/installer-files.nsh CONTENT "${nsh}" @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/installer-list.nsh CONTENT "${list_nsh}" @ONLY)
list(TRANSFORM TAP_DIST_FILES PREPEND "${TAP_DIST_DIR}/" OUTPUT_VARIABLE tap_dist_paths)
list(JOIN tap_dist_paths "\n" tap_dist_paths)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/dist-files.txt CONTENT "${tap_dist_paths}\n" @ONLY)

if(CMAKE_CROSSCOMPILING_EMULATOR)
  # GoogleTest for MinGW, built from the sources Debian's libgtest-dev installs.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  file(GLOB TAP_WIN_TESTS CONFIGURE_DEPENDS tests/win/*.cpp)
  # The native tests' picture makers serve the Win32 tests too.
  add_executable(win_tests ${TAP_WIN_TESTS} tests/native/Pictures.cpp resources/tapestrel.rc)
  target_link_libraries(win_tests PRIVATE tapapp gtest)
  target_compile_options(win_tests PRIVATE ${TAP_WARNINGS})
  # The update check is tested against a real web server on the loopback address.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(TAP_UPDATE_SERVER ${CMAKE_BINARY_DIR}/update-server.txt)
  add_test(NAME update_server_start
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/win/update_server.py start ${TAP_UPDATE_SERVER})
  add_test(NAME update_server_stop
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/win/update_server.py stop ${TAP_UPDATE_SERVER})
  set_tests_properties(update_server_start PROPERTIES FIXTURES_SETUP update_server)
  set_tests_properties(update_server_stop PROPERTIES FIXTURES_CLEANUP update_server)
  if(TAP_DIST_NAME STREQUAL "i686")
    # Under qemu the 32-bit tests run a subset (scripts/test-i686.sh runs them all): every
    # window family, the wallpaper path, the record files, the workers and the real program.
    # The picture dialog's and the update check's tests are left out: under the chroot's Wine
    # and qemu their threads jump to address 0 in Wine's own code (see the README).
    set(TAP_WIN_TESTS_FILTER "--gtest_filter=-FileDialogs.*:UpdateTest.*:TwoMonitors.*:Setup.*")
  else()
    set(TAP_WIN_TESTS_FILTER "--gtest_filter=-Setup.*")
  endif()
  add_test(NAME win_tests COMMAND win_tests ${TAP_WIN_TESTS_FILTER}
    --exe=${TAP_DIST_DIR}/tapestrel.exe --defaults=${TAP_DEFAULTS_DIR} --update-server=${TAP_UPDATE_SERVER})
  set_tests_properties(win_tests PROPERTIES TIMEOUT 1200 FIXTURES_REQUIRED update_server)
  if(NOT TAP_DIST_NAME STREQUAL "i686")
    # The same tests that need several monitors, on a desktop that has two.
    add_test(NAME win_tests_two_monitors
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/two-monitors.sh ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:win_tests>
        --exe=${TAP_DIST_DIR}/tapestrel.exe --defaults=${TAP_DEFAULTS_DIR} --gtest_filter=TwoMonitors.*)
    set_tests_properties(win_tests_two_monitors PROPERTIES TIMEOUT 600)
    # The tests of a screen too small for the windows at their scale, on one that is.
    add_test(NAME win_tests_large_scale
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/large-scale.sh ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:win_tests>
        --exe=${TAP_DIST_DIR}/tapestrel.exe --defaults=${TAP_DEFAULTS_DIR} --gtest_filter=LargeScale.*)
    set_tests_properties(win_tests_large_scale PROPERTIES TIMEOUT 600)
  endif()
  # The setup program, made by scripts/package.sh, installed, upgraded and removed: on a
  # 64-bit Windows by the 64-bit tests (it installs the 64-bit exe), on a 32-bit one by the
  # 32-bit tests (the 32-bit exe).
  set(tap_windows win64)
  if(TAP_DIST_NAME STREQUAL "i686")
    set(tap_windows win32)
  endif()
  add_test(NAME win_tests_setup
    COMMAND ${CMAKE_COMMAND} -E env WINEARCH=${tap_windows}
      ${CMAKE_SOURCE_DIR}/scripts/setup-tests.sh ${CMAKE_BINARY_DIR}/wineprefix-setup
      $<TARGET_FILE:win_tests> --gtest_filter=Setup.* --exe=${TAP_DIST_DIR}/tapestrel.exe
      --defaults=${TAP_DEFAULTS_DIR} --setup=${CMAKE_SOURCE_DIR}/dist/Tapestrel-${PROJECT_VERSION}-setup.exe)
  set_tests_properties(win_tests_setup PROPERTIES TIMEOUT 900)
endif()

# The exe must start on a Windows that has nothing but its own DLLs.
add_test(NAME imports_windows_only
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:tapestrel>)

# The windows are built by GCC alone, which cannot check the records lock's rules; clang
# reads them for the same target to check them (once: the 64-bit tree's sources are the
# 32-bit tree's).
if(NOT TAP_DIST_NAME STREQUAL "i686")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME windows_thread_safety
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-thread-safety.py
      ${CMAKE_BINARY_DIR}/compile_commands.json)
  set_tests_properties(windows_thread_safety PROPERTIES TIMEOUT 900)
endif()
