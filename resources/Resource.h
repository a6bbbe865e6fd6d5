#pragma once

#include <cstddef>

namespace corvex
{
// One embedded item: its bytes and their count. An unknown number gives { nullptr, 0 }.
struct Resource
{
    const char* data = nullptr;
    size_t size = 0;

    bool isValid() const noexcept { return data != nullptr && size > 0; }
};

Resource resource (int number) noexcept;

// Resource numbers of the embedded items.
namespace ResourceNumber
{
constexpr int fontMono = 400;
constexpr int fontLabel = 401;
constexpr int fontValue = 402;
} // namespace ResourceNumber
} // namespace corvex
