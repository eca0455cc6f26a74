# Tests run as CTest entries: Windows executables through Wine in a prefix private to this build tree
# with a private Xvfb display, native ones directly. Fixtures start and stop what the tests share.
enable_testing()

set(NORVANTIS_WINE_DIR ${PROJECT_BINARY_DIR}/wine)
set(NORVANTIS_EMULATOR_DIR ${PROJECT_BINARY_DIR}/emulator)

if(WIN32)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-run ${NORVANTIS_WINE_DIR})
  add_test(NAME wine_session_start
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-session start ${NORVANTIS_WINE_DIR})
  add_test(NAME wine_session_stop
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-session stop ${NORVANTIS_WINE_DIR})
  set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
  set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)
  # Paths handed to a Windows test process: Wine maps the Unix root to drive Z:.
  set(_host_prefix "Z:")
else()
  set(_host_prefix "")
endif()

# The storage emulator's start and stop, registered with the first test that needs it.
function(_norvantis_emulator_fixture)
  get_property(_done GLOBAL PROPERTY NORVANTIS_EMULATOR_FIXTURE)
  if(_done)
    return()
  endif()
  set_property(GLOBAL PROPERTY NORVANTIS_EMULATOR_FIXTURE ON)
  add_test(NAME emulator_start
           COMMAND ${PROJECT_SOURCE_DIR}/tools/oss-emulator/ctl start
                   ${NORVANTIS_EMULATOR_DIR}/root ${NORVANTIS_EMULATOR_DIR}/state)
  add_test(NAME emulator_stop
           COMMAND ${PROJECT_SOURCE_DIR}/tools/oss-emulator/ctl stop ${NORVANTIS_EMULATOR_DIR}/state)
  set_tests_properties(emulator_start PROPERTIES FIXTURES_SETUP emulator)
  set_tests_properties(emulator_stop PROPERTIES FIXTURES_CLEANUP emulator)
endfunction()

# norvantis_add_test(NAME name COMMAND target [args...] [EMULATOR] [TIMEOUT seconds] [ENV VAR=value...])
#   EMULATOR: the storage emulator runs for the test; NORVANTIS_EMULATOR_PORT_FILE names the file
#   holding its port and NORVANTIS_EMULATOR_ROOT its object folder, both openable by the test process.
function(norvantis_add_test)
  cmake_parse_arguments(T "EMULATOR" "NAME;TIMEOUT" "COMMAND;ENV" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
  set(_fixtures "")
  set(_env ${T_ENV})
  if(WIN32)
    list(APPEND _fixtures wine)
  endif()
  if(T_EMULATOR)
    _norvantis_emulator_fixture()
    list(APPEND _fixtures emulator)
    list(APPEND _env
      "NORVANTIS_EMULATOR_PORT_FILE=${_host_prefix}${NORVANTIS_EMULATOR_DIR}/state/port"
      "NORVANTIS_EMULATOR_ROOT=${_host_prefix}${NORVANTIS_EMULATOR_DIR}/root")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    FIXTURES_REQUIRED "${_fixtures}" ENVIRONMENT "${_env}" TIMEOUT ${T_TIMEOUT})
endfunction()
