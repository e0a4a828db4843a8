# Build helpers shared by every folder of the tree.

# Which backends this build uses: the real Windows ones, or our Linux stand-ins.
if(WIN32)
  set(DUARELLE_SYSTEM win32)
else()
  set(DUARELLE_SYSTEM posix)
endif()

set(DUARELLE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)

# Adds every direct child folder that has a CMakeLists.txt, in name order.
function(duarelle_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# duarelle_library(NAME <target> [DEPS <targets...>] [SYSTEM_LIBS <libs...>])
# A static library of the .cpp files of the calling folder.
function(duarelle_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SYSTEM_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${ARG_NAME} PRIVATE ${DUARELLE_WARNINGS})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
endfunction()

# duarelle_test(NAME <target> [DEPS <targets...>] [SOURCES <extra files...>])
# One test program of the .cpp files of the calling folder and of its folder for this build's
# system (posix/ or win32/, named as DUARELLE_SYSTEM), which holds the tests of that system only.
function(duarelle_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${DUARELLE_SYSTEM}/*.cpp)
  add_executable(${ARG_NAME} ${sources} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${ARG_NAME} PRIVATE ${DUARELLE_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} duarelle_gtest_main)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
