# The user manual: docs/manual.md set as build/bin/tambril.pdf (beside the programs, where the
# desktop program's Online Help finds it) by the project's own tool over Qt's text engine, with the
# screenshots it shows from docs/screens/ (kept with the sources; scripts/screens grabs them anew).
# A screenshot the manual names that is missing fails the build.
add_executable(tambril-mkmanual ${CMAKE_SOURCE_DIR}/tools/mkmanual.cpp)
target_link_libraries(tambril-mkmanual PRIVATE tambril_core)
file(GLOB TAMBRIL_MANUAL_IMAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/screens/*.png)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bin/tambril.pdf
  # A tool of the build: a leak report of the fonts' libraries must not stop a sanitizer build.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:tambril-mkmanual> ${CMAKE_SOURCE_DIR}/docs/manual.md ${CMAKE_BINARY_DIR}/bin/tambril.pdf
          --set VERSION=${PROJECT_VERSION}
  DEPENDS tambril-mkmanual ${CMAKE_SOURCE_DIR}/docs/manual.md ${TAMBRIL_MANUAL_IMAGES}
  COMMENT "Setting the manual tambril.pdf"
  VERBATIM)
add_custom_target(manual ALL DEPENDS ${CMAKE_BINARY_DIR}/bin/tambril.pdf)
