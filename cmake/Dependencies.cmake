# Every third-party piece comes from a Debian package that scripts/deps installs.
find_package(Threads REQUIRED)
# Spreadsheet lists: the archive and its XML.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
if(NOT STDCHECK_FUZZ)
  find_package(GTest REQUIRED)
  if(STDCHECK_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
