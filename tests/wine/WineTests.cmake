# The Windows tests run under Wine on an Xvfb display. Every test folder that runs Windows tests
# includes this file: it brings GoogleTest's discovery into the folder (the module's variables
# belong to the folder that includes it) and, once for the whole build, the fixture that prepares
# Wine and the display (WineFixture.cmake) with ralo_add_wine_gtest().
include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/WineFixture.cmake)
