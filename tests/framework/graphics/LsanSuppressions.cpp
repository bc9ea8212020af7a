// fontconfig keeps a block from loading its configuration that it never
// frees (once per process, in FcInit); it is not the editor's leak.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
