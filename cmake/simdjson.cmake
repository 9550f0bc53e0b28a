# UTF-8 validation of large texts (manuscripts, stored JSON strings) uses
# simdjson's vectorised validator.
find_package(simdjson REQUIRED)
target_link_libraries(app_core PUBLIC simdjson::simdjson)
