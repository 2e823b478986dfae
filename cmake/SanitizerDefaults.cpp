// Left to guess where a loaded library's thread-local storage lies, the leak checker sometimes crashes.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
