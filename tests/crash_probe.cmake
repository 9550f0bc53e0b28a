# The program the crash tests run in a folder of its own.
add_executable(crash_probe ${CMAKE_CURRENT_SOURCE_DIR}/helpers/crash_probe.cpp)
target_link_libraries(crash_probe PRIVATE app_core)
target_link_options(crash_probe PRIVATE -rdynamic)
add_dependencies(crash_test crash_probe)
target_compile_definitions(crash_test PRIVATE CRASH_PROBE="$<TARGET_FILE:crash_probe>")
