// The desktop's own file chooser (zenity or kdialog) run as a helper process
// and polled from the editor's idle step, so the host's thread never blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/HelperProcess.h"
#include "framework/graphics/IUserDialogs.h"

class DesktopFileDialog {
public:
    // The argument vector for an installed chooser, empty when none is.
    static std::vector<std::string> Command(const FileDialogRequest& request);
    // The argument vector for a given chooser program (zenity or kdialog).
    static std::vector<std::string> CommandFor(const std::string& program, const FileDialogRequest& request);

    // False when no chooser could be started.
    bool Start(const FileDialogRequest& request);
    // True once the chooser has closed; then Path() holds the answer.
    bool Poll();
    // The chosen file, empty when cancelled; an opened file is a regular file.
    const std::string& Path() const { return mPath; }

private:
    FileDialogRequest mRequest;
    HelperProcess mProcess;
    std::string mPath;
};

namespace gfx {

// "folder/name": the start path a chooser gets; "/" joins only a non-empty
// folder.
std::string JoinPath(const std::string& folder, const std::string& name);
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);
// The extensions of a blank-separated list, without dots.
std::vector<std::string> SplitExtensions(const std::string& list);

} // namespace gfx
