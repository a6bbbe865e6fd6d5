#include "widgets/Pixel_Blit.h"

#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using Rectangle_Clip = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

// The renderer keeps its current state in a protected member; a member pointer taken through a subclass reads it
// without touching the renderer's layout.
struct Renderer_Access : juce::LowLevelGraphicsSoftwareRenderer
{
    static State* state (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        auto member = &Renderer_Access::stack;
        return (renderer.*member).operator->();
    }
};

// One row: the renderer's own blend per pixel (so every pixel matches its result), skipping fully transparent source
// pixels and copying fully opaque ones, which the blend leaves exactly as they are.
template <class Dest, class Src>
void blendRow (Dest* dest, const Src* src, int width, int destStride, int srcStride, juce::uint32 extraAlpha)
{
    auto* d = reinterpret_cast<juce::uint8*> (dest);
    auto* s = reinterpret_cast<const juce::uint8*> (src);
    for (int i = 0; i < width; ++i, d += destStride, s += srcStride)
    {
        auto* dp = reinterpret_cast<Dest*> (d);
        const auto* sp = reinterpret_cast<const Src*> (s);
        if (extraAlpha < 0xfe)
            dp->blend (*sp, extraAlpha);
        else
        {
            const auto a = sp->getAlpha();
            if (a == 0)
                continue;
            if (a == 0xff)
                dp->set (*sp);
            else
                dp->blend (*sp);
        }
    }
}

// The common case, premultiplied onto premultiplied at full opacity. Four pixels at a time where the processor
// allows: per channel source + destination x (256 - source alpha) / 256, saturated at 255, which is the renderer's
// blend exactly (an opaque source replaces, a clear one leaves the destination). Otherwise runs of opaque pixels
// are copied whole and the rest blended one by one.
void blendRowArgb (juce::PixelARGB* dest, const juce::PixelARGB* src, int width)
{
    int i = 0;
#if defined(__SSE2__) && JUCE_LITTLE_ENDIAN
    static_assert (juce::PixelARGB::indexA == 3, "alpha in the top byte of each pixel");
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16 (256);
    for (; i + 4 <= width; i += 4)
    {
        const __m128i s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        const __m128i d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + i));
        const __m128i sLo = _mm_unpacklo_epi8 (s, zero), sHi = _mm_unpackhi_epi8 (s, zero);
        const __m128i dLo = _mm_unpacklo_epi8 (d, zero), dHi = _mm_unpackhi_epi8 (d, zero);
        const __m128i keepLo = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sLo, 0xff), 0xff));
        const __m128i keepHi = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sHi, 0xff), 0xff));
        const __m128i lo = _mm_add_epi16 (sLo, _mm_srli_epi16 (_mm_mullo_epi16 (dLo, keepLo), 8));
        const __m128i hi = _mm_add_epi16 (sHi, _mm_srli_epi16 (_mm_mullo_epi16 (dHi, keepHi), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_packus_epi16 (lo, hi));
    }
#endif
    while (i < width)
    {
        const auto a = src[i].getAlpha();
        if (a == 0xff)
        {
            int end = i + 1;
            while (end < width && src[end].getAlpha() == 0xff)
                ++end;
            std::memcpy (dest + i, src + i, (size_t) (end - i) * sizeof (juce::PixelARGB));
            i = end;
            continue;
        }
        if (a != 0)
            dest[i].blend (src[i]);
        ++i;
    }
}

template <class Dest, class Src>
void blendArea (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& src, juce::Rectangle<int> r,
                int srcX, int srcY, juce::uint32 extraAlpha)
{
    const bool plainCopy = extraAlpha >= 0xfe && dest.pixelFormat == juce::Image::RGB
                           && src.pixelFormat == juce::Image::RGB && dest.pixelStride == src.pixelStride;
    const bool argbRuns = extraAlpha >= 0xfe && dest.pixelFormat == juce::Image::ARGB
                          && src.pixelFormat == juce::Image::ARGB && dest.pixelStride == (int) sizeof (juce::PixelARGB)
                          && src.pixelStride == (int) sizeof (juce::PixelARGB);
    for (int row = 0; row < r.getHeight(); ++row)
    {
        auto* d = dest.getPixelPointer (r.getX(), r.getY() + row);
        const auto* s = src.getPixelPointer (srcX, srcY + row);
        if (plainCopy)
            std::memcpy (d, s, (size_t) (r.getWidth() * dest.pixelStride));
        else if (argbRuns)
            blendRowArgb (reinterpret_cast<juce::PixelARGB*> (d), reinterpret_cast<const juce::PixelARGB*> (s),
                          r.getWidth());
        else
            blendRow (reinterpret_cast<Dest*> (d), reinterpret_cast<const Src*> (s), r.getWidth(), dest.pixelStride,
                      src.pixelStride, extraAlpha);
    }
}

template <class Dest>
void blendAreaFrom (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& src, juce::Rectangle<int> r,
                    int srcX, int srcY, juce::uint32 extraAlpha)
{
    if (src.pixelFormat == juce::Image::ARGB)
        blendArea<Dest, juce::PixelARGB> (dest, src, r, srcX, srcY, extraAlpha);
    else
        blendArea<Dest, juce::PixelRGB> (dest, src, r, srcX, srcY, extraAlpha);
}
} // namespace

bool Pixel_Blit::fill (juce::Graphics& g, const juce::Image& source, int x, int y, juce::Rectangle<int> area,
                       float opacity)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || !source.isValid())
        return false;
    auto* state = Renderer_Access::state (*renderer);
    if (state == nullptr || !state->transform.isOnlyTranslated)
        return false;
    if (state->clip == nullptr)
        return true; // nothing visible
    const auto* clip = dynamic_cast<const Rectangle_Clip*> (state->clip.get());
    const auto srcFormat = source.getFormat(), destFormat = state->image.getFormat();
    if (clip == nullptr || (srcFormat != juce::Image::ARGB && srcFormat != juce::Image::RGB)
        || (destFormat != juce::Image::ARGB && destFormat != juce::Image::RGB))
        return false;

    const auto offset = state->transform.offset;
    const auto placed = source.getBounds().translated (x, y);
    const auto target = area.getIntersection (placed).translated (offset.x, offset.y)
                            .getIntersection (state->image.getBounds());
    if (target.isEmpty())
        return true;

    // The colour's alpha as the renderer stores it, plus one, as its image fills use it.
    const auto extraAlpha = (juce::uint32) juce::Colours::black.withAlpha (opacity).getAlpha() + 1;
    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    for (const auto& clipRect : clip->clip)
    {
        const auto r = clipRect.getIntersection (target);
        if (r.isEmpty())
            continue;
        const int srcX = r.getX() - offset.x - x, srcY = r.getY() - offset.y - y;
        if (destFormat == juce::Image::ARGB)
            blendAreaFrom<juce::PixelARGB> (dest, src, r, srcX, srcY, extraAlpha);
        else
            blendAreaFrom<juce::PixelRGB> (dest, src, r, srcX, srcY, extraAlpha);
    }
    return true;
}
