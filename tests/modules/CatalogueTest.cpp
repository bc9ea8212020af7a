// The registry against what each type describes and sets up: the row gives a
// slot its type, category and audio class; each input kind's count is its
// port list; every port parameter is set up as a source selector (and no
// other record is), and the module resolves it as a source of the port's
// kind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Module.h"
#include "modules/ModuleRegistry.h"
#include "modules/ModuleTestHost.h"

namespace {

using tv::test::ModuleTestHost;

constexpr int kKinds[] = {kSignalAudio, kSignalMod, kSignalGate, kSignalAudioOrMod, kSignalSync};

// A record as the selector set-up leaves it (until the source lists fill it):
// an enumeration of the one entry "off".
bool IsSelector(const IParameter& p)
{
    return p.GetType() == IParameter::kTypeEnum && p.NDisplayTexts() == 1 &&
           std::string(p.GetDisplayTextAtIdx(0)) == "off";
}

TEST(Catalogue, EveryRowIsWhatItsSlotDescribes)
{
    const ModuleCatalog& catalog = ModuleRegistry();
    for (int type = 0; type < kNumModuleTypes; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        const ModuleTypeInfo& row = *catalog.Type(type);
        ModuleTestHost h(type);
        const ModuleDescriptor& d = h.Descriptor();
        EXPECT_EQ(d.type, row.id);
        EXPECT_EQ(d.category, row.category);
        EXPECT_EQ(d.audioClass, row.audioClass);
        EXPECT_STREQ(d.typeName, row.name);
        EXPECT_STREQ(d.typeShortName, row.shortName);
        EXPECT_LE(row.stateExtraParams, d.extraParamsUsed);
        std::size_t ports = 0;
        for (int kind : kKinds) {
            const std::vector<int>& list = d.GetPortParams(kind);
            EXPECT_EQ(d.GetInputCount(kind), static_cast<int>(list.size())) << "kind " << kind;
            ports += list.size();
            for (int p : list) {
                // A block index the type uses, or an extra parameter it uses.
                if (p >= 0)
                    EXPECT_LT(p, d.paramsUsed) << "kind " << kind;
                else
                    EXPECT_LT(p + kParamsPerSlot, d.extraParamsUsed) << "kind " << kind;
            }
        }
        EXPECT_EQ(d.allPortParams.size(), ports);
        EXPECT_EQ(std::set<int>(d.allPortParams.begin(), d.allPortParams.end()).size(), ports) << "a port twice";
    }
}

TEST(Catalogue, PortParametersAreExactlyTheSelectorRecords)
{
    for (int type = 0; type < kNumModuleTypes; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        ModuleTestHost h(type);
        const ModuleDescriptor& d = h.Descriptor();
        // As port values: block index p, or extra parameter j as j - 16.
        std::multiset<int> selectors;
        for (int index : h.selectorRecords) {
            const int block = index - ModuleTestHost::kSlot * kParamsPerSlot;
            const int extra = index - ExtraParamIndex(ModuleTestHost::kSlot, 0);
            selectors.insert(block >= 0 ? block : extra - kParamsPerSlot);
            EXPECT_TRUE(IsSelector(*h.Param(index))) << index;
        }
        EXPECT_EQ(selectors, std::multiset<int>(d.allPortParams.begin(), d.allPortParams.end()));
    }
}

TEST(Catalogue, EveryInputResolvesAsItsPortsKind)
{
    for (int type = 0; type < kNumModuleTypes; ++type) {
        ModuleTestHost h(type, 44100.0, true); // the master instance: a scope's works
        for (int kind : kKinds) {
            for (int p : h.Descriptor().GetPortParams(kind)) {
                SCOPED_TRACE("type " + std::to_string(type) + ", port " + std::to_string(p));
                h.resolvedKinds.clear();
                if (p >= 0)
                    h.SetParam(p, 1.0);
                else
                    h.SetExtraParam(p + kParamsPerSlot, 1.0);
                ASSERT_FALSE(h.resolvedKinds.empty()) << "the input is never resolved";
                for (int asked : h.resolvedKinds)
                    EXPECT_EQ(asked, kind);
            }
        }
    }
}

} // namespace
