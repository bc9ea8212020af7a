/*
 * A key control whose key is a drone note, picked from a menu that holds an Off item and the key
 * submenus. A choice from the menu sets the key and then either plays that note or sends all notes
 * off, all under the plug-in lock. The engine can ask for no key from any thread through
 * RequestNoKey, which only raises an atomic flag. The editor's idle step then clears the key by
 * calling ApplyPendingNoKey.
 */
#include "editor/controls/IWMDroneControl.h"

#include <cstdio>

#include "core/EngineView.h"
#include "framework/graphics/IGraphics.h"

IWMDroneControl::IWMDroneControl(IPlugBase* plug, EngineView& engine, int x, int y, const IBitmap& bitmap)
    : IWMKeyControl(plug, x, y, kDroneControlId, bitmap), mEngine(engine)
{
    SetKey(-1);
}

void IWMDroneControl::UpdateLabel()
{
    char tip[48];
    if (mKey < 0)
        std::snprintf(tip, sizeof(tip), "Drone Mode: Off");
    else
        std::snprintf(tip, sizeof(tip), "Drone Mode: Note %s", mNoteName);
    SetTooltip(tip);
}

IPopupMenu IWMDroneControl::DroneMenu(int current)
{
    IPopupMenu keys = KeyMenu(current);
    IPopupMenu menu;
    menu.AddItem("Off", current < 0 ? IPopupMenu::kChecked : IPopupMenu::kNoFlags, kOffTag);
    for (int i = 0; i < keys.NItems(); ++i) {
        const IPopupMenu::Item* it = keys.GetItem(i);
        menu.AddSubmenu(it->text, it->submenu);
    }
    return menu;
}

void IWMDroneControl::ShowKeyMenu()
{
    if (!GetGUI())
        return;
    GetGUI()->PopupMenu(this, DroneMenu(mKey), mRECT, [this](const IPopupMenuResult& r) {
        // Answers that were not chosen, or whose tag falls outside 0..kOffTag, are ignored; the
        // tag kOffTag stands for Off and becomes key -1.
        if (!r.chosen || r.tag < 0 || r.tag > kOffTag)
            return;
        DroneChosen(r.tag == kOffTag ? -1 : r.tag);
    });
}

void IWMDroneControl::DroneChosen(int key)
{
    // The MIDI queue and the voices belong to the process call: both calls
    // run under the plug-in lock.
    IMutexLock lock(mEngine.Lock());
    if (!AcceptsInput())
        return;
    SetKey(key);
    if (key < 0)
        mEngine.AllNotesOff();
    else
        mEngine.PlayNote(key, kVelocity);
}

void IWMDroneControl::RequestNoKey()
{
    // This release store pairs with the exchange in ApplyPendingNoKey.
    mNoKeyPending.store(true, std::memory_order_release);
    MarkDirty();
}

void IWMDroneControl::ApplyPendingNoKey()
{
    // The exchange clears the flag even when no key is held; SetKey is called only when a key is
    // actually set.
    if (mNoKeyPending.exchange(false, std::memory_order_acq_rel) && mKey >= 0)
        SetKey(-1);
}
