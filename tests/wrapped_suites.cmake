list(APPEND WRAPPED_SUITES "credential_store_test=with-keyring")
