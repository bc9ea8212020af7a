# Writes the resource table: the assembler includes each file into the object,
# and the table lists it with its name, type and size.
#   cmake -DOUT=<file.cpp> -DRESOURCES=<name|type|path>[;...]
#         [-DRESOURCE_FILE=<file with one name|type|path a line>] -P EmbedResources.cmake
if(DEFINED RESOURCE_FILE)
  file(STRINGS "${RESOURCE_FILE}" more)
  list(APPEND RESOURCES ${more})
endif()
set(decls "")
set(blobs "")
set(rows "")
set(i 0)
foreach(entry IN LISTS RESOURCES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 type)
  list(GET parts 2 path)
  if(path MATCHES "[\"\\\\]")
    message(FATAL_ERROR "resource path with a quote or backslash: ${path}")
  endif()
  file(SIZE "${path}" size)
  set(sym "tv_resource_${i}")
  string(CONFIGURE [=[
extern "C" __attribute__((visibility("hidden"))) const unsigned char @sym@[];
]=] decl @ONLY)
  string(CONFIGURE [=[
__asm__(".pushsection .rodata.@sym@,\"a\",@progbits\n"
        ".balign 16\n"
        ".globl @sym@\n"
        ".hidden @sym@\n"
        ".type @sym@, @object\n"
        "@sym@:\n"
        ".incbin \"@path@\"\n"
        ".size @sym@, . - @sym@\n"
        ".popsection\n");
]=] blob @ONLY)
  string(APPEND decls "${decl}")
  string(APPEND blobs "${blob}")
  string(APPEND rows "    {\"${name}\", \"${type}\", ${sym}, ${size}u},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${OUT}" "// Generated at build time: the resources embedded in the library.
#include \"platform/EmbeddedResources.h\"

${decls}
${blobs}
namespace platform {

const EmbeddedResource kEmbeddedResources[] = {
${rows}    {nullptr, nullptr, nullptr, 0},
};

}  // namespace platform
")
