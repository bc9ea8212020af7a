/*
 * Checks how the VST wrapper shows an editor to the host. With none attached, the editor flag is
 * clear and the edit opcodes return 0. An attached IPlugEditor is reported, sized, opened, idled
 * while the plug-in lock is free, and told of host parameter changes. Detaching it with nullptr
 * returns to the first state.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/IPlugVST.h"
#include "tests/framework/graphics/GraphicsTestPlug.h"

namespace {

// An editor of fixed size 1280 x 650 that records each call in public fields for the tests to
// check.
class FakeEditor : public IPlugEditor {
public:
    explicit FakeEditor(PluginMutex* lock) : mLock(lock) {}
    int Width() const override { return 1280; }
    int Height() const override { return 650; }
    bool OpenWindow(void* parent) override
    {
        opened = parent;
        open = true;
        return true;
    }
    void CloseWindow() override { open = false; }
    bool WindowIsOpen() const override { return open; }
    void Idle() override
    {
        ++idles;
        // The wrapper runs the editor's work without the plug-in lock.
        std::thread other([&] {
            lockFreeDuringIdle = mLock->try_lock();
            if (lockFreeDuringIdle)
                mLock->unlock();
        });
        other.join();
    }
    // Values pushed from the plug-in are kept in the order they arrive.
    void SetParameterFromPlug(int idx, double v) override { shown.push_back({idx, v}); }

    PluginMutex* mLock;
    void* opened = nullptr;
    bool open = false;
    int idles = 0;
    bool lockFreeDuringIdle = false;
    std::vector<std::pair<int, double>> shown;
};

class VstPlug : public IPlugVST {
public:
    // Every host parameter gets the same 0..1 range, so the float the host sets comes back
    // unchanged through getParameter.
    VstPlug() : IPlugVST(nullptr, tv::test::GraphicsTestIdentity())
    {
        for (int i = 0; i < NParams(); ++i)
            GetParam(i)->InitDoubleParam("p", 0.0, 0.0, 1.0, 0.01);
    }
};

// Index and opt are fixed at 0 and 0.0f; only the opcode, value and pointer vary in these tests.
vst::intptr Dispatch(vst::Effect* e, vst::int32 op, vst::intptr value = 0, void* ptr = nullptr)
{
    return e->dispatcher(e, op, 0, value, ptr, 0.0f);
}

TEST(EditorHooks, WithoutAnEditorTheHostSeesNone)
{
    VstPlug plug;
    vst::Effect* e = plug.GetEffect();
    EXPECT_EQ(e->flags & vst::kFlagHasEditor, 0);
    vst::Rect* rect = nullptr;
    // With no editor, the rectangle pointer stays null and the call returns 0.
    EXPECT_EQ(Dispatch(e, vst::kEditGetRect, 0, &rect), 0);
    int parent = 0;
    EXPECT_EQ(Dispatch(e, vst::kEditOpen, 0, &parent), 0);
    Dispatch(e, vst::kEditIdle);
    Dispatch(e, vst::kEditClose);
    // Host parameter access works the same with or without an editor.
    e->setParameter(e, 3, 0.5f);
    EXPECT_FLOAT_EQ(e->getParameter(e, 3), 0.5f);
}

TEST(EditorHooks, AnAttachedEditorIsReportedAndDriven)
{
    VstPlug plug;
    FakeEditor editor(&plug.Mutex());
    plug.AttachEditor(&editor);
    vst::Effect* e = plug.GetEffect();
    EXPECT_NE(e->flags & vst::kFlagHasEditor, 0);
    vst::Rect* rect = nullptr;
    ASSERT_EQ(Dispatch(e, vst::kEditGetRect, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    // The rectangle handed to the host takes its size from the editor's Width and Height.
    EXPECT_EQ(rect->right - rect->left, 1280);
    EXPECT_EQ(rect->bottom - rect->top, 650);

    // Any non-null value serves as the parent window; the fake editor only stores it and compares
    // it.
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x2a00007));
    EXPECT_EQ(Dispatch(e, vst::kEditOpen, 0, parent), 1);
    EXPECT_EQ(editor.opened, parent);
    Dispatch(e, vst::kEditIdle);
    EXPECT_EQ(editor.idles, 1);
    // Idle ran exactly once, and while it ran another thread could take the plug-in lock.
    EXPECT_TRUE(editor.lockFreeDuringIdle);
    // A host's change reaches the editor when it is taken, by the next
    // holder of the plug-in lock (here the host's own next call).
    e->setParameter(e, 12, 0.25f);
    EXPECT_FLOAT_EQ(e->getParameter(e, 12), 0.25f);
    ASSERT_EQ(editor.shown.size(), 1u);
    EXPECT_EQ(editor.shown[0].first, 12);
    EXPECT_DOUBLE_EQ(editor.shown[0].second, 0.25);
    Dispatch(e, vst::kEditClose);
    // kEditClose reaches CloseWindow.
    EXPECT_FALSE(editor.open);

    plug.AttachEditor(nullptr);
    // Detaching with nullptr clears the flag, and kEditGetRect returns 0 again.
    EXPECT_EQ(e->flags & vst::kFlagHasEditor, 0);
    EXPECT_EQ(Dispatch(e, vst::kEditGetRect, 0, &rect), 0);
}

} // namespace
