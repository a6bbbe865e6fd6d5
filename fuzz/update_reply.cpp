// The update server's reply body.
#include "editor/Update_Checker.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto info = VersionInfo::fromReply (data, size, "corvex1", "linux");
    if (info == nullptr)
        return 0;
    // What is shown is short and printable.
    if (info->version.isEmpty() || info->version.length() > VersionInfo::maxVersionLength)
        abort();
    for (auto p = info->version.getCharPointer(); !p.isEmpty(); ++p)
        if (*p <= 0x20 || *p >= 0x7f)
            abort();
    return 0;
}
