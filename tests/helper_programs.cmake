# Small programs that tests run as child processes.

# The crash tests copy this one into a folder of its own and let it fail.
add_executable(crash_probe ${CMAKE_CURRENT_SOURCE_DIR}/helpers/crash_probe.cpp)
target_link_libraries(crash_probe PRIVATE app_core X11)
target_link_options(crash_probe PRIVATE -rdynamic)
foreach(suite crash_test crash_box_test)
  add_dependencies(${suite} crash_probe)
  target_compile_definitions(${suite} PRIVATE CRASH_PROBE="$<TARGET_FILE:crash_probe>")
endforeach()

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

# The update tests install one copy of the program over another: both are
# test builds (local update service, key from the environment), one at the
# configured version and one newer. Each compiles its own configuration and
# updater plug-in, which take the place of app_core's.
foreach(pair "update_runner=${QUILLORA_VERSION}" "update_runner_next=99.0.0")
  string(REPLACE "=" ";" kv ${pair})
  list(GET kv 0 name)
  list(GET kv 1 version)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/helpers/update_runner.cpp
    ${CMAKE_SOURCE_DIR}/src/app/config.cpp ${CMAKE_SOURCE_DIR}/src/shell/updater_plugin.cpp)
  target_compile_definitions(${name} PRIVATE QUILLORA_VERSION="${version}" QUILLORA_TEST_BUILD)
  target_link_libraries(${name} PRIVATE app_core)
  target_link_options(${name} PRIVATE -rdynamic)
endforeach()
