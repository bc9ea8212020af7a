// The custom-tuning switch of the master section, on host parameter 299
// "Custom Tun". It switches only while a tuning other than "Equal
// (Standard)" is loaded; its tooltip names the current tuning.
#pragma once

#include <string>

#include "editor/controls/IWMSwitchControl.h"
#include "framework/graphics/IText.h"

class EngineView;

class IWMCustomTuningControl : public IWMSwitchControl {
public:
    IWMCustomTuningControl(IPlugBase* plug, EngineView& engine, int x, int y, const IBitmap& bitmap);

    void BindToPlug() override;
    void TakeDrawState() override;
    void Draw(IDrawContext& g) override;
    void OnMouseDown(int x, int y, const IMouseMod& mod) override;
    void OnMouseOver(int x, int y, const IMouseMod& mod) override;

    const IRECT& TextRECT() const { return mTextRECT; }
    const IText& TextStyle() const { return mText; }

private:
    EngineView& mEngine;
    IRECT mTextRECT;
    std::string mShownText;
    IText mText;
};
