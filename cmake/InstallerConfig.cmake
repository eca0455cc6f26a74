# Every compiled-in setting of the installer, in one place: another brand changes these cache
# variables and nothing else. They reach the code through one generated header and the resources.
set(NORVANTIS_COMPANY_CODE "620188" CACHE STRING "Six-digit company code (string resource 103)")
set(NORVANTIS_BRAND_NAME "TaoLinShiDai" CACHE STRING "Brand name shown in the shortcut and uninstall entry")
set(NORVANTIS_OSS_ENDPOINT "oss-accelerate.storage.test" CACHE STRING "Storage endpoint host, no scheme")
set(NORVANTIS_OSS_BUCKET "bvpublish" CACHE STRING "Bucket holding the releases")
set(NORVANTIS_OSS_ACCESS_KEY_ID "BIPA7hBd9PxJ7iTz4rBq8Zf0" CACHE STRING "Read-only access key id")
set(NORVANTIS_OSS_ACCESS_KEY_SECRET "Zr4mQ8wXc2Ln6TbV0ydK9sPe3HfJ7u" CACHE STRING "Read-only access key secret")
set(NORVANTIS_REMOTE_FOLDER "9.5NOrvantisIE" CACHE STRING "Folder of the release inside the bucket")

if(NOT NORVANTIS_COMPANY_CODE MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9]$")
  message(FATAL_ERROR "NORVANTIS_COMPANY_CODE must be six digits, not '${NORVANTIS_COMPANY_CODE}'")
endif()

set(NORVANTIS_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/installer_config.h.in
               ${NORVANTIS_GENERATED_DIR}/installer_config.h @ONLY)
