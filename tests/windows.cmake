# The tests of a cross-compiled build for Windows (cmake/mingw-w64-x86_64.cmake):
# the unit and equivalence tests, cross-compiled here against GoogleTest's
# sources (Debian's libgtest-dev) and run under CMAKE_CROSSCOMPILING_EMULATOR
# (wine). The golden cases run from the native build against volpex.exe
# (make test-windows); the README, manual page and package tests are Linux's.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
# GoogleTest is built with its own warnings, not as errors.
set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(_t gtest gtest_main)
  target_compile_options(${_t} PRIVATE -Wno-error)
endforeach()
include(GoogleTest)

# The unit tests that hold on POSIX descriptors and folders run on Linux only.
file(GLOB UNIT_TEST_SOURCES CONFIGURE_DEPENDS unit/*.cpp)
list(FILTER UNIT_TEST_SOURCES EXCLUDE REGEX "/(files|memory)_test\\.cpp$")
add_executable(unit_test ${UNIT_TEST_SOURCES})
target_link_libraries(unit_test PRIVATE volpex_lsp volpex_core gtest_main)
target_link_options(unit_test PRIVATE -static)
target_compile_definitions(unit_test PRIVATE VOLPEX_README="${PROJECT_SOURCE_DIR}/README.md"
                                             VOLPEX_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(unit_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES LABELS unit)

# The language server answers one whole session under the emulator
# (tests/lsp/session.py --one: its session of answers).
find_package(Python3 COMPONENTS Interpreter)
if(Python3_EXECUTABLE)
  add_test(NAME lsp.session_under_emulator
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/lsp/session.py --one
            ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:volpex>)
  set_tests_properties(lsp.session_under_emulator PROPERTIES LABELS lsp TIMEOUT 300)
endif()

# A helper of the Windows-only cases: holds a file locked (win_source_locked).
add_executable(locker windows/locker.cpp)
target_link_options(locker PRIVATE -static)

# The equivalence test of the two code paths, in-process: on the golden cases
# that need no setup script (those are sh), and without the programs of
# bench/gen (it needs Python, which the emulated program does not reach).
file(GLOB LOOKUP_TEST_SOURCES CONFIGURE_DEPENDS lookup/*.cpp)
add_executable(lookup_test ${LOOKUP_TEST_SOURCES})
target_include_directories(lookup_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lookup_test PRIVATE volpex_core gtest_main)
target_link_options(lookup_test PRIVATE -static)
target_compile_definitions(lookup_test PRIVATE
  VOLPEX_CASES="${CMAKE_CURRENT_SOURCE_DIR}/cases"
  VOLPEX_BENCH="${PROJECT_SOURCE_DIR}/bench"
  VOLPEX_PYTHON="")
gtest_discover_tests(lookup_test DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES LABELS lookup)
