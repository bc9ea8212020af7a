/*
 * Tests the X11 editor window end to end on a live display. XTestHost supplies a parent window and
 * fakes pointer and key input, while PumpUntil and PumpFor run the editor's event handling until a
 * condition holds or some time has passed. The fixture builds one IGraphics with a background, a
 * knob strip under an invisible knob, a switch, a label, two AskingControls and a Recorder; each
 * test opens it into the host's parent and TearDown closes it. The tests cover drawn pixels,
 * pointer and key routing, popup menus, text entry, message boxes and the built-in file dialog.
 * They also cover surviving lost windows, lost connections and replaced error handlers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/socket.h>

#include "tests/framework/graphics/GraphicsTestPlug.h"
#include "framework/graphics/IBitmapControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IKnobControl.h"
#include "framework/graphics/ISwitchControl.h"
#include "framework/graphics/Fonts.h"
#include "framework/graphics/ITextControl.h"
#include "framework/graphics/LineEdit.h"
#include "framework/graphics/LineEditView.h"

// Xlib after the editor's headers (its macros clash with them).
#include "tests/framework/graphics/XTestHost.h"
#include "framework/graphics/x11/X11EditorWindow.h"
#include "framework/graphics/x11/XErrorTrap.h"

namespace {

using tv::test::FrameColor;
using tv::test::GraphicsTestPlug;
using tv::test::PumpFor;
using tv::test::PumpUntil;
using tv::test::XTestHost;

// Opens a menu, a text entry or a message box on a press, and keeps answers.
class AskingControl : public IControl {
public:
    enum Kind { kMenu, kText };
    // -1 stands where the parameter number goes, so this control is tied to no parameter.
    AskingControl(IPlugBase* plug, const IRECT& r, Kind kind) : IControl(plug, r, -1), kind(kind) {}
    void OnMouseDown(int, int, const IMouseMod&) override
    {
        if (kind == kText) {
            // As the editor's program name field.
            GetGUI()->CreateTextEntry(this, IText(15, IColor()), mRECT, "Old name", 27);
            return;
        }
        // The submenu has a disabled middle item, so a test can show that clicking a disabled item
        // gives no answer.
        auto sub = std::make_shared<IPopupMenu>();
        sub->AddItem("Sub 0", IPopupMenu::kNoFlags, 100);
        sub->AddItem("Sub 1", IPopupMenu::kDisabled, 101);
        sub->AddItem("Sub 2", IPopupMenu::kNoFlags, 102);
        IPopupMenu menu;
        menu.AddItem("Top 0", IPopupMenu::kNoFlags, 1);
        // The top level holds item 0, the submenu at row 1, a separator at row 2 and a checked
        // item at row 3, so a chosen submenu item reports the path {1, n}.
        menu.AddSubmenu("Top 1", sub);
        menu.AddSeparator();
        menu.AddItem("Top 3", IPopupMenu::kChecked, 3);
        // Every answer, chosen or cancelled, is appended, so the tests count answers by the size
        // of results.
        GetGUI()->PopupMenu(this, menu, mRECT, [this](const IPopupMenuResult& r) { results.push_back(r); });
    }
    // Receives the committed text; a cancelled entry adds nothing.
    void TextFromTextEntry(const std::string& t) override { texts.push_back(t); }
    void Draw(IDrawContext& g) override { g.FillRect(IColor(255, 90, 0, 0), mRECT); }

    Kind kind;
    std::vector<IPopupMenuResult> results;
    std::vector<std::string> texts;
};

// Logs the mouse calls it gets.
class Recorder : public IControl {
public:
    Recorder(IPlugBase* plug, const IRECT& r) : IControl(plug, r, -1) {}
    // m.R tells a right press from a left one. These strings are compared literally with the
    // expected log.
    void OnMouseDown(int, int, const IMouseMod& m) override { log.push_back(m.R ? "down R" : "down L"); }
    void OnMouseUp(int, int, const IMouseMod&) override { log.push_back("up"); }
    void OnMouseDblClick(int, int, const IMouseMod&) override { log.push_back("dbl"); }
    void OnMouseWheel(int, int, const IMouseMod& m, int n) override
    {
        // n is the signed notch count, so its sign gives the wheel direction; C marks a held
        // Control key.
        log.push_back("wheel " + std::to_string(n) + (m.C ? " C" : ""));
    }
    std::vector<std::string> log;
};

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tv::test::InstallTestBitmaps();
        gui.AttachBackground(1, "resources/img/back.png");
        // A strip of 65 frames from bitmap 21 shows parameter 291.
        gui.AttachControl(new IBitmapControl(&plug, 16, 140, 291, gui.LoadIBitmap(21, "k.png", 65)));
        // The knob lies over the left part of the strip and draws nothing, so dragging it changes
        // 291 and the strip shows the result.
        knob = new IKnobControl(&plug, IRECT(12, 140, 52, 188), 291); // over the picture, draws nothing
        gui.AttachControl(knob);
        sw = new ISwitchControl(&plug, 110, 146, 301, gui.LoadIBitmap(19, "s.png", 2));
        gui.AttachControl(sw);
        gui.AttachControl(
            new ITextControl(&plug, IRECT(94, 60, 134, 72), IText(12, IColor(128, 255, 255, 255)), "v1.2.4"));
        menuControl = new AskingControl(&plug, IRECT(300, 300, 360, 320), AskingControl::kMenu);
        gui.AttachControl(menuControl);
        textControl = new AskingControl(&plug, IRECT(16, 98, 240, 114), AskingControl::kText);
        gui.AttachControl(textControl);
        recorder = new Recorder(&plug, IRECT(600, 100, 700, 200));
        gui.AttachControl(recorder);
    }
    // TearDown runs even after a failed assertion, so no window outlives its test.
    void TearDown() override { gui.CloseWindow(); }

    bool Open()
    {
        // Ready means one child window under the host's parent, then 100 ms more of pumping for
        // the first paint. The comma expression runs PumpFor and always yields true.
        if (!gui.OpenWindow(host.ParentHandle()))
            return false;
        // Mapped and painted.
        return PumpUntil(gui, [&] { return host.Children(host.parent) == 1; }) && (PumpFor(gui, 100), true);
    }
    // The cast result is dereferenced without a check, so this may only be called while the window
    // is open.
    X11EditorWindow& Editor() { return *dynamic_cast<X11EditorWindow*>(gui.Window()); }

    XTestHost host;
    GraphicsTestPlug plug;
    IGraphics gui{&plug, 1280, 650, 25};
    IKnobControl* knob = nullptr;
    ISwitchControl* sw = nullptr;
    AskingControl* menuControl = nullptr;
    AskingControl* textControl = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(X11WindowTest, ScreenshotEqualsTheOffscreenRender)
{
    TV_REQUIRE_DISPLAY(host);
    // Set before opening, so the first paint already shows it.
    plug.GetParam(291)->SetParamNormalized(0.5);
    gui.RefreshParamControls();
    ASSERT_TRUE(Open());
    const std::vector<std::uint32_t> shot = host.Screenshot(Editor().Id(), 1280, 650);
    ASSERT_EQ(shot.size(), 1280u * 650u);
    // Below 24 bits the server keeps fewer bits per pixel, so the screenshot cannot equal the
    // 24-bit render.
    if (host.Depth() < 24)
        GTEST_SKIP() << "screen depth below 24 bits";
    int differing = 0;
    for (int y = 0; y < 650; ++y)
        for (int x = 0; x < 1280; ++x)
            differing += shot[static_cast<std::size_t>(y) * 1280 + x] != (gui.PixelAt(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);
    // Layout probes: background, the knob's frame 33, the switch off.
    EXPECT_EQ(shot[5 * 1280 + 5], 0x202020u);
    EXPECT_EQ(shot[150 * 1280 + 20], FrameColor(33) & 0xFFFFFFu);
    EXPECT_EQ(shot[150 * 1280 + 112], FrameColor(1) & 0xFFFFFFu);

    // An independent editor drawn off screen gives the same picture.
    GraphicsTestPlug plug2;
    IGraphics off(&plug2, 1280, 650, 25);
    off.AttachBackground(1, "resources/img/back.png");
    off.AttachControl(new IBitmapControl(&plug2, 16, 140, -1, off.LoadIBitmap(21, "k.png", 65)));
    // Control 1 is the strip, because the background is control 0. Having no parameter, the strip
    // is given 0.5 directly.
    off.GetControl(1)->SetValueFromPlug(0.5);
    off.Draw();
    EXPECT_EQ(off.PixelAt(20, 150) & 0xFFFFFFu, shot[150 * 1280 + 20]);

    // Hidden and shown again: the expose repaints from the back buffer.
    XUnmapWindow(host.display, host.parent);
    XMapRaised(host.display, host.parent);
    XSync(host.display, False);
    PumpFor(gui, 200);
    EXPECT_EQ(host.Screenshot(Editor().Id(), 1280, 650), shot);
}

TEST_F(X11WindowTest, PointerInputReachesTheControlsAndTheParameters)
{
    TV_REQUIRE_DISPLAY(host);
    // Starting at 0.2 makes the drag's +0.25 end at 0.45.
    plug.GetParam(291)->SetParamNormalized(0.2);
    gui.RefreshParamControls();
    ASSERT_TRUE(Open());

    // Drag the knob 48 pixels up: +48 / (48 x 4).
    host.Move(30, 160);
    host.Button(1, true);
    for (int y = 156; y >= 112; y -= 4)
        host.Move(30, y);
    host.Button(1, false);
    // Compared within 1e-9 because the value comes from floating-point arithmetic.
    ASSERT_TRUE(PumpUntil(gui, [&] { return std::abs(plug.GetParam(291)->GetNormalized() - 0.45) < 1e-9; }))
        << plug.GetParam(291)->GetNormalized();

    // A click on the switch reaches the own parameter 301.
    host.Click(115, 150);
    ASSERT_TRUE(PumpUntil(gui, [&] { return plug.own[0].Value() == 1.0; }));
    PumpFor(gui, 100);
    // Once the switch is on, the probe that showed frame 1 shows frame 2.
    EXPECT_EQ(host.Screenshot(Editor().Id(), 1280, 650)[150 * 1280 + 112], FrameColor(2) & 0xFFFFFFu);

    // Buttons, double clicks and wheel notches as the editor's calls.
    host.Click(650, 150);
    // Within the double-click distance and time, the second press arrives as dbl instead of a
    // down, as the expected log shows.
    host.Click(652, 151); // the same spot, quickly: a double click
    // Button 3 is the right button. Buttons 4 and 5 are wheel up and wheel down; each reports one
    // notch and no up event.
    host.Click(650, 150, 3);
    host.Click(650, 150, 4);
    host.Click(650, 150, 5);
    const std::vector<std::string> expected{"down L", "up", "dbl", "up", "down R", "up", "wheel 1", "wheel -1"};
    // Waits only for the count and then compares the whole log, so an extra or reordered event
    // shows as a mismatch.
    ASSERT_TRUE(PumpUntil(gui, [&] { return recorder->log.size() >= expected.size(); }));
    EXPECT_EQ(recorder->log, expected);
}

TEST_F(X11WindowTest, SubmenuItemCanBeChosen)
{
    TV_REQUIRE_DISPLAY(host);
    ASSERT_TRUE(Open());
    // The click falls inside the menu control's rect, (300,300) to (360,320).
    host.Click(320, 310);
    ASSERT_TRUE(PumpUntil(gui, [&] { return Editor().X11Dialogs().Menu() != nullptr; }));
    X11PopupMenu* menu = Editor().X11Dialogs().Menu();
    // LevelRects holds one rect for each open menu level, top level first.
    const IRECT top = menu->LevelRects()[0];
    EXPECT_EQ(top.L, 300); // below the control
    EXPECT_EQ(top.T, 320);
    // The centre of row 1, the submenu row: a 2-pixel top margin, one item height for the row
    // above, then half a row.
    const int rowY = [](int row) { return 2 + row * X11PopupMenu::kItemHeight + X11PopupMenu::kItemHeight / 2; }(1);
    // Hovering over the submenu row opens its level without a click.
    host.Move(top.L + 20, top.T + rowY);
    ASSERT_TRUE(PumpUntil(gui, [&] { return Editor().X11Dialogs().Menu()->LevelRects().size() == 2; }));
    const IRECT sub = Editor().X11Dialogs().Menu()->LevelRects()[1];
    // The submenu opens at the top level's right edge, overlapping it by at most 4 pixels.
    EXPECT_GE(sub.L, top.R - 4);
    // The disabled item does nothing; the enabled one below it is chosen.
    host.Click(sub.L + 20, sub.T + 2 + 1 * X11PopupMenu::kItemHeight + 10);
    PumpFor(gui, 100);
    EXPECT_TRUE(menuControl->results.empty());
    host.Click(sub.L + 20, sub.T + 2 + 2 * X11PopupMenu::kItemHeight + 10);
    ASSERT_TRUE(PumpUntil(gui, [&] { return !menuControl->results.empty(); }));
    const IPopupMenuResult& r = menuControl->results[0];
    EXPECT_TRUE(r.chosen);
    // path holds the row chosen at each level: row 1 at the top and row 2 in the submenu.
    EXPECT_EQ(r.path, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.tag, 102);
    EXPECT_EQ(r.text, "Sub 2");
    // Choosing an item closes the menu.
    EXPECT_EQ(Editor().X11Dialogs().Menu(), nullptr);

    // A click outside closes the next menu without a choice.
    host.Click(320, 310);
    ASSERT_TRUE(PumpUntil(gui, [&] { return Editor().X11Dialogs().Menu() != nullptr; }));
    PumpFor(gui, 450);
    host.Click(900, 100);
    ASSERT_TRUE(PumpUntil(gui, [&] { return menuControl->results.size() == 2; }));
    EXPECT_FALSE(menuControl->results[1].chosen);
    EXPECT_DOUBLE_EQ(sw->GetValue(), 0.0);
}

TEST_F(X11WindowTest, TextEntryCommitsWithReturnAndCancelsWithEscape)
{
    TV_REQUIRE_DISPLAY(host);
    ASSERT_TRUE(Open());
    Window focusBefore = 0;
    int revert = 0;
    XGetInputFocus(host.display, &focusBefore, &revert);

    host.Click(50, 105);
    ASSERT_TRUE(PumpUntil(gui, [&] { return Editor().X11Dialogs().Entry() != nullptr; }));
    // The entry starts with the text passed to CreateTextEntry.
    EXPECT_EQ(Editor().X11Dialogs().Entry()->Text(), "Old name");
    PumpFor(gui, 50);
    // The first letter replaces the old text. Then "Ab c", less its c by one Backspace, plus "d."
    // gives "Ab d.".
    host.Type("Ab c");
    host.Key(XK_BackSpace);
    host.Type("d.");
    host.Key(XK_Return);
    ASSERT_TRUE(PumpUntil(gui, [&] { return !textControl->texts.empty(); }));
    EXPECT_EQ(textControl->texts[0], "Ab d.");
    Window focusAfter = 0;
    XGetInputFocus(host.display, &focusAfter, &revert);
    EXPECT_EQ(focusAfter, focusBefore); // the keyboard is given back

    host.Click(60, 105);
    ASSERT_TRUE(PumpUntil(gui, [&] { return Editor().X11Dialogs().Entry() != nullptr; }));
    PumpFor(gui, 50);
    host.Type("zz");
    // Escape closes the entry without calling TextFromTextEntry, so only the first text is kept.
    host.Key(XK_Escape);
    ASSERT_TRUE(PumpUntil(gui, [&] { return Editor().X11Dialogs().Entry() == nullptr; }));
    PumpFor(gui, 50);
    EXPECT_EQ(textControl->texts.size(), 1u);
}

TEST_F(X11WindowTest, TextFieldsScrollToShowTheCaretAndTheLetterTyped)
{
    TV_REQUIRE_DISPLAY(host);
    ASSERT_NE(host.KeyOf(XK_adiaeresis), 0u); // before the editor reads the keyboard map
    ASSERT_TRUE(Open());
    // Uses the built-in file dialog instead of a desktop helper, so its name field can be
    // inspected.
    Editor().X11Dialogs().UseOwnFileDialog(true);
    if (host.Depth() < 24)
        GTEST_SKIP() << "screen depth below 24 bits";
    // A field of each kind, opened with its text selected: the window, its
    // line's box and view, and the style it draws with.
    struct Field {
        Window window;
        IRECT box;
        const LineEditView* view;
        IText style;
    };
    struct Kind {
        const char* what;
        int letters; // enough to pass the box: the entry takes 27
        std::function<bool()> open;
        std::function<Field()> field;
    };
    const Kind kinds[] = {
        {"text entry", 27,
         [&] {
             host.Click(50, 105);
             return PumpUntil(gui, [&] { return Editor().X11Dialogs().Entry() != nullptr; });
         },
         [&] {
             X11TextEntry* e = Editor().X11Dialogs().Entry();
             // The style must match the one the entry draws with, or the letter widths measured
             // below would differ from the drawn ones.
             return Field{e->Id(), e->TextRect(), &e->View(), IText(15, IColor())};
         }},
        {"file dialog's name field", 80,
         [&] {
             FileDialogRequest req;
             req.action = FileDialogRequest::kSave;
             req.fileName = "Old name";
             gui.FileDialog(nullptr, req, [](const std::string&) {});
             return PumpUntil(gui, [&] { return Editor().X11Dialogs().OwnFileDialog() != nullptr; });
         },
         [&] {
             X11FileDialog* d = Editor().X11Dialogs().OwnFileDialog();
             return Field{d->Id(), d->NameTextRect(), &d->NameView(),
                          IText(12, IColor(), "Arial", IText::kStyleNormal, IText::kAlignNear)};
         }},
    };
    for (const Kind& kind : kinds)
        for (KeySym letter : {XK_W, XK_adiaeresis}) {
            SCOPED_TRACE(std::string(kind.what) + ", letter " + XKeysymToString(letter));
            ASSERT_TRUE(kind.open());
            PumpFor(gui, 100);
            const Field f = kind.field();
            const int lineH = static_cast<int>(gfx::LineHeight(f.style));
            const std::string typed = letter == XK_W ? "W" : "\xC3\xA4";
            // letterW is the drawn width of one letter, rounded up. W is typed with Shift, and ä
            // is the two UTF-8 bytes of one character.
            const int letterW = static_cast<int>(std::ceil(gfx::TextWidth(f.style, typed)));
            // The caret as drawn: a black column of the line's height.
            XWindowAttributes a{};
            XGetWindowAttributes(host.display, f.window, &a);
            // The caret column is checked from the box top down one line height, clipped to the
            // window height.
            const int bottom = std::min(f.box.T + lineH, a.height);
            // True when every pixel of the column at CaretX is 0, which is black in the
            // screenshot; an empty screenshot counts as not shown.
            const auto caretShown = [&] {
                const std::vector<std::uint32_t> shot = host.Screenshot(f.window, a.width, a.height);
                const int x = f.view->CaretX();
                bool black = !shot.empty();
                for (int y = f.box.T; y < bottom && black; ++y)
                    black = shot[static_cast<std::size_t>(y) * a.width + x] == 0;
                return black;
            };
            // After each letter, the letter just typed must begin inside the box and the caret
            // must stay left of the right edge, so the view has to scroll once the text is wider
            // than the box.
            for (int n = 1; n <= kind.letters; ++n) {
                // The second argument holds Shift, for W only.
                host.Key(letter, letter == XK_W);
                PumpFor(gui, 20);
                const int caret = f.view->CaretX();
                ASSERT_GE(caret - letterW + 1, f.box.L) << "letter " << n << " begins left of the box";
                ASSERT_LT(caret, f.box.R) << "caret after letter " << n;
                ASSERT_TRUE(caretShown()) << "caret after letter " << n;
            }
            EXPECT_GT(f.view->Scroll(), 0);
            host.Key(XK_Home);
            PumpFor(gui, 50);
            EXPECT_EQ(f.view->Scroll(), 0);
            EXPECT_EQ(f.view->CaretX(), f.box.L);
            EXPECT_TRUE(caretShown());
            // Deleting from the end shows the text's start again.
            host.Key(XK_End);
            // The first letter replaced the selected old text, so one Backspace per letter typed
            // empties the field.
            for (int n = 0; n < kind.letters; ++n)
                host.Key(XK_BackSpace);
            PumpFor(gui, 50);
            EXPECT_EQ(f.view->Scroll(), 0);
            // Escape closes the field so the next round opens it fresh; Open() is false only when
            // no dialog is up.
            host.Key(XK_Escape);
            ASSERT_TRUE(PumpUntil(gui, [&] { return !Editor().X11Dialogs().Open(); }));
        }
}

TEST_F(X11WindowTest, MessageBoxAnswersAndClosingCountsAsNo)
{
    TV_REQUIRE_DISPLAY(host);
    ASSERT_TRUE(Open());
    std::vector<platform::MessageButton> answers;
    auto ask = [&] {
        gui.MessageBox(nullptr, "Do you really want to reset the current tuning?", "Reset Tuning",
                       platform::MessageType::YesNo, [&](platform::MessageButton b) { answers.push_back(b); });
        return PumpUntil(gui, [&] { return Editor().X11Dialogs().Box() != nullptr; }) && (PumpFor(gui, 150), true);
    };

    ASSERT_TRUE(ask());
    X11MessageBox* box = Editor().X11Dialogs().Box();
    ASSERT_EQ(box->NButtons(), 2);
    int bx = 0, by = 0;
    Window child = 0;
    // The box's origin in root coordinates, used to aim the fake pointer at a button whose rect is
    // in the box's own coordinates.
    XTranslateCoordinates(host.display, box->Id(), DefaultRootWindow(host.display), 0, 0, &bx, &by, &child);
    const IRECT yes = box->ButtonRect(0);
    // The editor ignores the pointer while the box is open.
    host.Click(115, 150);
    PumpFor(gui, 50);
    EXPECT_DOUBLE_EQ(plug.own[0].Value(), 0.0);
    // Screen -1 means the current screen for XTestFakeMotionEvent. The point lies 5 pixels inside
    // the Yes button.
    XTestFakeMotionEvent(host.display, -1, bx + yes.L + 5, by + yes.T + 5, 0);
    host.Button(1, true);
    host.Button(1, false);
    ASSERT_TRUE(PumpUntil(gui, [&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], platform::MessageButton::Yes);

    ASSERT_TRUE(ask());
    // Escape answers No, not a separate cancel value.
    host.Key(XK_Escape);
    ASSERT_TRUE(PumpUntil(gui, [&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[1], platform::MessageButton::No);

    ASSERT_TRUE(ask());
    // The window manager's close.
    XEvent ev{};
    // A WM_DELETE_WINDOW client message, as a window manager sends for its close button; the box
    // takes it as No.
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Editor().X11Dialogs().Box()->Id();
    ev.xclient.message_type = XInternAtom(host.display, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(host.display, "WM_DELETE_WINDOW", False));
    // Sent straight to the box with no event mask, so only that window receives it. XSync pushes
    // it to the server before pumping.
    XSendEvent(host.display, ev.xclient.window, False, NoEventMask, &ev);
    XSync(host.display, False);
    ASSERT_TRUE(PumpUntil(gui, [&] { return answers.size() == 3; }));
    EXPECT_EQ(answers[2], platform::MessageButton::No);
}

TEST_F(X11WindowTest, OwnFileDialogListsMatchingFilesAndAnswersAPath)
{
    TV_REQUIRE_DISPLAY(host);
    const auto dir = std::filesystem::temp_directory_path() / ("tv_filedlg_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "sub");
    // Extensions match regardless of case, so a.fxp and C.FXP are listed and b.txt is not. The sub
    // folder is listed too.
    std::ofstream(dir / "a.fxp") << "x";
    std::ofstream(dir / "b.txt") << "x";
    std::ofstream(dir / "C.FXP") << "x";
    ASSERT_TRUE(Open());
    Editor().X11Dialogs().UseOwnFileDialog(true);
    std::vector<std::string> paths;
    auto ask = [&](FileDialogRequest::Action action) {
        FileDialogRequest req;
        req.action = action;
        req.folder = dir.string();
        req.extensions = "fxp";
        gui.FileDialog(nullptr, req, [&](const std::string& p) { paths.push_back(p); });
        return PumpUntil(gui, [&] { return Editor().X11Dialogs().OwnFileDialog() != nullptr; }) &&
               (PumpFor(gui, 150), true);
    };

    ASSERT_TRUE(ask(FileDialogRequest::kOpen));
    X11FileDialog* dlg = Editor().X11Dialogs().OwnFileDialog();
    std::vector<std::string> names;
    for (const auto& e : dlg->Entries())
        names.push_back(e.name);
    // ".." and folders come first, then files in byte order, where upper-case C sorts before
    // lower-case a.
    EXPECT_EQ(names, (std::vector<std::string>{"..", "sub", "C.FXP", "a.fxp"}));
    host.Type("none.fxp"); // no such file: the dialog stays
    host.Key(XK_Return);
    PumpFor(gui, 100);
    EXPECT_TRUE(paths.empty());
    // Eight Backspaces erase the eight characters of none.fxp.
    for (int i = 0; i < 8; ++i)
        host.Key(XK_BackSpace);
    host.Type("a.fxp");
    host.Key(XK_Return);
    ASSERT_TRUE(PumpUntil(gui, [&] { return paths.size() == 1; }));
    // The answer uses the folder's canonical path, so the comparison holds even when the temporary
    // folder is reached through a link.
    EXPECT_EQ(paths[0], (std::filesystem::canonical(dir) / "a.fxp").string());

    ASSERT_TRUE(ask(FileDialogRequest::kSave));
    host.Type("new");
    // Save adds the requested extension to a bare name, so new becomes new.fxp.
    host.Key(XK_Return);
    ASSERT_TRUE(PumpUntil(gui, [&] { return paths.size() == 2; }));
    EXPECT_EQ(paths[1], (std::filesystem::canonical(dir) / "new.fxp").string());

    ASSERT_TRUE(ask(FileDialogRequest::kOpen));
    host.Key(XK_Escape);
    ASSERT_TRUE(PumpUntil(gui, [&] { return paths.size() == 3; }));
    // Escape still calls the callback, with an empty path.
    EXPECT_EQ(paths[2], "");
    std::filesystem::remove_all(dir);
}

TEST_F(X11WindowTest, OwnFileDialogsNameFieldEditsAsATextField)
{
    TV_REQUIRE_DISPLAY(host);
    const auto dir = std::filesystem::temp_directory_path() / ("tv_filename_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(Open());
    Editor().X11Dialogs().UseOwnFileDialog(true);
    std::vector<std::string> paths;
    auto save = [&](const std::string& proposed) {
        FileDialogRequest req;
        req.action = FileDialogRequest::kSave;
        req.folder = dir.string();
        req.fileName = proposed;
        req.extensions = "fxp";
        gui.FileDialog(nullptr, req, [&](const std::string& p) { paths.push_back(p); });
        return PumpUntil(gui, [&] { return Editor().X11Dialogs().OwnFileDialog() != nullptr; }) &&
               (PumpFor(gui, 150), true);
    };
    auto name = [&] { return Editor().X11Dialogs().OwnFileDialog()->FileName(); };
    auto typed = [&](auto keys) {
        keys();
        PumpFor(gui, 80);
        return name();
    };

    // The proposed name is selected: typing replaces it.
    ASSERT_TRUE(save("Musician Pad"));
    const LineEdit& field = Editor().X11Dialogs().OwnFileDialog()->NameField();
    // All 12 characters of the proposed name are selected.
    EXPECT_EQ(field.SelectionStart(), 0u);
    EXPECT_EQ(field.SelectionEnd(), 12u);
    EXPECT_EQ(typed([&] { host.Type("MyName"); }), "MyName");
    // Ctrl+A, then Backspace over the selection; Home and End; Delete.
    EXPECT_EQ(typed([&] { host.Key(XK_a, false, true); }), "MyName");
    EXPECT_EQ(Editor().X11Dialogs().OwnFileDialog()->NameField().SelectionEnd(), 6u);
    EXPECT_EQ(typed([&] { host.Key(XK_BackSpace); }), "");
    EXPECT_EQ(typed([&] {
                  host.Type("Pad");
                  host.Key(XK_Home);
                  host.Type("My ");
                  host.Key(XK_End);
                  // "Pad", then Home, "My ", End and "X" gives "My PadX".
                  host.Type("X");
              }),
              "My PadX");
    EXPECT_EQ(typed([&] {
                  host.Key(XK_Home);
                  host.Key(XK_Delete);
                  host.Key(XK_Delete);
                  // Three Deletes at the start remove "My ".
                  host.Key(XK_Delete);
              }),
              "PadX");
    // Shift stretches a selection, which Delete removes.
    EXPECT_EQ(typed([&] {
                  // With the caret at 0 in "PadX", Shift+End selects 0 to 4 and Shift+Left shrinks
                  // that to 0 to 3, "Pad", which Delete removes.
                  host.Key(XK_End, true);
                  host.Key(XK_Left, true);
                  host.Key(XK_Delete);
              }),
              "X");
    host.Key(XK_Return);
    ASSERT_TRUE(PumpUntil(gui, [&] { return paths.size() == 1; }));
    // Saved with the extension added: X.fxp.
    EXPECT_EQ(paths[0], (std::filesystem::canonical(dir) / "X.fxp").string());
    std::filesystem::remove_all(dir);
}

int OpenDescriptors()
{
    // The count includes "." and "..", plus the descriptor opendir itself holds; it is only
    // compared with another count made the same way.
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Ignores every error. The tests install it and check that it is still in place after the editor
// has set and restored its own handler.
int CustomHandler(Display*, XErrorEvent*)
{
    return 0;
}

TEST_F(X11WindowTest, OpenCloseCyclesAndTwoEditorsLeaveNothingBehind)
{
    TV_REQUIRE_DISPLAY(host);
    XSetErrorHandler(CustomHandler);
    const int fdsBefore = OpenDescriptors();
    // Twenty open and close cycles, each with a menu open at close, must leave no child window and
    // no extra descriptor.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(gui.OpenWindow(host.ParentHandle()));
        gui.HandleMouseOver(true);
        gui.EnableTooltips(true);
        gui.Idle();
        host.Click(320, 310); // a menu open while the window closes
        // The result is ignored: the cycle closes the window whether or not the menu opened in
        // time.
        PumpUntil(
            gui, [&] { return Editor().X11Dialogs().Menu() != nullptr; }, 500);
        gui.CloseWindow();
        XSync(host.display, False);
        EXPECT_EQ(host.Children(host.parent), 0u) << i;
    }
    EXPECT_EQ(OpenDescriptors(), fdsBefore);
    // XSetErrorHandler returns the handler it replaces, so this shows the editor left
    // CustomHandler installed.
    EXPECT_EQ(XSetErrorHandler(nullptr), CustomHandler); // ours is back

    // Two editors at once, each in its own host window.
    XTestHost host2(400, 300, 0, 700);
    GraphicsTestPlug plug2;
    IGraphics gui2(&plug2, 400, 300, 25);
    auto* sw2 = new ISwitchControl(&plug2, 10, 10, 301, gui2.LoadIBitmap(19, "s.png", 2));
    gui2.AttachControl(sw2);
    ASSERT_TRUE(gui.OpenWindow(host.ParentHandle()));
    ASSERT_TRUE(gui2.OpenWindow(host2.ParentHandle()));
    // This PumpUntil overload serves both editors in one loop.
    ASSERT_TRUE(PumpUntil({&gui, &gui2}, [&] { return host2.Children(host2.parent) == 1; }));
    // A condition that never holds turns PumpUntil into a 100 ms pump of both editors.
    PumpUntil(
        {&gui, &gui2}, [] { return false; }, 100);
    host.Click(115, 150);
    host2.Click(12, 12);
    // Each click reaches only its own editor's switch.
    ASSERT_TRUE(PumpUntil({&gui, &gui2}, [&] { return plug.own[0].Value() == 1.0 && plug2.own[0].Value() == 1.0; }));
    gui2.CloseWindow();
    gui.CloseWindow();
    XSync(host.display, False);
    EXPECT_EQ(host.Children(host.parent), 0u);
    EXPECT_EQ(host2.Children(host2.parent), 0u);
}

TEST_F(X11WindowTest, ParentDestroyedUnderTheEditorIsSurvived)
{
    TV_REQUIRE_DISPLAY(host);
    XSetErrorHandler(CustomHandler);
    XTestHost doomed(300, 200, 0, 0);
    GraphicsTestPlug plug2;
    IGraphics gui2(&plug2, 300, 200, 25);
    gui2.AttachControl(new ISwitchControl(&plug2, 10, 10, 301, gui2.LoadIBitmap(19, "s.png", 2)));
    ASSERT_TRUE(gui2.OpenWindow(doomed.ParentHandle()));
    PumpFor(gui2, 100);
    XDestroyWindow(doomed.display, doomed.parent);
    doomed.parent = 0;
    XSync(doomed.display, False);
    gui2.GetControl(0)->SetValueFromPlug(1.0); // something to draw into the gone window
    PumpFor(gui2, 200);
    // After its parent is destroyed, drawing fails and the window reports itself Broken while the
    // process carries on.
    EXPECT_TRUE(dynamic_cast<X11EditorWindow*>(gui2.Window())->Broken());
    gui2.CloseWindow();
    // Closing puts back the handler that was set before, here CustomHandler.
    EXPECT_EQ(XSetErrorHandler(CustomHandler), CustomHandler);
    // A parent that is not a window at all.
    EXPECT_FALSE(gui2.OpenWindow(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7FFFFF0))));
    EXPECT_EQ(XSetErrorHandler(nullptr), CustomHandler);
}

TEST_F(X11WindowTest, LostDisplayConnectionIsSurvived)
{
    TV_REQUIRE_DISPLAY(host);
    XSetIOErrorHandler(nullptr);
    // The first call clears any handler. The second returns the handler Xlib now has, which is
    // kept to check that the editor restores it.
    const XIOErrorHandler xlibDefault = XSetIOErrorHandler(nullptr); // exits the process
    ASSERT_TRUE(Open());
    // The connection drops as when the server goes away.
    shutdown(ConnectionNumber(Editor().GetDisplay()), SHUT_RDWR);
    sw->SetValueFromPlug(1.0); // something to send
    ASSERT_TRUE(PumpUntil(gui, [&] { return Editor().Broken(); }));
    PumpFor(gui, 100);
    gui.CloseWindow();
    // The editor must put back the I/O handler it replaced.
    EXPECT_EQ(XSetIOErrorHandler(nullptr), xlibDefault);
    // A new connection at the next open.
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Editor().Broken());
}

TEST_F(X11WindowTest, LostWindowLetsACallerWaitingForAMessageBoxGo)
{
    TV_REQUIRE_DISPLAY(host);
    XSetErrorHandler(CustomHandler);
    // Runs once with the connection dropped and once with the parent window destroyed.
    for (const bool dropConnection : {true, false}) {
        XTestHost doomed(300, 200, 0, 0);
        GraphicsTestPlug plug2;
        IGraphics gui2(&plug2, 300, 200, 25);
        ASSERT_TRUE(gui2.OpenWindow(doomed.ParentHandle()));
        PumpFor(gui2, 100);
        auto& editor = *dynamic_cast<X11EditorWindow*>(gui2.Window());
        std::vector<platform::MessageButton> answers;
        gui2.MessageBox(nullptr, "Keep waiting?", "Lost", platform::MessageType::YesNo,
                        [&](platform::MessageButton b) { answers.push_back(b); });
        // The box exists as soon as MessageBox returns.
        ASSERT_NE(editor.X11Dialogs().Box(), nullptr);
        if (dropConnection) {
            shutdown(ConnectionNumber(editor.GetDisplay()), SHUT_RDWR);
        } else {
            XDestroyWindow(doomed.display, doomed.parent);
            doomed.parent = 0;
            XSync(doomed.display, False);
        }
        // The wait of a blocking message box: it ends once the window is lost.
        bool open = true;
        // PumpModal returns whether the box is still open. Up to 40 rounds of 50 ms bound the wait
        // to about two seconds.
        for (int i = 0; i < 40 && open; ++i)
            open = gui2.PumpModal(50);
        EXPECT_FALSE(open) << dropConnection;
        EXPECT_TRUE(editor.Broken()) << dropConnection;
        EXPECT_EQ(editor.X11Dialogs().Box(), nullptr) << dropConnection;
        // A lost box gives no answer at all, not even No.
        EXPECT_TRUE(answers.empty()) << dropConnection;
        gui2.CloseWindow();
    }
    EXPECT_EQ(XSetErrorHandler(nullptr), CustomHandler);
}

TEST(XErrorTrap, ATrapSeesOnlyTheErrorsSinceItBegan)
{
    XTestHost host(10, 10);
    TV_REQUIRE_DISPLAY(host);
    const Window noWindow = 0x7FFFFF0;
    XErrorTrap outer(host.display);
    // Destroying an id with no window raises a BadWindow error that the outer trap catches, and
    // LastBadWindow reports that id.
    XDestroyWindow(host.display, noWindow);
    EXPECT_TRUE(outer.SyncFailed());
    EXPECT_EQ(outer.LastBadWindow(), noWindow);
    {
        // A window made inside: the outer trap's error is not its failure.
        XErrorTrap inner(host.display);
        const Window w = XCreateSimpleWindow(host.display, host.parent, 0, 0, 4, 4, 0, 0, 0);
        // The inner trap starts clean: the outer trap's earlier error does not count for it.
        EXPECT_FALSE(inner.SyncFailed());
        XDestroyWindow(host.display, w);
        XDestroyWindow(host.display, noWindow);
        EXPECT_TRUE(inner.SyncFailed());
    }
    // The outer trap still reports failure after the inner one ends.
    EXPECT_TRUE(outer.SyncFailed());
}

TEST_F(X11WindowTest, TooltipShowsAfterARest)
{
    TV_REQUIRE_DISPLAY(host);
    gui.HandleMouseOver(true);
    gui.EnableTooltips(true);
    sw->SetTooltip("Porta Legato");
    ASSERT_TRUE(Open());
    host.Move(112, 150);
    // The tooltip appears after the pointer rests, which may take up to 2 seconds.
    ASSERT_TRUE(PumpUntil(
        gui, [&] { return Editor().Tooltip() != nullptr; }, 2000));
    EXPECT_EQ(gui.ShownTooltip(), "Porta Legato");
    // Moving away to a spot with no tooltip hides it.
    host.Move(600, 500);
    ASSERT_TRUE(PumpUntil(gui, [&] { return Editor().Tooltip() == nullptr; }));
}

} // namespace
