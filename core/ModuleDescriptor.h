// The description of the module type a slot holds: ports, outputs, names and
// file data. What the editor shows of a slot (its panel controls and
// highlight frames) is kept on the editor's side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Constants.h"
#include "core/ModuleCatalog.h"

class ModuleCatalog;
class ModuleHost;
struct SampleData;

// Wave-table data or sample path of a slot.
struct SlotFileData {
    bool loadPending = false;
    std::string path;
    int wordCount = 0;
    std::vector<double> words;
    std::shared_ptr<const SampleData> loadedSample;
    std::string loadedPath;

    void Clear();
};

class ModuleDescriptor {
public:
    static constexpr int kLongNameLength = 32;
    static constexpr int kShortNameLength = 7;

    ModuleDescriptor();
    ~ModuleDescriptor();
    ModuleDescriptor(const ModuleDescriptor&) = delete;
    ModuleDescriptor& operator=(const ModuleDescriptor&) = delete;

    void ResetDescription();
    void BuildNames();
    void ClearFileData() { fileData.Clear(); }

    // Port parameters of one input kind, in input order: p >= 0 is block
    // index p, a negative v names extra parameter v + 16. The number of
    // values is the kind's input count.
    void SetPortParams(int kind, std::initializer_list<int> values);
    void SetPortParams(int kind, const std::vector<int>& values);
    int GetInputCount(int kind) const;
    int GetOutputCount(int kind) const;
    const std::vector<int>& GetPortParams(int kind) const;
    const char* GetOutputLetters(int kind) const;
    const std::vector<const char*>& GetOutputNames(int kind) const;
    // Parameter index (signed index space) of a port parameter value.
    int PortParamIndex(int portValue) const;

    int type = 0;
    int category = 0;
    bool audioClass = false;
    int instanceNumber = 0;
    int slot = 0;
    int master = 0;
    int audioInputs = 0, audioOutputs = 0;
    int modInputs = 0, modOutputs = 0;
    int gateInputs = 0, gateOutputs = 0;
    int syncInputs = 0, syncOutputs = 0;
    int audioOrModInputs = 0;
    int paramsUsed = 0;
    int extraParamsUsed = 0;
    const char* typeName = "";
    const char* typeShortName = "";
    char longName[kLongNameLength] = {};
    char shortName[kShortNameLength] = {};
    char audioLetters[17] = {};
    char modLetters[17] = {};
    char gateLetters[17] = {};
    std::vector<const char*> audioOutputNames;
    std::vector<const char*> modOutputNames;
    std::vector<const char*> gateOutputNames;
    std::vector<int> allPortParams;
    std::vector<int> audioPortParams;
    std::vector<int> modPortParams;
    std::vector<int> gatePortParams;
    std::vector<int> syncPortParams;
    std::vector<int> audioOrModPortParams;
    SlotFileData fileData;
    ModuleHost* host = nullptr;             // the owner
    const ModuleCatalog* catalog = nullptr; // names of the types
};
