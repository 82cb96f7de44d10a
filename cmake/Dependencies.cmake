# Every third-party piece comes from a Debian package that scripts/deps installs.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
# The spreadsheet export; Debian ships libxlsxwriter with a pkg-config file only.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# Spreadsheet lists: the archive and its XML.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
# Older Excel workbooks (.xls).
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET freexl)
# The answer store kept between runs.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
if(NOT STDCHECK_FUZZ)
  find_package(GTest REQUIRED)
  if(STDCHECK_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()
