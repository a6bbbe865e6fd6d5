#include "widgets/Picture_Cache.h"

#include "resources/Resource.h"

#include <array>

namespace
{
// Width and height from a PNG's signature and header chunk, or false when the bytes are not a PNG.
bool readPngSize (const void* data, size_t size, int& width, int& height)
{
    static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    const auto* b = static_cast<const juce::uint8*> (data);
    if (b == nullptr || size < 33 || memcmp (b, signature, sizeof (signature)) != 0 || memcmp (b + 12, "IHDR", 4) != 0)
        return false;
    width = (int) juce::ByteOrder::bigEndianInt (b + 16);
    height = (int) juce::ByteOrder::bigEndianInt (b + 20);
    return width > 0 && height > 0 && width <= 16384 && height <= 65536;
}

// Whether every chunk of a PNG lies within the bytes and passes its CRC, ending with IEND. The framework's decoder
// does not survive some broken files, so nothing reaches it unchecked.
bool pngChunksIntact (const void* data, size_t size)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            juce::uint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    const auto* b = static_cast<const juce::uint8*> (data);
    size_t pos = 8;
    while (pos + 12 <= size)
    {
        const auto length = (size_t) juce::ByteOrder::bigEndianInt (b + pos);
        if (length > size - pos - 12)
            return false;
        juce::uint32 crc = 0xffffffffu;
        for (size_t i = pos + 4; i < pos + 8 + length; ++i)
            crc = table[(crc ^ b[i]) & 0xff] ^ (crc >> 8);
        if ((crc ^ 0xffffffffu) != juce::ByteOrder::bigEndianInt (b + pos + 8 + length))
            return false;
        if (memcmp (b + pos + 4, "IEND", 4) == 0)
            return true;
        pos += length + 12;
    }
    return false;
}

// Pixel data that decodes on first access and then forwards to the decoded image.
class Lazy_Pixel_Data : public juce::ImagePixelData
{
public:
    Lazy_Pixel_Data (const void* bytes, size_t byteCount, int w, int h)
        : juce::ImagePixelData (juce::Image::ARGB, w, h)
        , data (bytes)
        , size (byteCount)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return decoded().getPixelData()->createLowLevelContext();
    }

    Ptr clone() override { return decoded().createCopy().getPixelData(); }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y,
                               juce::Image::BitmapData::ReadWriteMode mode) override
    {
        decoded().getPixelData()->initialiseBitmapData (bitmap, x, y, mode);
    }

    bool isDecoded() const
    {
        const juce::SpinLock::ScopedLockType lock (decodeLock);
        return image.isValid();
    }

private:
    const juce::Image& decoded()
    {
        const juce::SpinLock::ScopedLockType lock (decodeLock);
        if (!image.isValid())
        {
            auto png
                = pngChunksIntact (data, size) ? juce::ImageCache::getFromMemory (data, (int) size) : juce::Image();
            // A picture that does not decode to its announced size draws nothing rather than reading out of bounds.
            if (!png.isValid() || png.getWidth() != width || png.getHeight() != height)
                image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
            else if (png.getFormat() != juce::Image::ARGB)
                image = png.convertedToFormat (juce::Image::ARGB);
            else
                image = png;
        }
        return image;
    }

    const void* data;
    size_t size;
    juce::Image image;
    juce::SpinLock decodeLock;
};

// Cache keys of the handles, apart from the keys JUCE uses for decoded data.
constexpr juce::int64 keyBase = 0x436f7276'00000000LL;
} // namespace

juce::Image Picture_Cache::fromPng (const void* data, size_t size)
{
    int width = 0, height = 0;
    if (!readPngSize (data, size, width, height))
        return {};
    const auto key = keyBase ^ (juce::int64) (juce::pointer_sized_int) data;
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;
    image = juce::Image (new Lazy_Pixel_Data (data, size, width, height));
    juce::ImageCache::addImageToCache (image, key);
    return image;
}

juce::Image Picture_Cache::get (int resourceNumber)
{
    const auto item = corvex::resource (resourceNumber);
    return item.isValid() ? fromPng (item.data, item.size) : juce::Image();
}

bool Picture_Cache::isDecoded (const juce::Image& image)
{
    auto* lazy = dynamic_cast<Lazy_Pixel_Data*> (image.getPixelData());
    return lazy != nullptr && lazy->isDecoded();
}
