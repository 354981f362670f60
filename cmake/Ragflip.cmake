# Helpers that give every target the same warnings, sanitizers and layout.

set(RAGFLIP_WARNINGS -Wall -Wextra -Wpedantic)
set(RAGFLIP_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(ragflip_apply_common target)
  target_compile_options(${target} PRIVATE ${RAGFLIP_WARNINGS})
  if(RAGFLIP_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(RAGFLIP_SANITIZE)
    target_compile_options(${target} PRIVATE ${RAGFLIP_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${RAGFLIP_SANITIZER_FLAGS})
  endif()
endfunction()

# ragflip_library(<name> [SELF_REGISTERING] SOURCES <files...> DEPS <targets...> PRIVATE_DEPS <targets...>)
# A static library whose headers are included from the repository root
# ("engine/core/Event.h").
#
# SELF_REGISTERING: some of its objects only declare types during static
# initialisation (RAGFLIP_COMPONENT, RAGFLIP_RECORD, ...) and no code names
# them, so a plain archive would let the linker drop them. Such a library is
# linked whole into every program that uses it: <name> is an interface over
# the archive <name>_archive that asks for WHOLE_ARCHIVE, so every consumer,
# direct or transitive, links it the same way.
function(ragflip_library name)
  cmake_parse_arguments(ARG "SELF_REGISTERING" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder whose first sources are still being written: a header-only stand-in.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  set(archive ${name})
  if(ARG_SELF_REGISTERING)
    set(archive ${name}_archive)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${archive}>")
  endif()
  add_library(${archive} STATIC ${ARG_SOURCES})
  set_target_properties(${archive} PROPERTIES OUTPUT_NAME ${name})
  target_include_directories(${archive} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${archive} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  ragflip_apply_common(${archive})
endfunction()

# ragflip_test(<name> SOURCES <files...> DEPS <targets...>)
# A GoogleTest executable registered with CTest, one test case per CTest entry.
function(ragflip_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ragflip_test_support GTest::gtest GTest::gmock)
  ragflip_apply_common(${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# ragflip_bench(<name> SOURCES <files...> DEPS <targets...>)
function(ragflip_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  ragflip_apply_common(${name})
endfunction()
