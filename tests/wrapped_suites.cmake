list(APPEND WRAPPED_SUITES "credential_store_test=with-keyring")
list(APPEND WRAPPED_SUITES "folder_picker_test=with-display")
list(APPEND WRAPPED_SUITES "crash_box_test=with-display")
