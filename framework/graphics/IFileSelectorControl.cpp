/*
 * Builds the file selector control, storing the dialog action and extensions; the file and folder
 * start empty.
 */
#include "framework/graphics/IFileSelectorControl.h"

IFileSelectorControl::IFileSelectorControl(IPlugBase* plug, const IRECT& rect, int paramIdx,
                                           FileDialogRequest::Action action, const std::string& extensions)
    : IControl(plug, rect, paramIdx), mExtensions(extensions), mAction(action)
{
}
