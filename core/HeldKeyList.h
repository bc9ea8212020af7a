// The held MIDI keys, sorted ascending; 256 marks an empty entry.
#pragma once

// count is the number of stored keys, and keysDown rises and falls with it in Add and Remove.
struct HeldKeyList {
    static constexpr int kEmpty = 256;
    int keys[128];
    int count = 0;
    int keysDown = 0;

    HeldKeyList() { Clear(); }
    void Clear()
    {
        for (int& k : keys)
            k = kEmpty;
        count = 0;
        keysDown = 0;
    }
    void Add(int key)
    {
        // A full list ignores new keys; 128 entries fit each MIDI key once.
        if (count >= 128)
            return;
        int i = 0;
        while (i < count && keys[i] < key)
            ++i;
        // A key already held changes nothing, so a repeated note-on leaves both counts as they
        // were.
        if (i < count && keys[i] == key)
            return;
        // Larger keys shift up one place. For example, {40,60} plus 50 gives i = 1, and 60 moves
        // to index 2, leaving {40,50,60}.
        for (int j = count; j > i; --j)
            keys[j] = keys[j - 1];
        keys[i] = key;
        ++count;
        ++keysDown;
    }
    void Remove(int key)
    {
        if (count < 1 || count > 128)
            return;
        int i = 0;
        while (i < count && keys[i] != key)
            ++i;
        if (i == count)
            return;
        for (int j = i; j < count - 1; ++j)
            keys[j] = keys[j + 1];
        // The freed last entry goes back to kEmpty, so every entry from count on stays 256.
        keys[count - 1] = kEmpty;
        --count;
        --keysDown;
    }
    // The list is sorted, so the last stored entry is the highest; with no keys held the result is
    // kEmpty.
    int Highest() const { return count > 0 ? keys[count - 1] : kEmpty; }
};
