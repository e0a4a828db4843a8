# duarelle_windows_resources(<target>): makes the program a GUI-subsystem exe carrying its icon,
# manifest and version resource. The program's CMakeLists.txt calls it when building for Windows.
set(DUARELLE_WINDOWS_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR})

function(duarelle_windows_resources target)
  target_sources(${target} PRIVATE ${DUARELLE_WINDOWS_RESOURCES_DIR}/duarelle.rc)
  set_property(SOURCE ${DUARELLE_WINDOWS_RESOURCES_DIR}/duarelle.rc APPEND PROPERTY
               OBJECT_DEPENDS ${DUARELLE_WINDOWS_RESOURCES_DIR}/duarelle.manifest
               ${PROJECT_SOURCE_DIR}/assets/duarelle.ico)
  set_property(SOURCE ${DUARELLE_WINDOWS_RESOURCES_DIR}/duarelle.rc APPEND PROPERTY
               COMPILE_DEFINITIONS DUARELLE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
               DUARELLE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
               DUARELLE_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  target_include_directories(${target} PRIVATE ${DUARELLE_WINDOWS_RESOURCES_DIR}
                             ${PROJECT_SOURCE_DIR}/assets)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
endfunction()
