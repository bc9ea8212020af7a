/*
 * Applies the slot parameter convention to a window of host parameter records that starts at
 * firstParam. Each setter reaches its record through the host, retypes it, reinitialises its range
 * under the record's current name, and sets or drops its display callback. SetUpEmptyParams does
 * the same for a whole block without a ParamBlock, naming each record by slot and position.
 */
#include "modules/ParamBlock.h"

#include <cstdio>

#include "core/Constants.h"
#include "core/ModuleHost.h"

ParamBlock::ParamBlock(ModuleHost& host, int firstParam) : mHost(host), mFirst(firstParam) {}

IParameter* ParamBlock::Param(int i)
{
    // i counts from the block's start and the host resolves the absolute index; keeping i below
    // kParamsPerSlot keeps the call inside this block.
    return mHost.Param(mFirst + i);
}

void ParamBlock::Clear()
{
    for (int i = 0; i < kParamsPerSlot; ++i) {
        IParameter* p = Param(i);
        p->ClearDisplayTexts();
        p->SetDisplayCallback(nullptr);
    }
}

void ParamBlock::Double(int i, double defaultValue, double minimum, double maximum, double step, double shape,
                        DisplayCallback cb)
{
    IParameter* p = Param(i);
    p->SetType(IParameter::kTypeDouble);
    // Passing the record's own name back keeps the name the host shows while range, default, step
    // and shape change. Units are left empty.
    p->InitDoubleParam(p->GetName(), defaultValue, minimum, maximum, step, "", "", shape);
    p->SetDisplayCallback(cb);
}

void ParamBlock::Integer(int i, double defaultValue, double minimum, double maximum, DisplayCallback cb)
{
    IParameter* p = Param(i);
    p->SetType(IParameter::kTypeInt);
    // An integer is a double record with step 1 and shape 1, told apart only by its type flag.
    p->InitDoubleParam(p->GetName(), defaultValue, minimum, maximum, 1.0, "", "", 1.0);
    p->SetDisplayCallback(cb);
}

void ParamBlock::Enum(int i, int defaultIdx, int count, const char* const* texts)
{
    IParameter* p = Param(i);
    p->SetType(IParameter::kTypeEnum);
    p->InitEnumParam(p->GetName(), defaultIdx, count, texts);
}

void ParamBlock::Bool(int i, bool defaultValue)
{
    IParameter* p = Param(i);
    p->SetType(IParameter::kTypeBool);
    p->InitBoolParam(p->GetName(), defaultValue);
}

void ParamBlock::Selector(int i)
{
    IParameter* p = Param(i);
    p->SetDisplayCallback(nullptr);
    p->SetType(IParameter::kTypeEnum);
    // A single choice at index 0 with no texts holds the record until the host's selector set-up,
    // given the absolute index, supplies the real choices.
    p->InitEnumParam(p->GetName(), 0, 1, nullptr);
    mHost.SelectorSetUp(mFirst + i);
}

void SetUpEmptyParams(int firstParam, ModuleHost& host)
{
    for (int i = 0; i < kParamsPerSlot; ++i) {
        IParameter* p = host.Param(firstParam + i);
        char name[IParameter::kNameLength];
        // For firstParam = 2 * kParamsPerSlot and i = 5 the name is "M:2 P:5"; snprintf truncates
        // it to the name buffer's length.
        std::snprintf(name, sizeof(name), "M:%i P:%i", firstParam / kParamsPerSlot, i);
        p->ClearDisplayTexts();
        p->SetDisplayCallback(nullptr);
        // A record that already has a type keeps it; only an untyped one becomes a double.
        if (p->GetType() == IParameter::kTypeNone)
            p->SetType(IParameter::kTypeDouble);
        p->InitDoubleParam(name, 0.0, 0.0, 1.0, 0.001, "", "", 1.0);
        // Sets the current value to 0, matching the new default, so the emptied slot does not keep
        // its old setting.
        p->Set(0.0);
    }
}
