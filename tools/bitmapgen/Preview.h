// Previews for judging the pictures together: the whole editor with module
// panels and their controls, and a sheet of every module background. They
// read the pictures from the folder the generator wrote.
#pragma once

#include <string>

namespace bitmapgen {

void RenderEditorPreview(const std::string& folder, const std::string& file);
void RenderPanelSheet(const std::string& folder, const std::string& file);

} // namespace bitmapgen
