# The download facade: IClient with its release-summary and fetch-plan members, over the Win32-free
# storage client. Its members live in oss/ and install/, so the target is defined here, beside `oss`.
add_library(download_facade STATIC
  ${CMAKE_CURRENT_LIST_DIR}/iclient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_failure_line.cpp
  ${PROJECT_SOURCE_DIR}/install/release_summary.cpp
  ${PROJECT_SOURCE_DIR}/install/fetch_plan.cpp
  ${PROJECT_SOURCE_DIR}/install/package_stem.cpp
  ${PROJECT_SOURCE_DIR}/install/terminal_settings.cpp)
target_include_directories(download_facade PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(download_facade PUBLIC oss base system_integration user32)
