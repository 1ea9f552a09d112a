set(TAP_TRIPLE i686-w64-mingw32)
set(TAP_DIST_NAME i686)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# 32-bit code cannot run on this kernel: the tree is built and linked, never executed.
