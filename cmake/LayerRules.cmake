# The include arrows between folders, read by CheckLayers.cmake (the check)
# and by the top-level CMakeLists.txt (which files the check depends on).
#
# Each rule: folder | folders its quoted includes may name (a folder covers
# its subfolders; a path names a single file). A file follows the rule of the
# deepest folder that holds it, wherever that rule stands in the list; a file
# under a checked folder that no rule covers fails the check, so a new folder
# gets its own rule.
#
# The engine: modules -> core -> dsp, tuning, framework -> platform. The pure
# DSP sections (dsp: no engine header) lie below the engine, which uses a few
# of them itself (the output envelope).
set(TV_LAYER_RULES
  "platform|platform"
  "framework|framework platform"
  "framework/graphics|framework platform resources"
  "tuning|tuning platform"
  "dsp|dsp tuning platform"
  "core|core dsp tuning framework platform"
  "modules|modules core dsp tuning framework platform"
  "modules/faces|modules/faces"
  "editor|editor core framework platform resources modules/faces"
  # The panel layout tables are plain data that the artwork generator reads too.
  "editor/panels/layouts|editor/panels/layouts modules/faces resources/img core/SignalKind.h"
  "plugin|plugin editor modules core"
  "fxloader|fxloader framework platform"
  "resources|resources platform"
  # Tools and benchmarks include what they drive; the scripted host speaks
  # only the plug-in interface, and the render tool reads the files a host
  # keeps of it (their layout and the chunk's header).
  "tools/host|tools/host framework/vst"
  "tools/render|tools/render tools/host tools/smf framework/vst framework/StateChunk.h"
  "tools/smf|tools/smf"
  "tools/bankmeter|tools/bankmeter tools/bankbuild tools/render tools/host tools/smf dsp/RealFft.h"
  "tools/bankbuild|tools/bankbuild modules core dsp tuning framework platform"
  "tools/bitmapgen|tools/bitmapgen resources editor/panels/layouts modules/faces core/SignalKind.h"
  "tools/editorshot|tools/editorshot plugin editor modules core framework"
  "bench|bench plugin editor modules core dsp tuning framework platform tools/host"
  # Tests include what they test (and what that may include), the test
  # helpers under tests/ and the host. Nothing but a test includes tests/.
  "tests|tests"
  "tests/host|tests/host framework/vst"
  "tests/platform|tests platform"
  "tests/framework|tests framework platform tools/host"
  "tests/framework/graphics|tests framework platform resources"
  "tests/tuning|tests tuning platform"
  "tests/dsp|tests dsp tuning platform"
  "tests/core|tests core modules dsp tuning framework platform resources tools/host tools/bankbuild"
  "tests/modules|tests modules core dsp tuning framework platform tools/host"
  "tests/editor|tests editor plugin modules core framework platform resources tools/host tools/bitmapgen"
  "tests/fxloader|tests fxloader modules core framework platform tools/host"
  "tests/tools|tests tools/smf tools/host tools/bankmeter framework/graphics"
  "tests/resources|tests resources platform framework/graphics tools/bitmapgen")

# Window-system and drawing headers (angle includes): only the graphics
# layer, the editor and what draws or tests them.
set(TV_LAYER_GUI_HEADERS "X11/|cairo|png\\.h|ft2build|fontconfig/")
set(TV_LAYER_GUI_ALLOWED
  "framework/graphics|editor|tools/bitmapgen|tools/editorshot|bench|tests/framework/graphics|tests/editor")

# The editor reaches the engine through one boundary header and the plain
# records it names; of the module library it sees only the faces (type ids,
# parameter indices, display and output order), which include nothing.
set(TV_LAYER_EDITOR_CORE_HEADERS
  "core/EngineView.h|core/ProgramStamp.h|core/EditorLink.h|core/SlotDisplay.h|core/Constants.h|core/SignalKind.h|core/GuiRequest.h|core/ModuleDescriptor.h|core/ModuleCatalog.h|core/SignalSource.h|core/Module.h")

# Modules reach the engine only through what the engine hands them: the
# ModuleHost interface (and the tempo clock it lends), the module base, the
# descriptor and catalogue records, the constants, the display callbacks,
# the display-control interface and the run binder their run versions bind
# their inputs with.
set(TV_LAYER_MODULE_CORE_HEADERS
  "core/ModuleHost.h|core/TempoClock.h|core/Module.h|core/RunBinder.h|core/ModuleDescriptor.h|core/ModuleCatalog.h|core/Constants.h|core/SignalKind.h|core/DisplayCallbacks.h|core/SlotDisplay.h")

# The folders checked (every .h and .cpp below them).
set(TV_LAYER_FOLDERS platform framework tuning dsp core modules editor plugin fxloader resources tools bench tests)
