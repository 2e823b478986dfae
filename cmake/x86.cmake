# Builds for 32-bit x86 on a 64-bit Debian machine. `scripts/test --32` installs what this needs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
# pkg-config would give the build machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(MOZJS_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../build/x86/mozjs/usr/include/mozjs-102 CACHE PATH "")
