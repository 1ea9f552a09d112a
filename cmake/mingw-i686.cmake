set(TAP_TRIPLE i686-w64-mingw32)
set(TAP_DIST_NAME i686)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# 32-bit code does not run on these kernels: 32-bit Windows programs run under the 32-bit
# Wine of the chroot scripts/setup.sh makes, through qemu-i386. Without the chroot the tree
# is built and linked, never run.
if(EXISTS ${TAP_DEPS_ROOT}/wine32-bookworm/usr/lib/wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine32.sh)
endif()
