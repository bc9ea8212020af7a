/*
 * Builds a pop-up menu's item list and finds items in nested submenus by a path of indexes. Each
 * Add method appends one item and returns its index. SetChecked and SetEnabled set or clear one
 * flag bit and ignore an out-of-range index.
 */
#include "framework/graphics/IPopupMenu.h"

int IPopupMenu::AddItem(const std::string& text, int flags, int tag)
{
    mItems.push_back(Item{text, flags, tag, nullptr});
    return NItems() - 1;
}

int IPopupMenu::AddSubmenu(const std::string& text, std::shared_ptr<IPopupMenu> submenu, int flags, int tag)
{
    mItems.push_back(Item{text, flags, tag, std::move(submenu)});
    return NItems() - 1;
}

int IPopupMenu::AddSeparator()
{
    return AddItem("", kSeparator);
}

void IPopupMenu::SetChecked(int idx, bool on)
{
    if (Item* it = GetItem(idx))
        it->flags = on ? (it->flags | kChecked) : (it->flags & ~kChecked);
}

void IPopupMenu::SetEnabled(int idx, bool on)
{
    if (Item* it = GetItem(idx))
        it->flags = on ? (it->flags & ~kDisabled) : (it->flags | kDisabled);
}

const IPopupMenu::Item* IPopupMenu::ItemAt(const std::vector<int>& path) const
{
    const IPopupMenu* menu = this;
    const Item* item = nullptr;
    // Each index descends into the found item's submenu. A path that goes past an item with no
    // submenu yields null: {2, 0} fails when item 2 has no submenu. An empty path also yields
    // null.
    for (int idx : path) {
        if (!menu)
            return nullptr;
        item = menu->GetItem(idx);
        if (!item)
            return nullptr;
        menu = item->submenu.get();
    }
    return item;
}
