// The module catalogue and the dispatches keyed by the module type id.
#pragma once

class Module;
class ModuleDescriptor;
class PolyVoice;
class Tarnvale;

using DescribeFn = void (*)(ModuleDescriptor& desc);
using SetUpParamsFn = void (*)(int firstParam, Tarnvale* plug);
using CreateModuleFn = Module* (*)(ModuleDescriptor* desc, PolyVoice* voice, Tarnvale* plug);

struct ModuleTypeInfo {
    int id;
    const char* name;
    const char* shortName;
    int category;
    bool audioClass;
    DescribeFn describe;   // null: described with no ports
    SetUpParamsFn setUp;   // null: the Empty block
    CreateModuleFn create; // null: a plain Module
};

constexpr int kModuleTypeCount = 56;

// The catalogue row of a type; null for an id outside 0..55.
const ModuleTypeInfo* ModuleType(int type);
const char* ModuleTypeName(int type);
const char* ModuleTypeShortName(int type);
int ModuleTypeCategory(int type);
const char* ModuleCategoryName(int category);

// Describe the slot and set up its 16 parameters for the type.
void SetupSlotForType(ModuleDescriptor& desc, Tarnvale* plug, int slot, int type);
// A new instance of the descriptor's type; the caller owns it.
Module* CreateModuleOfType(ModuleDescriptor* desc, PolyVoice* voice);

template <typename T>
Module* CreateModule(ModuleDescriptor* desc, PolyVoice* voice, Tarnvale* plug)
{
    return new T(desc, voice, plug);
}
