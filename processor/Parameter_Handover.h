#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "processor/Parameter_Table.h"

// Lock-free hand-over of parameter changes to the audio thread: any thread posts the newest value of a
// parameter and marks it pending; the audio thread takes the pending set at the start of a block and
// applies the newest values. A value posted again before it was taken is applied once, with the last value.
class Parameter_Handover
{
public:
    void post (int index, float value) noexcept
    {
        if (index < 0 || index >= ParameterIndex::count)
            return;
        values[static_cast<size_t> (index)].store (value, std::memory_order_relaxed);
        pending.fetch_or (uint64_t { 1 } << index, std::memory_order_release);
    }

    uint64_t take() noexcept { return pending.exchange (0, std::memory_order_acquire); }

    float value (int index) const noexcept
    {
        return values[static_cast<size_t> (index)].load (std::memory_order_relaxed);
    }

    bool isPending() const noexcept { return pending.load (std::memory_order_relaxed) != 0; }

private:
    std::array<std::atomic<float>, ParameterIndex::count> values {};
    std::atomic<uint64_t> pending { 0 };
};
