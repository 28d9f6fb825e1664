# The fixture of the Windows tests (setup.sh, cleanup.sh: Wine prefix, wineserver, Xvfb) and
# ralo_add_wine_gtest(), which registers a GoogleTest program whose tests require the fixture.
# Read once for the whole build, through WineTests.cmake.
include_guard(GLOBAL)

# "auto": an Xvfb of this build tree on the display it picks itself; a name (":87") uses that one.
set(RALO_WINE_X_DISPLAY "auto" CACHE STRING "X display of the Windows tests: auto (one Xvfb per build tree) or a display")
set(RALO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE INTERNAL "")
set(RALO_WINE_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")
# Wine's own errors (a program that cannot start, a fault it reports) reach the test's output;
# its other channels stay quiet.
set(RALO_WINE_ENVIRONMENT
    "WINEPREFIX=${RALO_WINEPREFIX};WINEARCH=win64;WINEDEBUG=-all,err+all;WINEDLLOVERRIDES=mscoree,mshtml="
    CACHE INTERNAL "")
# Test programs run through this instead of plain wine (it also serves test discovery).
set(RALO_WINE_EMULATOR /bin/sh ${RALO_WINE_SCRIPTS}/run.sh ${RALO_WINEPREFIX} ${RALO_WINE_X_DISPLAY} CACHE INTERNAL "")

add_test(NAME wine.setup COMMAND /bin/sh ${RALO_WINE_SCRIPTS}/setup.sh ${RALO_WINEPREFIX} ${RALO_WINE_X_DISPLAY} --fixture)
set_tests_properties(wine.setup PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${RALO_WINE_ENVIRONMENT}" TIMEOUT 300)
add_test(NAME wine.cleanup COMMAND /bin/sh ${RALO_WINE_SCRIPTS}/cleanup.sh ${RALO_WINEPREFIX})
set_tests_properties(wine.cleanup PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${RALO_WINE_ENVIRONMENT}" TIMEOUT 120)

# A GoogleTest program run under Wine: its tests are discovered when ctest starts and each gets
# the Wine environment and the fixture.
#   ralo_add_wine_gtest(<target> [TEST_PREFIX <prefix>])
function(ralo_add_wine_gtest target)
  cmake_parse_arguments(arg "" "TEST_PREFIX" "" ${ARGN})
  # Unbuffered output, and a stack printed for a crash or a hang (see the source).
  target_sources(${target} PRIVATE ${RALO_WINE_SCRIPTS}/WineTestDiagnostics.cpp)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${RALO_WINE_EMULATOR})
  gtest_discover_tests(${target}
    TEST_PREFIX "${arg_TEST_PREFIX}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    TEST_LIST ${target}_TESTS)
  # The discovered tests get their properties once they are known: a list-valued ENVIRONMENT
  # does not survive gtest_discover_tests' PROPERTIES.
  set(props "${CMAKE_CURRENT_BINARY_DIR}/${target}_wine_properties.cmake")
  file(WRITE "${props}"
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT \"${RALO_WINE_ENVIRONMENT}\"\n"
    "    FIXTURES_REQUIRED wine\n"
    "    TIMEOUT 120)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props}")
endfunction()
