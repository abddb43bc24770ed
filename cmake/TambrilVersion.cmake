# The one version number of TAMBRIL is the top-level project's VERSION. Every program reads it from
# the generated header tambrilVersion.h in ${TAMBRIL_GENERATED_DIR}. A build of the printer
# installer on its own (the Windows cross-build) reads the number from the top-level CMakeLists.txt.
if(NOT PROJECT_NAME STREQUAL "tambril")
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt tambril_project_line REGEX "^project\\(tambril VERSION ")
  string(REGEX MATCH "VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)" tambril_match "${tambril_project_line}")
  set(PROJECT_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
  set(PROJECT_VERSION_MAJOR ${CMAKE_MATCH_1})
  set(PROJECT_VERSION_MINOR ${CMAKE_MATCH_2})
  set(PROJECT_VERSION_PATCH ${CMAKE_MATCH_3})
endif()
set(TAMBRIL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tambrilVersion.h.in ${TAMBRIL_GENERATED_DIR}/tambrilVersion.h @ONLY)
