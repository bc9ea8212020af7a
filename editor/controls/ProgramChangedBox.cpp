/*
 * Shows the program-changed notice as an information box whose button answer is ignored.
 */
#include "editor/controls/ProgramChangedBox.h"

#include "framework/graphics/IGraphics.h"

namespace editor {

void ShowProgramChangedBox(IGraphics& gui)
{
    gui.MessageBox(nullptr, kProgramChangedText, kProgramChangedTitle, platform::MessageType::Info,
                   [](platform::MessageButton) {});
}

} // namespace editor
