# The version texts of the programs: the project's version, the commit they are built
# from and its date, in a generated header. A new commit makes CMake run again, so the
# texts never lag behind the code.
set(HALVANE_COMMIT "")
set(HALVANE_COMMIT_DATE "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=10 HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE _halvane_git_status
                  OUTPUT_VARIABLE _halvane_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_halvane_git_status EQUAL 0)
    set(HALVANE_COMMIT ${_halvane_commit})
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cd --date=format:%d/%m/%Y
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE HALVANE_COMMIT_DATE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE _halvane_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(EXISTS "${_halvane_git_dir}/logs/HEAD")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_halvane_git_dir}/logs/HEAD")
    endif()
  endif()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/halvane_build_info.h.in
               ${PROJECT_BINARY_DIR}/generated/halvane_build_info.h @ONLY)
set(HALVANE_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
