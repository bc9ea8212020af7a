/*
 * Runs a file-chooser window. The constructor picks a start folder, proposes the request's file
 * name, lists the folder and maps the window. The caller then feeds X events to HandleEvent until
 * Done turns true, and reads Path. Clicks, wheel notches and keys change the selection, the scroll
 * offset and the name field. Accept or a double click enters a folder or finishes with a path,
 * while Cancel or closing the window finishes with an empty one. Button and key events repaint
 * while the dialog is open, and Draw lays rows out from the same rectangles that RowAt uses for
 * hit-testing.
 */
#include "framework/graphics/x11/X11FileDialog.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/Text.h"
#include "framework/graphics/DesktopFileDialog.h"
#include "framework/graphics/Fonts.h"
#include "framework/graphics/x11/X11LineEditKeys.h"
#include "framework/graphics/x11/XErrorTrap.h"

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 400;
constexpr int kRowH = 18;
const IText kText(12, IColor(255, 0, 0, 0), "Arial", IText::kStyleNormal, IText::kAlignNear);
constexpr auto kDoubleClick = std::chrono::milliseconds(400);

// Returns an empty string when the path does not exist or cannot be resolved, and callers treat
// that as a refusal; otherwise it returns the absolute path with links, "." and ".." resolved.
std::string Canonical(const std::string& path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Falls back to "/" when getcwd fails, for example when the path does not fit the buffer.
std::string CurrentFolder()
{
    char buf[PATH_MAX];
    return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string("/");
}

// Compares the part after the last dot without regard to case: "Take.WAV" matches "wav", and
// "a.tar.gz" yields "gz". A name without a dot never matches.
bool HasExtension(const std::string& name, const std::vector<std::string>& exts)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = name.substr(dot + 1);
    for (const std::string& e : exts)
        if (text::EqualsNoCase(ext, e))
            return true;
    return false;
}

// Centres the dialog on the window it belongs to when that window's size and root position can be
// read; otherwise it centres on the screen. Example: a window at root x 1000 that is 800 wide
// gives cx 1400 and x = 1400 - 260 = 1140.
IRECT CentredOver(Display* display, Window over)
{
    const IRECT screen = x11::ScreenRect(display);
    int cx = screen.W() / 2;
    int cy = screen.H() / 2;
    XWindowAttributes wa;
    XErrorTrap trap(display);
    int rx = 0;
    int ry = 0;
    if (over && XGetWindowAttributes(display, over, &wa) && x11::ToRoot(display, over, 0, 0, &rx, &ry)) {
        cx = rx + wa.width / 2;
        cy = ry + wa.height / 2;
    }
    // The max(0, ...) keeps the clamp's upper bound from falling below its lower bound when the
    // screen is smaller than the dialog; std::clamp requires the bounds in that order.
    const int x = std::clamp(cx - kWidth / 2, 0, std::max(0, screen.R - kWidth));
    const int y = std::clamp(cy - kHeight / 2, 0, std::max(0, screen.B - kHeight));
    return IRECT(x, y, x + kWidth, y + kHeight);
}

} // namespace

std::vector<X11FileDialog::Entry> X11FileDialog::List(const std::string& folder,
                                                      const std::vector<std::string>& extensions)
{
    std::vector<Entry> folders;
    std::vector<Entry> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* d = readdir(dir)) {
            const std::string name = d->d_name;
            // Also skips "." and "..", and the parent entry is added back by hand below.
            if (name.empty() || name[0] == '.')
                continue;
            const std::string full = gfx::JoinPath(folder, name);
            // Entries that pass neither the folder test nor the file test are left out of both
            // lists.
            if (gfx::IsDirectory(full))
                folders.push_back({name, true});
            else if (gfx::IsRegularFile(full) && (extensions.empty() || HasExtension(name, extensions)))
                files.push_back({name, false});
        }
        closedir(dir);
    }
    // Plain byte order, so "Zebra" sorts before "apple".
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<Entry> out;
    // Enter passes canonical paths, so "/" is the only spelling of the root, and the root gets no
    // parent entry.
    if (folder != "/")
        out.push_back({"..", true});
    out.insert(out.end(), folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

X11FileDialog::X11FileDialog(Display* display, const FileDialogRequest& request, Window over)
    : X11Window(display, CentredOver(display, over),
                Options{0, false, KeyPressMask | ButtonPressMask | ButtonReleaseMask}),
      mRequest(request), mExtensions(gfx::SplitExtensions(request.extensions)),
      mDeleteAtom(XInternAtom(display, "WM_DELETE_WINDOW", False))
{
    // Uses the request's folder, else the working folder. A path that cannot be resolved or is not
    // a folder falls back to the working folder.
    std::string start = Canonical(request.folder.empty() ? CurrentFolder() : request.folder);
    if (start.empty() || !gfx::IsDirectory(start))
        start = CurrentFolder();
    // A file name that carries its own folder: only its last part is proposed.
    std::string name = request.fileName;
    // Both separators count: "C:\\x\\take.wav" proposes "take.wav", and "/tmp/" proposes an empty
    // name.
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    mName.SetText(name, true);
    Enter(start);
    // When no window was created, the dialog finishes at once as cancelled, so the caller's wait
    // still ends.
    if (!mWindow) {
        Cancel();
        return;
    }
    XErrorTrap trap(display);
    const bool save = request.action == FileDialogRequest::kSave;
    SetTitle(!request.title.empty() ? request.title.c_str() : (save ? "Save File" : "Open File"));
    // With WM_DELETE_WINDOW registered, the window manager's close button sends a ClientMessage,
    // handled below as Cancel, instead of killing the window.
    XSetWMProtocols(display, mWindow, &mDeleteAtom, 1);
    if (over)
        XSetTransientForHint(display, mWindow, over);
    const Atom wmType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Format 32 with one item: Xlib takes 32-bit property data as an array of long, which is
    // Atom's size.
    XChangeProperty(display, mWindow, wmType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    Map();
}

IRECT X11FileDialog::ListRect() const
{
    // Fixed layout in window coordinates: the folder line at 10..28, this list at 30..320, the
    // name field at 330..352 and the buttons in the bottom 36 pixels.
    return IRECT(10, 30, kWidth - 10, 320);
}

IRECT X11FileDialog::RowRect(int row) const
{
    const IRECT list = ListRect();
    // Rows are placed relative to the scroll offset below a 2-pixel inset. Row mScroll starts at
    // 32 and row mScroll + 3 at 86.
    const int top = list.T + 2 + (row - mScroll) * kRowH;
    return IRECT(list.L + 2, top, list.R - 2, top + kRowH);
}

IRECT X11FileDialog::NameFieldRect() const
{
    return IRECT(90, 330, kWidth - 10, 352);
}

IRECT X11FileDialog::NameTextRect() const
{
    const IRECT field = NameFieldRect();
    return IRECT(field.L + 4, field.T + 4, field.R - 4, field.B - 1);
}

IRECT X11FileDialog::AcceptButton() const
{
    return IRECT(kWidth - 190, kHeight - 36, kWidth - 110, kHeight - 10);
}

IRECT X11FileDialog::CancelButton() const
{
    return IRECT(kWidth - 90, kHeight - 36, kWidth - 10, kHeight - 10);
}

int X11FileDialog::RowAt(int x, int y) const
{
    const IRECT list = ListRect();
    if (!list.Contains(x, y) || y < list.T + 2)
        return -1;
    // Example: with mScroll 4, y 50 gives 4 + (50 - 32) / 18 = row 5. A point below the last entry
    // gives -1.
    const int row = mScroll + (y - list.T - 2) / kRowH;
    return row < static_cast<int>(mEntries.size()) ? row : -1;
}

void X11FileDialog::Enter(const std::string& folder)
{
    // Canonicalising keeps "/a/b" joined with ".." from growing into "/a/b/..", because it
    // resolves to "/a". A folder that cannot be entered leaves the current listing untouched.
    const std::string canonical = Canonical(folder);
    if (canonical.empty() || !gfx::IsDirectory(canonical))
        return;
    mFolder = canonical;
    mEntries = List(mFolder, mExtensions);
    // Row indexes refer to the old listing, so the selection and the scroll offset start over.
    mSelected = -1;
    mScroll = 0;
}

void X11FileDialog::Activate(int row)
{
    if (row < 0 || row >= static_cast<int>(mEntries.size()))
        return;
    const Entry& e = mEntries[row];
    if (e.folder) {
        Enter(gfx::JoinPath(mFolder, e.name));
    } else {
        // Clears any selection in the field. In Open mode, Accept finishes only if the name is
        // still a regular file.
        mName.SetText(e.name, false);
        Accept();
    }
}

void X11FileDialog::Accept()
{
    const std::string name = mName.Text();
    // With an empty name, Return on a selected folder enters it; otherwise nothing happens.
    if (name.empty()) {
        if (mSelected >= 0 && mEntries[mSelected].folder)
            Activate(mSelected);
        return;
    }
    std::string path = gfx::JoinPath(mFolder, name);
    // A typed name that is a folder enters that folder and clears the field instead of finishing.
    if (gfx::IsDirectory(path)) {
        Enter(path);
        mName.SetText("", false);
        return;
    }
    // Open needs an existing regular file, or the dialog stays open. Save appends the first
    // extension when the name has none of the listed ones: with wav and aif, "take" becomes
    // "take.wav" and "take.mp3" becomes "take.mp3.wav".
    if (mRequest.action == FileDialogRequest::kOpen) {
        if (!gfx::IsRegularFile(path))
            return;
    } else if (!mExtensions.empty() && !HasExtension(name, mExtensions)) {
        path += "." + mExtensions.front();
    }
    mPath = path;
    mDone = true;
}

// An empty path is what marks a cancellation for the caller.
void X11FileDialog::Cancel()
{
    mPath.clear();
    mDone = true;
}

bool X11FileDialog::HandleEvent(const XEvent& ev)
{
    // Events of other windows on the shared display are left to the caller.
    if (ev.xany.window != mWindow)
        return false;
    switch (ev.type) {
    case MapNotify: {
        XErrorTrap trap(mDisplay);
        // Focus is taken once the window is mapped, so keys reach the dialog.
        XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
        return true;
    }
    case ButtonPress: {
        const int x = ev.xbutton.x;
        const int y = ev.xbutton.y;
        if (ev.xbutton.button == Button4 || ev.xbutton.button == Button5) {
            // About 15 rows fit, from (290 - 4) / 18. With 40 entries maxScroll is 25, and with 15
            // or fewer it stays 0. Each notch moves three rows.
            const int rows = (ListRect().H() - 4) / kRowH;
            const int maxScroll = std::max(0, static_cast<int>(mEntries.size()) - rows);
            mScroll = std::clamp(mScroll + (ev.xbutton.button == Button4 ? -3 : 3), 0, maxScroll);
        } else if (ev.xbutton.button == Button1) {
            // Buttons act on release, so the press only remembers which button it hit.
            if (AcceptButton().Contains(x, y)) {
                mPressedButton = 1;
            } else if (CancelButton().Contains(x, y)) {
                mPressedButton = 2;
            } else if (const int row = RowAt(x, y); row >= 0) {
                const auto now = std::chrono::steady_clock::now();
                // A double click is a second press on the same row within 400 ms. Resetting the
                // remembered row afterwards makes a third quick click a new first click. Clicking
                // a folder selects it without changing the name.
                const bool dbl = row == mLastClickRow && now - mLastClick < kDoubleClick;
                mLastClickRow = dbl ? -1 : row;
                mLastClick = now;
                mSelected = row;
                if (!mEntries[row].folder)
                    mName.SetText(mEntries[row].name, false);
                if (dbl)
                    Activate(row);
            }
        }
        break;
    }
    case ButtonRelease:
        // A press released off its button only clears the pressed look.
        if (ev.xbutton.button == Button1 && mPressedButton) {
            if (mPressedButton == 1 && AcceptButton().Contains(ev.xbutton.x, ev.xbutton.y))
                Accept();
            else if (mPressedButton == 2 && CancelButton().Contains(ev.xbutton.x, ev.xbutton.y))
                Cancel();
            mPressedButton = 0;
        }
        break;
    case KeyPress: {
        XKeyEvent key = ev.xkey;
        // XLookupKeysym needs a non-const event, hence the copy. Index 0 gives the unshifted
        // symbol, so Return, Escape and the arrows are recognised whatever modifiers are held.
        const KeySym sym = XLookupKeysym(&key, 0);
        if (sym == XK_Return || sym == XK_KP_Enter) {
            Accept();
        } else if (sym == XK_Escape) {
            Cancel();
        } else if (sym == XK_Up || sym == XK_Down) {
            const int count = static_cast<int>(mEntries.size());
            if (count > 0) {
                // From no selection (-1), both Up and Down land on row 0.
                mSelected = std::clamp(mSelected + (sym == XK_Up ? -1 : 1), 0, count - 1);
                if (!mEntries[mSelected].folder)
                    mName.SetText(mEntries[mSelected].name, false);
            }
        } else {
            // The editor's result is not used; the dialog repaints either way.
            x11::EditLine(mName, mKeys, ev.xkey);
        }
        break;
    }
    case ClientMessage:
        // Only the delete-window message cancels, but any ClientMessage for this window is
        // consumed, without a repaint.
        if (static_cast<Atom>(ev.xclient.data.l[0]) == mDeleteAtom)
            Cancel();
        return true;
    case DestroyNotify:
        // A window destroyed from outside finishes as cancelled.
        Cancel();
        return true;
    default:
        return X11Window::HandleEvent(ev);
    }
    // No repaint once a path or a cancellation is settled.
    if (!mDone)
        Paint();
    return true;
}

void X11FileDialog::Draw(IDrawContext& g)
{
    g.FillRect(IColor(255, 236, 236, 236), IRECT(0, 0, mWidth, mHeight));
    g.DrawText(kText, gfx::ToUtf8(mFolder), IRECT(10, 10, mWidth - 10, 28));
    const IRECT list = ListRect();
    g.FillRect(IColor(255, 255, 255, 255), list);
    g.DrawRect(IColor(255, 130, 130, 130), list);
    // Clipping to the list's interior keeps long names and the partly visible last row off the
    // frame. Save and restore confine the clip to the rows.
    cairo_save(g.Cairo());
    cairo_rectangle(g.Cairo(), list.L + 1, list.T + 1, list.W() - 2, list.H() - 2);
    cairo_clip(g.Cairo());
    for (int row = mScroll; row < static_cast<int>(mEntries.size()); ++row) {
        const IRECT r = RowRect(row);
        // Stops at the first row whose top is at or below the list's bottom. With mScroll 0, row
        // 15 starts at 302 and is cut by the clip, and row 16 (top 320) ends the loop.
        if (r.T >= list.B)
            break;
        if (row == mSelected)
            g.FillRect(IColor(255, 52, 110, 200), r);
        IText style = kText;
        if (row == mSelected)
            style.color = IColor(255, 255, 255, 255);
        const Entry& e = mEntries[row];
        // Folder names are shown in brackets.
        g.DrawText(style, e.folder ? "[" + gfx::ToUtf8(e.name) + "]" : gfx::ToUtf8(e.name),
                   IRECT(r.L + 4, r.T + 2, r.R, r.B));
    }
    cairo_restore(g.Cairo());
    g.DrawText(kText, "File name:", IRECT(10, 334, 90, 350));
    const IRECT field = NameFieldRect();
    g.FillRect(IColor(255, 255, 255, 255), field);
    g.DrawRect(IColor(255, 130, 130, 130), field);
    mNameView.Draw(g, mName, kText, NameTextRect());
    const bool save = mRequest.action == FileDialogRequest::kSave;
    x11::DrawButton(g, AcceptButton(), save ? "Save" : "Open", mPressedButton == 1, true);
    x11::DrawButton(g, CancelButton(), "Cancel", mPressedButton == 2, false);
}
