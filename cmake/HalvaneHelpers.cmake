# halvane_library(NAME area SOURCES ... DEPS ...): a static library halvane_<area> whose
# headers are included as "<area>/header.h".
function(halvane_library area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(halvane_${area} STATIC ${ARG_SOURCES})
  target_include_directories(halvane_${area} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(halvane_${area} PUBLIC ${ARG_DEPS})
endfunction()

# halvane_gtest(NAME SOURCES ... DEPS ... [LABELS ...]): one GoogleTest executable,
# its cases registered with CTest one by one.
function(halvane_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Listing the cases would need the target's runner at configure time: the cross build
    # runs each test program whole (scripts/windows-check.sh).
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ${props})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  endif()
endfunction()

# halvane_add_desktop_test(NAME name SERVER n COMMAND exe args...) runs a test once on a
# real X server (Xvfb, server number n upwards) on the xcb platform, with openbox managing
# the windows as on a user's desktop. Without xvfb-run no such test is added.
find_program(XVFB_RUN xvfb-run)
function(halvane_add_desktop_test)
  cmake_parse_arguments(DESKTOP "" "NAME;SERVER" "COMMAND" ${ARGN})
  if(XVFB_RUN)
    add_test(NAME ${DESKTOP_NAME}
             COMMAND ${XVFB_RUN} -a -n ${DESKTOP_SERVER}
                     ${PROJECT_SOURCE_DIR}/tests/support/with-window-manager.sh
                     ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb ${DESKTOP_COMMAND})
  endif()
endfunction()
