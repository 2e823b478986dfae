# The libraries that the project stands on. The scripts in scripts/ install them.

find_package(Threads REQUIRED)
find_package(XercesC 3.1 REQUIRED)
# The libcurl that Debian's Xerces links, which fetches URLs for it.
find_package(CURL 7.85 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(GTest REQUIRED)

find_path(MOZJS_INCLUDE_DIR jsapi.h PATH_SUFFIXES mozjs-102 REQUIRED)
find_library(MOZJS_LIBRARY libmozjs-102.so.0 REQUIRED)
add_library(SpiderMonkey SHARED IMPORTED)
set_target_properties(SpiderMonkey PROPERTIES
    IMPORTED_LOCATION ${MOZJS_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${MOZJS_INCLUDE_DIR})
