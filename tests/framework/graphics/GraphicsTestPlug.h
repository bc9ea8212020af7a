// A plug-in base for editor tests: 300 host parameters, 64 programs and the
// plug-in's own parameters 301..303 beyond the host's, reached through
// GetParamEx. It records what the editor sends and counts idle steps.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/IPlugBase.h"
#include "framework/graphics/BitmapCache.h"
#include "framework/graphics/IBitmap.h"

namespace tv::test {

inline PluginIdentity GraphicsTestIdentity()
{
    return PluginIdentity{"GfxTest", "GfxTest", "Test", 0x010000, 0x74657374, 0x74657374, 300, 64, 2, 2, true, true};
}

class GraphicsTestPlug : public IPlugBase {
public:
    struct Sent {
        int idx;
        double normalized;
    };

    GraphicsTestPlug() : IPlugBase(GraphicsTestIdentity())
    {
        for (int i = 0; i < NParams(); ++i)
            GetParam(i)->InitDoubleParam("p", 0.0, 0.0, 1.0, 0.01);
        for (IParameter& p : own)
            p.InitBoolParam("own", false);
        for (IParameter& p : extra)
            p.InitEnumParam("extra", 0, 4, nullptr);
    }

    // -4..-1 extra parameters, 0..299 host parameters, 301..303 own ones.
    IParameter* GetParamEx(int idx) override
    {
        if (idx >= -4 && idx < 0)
            return &extra[idx + 4];
        if (idx >= 301 && idx <= 303)
            return &own[idx - 301];
        return GetParam(idx);
    }
    void SetParamFromEditor(int idx, double normalized) override
    {
        sent.push_back({idx, normalized});
        edits.push_back("A" + std::to_string(idx));
        IPlugBase::SetParamFromEditor(idx, normalized);
    }
    void BeginInformHostOfParamChange(int idx) override { edits.push_back("B" + std::to_string(idx)); }
    void EndInformHostOfParamChange(int idx) override { edits.push_back("E" + std::to_string(idx)); }
    void OnIdle() override { ++idleSteps; }

    std::vector<Sent> sent;
    // What the editor told of its edits, in order: "B5" begin, "A5" a change
    // sent, "E5" end.
    std::vector<std::string> edits;
    IParameter own[3];
    IParameter extra[4];
    std::atomic<int> idleSteps{0};
};

// A vertical strip of n frames, w x h each; frame k (1-based) is filled with
// the opaque colour FrameColor(firstColor + k - 1).
inline std::uint32_t FrameColor(int k)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(k & 0xFF) << 16) |
           (static_cast<std::uint32_t>(255 - (k & 0xFF)) << 8) | 0x40u;
}

inline std::shared_ptr<BitmapPixels> MakeStrip(int w, int h, int n, int firstColor = 1)
{
    auto p = std::make_shared<BitmapPixels>();
    p->width = w;
    p->height = h * n;
    p->argb.resize(static_cast<std::size_t>(w) * h * n);
    for (int k = 1; k <= n; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p->argb[static_cast<std::size_t>((k - 1) * h + y) * w + x] = FrameColor(firstColor + k - 1);
    return p;
}

// The bitmaps the editor tests use, under their numbers: 1 background (dark
// grey), 2/3 learn and unlearn, 4/5 program buttons, 6 digits, 15 output
// button, 19 switch, 21 knob; every frame in its own colour.
inline void InstallTestBitmaps()
{
    auto& cache = BitmapCache::Instance();
    auto back = std::make_shared<BitmapPixels>();
    back->width = 1280;
    back->height = 650;
    back->argb.assign(1280u * 650u, 0xFF202020u);
    cache.Insert(1, back);
    cache.Insert(2, MakeStrip(50, 22, 2));
    cache.Insert(3, MakeStrip(50, 22, 2, 101));
    cache.Insert(4, MakeStrip(22, 22, 2));
    cache.Insert(5, MakeStrip(22, 22, 2));
    cache.Insert(6, MakeStrip(12, 16, 10));
    cache.Insert(15, MakeStrip(34, 18, 2));
    cache.Insert(19, MakeStrip(10, 20, 2));
    cache.Insert(21, MakeStrip(32, 32, 65));
}

} // namespace tv::test
