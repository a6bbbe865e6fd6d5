#pragma once

#include <cstddef>
#include <cstdint>

// Named system values, as the plug-in's processor check reads them on macOS. On other systems the
// keys it asks for are answered from what the system offers, or reported as absent.
namespace System_Query
{
// Reads a 32-bit integer value; false when the key is absent.
bool readInt (const char* key, int32_t& value);

// Reads a text value into buffer (at most size bytes, zero-terminated when it fits); false when absent.
bool readText (const char* key, char* buffer, size_t size);
} // namespace System_Query
