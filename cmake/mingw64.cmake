# Cross toolchain for 64-bit Windows: mingw-w64 with the posix thread model, so std::thread and
# std::mutex work; the runtime is linked statically so the .exe needs no mingw DLLs on Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-ranlib CACHE FILEPATH "")

if(NOT DEFINED NORVANTIS_DEPS_PREFIX)
  if(DEFINED ENV{NORVANTIS_DEPS})
    set(NORVANTIS_DEPS_PREFIX "$ENV{NORVANTIS_DEPS}/mingw64")
  else()
    set(NORVANTIS_DEPS_PREFIX /var/cache/norvantis-deps/mingw64)
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${NORVANTIS_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
