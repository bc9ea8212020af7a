// The editor object: a fixed-size back buffer, the control list in draw order,
// mouse handling, the redraw timer and the user dialogs. It exists without a
// window (controls are built at construction) and shows itself in a child of
// the host's window while the host has the editor open.
//
// Threads: all of it runs on the editor's thread (the host's editor-idle
// calls), except SetParameterFromPlug, which any thread may call under the
// plug-in lock. The control list changes only under the plug-in lock, and
// only on the editor's thread. Input and the idle step hold the lock; a paint
// holds it only to take what the changed controls show (IControl.h), and
// draws without it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <cairo.h>

#include "framework/IPlugBase.h"
#include "framework/graphics/IBitmap.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsWindow.h"
#include "framework/graphics/IUserDialogs.h"

class IGraphics : public IPlugEditor {
public:
    using Clock = std::chrono::steady_clock;
    // Decides whether a control takes pointer input and dialog answers now
    // (the plug-in turns away panel controls whose panel is out of date).
    using InputGate = std::function<bool(const IControl& control, int index)>;

    static constexpr int kIdleTicksBeforeIdleStep = 21;
    static constexpr int kTooltipDelayMs = 500;

    IGraphics(IPlugBase* plug, int width, int height, int fps = 25);
    ~IGraphics() override;
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    IPlugBase* GetPlug() const { return mPlug; }

    // Control list. Attaching takes ownership and returns the index.
    int AttachControl(IControl* control);
    // A plain bitmap control over the whole editor, inserted at index 0.
    int AttachBackground(int bitmapId, const char* name);
    int NControls() const { return static_cast<int>(mControls.size()); }
    IControl* GetControl(int idx) const;
    int IndexOf(const IControl* control) const;
    // Takes the control out of the list and hands it to the caller, who
    // deletes it later; its area is redrawn. It no longer takes input.
    IControl* ReleaseControl(int idx);
    void HandleMouseOver(bool on) { mHandleMouseOver = on; }
    void EnableTooltips(bool on) { mTooltips = on; }
    void SetInputGate(InputGate gate) { mInputGate = std::move(gate); }
    bool AcceptsInput(const IControl& control) const;
    // The plug-in's idle step, run by Idle and by the redraw timer; the
    // plug-in's OnIdle when none is set. The plug-in's editor sets it.
    void SetIdleStep(std::function<void()> step) { mIdleStep = std::move(step); }

    // Parameters.
    void SetParameterFromPlug(int paramIdx, double normalized) override;
    // Every control bound to a parameter index of 0 or more takes that
    // parameter's normalised value (the plug-in's own parameters included).
    void RefreshParamControls();
    // Every control is redrawn without sending its value.
    void SetAllControlsDirty();
    // Ends a mouse-over: every control's mouse-out, and no control under the mouse.
    void EndMouseOver();

    // Input, in editor coordinates; the window calls these, tests may too.
    void OnMouseDown(int x, int y, const IMouseMod& mod);
    void OnMouseUp(int x, int y, const IMouseMod& mod);
    // A move with a button held.
    void OnMouseDrag(int x, int y, const IMouseMod& mod);
    void OnMouseDblClick(int x, int y, const IMouseMod& mod);
    void OnMouseWheel(int x, int y, const IMouseMod& mod, int notches);
    // A move without a button.
    void OnMouseOver(int x, int y, const IMouseMod& mod);
    // The pointer left the editor.
    void OnMouseOut();
    // Editor thread: runs the action once the mouse call in progress has
    // released the plug-in lock (at once outside a mouse call), for engine
    // commands that take the lock themselves and must not be called with it.
    void AfterInput(std::function<void()> action);
    IControl* ControlUnderMouse() const { return mMouseOver; }
    IControl* CapturedControl() const { return mCapture; }
    // The tooltip shown now, empty when none.
    const std::string& ShownTooltip() const { return mShownTooltip; }

    // Drawing. Draw paints the dirty controls (and released areas) into the
    // back buffer and returns the areas it painted; it holds the plug-in lock
    // only while the dirty controls take their draw state.
    std::vector<IRECT> Draw();
    void DrawAll();
    // Editor thread: this area is painted again at the next drawing (for a
    // control that moves or shrinks, whose old area its new one misses).
    void Invalidate(const IRECT& area);
    const std::uint32_t* BackBuffer() const;
    int BackBufferStride() const; // in pixels
    std::uint32_t PixelAt(int x, int y) const;

    // Time. Idle is the host's editor-idle call: window events, dialog
    // answers, the plug-in's idle step, then the redraw timer counted by
    // elapsed time (not calls); IdleAt takes the time for tests.
    void Idle() override { IdleAt(Clock::now()); }
    void IdleAt(Clock::time_point now);

    // Window (IPlugEditor).
    int Width() const override { return mWidth; }
    int Height() const override { return mHeight; }
    bool OpenWindow(void* parent) override;
    void CloseWindow() override;
    bool WindowIsOpen() const override { return mWindow != nullptr; }
    IGraphicsWindow* Window() const { return mWindow.get(); }

    // Bitmaps from the process-wide cache.
    IBitmap LoadIBitmap(int id, const char* name, int nFrames = 1);

    // User dialogs. Asked for inside a mouse call, they open once that call
    // has let go of the plug-in lock. The answers reach done only while the
    // owner (when given) still takes input; they come without the lock. An
    // answer that would have changed something (a choice, a Yes, a file, a
    // text) but whose owner no longer takes input goes to the notice instead.
    void PopupMenu(IControl* owner, const IPopupMenu& menu, const IRECT& where, IUserDialogs::MenuDone done);
    void MessageBox(IControl* owner, const std::string& text, const std::string& title, platform::MessageType type,
                    IUserDialogs::MessageDone done);
    void FileDialog(IControl* owner, const FileDialogRequest& request, IUserDialogs::FileDone done);
    // The owner's TextFromTextEntry gets the committed text, under the lock.
    void CreateTextEntry(IControl* owner, const IText& style, const IRECT& where, const std::string& text,
                         int maxChars);
    void OpenUrl(const std::string& url) { Dialogs().OpenUrl(url); }
    // The window's dialogs while it is open, else those set here (tests), else
    // dialogs that answer every request with a cancel.
    IUserDialogs& Dialogs();
    void SetUserDialogs(std::unique_ptr<IUserDialogs> dialogs);
    void SetDroppedAnswerNotice(std::function<void()> notice) { mDroppedAnswerNotice = std::move(notice); }
    // For a caller that must wait for an answer: waits up to ms milliseconds
    // for window events, handles them (editor input is held off while a
    // modal dialog is open) and delivers answers; true while a dialog is
    // still open. Runs no idle step, so no control is deleted meanwhile.
    bool PumpModal(int ms);

private:
    friend class IControl;
    struct Request {
        IControl* owner = nullptr;
        bool hasOwner = false;
    };
    // Marks a mouse call; the last one to end runs the AfterInput actions.
    class InputCall {
    public:
        explicit InputCall(IGraphics& g);
        ~InputCall();
        InputCall(const InputCall&) = delete;
        InputCall& operator=(const InputCall&) = delete;

    private:
        IGraphics& mGraphics;
    };

    void ControlDestroyed(IControl* control);
    // No control holds the pointer any more; its edit, if any, ends.
    void DropCapture();
    void ForgetPointers(IControl* control);
    IControl* ControlAt(int x, int y) const;
    bool PointerBlocked() const;
    bool ApplyPendingValues();
    // Draws the controls taken by Draw into these areas, without the lock.
    void Paint(const std::vector<IRECT>& areas);
    void UpdateTooltip(Clock::time_point now);
    void TimerTicks(int ticks);
    void RunIdleStep();
    // A request id whose answer is delivered only while its owner takes input.
    enum class Answer { kDeliver, kDropped, kGone };
    int BeginRequest(IControl* owner);
    Answer EndRequest(int id);
    // Delivers an answer, or gives one that is no cancel to the notice.
    template <typename Done, typename T>
    void Deliver(int id, const Done& done, const T& answer, bool changes);

    IPlugBase* mPlug;
    int mWidth;
    int mHeight;
    // The redraw timer's period: 1000 / fps milliseconds (40 at 25 fps).
    std::chrono::milliseconds mTimerPeriod;
    std::vector<std::unique_ptr<IControl>> mControls;
    std::set<IControl*> mReleased;
    InputGate mInputGate;
    std::function<void()> mIdleStep;
    int mInputDepth = 0;
    std::vector<std::function<void()>> mAfterInput;
    bool mHandleMouseOver = false;
    bool mTooltips = false;

    IControl* mCapture = nullptr;
    IControl* mMouseOver = nullptr;
    int mMouseX = 0;
    int mMouseY = 0;
    Clock::time_point mHoverSince{};
    bool mHoverMoved = false;
    std::string mShownTooltip;

    cairo_surface_t* mSurface = nullptr;
    std::vector<IRECT> mInvalid;     // areas of released controls
    std::vector<IControl*> mPainted; // the shown controls of the paint in progress
    bool mTimerStarted = false;
    Clock::time_point mLastTick{};
    int mIdleTicks = 0;

    std::unique_ptr<IGraphicsWindow> mWindow;
    std::unique_ptr<IUserDialogs> mDialogs;
    std::unique_ptr<IUserDialogs> mNoDialogs;
    std::unordered_map<int, Request> mRequests;
    std::function<void()> mDroppedAnswerNotice;
    int mNextRequest = 1;
};
