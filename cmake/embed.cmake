# The page (frontend/dist) is compressed with Brotli at build time into a
# generated C++ source of app_core. Whatever the folder holds is embedded;
# without a built page the small fallback page is embedded instead.
pkg_check_modules(BROTLI_ENC REQUIRED IMPORTED_TARGET libbrotlienc)
add_executable(embed_generator ${CMAKE_SOURCE_DIR}/cmake/embed_generator.cpp)
target_link_libraries(embed_generator PRIVATE PkgConfig::BROTLI_ENC)

set(EMBED_PAGE_DIR ${CMAKE_SOURCE_DIR}/frontend/dist)
set(EMBED_FALLBACK_DIR ${CMAKE_SOURCE_DIR}/cmake/fallback-page)
set(EMBED_OUTPUT ${CMAKE_BINARY_DIR}/generated/embedded_files.cpp)
# Re-globbed on every build, so files that a new page build adds or drops
# are noticed without a manual reconfigure.
file(GLOB_RECURSE EMBED_INPUTS CONFIGURE_DEPENDS ${EMBED_PAGE_DIR}/* ${EMBED_FALLBACK_DIR}/*)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${EMBED_OUTPUT}
  COMMAND embed_generator ${EMBED_PAGE_DIR} ${EMBED_FALLBACK_DIR} ${EMBED_OUTPUT}
  DEPENDS embed_generator ${EMBED_INPUTS}
  COMMENT "Embedding the page"
  VERBATIM)
target_sources(app_core PRIVATE ${EMBED_OUTPUT})
