# The same imported targets in both builds: from the cross-built cache (scripts/bootstrap) for
# Windows, from Debian's -dev packages for the native build.
if(WIN32)
  set(_deps ${NORVANTIS_DEPS_PREFIX})
  if(NOT EXISTS ${_deps}/lib/libcrypto.a)
    message(FATAL_ERROR "Dependencies missing in ${_deps}: run scripts/bootstrap first")
  endif()
  list(APPEND CMAKE_PREFIX_PATH ${_deps})

  find_package(CURL CONFIG REQUIRED)
  # The exported static target misses some of the system libraries Schannel and the socket code need.
  set_property(TARGET CURL::libcurl APPEND PROPERTY
    INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt advapi32 winmm secur32)
  set_property(TARGET CURL::libcurl APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)

  add_library(OpenSSL::Crypto STATIC IMPORTED)
  set_target_properties(OpenSSL::Crypto PROPERTIES
    IMPORTED_LOCATION ${_deps}/lib/libcrypto.a
    INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include
    INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;gdi32;advapi32;user32;bcrypt")

  add_library(ZLIB::ZLIB STATIC IMPORTED)
  set_target_properties(ZLIB::ZLIB PROPERTIES
    IMPORTED_LOCATION ${_deps}/lib/libz.a
    INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include)

  # minizip's headers include each other by plain name, so they sit in their own folder.
  add_library(minizip STATIC IMPORTED)
  set_target_properties(minizip PROPERTIES
    IMPORTED_LOCATION ${_deps}/lib/libminizip.a
    INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include/minizip
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

  find_package(tinyxml2 CONFIG REQUIRED)
  find_package(GTest CONFIG REQUIRED)
else()
  find_package(CURL REQUIRED)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  find_package(ZLIB REQUIRED)
  find_package(GTest REQUIRED)
  find_package(tinyxml2 CONFIG QUIET)
  if(NOT TARGET tinyxml2::tinyxml2)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
    add_library(tinyxml2::tinyxml2 ALIAS PkgConfig::TINYXML2)
  endif()
endif()
