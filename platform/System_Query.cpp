/*
 * Answers named system queries. On Apple systems both readers go straight to sysctlbyname.
 * Elsewhere the processor-brand text key is answered from /proc/cpuinfo, and every other key
 * reports absent.
 */
#include "platform/System_Query.h"

#include <cstring>
#include <fstream>
#include <string>

#if defined(__APPLE__)
#include <sys/sysctl.h>
#endif

namespace System_Query
{
#if defined(__APPLE__)
bool readInt (const char* key, int32_t& value)
{
    size_t size = sizeof (value);
    // size tells the call how many bytes value can hold.
    return sysctlbyname (key, &value, &size, nullptr, 0) == 0;
}

bool readText (const char* key, char* buffer, size_t size)
{
    return sysctlbyname (key, buffer, &size, nullptr, 0) == 0;
}
#else
namespace
{
// The processor's brand as /proc/cpuinfo reports it ("model name", or "Model" on some ARM kernels).
std::string cpuBrand()
{
    std::ifstream info ("/proc/cpuinfo");
    std::string line;
    while (std::getline (info, line))
    {
        // Lines without a colon, such as the blank lines between processor blocks, are skipped.
        const auto colon = line.find (':');
        if (colon == std::string::npos)
            continue;
        auto name = line.substr (0, colon);
        // The key is compared only after the spaces and tabs before the colon are dropped.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        if (name == "model name" || name == "Model")
        {
            auto value = line.substr (colon + 1);
            const auto start = value.find_first_not_of (" \t");
            // The first matching line wins, so on a multi-processor system the first processor's
            // brand is returned. A value of only blanks gives an empty string, which readText
            // treats as absent.
            return start == std::string::npos ? std::string() : value.substr (start);
        }
    }
    return {};
}
} // namespace

bool readInt (const char*, int32_t&)
{
    // No translation layer to report: every integer key is absent here.
    return false;
}

bool readText (const char* key, char* buffer, size_t size)
{
    // Only the brand key is served, and a null buffer or zero size is refused before the file is
    // opened.
    if (buffer == nullptr || size == 0 || std::strcmp (key, "machdep.cpu.brand_string") != 0)
        return false;
    const auto brand = cpuBrand();
    if (brand.empty())
        return false;
    // At most size - 1 bytes are copied so that the terminator always fits. For example, a 70-byte
    // brand in a 64-byte buffer keeps 63 characters.
    const auto count = std::min (brand.size(), size - 1);
    std::memcpy (buffer, brand.data(), count);
    buffer[count] = '\0';
    return true;
}
#endif
} // namespace System_Query
