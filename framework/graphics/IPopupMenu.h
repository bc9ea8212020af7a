// A pop-up menu: items with texts, flags and tags, and submenus. A menu is a
// value: showing it copies it, submenus are shared.
#pragma once

#include <memory>
#include <string>
#include <vector>

class IPopupMenu {
public:
    enum Flags { kNoFlags = 0, kDisabled = 1, kChecked = 2, kSeparator = 4, kTitle = 8 };

    struct Item {
        std::string text;
        int flags = kNoFlags;
        int tag = -1;
        std::shared_ptr<IPopupMenu> submenu;

        bool Enabled() const { return !(flags & (kDisabled | kSeparator | kTitle)); }
        bool Checked() const { return (flags & kChecked) != 0; }
        bool IsSeparator() const { return (flags & kSeparator) != 0; }
    };

    // Each returns the new item's index.
    int AddItem(const std::string& text, int flags = kNoFlags, int tag = -1);
    int AddSubmenu(const std::string& text, std::shared_ptr<IPopupMenu> submenu, int flags = kNoFlags, int tag = -1);
    int AddSeparator();

    int NItems() const { return static_cast<int>(mItems.size()); }
    Item* GetItem(int idx) { return (idx >= 0 && idx < NItems()) ? &mItems[idx] : nullptr; }
    const Item* GetItem(int idx) const { return (idx >= 0 && idx < NItems()) ? &mItems[idx] : nullptr; }
    void SetChecked(int idx, bool on);
    void SetEnabled(int idx, bool on);
    void Clear() { mItems.clear(); }

    // The item a path of indexes leads to (one index per menu level), or null.
    const Item* ItemAt(const std::vector<int>& path) const;

private:
    std::vector<Item> mItems;
};

// What the user did with a menu: chosen is false when it was closed without a
// choice; path holds the index at every level down to the chosen item.
struct IPopupMenuResult {
    bool chosen = false;
    std::vector<int> path;
    int tag = -1;
    std::string text;
};
