// Set-up of a slot's block of 16 host parameters, following one convention:
// every record keeps its own name, loses its texts and callback, and takes
// the type, range and default of the parameter it now stands for.
#pragma once

#include "framework/IParameter.h"

class ModuleHost;

class ParamBlock {
public:
    // Records firstParam .. firstParam + 15: a slot's block, or its extra
    // parameters (firstParam = ExtraParamIndex(slot, 0)).
    ParamBlock(ModuleHost& host, int firstParam);

    // Removes display texts and callbacks of all 16 records.
    void Clear();
    void Double(int i, double defaultValue, double minimum, double maximum, double step, double shape = 1.0,
                DisplayCallback cb = nullptr);
    void Integer(int i, double defaultValue, double minimum, double maximum, DisplayCallback cb = nullptr);
    void Enum(int i, int defaultIdx, int count, const char* const* texts);
    void Bool(int i, bool defaultValue);
    // An input selector, without texts or callback; the source rebuild fills
    // in its choices.
    void Selector(int i);
    IParameter* Param(int i);

private:
    ModuleHost& mHost;
    int mFirst;
};

// The block of the Empty type, also every slot's block at creation.
void SetUpEmptyParams(int firstParam, ModuleHost& host);
