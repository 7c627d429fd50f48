# The libraries the plain C++ layers use. A native build takes the system's packages; a
# cross build (the Windows check) has no packages for its target, so it uses fmt header-only
# and builds GoogleTest from the sources Debian ships, with the headers copied into the
# build folder so no host header can leak into the target's include path.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(fmt REQUIRED)
  if(HALVANE_BUILD_TESTS)
    find_package(GTest REQUIRED)
  endif()
  return()
endif()

set(HALVANE_HOST_INCLUDE /usr/include CACHE PATH "Where the host's fmt and SimpleIni headers are")
set(HALVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
set(third_party_include ${CMAKE_BINARY_DIR}/third-party/include)
file(COPY ${HALVANE_HOST_INCLUDE}/fmt ${HALVANE_HOST_INCLUDE}/SimpleIni.h DESTINATION ${third_party_include})
add_library(halvane_fmt_header_only INTERFACE)
target_include_directories(halvane_fmt_header_only SYSTEM INTERFACE ${third_party_include})
target_compile_definitions(halvane_fmt_header_only INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS halvane_fmt_header_only)
include_directories(SYSTEM ${third_party_include})

if(HALVANE_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${HALVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/third-party/googletest EXCLUDE_FROM_ALL)
  foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
endif()
