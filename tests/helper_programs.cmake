# Small programs that tests run as child processes.

# The crash tests copy this one into a folder of its own and let it fail.
add_executable(crash_probe ${CMAKE_CURRENT_SOURCE_DIR}/helpers/crash_probe.cpp)
target_link_libraries(crash_probe PRIVATE app_core)
target_link_options(crash_probe PRIVATE -rdynamic)
add_dependencies(crash_test crash_probe)
target_compile_definitions(crash_test PRIVATE CRASH_PROBE="$<TARGET_FILE:crash_probe>")

# The credential store tests run this one with a session bus of their choice.
add_executable(key_probe ${CMAKE_CURRENT_SOURCE_DIR}/helpers/key_probe.cpp)
target_link_libraries(key_probe PRIVATE app_core)
add_dependencies(credential_store_test key_probe)
target_compile_definitions(credential_store_test PRIVATE KEY_PROBE="$<TARGET_FILE:key_probe>")

# The desktop soak test runs the program through this one, with a page
# script of its own and no WebDriver.
add_executable(page_script_runner ${CMAKE_CURRENT_SOURCE_DIR}/helpers/page_script_runner.cpp)
target_link_libraries(page_script_runner PRIVATE app_core)
target_link_options(page_script_runner PRIVATE -rdynamic)
