// The one-entry mailbox from the editor's thread to the engine. A request is
// one packed 64-bit word: posted by a store, taken by an exchange with zero,
// so it is never torn and the newest request wins.
#pragma once

#include <atomic>
#include <cstdint>

enum GuiRequestKind : int {
    kRequestNone = 0,
    kRequestChangeType = 1,
    kRequestMoveSlot = 2,
    kRequestRemoveEmpty = 3,
    kRequestSetMaster = 4,
    kRequestRouteOutputs = 5,
};

struct GuiRequestData {
    int kind = kRequestNone;
    int slotOrPosition = 0;
    int argument = 0;
};

class GuiRequest {
public:
    void Post(int kind, int slotOrPosition, int argument)
    {
        const std::uint64_t word = kPendingBit | (static_cast<std::uint64_t>(kind & 0xFF) << 48) |
                                   (static_cast<std::uint64_t>(static_cast<std::uint16_t>(slotOrPosition)) << 32) |
                                   static_cast<std::uint32_t>(argument);
        mWord.store(word, std::memory_order_release);
    }
    bool Pending() const { return mWord.load(std::memory_order_acquire) != 0; }
    // Takes the pending request, if any, and empties the mailbox.
    bool Take(GuiRequestData* out)
    {
        const std::uint64_t word = mWord.exchange(0, std::memory_order_acq_rel);
        if (!word)
            return false;
        out->kind = static_cast<int>((word >> 48) & 0xFF);
        out->slotOrPosition = static_cast<std::int16_t>((word >> 32) & 0xFFFF);
        out->argument = static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
        return true;
    }

private:
    static constexpr std::uint64_t kPendingBit = 1ULL << 63;
    std::atomic<std::uint64_t> mWord{0};
};
