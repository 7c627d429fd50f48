# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour); test
# programs run under Wine. Used by scripts/windows-check.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(toolchain_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${toolchain_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${toolchain_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${toolchain_prefix}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${toolchain_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One self-contained executable per program: no MinGW runtime DLLs to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
find_program(HALVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(HALVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HALVANE_WINE})
endif()
# GCC 12 reports -Wrestrict for "text" + std::string at -O2 (a known false positive).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
