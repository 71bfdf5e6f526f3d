# Helpers shared by every target of the project.

# tvk_component_library(<name> SOURCES ... [LIBS ...])
# A deliverable loaded at run time from the component folder. One of its sources holds
# TVK_COMPONENT_ENTRY, through which the loader lets it register its classes.
function(tvk_component_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE TvkPlatform ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE TVK_COMPONENT_NAME="${name}")
  set_target_properties(${name} PROPERTIES
    PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${TVK_PLUGIN_DIR}
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
  install(TARGETS ${name} LIBRARY DESTINATION lib/tarvik)
endfunction()

# tvk_add_test(<name> LABEL <label> SOURCES ... [LIBS ...])
# A GoogleTest executable whose cases run one by one under CTest with the given label, headless.
function(tvk_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE TvkTestMain ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 300
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVIK_BUILD_DIR=${CMAKE_BINARY_DIR};TARVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
