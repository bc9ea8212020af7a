// The base of every editor control: a rectangle, an optional parameter, a
// normalised value, and the drawing and mouse operations the editor calls.
//
// What a control reads of the plug-in, and when. The audio thread waits while
// anyone holds the plug-in lock, so every hold is a few microseconds:
// - The constructor reads nothing of the plug-in (no parameter record, no
//   engine view): panel controls are made outside the lock and swapped in.
// - BindToPlug runs under the lock when the control joins an editor: it takes
//   the starting value and whatever else the control keeps of its parameter
//   (a default, a step, a tooltip).
// - TakeDrawState runs under the lock before a paint, for each control that
//   is dirty: it copies into the control's members what Draw shows of the
//   plug-in (parameter display texts, slot names, display values, scope
//   columns, file names). Copying only: no drawing, no files, nothing slow.
// - Draw runs without the lock and reads only the control's own members; it
//   draws inside the control's rectangle (the editor clips it there).
// - Input handlers and dialog answers run under the lock (the editor takes
//   it) and may read the plug-in.
//
// Host touch automation: the changes the user makes in one gesture go to the
// host between BeginEdit and EndEdit. A drag begins at its first change and
// ends at the release (the editor ends it also when the control loses the
// pointer); a click, a wheel notch or a menu choice is a gesture of one
// change (SendUserEdit).
//
// Threads: everything runs on the editor's thread except SetValueFromPlug and
// MarkDirty, which any thread may call while holding the plug-in lock (host
// automation, MIDI learn); they only store a value or raise a flag, and the
// editor applies the value (ValueFromPlug) before it next draws.
#pragma once

#include <atomic>
#include <string>

#include "framework/IPlugBase.h"
#include "framework/graphics/IDrawContext.h"
#include "framework/graphics/IRECT.h"

class IGraphics;

// Buttons and keys held with a mouse event: left, right, Shift, Ctrl, Alt.
struct IMouseMod {
    bool L = false;
    bool R = false;
    bool S = false;
    bool C = false;
    bool A = false;
};

class IControl {
public:
    // paramIdx: the bound parameter (any index the plug-in's GetParamEx
    // knows), or a negative control id for a control without one.
    IControl(IPlugBase* plug, const IRECT& rect, int paramIdx = -1);
    virtual ~IControl();
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // See the file comment for what each of these three may read.
    virtual void BindToPlug() {}
    virtual void TakeDrawState() {}
    virtual void Draw(IDrawContext& g);
    virtual void OnMouseDown(int x, int y, const IMouseMod& mod);
    virtual void OnMouseUp(int x, int y, const IMouseMod& mod);
    virtual void OnMouseDrag(int x, int y, int dX, int dY, const IMouseMod& mod);
    // Returns the control to its default value, when it has one.
    virtual void OnMouseDblClick(int x, int y, const IMouseMod& mod);
    virtual void OnMouseWheel(int x, int y, const IMouseMod& mod, int notches);
    virtual void OnMouseOver(int x, int y, const IMouseMod& mod);
    virtual void OnMouseOut();
    // The press this control took ends without a release (the editor
    // closed, another press came first, the control stopped taking input):
    // it undoes what the press began (a pressed look, a drag), acting on
    // nothing.
    virtual void OnMouseCaptureLost() {}
    virtual bool IsHit(int x, int y) const { return mTargetRECT.Contains(x, y); }

    // The kit's value prompt: a menu of the parameter's display texts, or a
    // text entry of its value; nothing when prompting is disabled.
    virtual void PromptUserInput();
    // The committed text of a text entry this control opened.
    virtual void TextFromTextEntry(const std::string& text);

    // Marks the control for redraw; with push, sends its value (clamped to
    // 0..1) to the plug-in when it is bound to a parameter index of 0 or more.
    virtual void SetDirty(bool pushParamToPlug = true);
    void Redraw() { SetDirty(false); }
    // Takes the value and sends it as one edit, when it differs from the
    // current one.
    virtual void SetValueFromUserInput(double value);
    // Touch automation of the bound parameter (see the file comment).
    // BeginEdit is false when an edit was begun already.
    bool BeginEdit();
    void EndEdit();

    // Any thread, under the plug-in lock: see the file comment.
    void SetValueFromPlug(double value);
    // Editor thread: a value the plug-in pushed. The first one also becomes
    // the default when the control has none; a changed value is redrawn.
    virtual void ValueFromPlug(double value);

    bool IsDirty() const { return mDirty.load(std::memory_order_relaxed); }
    // Any thread: asks for a redraw and nothing else.
    void MarkDirty() { mDirty.store(true, std::memory_order_relaxed); }
    void SetClean() { mDirty.store(false, std::memory_order_relaxed); }
    void Hide(bool hide);
    bool IsHidden() const { return mHide; }

    IPlugBase* GetPlug() const { return mPlug; }
    IGraphics* GetGUI() const { return mGraphics; }
    // The bound parameter's record, or null.
    IParameter* GetParam() const;
    int ParamIdx() const { return mParamIdx; }
    double GetValue() const { return mValue; }
    void SetValue(double value) { mValue = value; }
    void SetDefaultValue(double value) { mDefaultValue = value; }
    const IRECT& GetRECT() const { return mRECT; }
    const IRECT& GetTargetRECT() const { return mTargetRECT; }
    void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
    const std::string& GetTooltip() const { return mTooltip; }
    void SetTooltip(const std::string& text) { mTooltip = text; }
    bool MouseDblAsSingleClick() const { return mDblAsSingleClick; }
    bool IsPromptDisabled() const { return mDisablePrompt; }
    // Attached to an editor and not retired from it.
    bool IsAttached() const { return mAttached; }

protected:
    // Sends the value as one edit of the user: BeginEdit, the change, EndEdit
    // (within a begun edit, the change alone).
    void SendUserEdit();
    // Under the plug-in lock: true while the control is attached and its
    // editor lets it take input (for answers that arrive after a menu or
    // dialog closes).
    bool AcceptsInput() const;
    static double Clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

    IPlugBase* mPlug;
    IRECT mRECT;
    IRECT mTargetRECT;
    int mParamIdx;
    double mValue = 0.0;
    double mDefaultValue = -1.0; // below 0: none
    double mBlendWeight = 1.0;
    bool mHide = false;
    bool mDisablePrompt = false;
    bool mDblAsSingleClick = false;
    bool mEditing = false;
    std::string mTooltip;

private:
    friend class IGraphics;
    // Editor thread: applies a value stored by SetValueFromPlug.
    bool ApplyPendingValue();
    // The redraw flag, cleared as it is read.
    bool TakeDirty() { return mDirty.exchange(false, std::memory_order_relaxed); }

    IGraphics* mGraphics = nullptr;
    bool mAttached = false;
    // Where the editor last painted the control (empty while hidden): the
    // area its next paint clears, wherever it has gone since.
    IRECT mShownRECT;
    std::atomic<bool> mDirty{true};
    std::atomic<bool> mPendingFromPlug{false};
    std::atomic<double> mPendingValue{0.0};
};
