# Fails when a source file includes a header its folder may not depend on.
# The arrows point one way: modules -> core -> framework, platform, tuning;
# the pure DSP sections depend on no engine header; nothing below the editor
# includes the window system or cairo.
#   cmake -DROOT=<source dir> -P CheckLayers.cmake
#
# Each rule: folder | folders (or single files) its quoted includes may
# name. The pure DSP sections (dsp: no engine header) lie below the engine,
# which uses a few of them itself (the output envelope). A file follows the
# rule of the deepest folder that holds it, wherever that rule stands in the
# list.
set(rules
  "framework|framework platform"
  "framework/graphics|framework platform resources"
  "platform|platform framework"
  "tuning|tuning framework platform"
  "core|core framework platform tuning dsp"
  "modules|modules core dsp framework platform tuning"
  "modules/faces|modules/faces"
  "dsp|dsp tuning platform"
  "fxloader|fxloader framework platform"
  "editor|editor core framework platform resources modules/faces"
  "editor/panels/layouts|editor/panels/layouts modules/faces resources/img core/SignalKind.h")
# Window-system and drawing headers: only the graphics layer and the editor.
set(gui_headers "X11/|cairo|png\\.h|ft2build|fontconfig/")
set(gui_allowed "framework/graphics|editor")

# The editor reaches the engine through one boundary header and the plain
# records it names; of the module library it sees only the faces (type ids,
# parameter indices, display and output order), which include nothing. The
# panel layout tables are plain data that the artwork generator reads too.
set(editor_core_headers
  "core/EngineView.h|core/EditorLink.h|core/SlotDisplay.h|core/Constants.h|core/SignalKind.h|core/GuiRequest.h|core/ModuleDescriptor.h|core/ModuleCatalog.h|core/SignalSource.h|core/Module.h")

# Modules reach the engine only through what the engine hands them: the
# ModuleHost interface (and the tempo clock it lends), the module base, the
# descriptor and catalogue records, the constants, the display callbacks and
# the display-control interface.
set(module_core_headers
  "core/ModuleHost.h|core/TempoClock.h|core/Module.h|core/ModuleDescriptor.h|core/ModuleCatalog.h|core/Constants.h|core/SignalKind.h|core/DisplayCallbacks.h|core/SlotDisplay.h")

set(failures "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/framework/*.h ${ROOT}/framework/*.cpp ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp
  ${ROOT}/tuning/*.h ${ROOT}/tuning/*.cpp ${ROOT}/core/*.h ${ROOT}/core/*.cpp
  ${ROOT}/dsp/*.h ${ROOT}/dsp/*.cpp ${ROOT}/modules/*.h ${ROOT}/modules/*.cpp ${ROOT}/fxloader/*.h ${ROOT}/fxloader/*.cpp
  ${ROOT}/editor/*.h ${ROOT}/editor/*.cpp)
foreach(src IN LISTS sources)
  # The most specific rule whose folder contains the file.
  set(allowed "")
  set(best "")
  foreach(rule IN LISTS rules)
    string(REPLACE "|" ";" parts "${rule}")
    list(GET parts 0 folder)
    list(GET parts 1 targets)
    string(LENGTH "${folder}" len)
    string(LENGTH "${best}" bestLen)
    if(src MATCHES "^${folder}/" AND len GREATER_EQUAL bestLen)
      set(best "${folder}")
      string(REPLACE " " ";" allowed "${targets}")
    endif()
  endforeach()
  file(STRINGS ${ROOT}/${src} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      if(NOT target MATCHES "/")
        continue() # a file beside the source
      endif()
      set(ok FALSE)
      foreach(a IN LISTS allowed)
        if(target MATCHES "^${a}/" OR target STREQUAL "${a}")
          set(ok TRUE)
        endif()
      endforeach()
      if(ok AND src MATCHES "^editor/" AND target MATCHES "^core/" AND NOT target MATCHES "^(${editor_core_headers})$")
        set(ok FALSE)
      endif()
      if(ok AND src MATCHES "^modules/" AND target MATCHES "^core/" AND NOT target MATCHES "^(${module_core_headers})$")
        set(ok FALSE)
      endif()
      if(NOT ok)
        list(APPEND failures "${src}: includes \"${target}\"")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      if(CMAKE_MATCH_1 MATCHES "^(${gui_headers})" AND NOT src MATCHES "^(${gui_allowed})/")
        list(APPEND failures "${src}: includes <${CMAKE_MATCH_1}>")
      endif()
    endif()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes against the dependency arrows:\n  ${text}")
endif()
