/*
 * Runs the editor: it owns the control list, turns the window's mouse calls into control calls
 * under the plug-in lock, and repaints only the areas of dirty, released or invalidated controls
 * into a cairo back buffer. Each mouse call is wrapped in an InputCall, so dialogs and other work
 * queued with AfterInput run once the lock is released. Dialog answers are matched to their
 * requests by id and reach the caller only while the owning control still takes input. Idle drives
 * the rest on the editor thread: window events, dialog polling, the idle step, the frame-rate
 * redraw timer and the hover tooltip.
 */
#include "framework/graphics/IGraphics.h"

#include <algorithm>

#include "framework/graphics/BitmapCache.h"
#include "framework/graphics/CancellingUserDialogs.h"
#include "framework/graphics/DrawingLock.h"
#include "framework/graphics/IBitmapControl.h"

namespace {

// Merges a rectangle into a short list of areas to paint; overlapping areas
// are joined, and a long list collapses into one.
void AddArea(std::vector<IRECT>& areas, IRECT r)
{
    // An empty rectangle adds nothing, so a hidden control's empty mShownRECT costs no area.
    if (r.Empty())
        return;
    // The scan repeats until no area meets r, because a grown union can reach areas it missed
    // before, e.g. (0,0,10,10) joined with (5,5,20,20) becomes (0,0,20,20), which may then meet
    // (18,0,30,5).
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = areas.begin(); it != areas.end(); ++it) {
            if (it->Intersects(r)) {
                r = r.Union(*it);
                // Erasing invalidates the iterator, hence the break and a fresh scan.
                areas.erase(it);
                merged = true;
                break;
            }
        }
    }
    areas.push_back(r);
    // Above 16 areas the list becomes their single bounding box, so the merge loop stays short at
    // the cost of some overdraw.
    if (areas.size() > 16) {
        IRECT all;
        for (const IRECT& a : areas)
            all = all.Union(a);
        areas.assign(1, all);
    }
}

} // namespace

// A non-positive fps falls back to 25, a 40 ms period; 60 fps gives 1000/60 = 16 ms by integer
// division. mNoDialogs gives Dialogs() a target when there is neither a window nor set dialogs.
IGraphics::IGraphics(IPlugBase* plug, int width, int height, int fps)
    : mPlug(plug), mWidth(width), mHeight(height), mTimerPeriod(1000 / (fps > 0 ? fps : 25)),
      mNoDialogs(std::make_unique<CancellingUserDialogs>())
{
    // The back buffer has the editor's size and exists with or without a window.
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

IGraphics::~IGraphics()
{
    // Closing the window first ends hover and capture while every control still exists.
    CloseWindow();
    mDialogs.reset();
    {
        IMutexLock lock(mPlug->Mutex());
        // Controls go first, without calling back into a half-destroyed editor.
        for (auto& c : mControls)
            c->mGraphics = nullptr;
        mControls.clear();
        // Released controls are not owned here; they only lose their back pointer, and their
        // holder still deletes them.
        for (IControl* c : mReleased)
            c->mGraphics = nullptr;
        mReleased.clear();
    }
    // The surface is destroyed only after the window that blits from it is gone.
    cairo_surface_destroy(mSurface);
}

// Appends on top of the draw and hit order; the control is bound to its parameter and marked dirty
// so the next Draw paints it.
int IGraphics::AttachControl(IControl* control)
{
    IMutexLock lock(mPlug->Mutex());
    control->mGraphics = this;
    control->mAttached = true;
    control->BindToPlug();
    control->MarkDirty();
    mControls.emplace_back(control);
    return NControls() - 1;
}

// Inserting at the front shifts every earlier index by one. The background has no parameter (index
// -1) and is not marked dirty here; DrawAll, run when a window opens, paints it.
int IGraphics::AttachBackground(int bitmapId, const char* name)
{
    IMutexLock lock(mPlug->Mutex());
    auto* bg = new IBitmapControl(mPlug, IRECT(0, 0, mWidth, mHeight), -1, LoadIBitmap(bitmapId, name, 1));
    bg->mGraphics = this;
    bg->mAttached = true;
    mControls.emplace(mControls.begin(), bg);
    return 0;
}

IControl* IGraphics::GetControl(int idx) const
{
    // Any out-of-range index, negative included, gives null.
    return (idx >= 0 && idx < NControls()) ? mControls[idx].get() : nullptr;
}

// Linear search by pointer; -1 for a control not in the list, such as a released one.
int IGraphics::IndexOf(const IControl* control) const
{
    for (int i = 0; i < NControls(); ++i)
        if (mControls[i].get() == control)
            return i;
    return -1;
}

IControl* IGraphics::ReleaseControl(int idx)
{
    IMutexLock lock(mPlug->Mutex());
    if (idx < 0 || idx >= NControls())
        return nullptr;
    // release() stops the unique_ptr from deleting the control when its entry is erased, so
    // ownership passes to the caller.
    IControl* c = mControls[idx].release();
    mControls.erase(mControls.begin() + idx);
    c->mAttached = false;
    // Capture and hover must not keep a control that left the list; dropping capture also ends its
    // edit.
    ForgetPointers(c);
    // Kept in mReleased so the destructor can still clear its back pointer.
    mReleased.insert(c);
    // Both the area last painted and the current rectangle are repainted, since the control may
    // have moved since its last paint.
    AddArea(mInvalid, c->mShownRECT);
    AddArea(mInvalid, c->GetRECT().Intersect(IRECT(0, 0, mWidth, mHeight)));
    return c;
}

void IGraphics::DropCapture()
{
    // The host hears the end of an edit the control can no longer end itself.
    IControl* c = mCapture;
    // Cleared before the callbacks, so a callback that re-enters the editor sees no capture.
    mCapture = nullptr;
    if (!c)
        return;
    c->OnMouseCaptureLost();
    c->EndEdit();
}

void IGraphics::ForgetPointers(IControl* control)
{
    if (mCapture == control)
        DropCapture();
    if (mMouseOver == control) {
        mMouseOver = nullptr;
        mShownTooltip.clear();
        if (mWindow)
            mWindow->HideTooltip();
    }
}

void IGraphics::ControlDestroyed(IControl* control)
{
    // Pending dialog requests keep hasOwner but lose the pointer, so EndRequest reports them
    // kDropped instead of calling into the control.
    ForgetPointers(control);
    mReleased.erase(control);
    for (auto& [id, req] : mRequests)
        if (req.owner == control)
            req.owner = nullptr;
}

bool IGraphics::AcceptsInput(const IControl& control) const
{
    // A control attached to another editor or released from this one takes no input; otherwise the
    // gate, if set, decides with the control's current index.
    if (control.mGraphics != this || !control.mAttached)
        return false;
    return !mInputGate || mInputGate(control, IndexOf(&control));
}

void IGraphics::SetParameterFromPlug(int paramIdx, double normalized)
{
    IMutexLock lock(mPlug->Mutex());
    // Every control bound to paramIdx gets the value, so several controls may show one parameter.
    for (auto& c : mControls)
        if (c->ParamIdx() == paramIdx)
            c->SetValueFromPlug(normalized);
}

void IGraphics::RefreshParamControls()
{
    IMutexLock lock(mPlug->Mutex());
    for (auto& c : mControls) {
        if (c->ParamIdx() < 0)
            continue;
        // An index the plug-in does not know gives null and the control is skipped.
        if (IParameter* p = mPlug->GetParamEx(c->ParamIdx()))
            c->SetValueFromPlug(p->GetNormalized());
    }
}

void IGraphics::SetAllControlsDirty()
{
    for (auto& c : mControls)
        c->MarkDirty();
}

void IGraphics::EndMouseOver()
{
    IMutexLock lock(mPlug->Mutex());
    // Every control, not only the hovered one, gets OnMouseOut, so none keeps a hover look.
    for (auto& c : mControls)
        c->OnMouseOut();
    mMouseOver = nullptr;
    mShownTooltip.clear();
    if (mWindow)
        mWindow->HideTooltip();
}

IControl* IGraphics::ControlAt(int x, int y) const
{
    // Scanning from the last control down lets the topmost visible hit win; a hit on a control the
    // gate refuses gives null rather than falling through to the controls beneath it.
    for (int i = NControls() - 1; i >= 0; --i) {
        IControl* c = mControls[i].get();
        if (!c->IsHidden() && c->IsHit(x, y))
            return (!mInputGate || mInputGate(*c, i)) ? c : nullptr;
    }
    return nullptr;
}

bool IGraphics::PointerBlocked() const
{
    // Set dialogs take precedence over the window's; with neither, nothing blocks the pointer.
    return mDialogs ? mDialogs->Modal() : (mWindow && mWindow->Dialogs().Modal());
}

void IGraphics::OnMouseDown(int x, int y, const IMouseMod& mod)
{
    if (PointerBlocked())
        return;
    // The guard is declared before the lock, so the lock is released first and queued dialogs open
    // without it.
    const InputCall call(*this);
    IMutexLock lock(mPlug->Mutex());
    // Values the plug-in pushed (host automation) are taken before a control
    // acts on its own, so input never builds on a stale value.
    ApplyPendingValues();
    mShownTooltip.clear();
    if (mWindow)
        mWindow->HideTooltip();
    // A capture left from a press whose release never came is dropped, ending its edit.
    DropCapture();
    // The pressed control keeps the drags and the release until OnMouseUp or DropCapture.
    mCapture = ControlAt(x, y);
    mMouseX = x;
    mMouseY = y;
    if (mCapture)
        mCapture->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(int x, int y, const IMouseMod& mod)
{
    // No PointerBlocked check: a release ends the capture and its edit even while a dialog is
    // open.
    const InputCall call(*this);
    IMutexLock lock(mPlug->Mutex());
    IControl* c = mCapture;
    mCapture = nullptr;
    if (!c)
        return;
    // A control that stopped taking input gets no OnMouseUp, but its edit still ends.
    if (AcceptsInput(*c))
        c->OnMouseUp(x, y, mod);
    c->EndEdit();
}

void IGraphics::OnMouseDrag(int x, int y, const IMouseMod& mod)
{
    const InputCall call(*this);
    IMutexLock lock(mPlug->Mutex());
    ApplyPendingValues();
    const int dX = x - mMouseX;
    const int dY = y - mMouseY;
    // Deltas are taken from the last position sent, e.g. a press at (10,10) and a drag to (10,14)
    // give dY = 4; a move with no change is not sent.
    if (!mCapture || (dX == 0 && dY == 0))
        return;
    // A drag goes on only while its control takes input (a panel control
    // whose panel went out of date meanwhile does not).
    if (!AcceptsInput(*mCapture)) {
        DropCapture();
        return;
    }
    mMouseX = x;
    mMouseY = y;
    mCapture->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseDblClick(int x, int y, const IMouseMod& mod)
{
    if (PointerBlocked())
        return;
    const InputCall call(*this);
    IMutexLock lock(mPlug->Mutex());
    ApplyPendingValues();
    DropCapture();
    mCapture = ControlAt(x, y);
    mMouseX = x;
    mMouseY = y;
    if (!mCapture)
        return;
    // Such controls get a second OnMouseDown instead of a double click.
    if (mCapture->MouseDblAsSingleClick())
        mCapture->OnMouseDown(x, y, mod);
    else
        mCapture->OnMouseDblClick(x, y, mod);
}

void IGraphics::OnMouseWheel(int x, int y, const IMouseMod& mod, int notches)
{
    if (PointerBlocked())
        return;
    const InputCall call(*this);
    IMutexLock lock(mPlug->Mutex());
    ApplyPendingValues();
    // The wheel goes to the control under the pointer, not the captured one, and sets no capture.
    if (IControl* c = ControlAt(x, y))
        c->OnMouseWheel(x, y, mod, notches);
}

void IGraphics::OnMouseOver(int x, int y, const IMouseMod& mod)
{
    if (!mHandleMouseOver || PointerBlocked())
        return;
    const InputCall call(*this);
    IMutexLock lock(mPlug->Mutex());
    IControl* c = ControlAt(x, y);
    // A change of hovered control sends the old one OnMouseOut and hides any shown tooltip, so the
    // new control's tooltip waits out the delay.
    if (c != mMouseOver) {
        if (mMouseOver)
            mMouseOver->OnMouseOut();
        mMouseOver = c;
        mShownTooltip.clear();
        if (mWindow)
            mWindow->HideTooltip();
    }
    // Any real move restarts the tooltip delay at the next UpdateTooltip.
    if (x != mMouseX || y != mMouseY)
        mHoverMoved = true;
    mMouseX = x;
    mMouseY = y;
    if (c)
        c->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut()
{
    // No PointerBlocked check here, so hover state is cleared even while a dialog blocks the
    // pointer.
    const InputCall call(*this);
    IMutexLock lock(mPlug->Mutex());
    if (mMouseOver)
        mMouseOver->OnMouseOut();
    mMouseOver = nullptr;
    mShownTooltip.clear();
    if (mWindow)
        mWindow->HideTooltip();
}

IGraphics::InputCall::InputCall(IGraphics& g) : mGraphics(g)
{
    // Counts nested InputCalls; only the outermost one to end runs the queued actions.
    ++mGraphics.mInputDepth;
}

IGraphics::InputCall::~InputCall()
{
    // The lock taken after this guard is released by now.
    if (--mGraphics.mInputDepth > 0)
        return;
    // The queue is swapped out before running so an action that queues more cannot disturb the
    // loop; the while picks up whatever was added meanwhile.
    while (!mGraphics.mAfterInput.empty()) {
        std::vector<std::function<void()>> actions;
        actions.swap(mGraphics.mAfterInput);
        for (auto& action : actions)
            action();
    }
}

void IGraphics::AfterInput(std::function<void()> action)
{
    // Outside any mouse call the action runs at once on the caller's stack.
    if (mInputDepth > 0)
        mAfterInput.push_back(std::move(action));
    else
        action();
}

void IGraphics::UpdateTooltip(Clock::time_point now)
{
    // The rest starts at the first idle step after the last move.
    if (mHoverMoved) {
        mHoverMoved = false;
        mHoverSince = now;
        return;
    }
    // No tooltip over an open menu or dialog (a control's own menu included).
    if (!mTooltips || !mMouseOver || !mShownTooltip.empty() || mCapture || Dialogs().Open())
        return;
    // With kTooltipDelayMs of 500, a pointer at rest from time t shows its tooltip at the first
    // idle at or after t + 500 ms.
    if (now - mHoverSince < std::chrono::milliseconds(kTooltipDelayMs))
        return;
    if (mMouseOver->GetTooltip().empty())
        return;
    // Storing the text stops a second show until a move or a change of control clears it.
    mShownTooltip = mMouseOver->GetTooltip();
    if (mWindow)
        mWindow->ShowTooltip(mShownTooltip, mMouseX, mMouseY);
}

bool IGraphics::ApplyPendingValues()
{
    bool any = false;
    // Each control is asked, without stopping at the first true; callers in this file hold the
    // plug-in lock.
    for (auto& c : mControls)
        any |= c->ApplyPendingValue();
    return any;
}

std::vector<IRECT> IGraphics::Draw()
{
    const IRECT editor(0, 0, mWidth, mHeight);
    std::vector<IRECT> areas;
    {
        // Under the lock only what changed and what the changed controls
        // show. The list changes only under the lock on this thread, so the
        // controls taken here live through the paint.
        IMutexLock lock(mPlug->Mutex());
        ApplyPendingValues();
        // mInvalid holds the queued released and invalidated areas; clear() leaves the moved-from
        // vector defined and empty.
        areas = std::move(mInvalid);
        mInvalid.clear();
        for (auto& c : mControls) {
            if (!c->TakeDirty())
                continue;
            c->TakeDrawState();
            // A control that moved or was hidden since its last paint (an
            // info box hidden and shown smaller) clears all it covered.
            AddArea(areas, c->mShownRECT);
            // mShownRECT records what this paint covers (empty when hidden), so the next change
            // can clear it; a control moved from (0,0,50,20) to (0,30,50,50) adds both rectangles.
            c->mShownRECT = c->IsHidden() ? IRECT() : c->GetRECT().Intersect(editor);
            AddArea(areas, c->GetRECT().Intersect(editor));
        }
        mPainted.clear();
        // Shown controls are listed only when there is something to paint, in list order so later
        // controls draw over earlier ones.
        if (!areas.empty())
            for (auto& c : mControls)
                if (!c->IsHidden())
                    mPainted.push_back(c.get());
    }
    if (!areas.empty())
        Paint(areas);
    return areas;
}

// Each area is cleared to black and every listed control meeting it is redrawn, clipped to both
// the area and its own rectangle; a control spanning two areas is drawn once per area.
void IGraphics::Paint(const std::vector<IRECT>& areas)
{
    gfx::DrawingLock drawing;
    cairo_t* cr = cairo_create(mSurface);
    IDrawContext g(cr);
    for (const IRECT& area : areas) {
        cairo_save(cr);
        cairo_rectangle(cr, area.L, area.T, area.W(), area.H());
        cairo_clip(cr);
        // Opaque black under everything, so the window never shows alpha.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (IControl* c : mPainted) {
            const IRECT& r = c->GetRECT();
            if (!r.Intersects(area))
                continue;
            // Each control inside its own rectangle.
            cairo_save(cr);
            cairo_rectangle(cr, r.L, r.T, r.W(), r.H());
            cairo_clip(cr);
            c->Draw(g);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // The flush makes cairo's drawing visible in the raw pixel data that BackBuffer and the window
    // read.
    cairo_surface_flush(mSurface);
}

void IGraphics::Invalidate(const IRECT& area)
{
    // Clipped to the editor before it is queued for the next Draw.
    AddArea(mInvalid, area.Intersect(IRECT(0, 0, mWidth, mHeight)));
}

void IGraphics::DrawAll()
{
    // Marks every control dirty, paints them all and copies the painted areas to the window, if
    // one is open.
    SetAllControlsDirty();
    std::vector<IRECT> areas = Draw();
    if (mWindow)
        mWindow->Blit(areas);
}

const std::uint32_t* IGraphics::BackBuffer() const
{
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(mSurface));
}

int IGraphics::BackBufferStride() const
{
    // Cairo gives the stride in bytes; dividing by 4 gives 32-bit pixels per row, which may exceed
    // mWidth.
    return cairo_image_surface_get_stride(mSurface) / 4;
}

std::uint32_t IGraphics::PixelAt(int x, int y) const
{
    // Points outside the editor read as 0.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    return BackBuffer()[static_cast<std::size_t>(y) * BackBufferStride() + x];
}

void IGraphics::IdleAt(Clock::time_point now)
{
    if (mWindow)
        mWindow->ProcessEvents();
    Dialogs().Poll();
    RunIdleStep();
    // The first idle after OpenWindow only sets the timer origin, so it counts no ticks.
    if (!mTimerStarted) {
        mTimerStarted = true;
        mLastTick = now;
    }
    const auto elapsed = now - mLastTick;
    // Elapsed time, not call count, drives the timer: at 40 ms, 130 ms since mLastTick gives 3
    // ticks and advances mLastTick by 120 ms, keeping the 10 ms remainder.
    const long long ticks = elapsed / mTimerPeriod;
    if (ticks > 0) {
        // Long gaps (a host that stopped calling) count as one catch-up.
        if (ticks > 100)
            mLastTick = now;
        else
            mLastTick += std::chrono::duration_cast<Clock::duration>(ticks * mTimerPeriod);
        // Passing at most kIdleTicksBeforeIdleStep ticks keeps a long gap from counting as more
        // than one idle step's worth.
        TimerTicks(static_cast<int>(std::min<long long>(ticks, kIdleTicksBeforeIdleStep)));
    }
    UpdateTooltip(now);
}

void IGraphics::TimerTicks(int ticks)
{
    std::vector<IRECT> areas = Draw();
    if (!areas.empty()) {
        if (mWindow)
            mWindow->Blit(areas);
        // A frame that painted anything resets the count, so the timer's idle step runs only after
        // 21 ticks with nothing to draw.
        mIdleTicks = 0;
        return;
    }
    // Ticks that passed between two host calls count as if the timer had
    // fired for each; at most one idle step per call.
    mIdleTicks += ticks;
    if (mIdleTicks >= kIdleTicksBeforeIdleStep) {
        // With mIdleTicks at 15 and 10 new ticks, 25 reaches 21, the step runs and 4 carry over;
        // the min caps the carry at 20, so the next call cannot run another step without a new
        // tick.
        mIdleTicks = std::min(mIdleTicks - kIdleTicksBeforeIdleStep, kIdleTicksBeforeIdleStep - 1);
        RunIdleStep();
    }
}

void IGraphics::RunIdleStep()
{
    if (mIdleStep)
        mIdleStep();
    else
        mPlug->OnIdle();
}

bool IGraphics::OpenWindow(void* parent)
{
    // Any old window is closed first; the timer origin and idle count restart, so the time spent
    // closed counts as no ticks.
    CloseWindow();
    mWindow = gfx::CreateEditorWindow(*this, parent);
    if (!mWindow)
        return false;
    mTimerStarted = false;
    mIdleTicks = 0;
    DrawAll();
    return true;
}

void IGraphics::CloseWindow()
{
    if (!mWindow)
        return;
    // Hover ends while the window still exists, so its tooltip can still be hidden.
    EndMouseOver();
    {
        IMutexLock lock(mPlug->Mutex());
        // Capture is dropped under the lock, as in the input calls, ending any edit in progress.
        DropCapture();
    }
    mWindow.reset();
    // The window's dialogs went with it; their answers never come.
    if (!mDialogs)
        mRequests.clear();
}

IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nFrames)
{
    return BitmapCache::Instance().Load(id, name, nFrames);
}

IUserDialogs& IGraphics::Dialogs()
{
    if (mDialogs)
        return *mDialogs;
    if (mWindow)
        return mWindow->Dialogs();
    return *mNoDialogs;
}

bool IGraphics::PumpModal(int ms)
{
    if (mWindow) {
        mWindow->WaitForEvents(ms);
        mWindow->ProcessEvents();
    }
    // Polls after handling window events, then reports whether a dialog is still open.
    Dialogs().Poll();
    return Dialogs().Open();
}

void IGraphics::SetUserDialogs(std::unique_ptr<IUserDialogs> dialogs)
{
    mDialogs = std::move(dialogs);
}

int IGraphics::BeginRequest(IControl* owner)
{
    // A menu or dialog opened from a press takes the rest of that click, and
    // a shown tooltip goes.
    DropCapture();
    mShownTooltip.clear();
    if (mWindow)
        mWindow->HideTooltip();
    // Ids only grow, so a late answer to an erased request never matches a newer one.
    const int id = mNextRequest++;
    // hasOwner lets a request whose owner was later cleared (pointer now null) be told apart from
    // one made without an owner.
    mRequests[id] = Request{owner, owner != nullptr};
    return id;
}

IGraphics::Answer IGraphics::EndRequest(int id)
{
    IMutexLock lock(mPlug->Mutex());
    auto it = mRequests.find(id);
    if (it == mRequests.end())
        return Answer::kGone;
    const Request req = it->second;
    // Erasing here lets each id be answered once; a second answer finds nothing and gives kGone.
    mRequests.erase(it);
    // Requests without an owner always deliver; owned ones deliver only while the owner is still
    // set and takes input, else kDropped.
    return !req.hasOwner || (req.owner && AcceptsInput(*req.owner)) ? Answer::kDeliver : Answer::kDropped;
}

template <typename Done, typename T>
void IGraphics::Deliver(int id, const Done& done, const T& answer, bool changes)
{
    // EndRequest's lock is released on return, so done runs without it. A dropped answer that
    // would change something triggers the notice; a dropped cancel and kGone stay silent.
    const Answer a = EndRequest(id);
    if (a == Answer::kDeliver)
        done(answer);
    else if (a == Answer::kDropped && changes && mDroppedAnswerNotice)
        mDroppedAnswerNotice();
}

// The dialogs themselves are made (and painted) once the mouse call that
// asks for them has let go of the plug-in lock: never under it.

void IGraphics::PopupMenu(IControl* owner, const IPopupMenu& menu, const IRECT& where, IUserDialogs::MenuDone done)
{
    const int id = BeginRequest(owner);
    // The request is begun now, so capture and tooltip go at once; the lambda holds copies of menu
    // and where, and the menu opens once the lock is released.
    AfterInput([this, id, menu, where, done] {
        Dialogs().PopupMenu(menu, where,
                            [this, id, done](const IPopupMenuResult& r) { Deliver(id, done, r, r.chosen); });
    });
}

void IGraphics::MessageBox(IControl* owner, const std::string& text, const std::string& title,
                           platform::MessageType type, IUserDialogs::MessageDone done)
{
    const int id = BeginRequest(owner);
    AfterInput([this, id, text, title, type, done] {
        Dialogs().MessageBox(text, title, type, [this, id, done](platform::MessageButton b) {
            // Only Yes counts as a change for the dropped-answer notice.
            Deliver(id, done, b, b == platform::MessageButton::Yes);
        });
    });
}

void IGraphics::FileDialog(IControl* owner, const FileDialogRequest& request, IUserDialogs::FileDone done)
{
    const int id = BeginRequest(owner);
    AfterInput([this, id, request, done] {
        // An empty path counts as a cancel.
        Dialogs().FileDialog(request,
                             [this, id, done](const std::string& path) { Deliver(id, done, path, !path.empty()); });
    });
}

void IGraphics::CreateTextEntry(IControl* owner, const IText& style, const IRECT& where, const std::string& text,
                                int maxChars)
{
    // Without an owner there is nothing to receive the text, so nothing opens and no request is
    // made.
    if (!owner)
        return;
    const int id = BeginRequest(owner);
    AfterInput([this, id, owner, style, where, text, maxChars] {
        Dialogs().TextEntry(where, style, text, maxChars, [this, id, owner](const std::optional<std::string>& t) {
            const auto done = [this, owner](const std::optional<std::string>& entered) {
                if (!entered)
                    return;
                // Taken under the lock like input: what it asks for opens after.
                const InputCall call(*this);
                IMutexLock lock(mPlug->Mutex());
                // Acceptance is checked again under this lock, because Deliver's check ran under a
                // lock released before done was called.
                if (AcceptsInput(*owner))
                    owner->TextFromTextEntry(*entered);
            };
            Deliver(id, done, t, t.has_value());
        });
    });
}
