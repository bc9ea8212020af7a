// A parameter record: a plain value with range, step, shape and default, the
// mapping to the host's normalised 0..1 scale, and its display text.
#pragma once

#include <cstdint>
#include <vector>

using DisplayCallback = void (*)(double plainValue, char* text);

class IParameter {
public:
    enum Type : std::int32_t { kTypeNone = 0, kTypeBool = 1, kTypeInt = 2, kTypeEnum = 3, kTypeDouble = 4 };

    static constexpr int kNameLength = 32;
    static constexpr int kDisplayTextLength = 32;
    // Display texts are written into buffers of at least this many bytes.
    static constexpr int kDisplayBufferLength = 128;

    struct DisplayText {
        std::int32_t value;
        char text[kDisplayTextLength];
    };

    IParameter();

    void InitDoubleParam(const char* name, double defaultValue, double minimum, double maximum, double step,
                         const char* label = "", const char* group = "", double shape = 1.0);
    void InitEnumParam(const char* name, int defaultIndex, int count, const char* const* texts = nullptr);
    void InitBoolParam(const char* name, bool defaultValue);
    // The host-list variant: type 3 when unset, texts appended without clearing.
    void InitHostEnumParam(const char* name, int defaultIndex, int count, const char* const* texts);

    // Sets the plain value from a normalised value; returns the new plain value.
    double SetParamNormalized(double normalized);
    double ParamNormalized(double plain) const;
    double GetNormalized() const { return ParamNormalized(mValue); }

    void ParamDisplayText(double value, bool normalized, char* text, bool useDisplayTexts) const;
    const char* ParamLabelText() const;

    // Stores a value from stored or remembered data: the minimum when below it
    // or not a number, else at most the maximum.
    void SetClamped(double value);
    void Set(double value) { mValue = value; }

    void SetDisplayText(int value, const char* text);
    void ClearDisplayTexts() { mDisplayTexts.clear(); }
    int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
    const char* GetDisplayTextAtIdx(int idx, int* value = nullptr) const;
    const char* DisplayTextForValue(int value) const;

    void SetName(const char* name);
    void SetDisplayCallback(DisplayCallback cb) { mDisplayCallback = cb; }
    DisplayCallback GetDisplayCallback() const { return mDisplayCallback; }

    double Value() const { return mValue; }
    int Int() const { return static_cast<int>(mValue); }
    bool Bool() const { return mValue >= 0.5; }
    double GetMin() const { return mMin; }
    double GetMax() const { return mMax; }
    double GetStep() const { return mStep; }
    double GetShape() const { return mShape; }
    double GetDefault() const { return mDefault; }
    double GetDefaultNormalized() const { return ParamNormalized(mDefault); }
    int GetPrecision() const { return mDisplayPrecision; }
    Type GetType() const { return mType; }
    void SetType(Type type) { mType = type; }
    const char* GetNameForHost() const { return mName; }
    const char* GetName() const { return mName; }

private:
    DisplayCallback mDisplayCallback = nullptr;
    Type mType = kTypeNone;
    double mValue = 0.0;
    double mMin = 0.0;
    double mMax = 1.0;
    double mStep = 1.0;
    double mShape = 1.0;
    double mDefault = 0.0;
    std::int32_t mDisplayPrecision = 0;
    char mName[kNameLength] = {};
    char mLabel[kNameLength] = {};
    char mGroup[kNameLength] = {};
    std::vector<DisplayText> mDisplayTexts;
};
