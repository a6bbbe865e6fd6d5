// The two image banks: their members against the expected resources, shared pixels, lifetime, lazy decoding and
// pictures that cannot be read.
#include "resources/Resource.h"
#include "widgets/Picture_Cache.h"
#include "widgets/QM_BrowserImage.h"
#include "widgets/QM_Knob_Image.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Resource of each member, as the owners' layout expects them.
const int knobResources[]
    = { 304, 171, 169, 170, 188, 191, 189, 192, 194, 195, 190, 193, 183, 187, 185, 186, 184, 173, 176, 175,
        177, 174, 172, 179, 178, 180, 181, 182, 134, 306, 239, 240, 241, 242, 243, 244, 136, 135, 294, 293,
        290, 289, 292, 291, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 124, 122, 125, 123,
        127, 126, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222,
        202, 203, 204, 196, 197, 198, 199, 200, 129, 128, 130, 132, 131, 133, 137, 142, 147, 152, 157, 162,
        355, 356, 357, 354, 348, 350, 345, 398, 346, 399, 347, 349, 245, 246, 247, 248, 265, 266, 267, 268,
        249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 167, 168 };
// Parallel to browserMembers: entry k is the resource that browser member k must hold.
const int browserResources[] = { 33, 34, 37, 38, 43, 41, 42, 65, 64, 67, 66, 69, 68, 71, 70, 73, 72, 75, 74, 77, 76,
                                 19, 20, 21, 22, 23, 24, 0,  94, 95, 97, 96, 90, 89, 88, 87, 91, 92, 93, 2,  3 };

// Pointers to members in index order, so expectMembers can walk a bank by index. Entry k pairs
// with knobResources[k].
juce::Image QM_Knob_Image::*const knobMembers[]
    = { &QM_Knob_Image::image0,   &QM_Knob_Image::image1,   &QM_Knob_Image::image2,   &QM_Knob_Image::image3,
        &QM_Knob_Image::image4,   &QM_Knob_Image::image5,   &QM_Knob_Image::image6,   &QM_Knob_Image::image7,
        &QM_Knob_Image::image8,   &QM_Knob_Image::image9,   &QM_Knob_Image::image10,  &QM_Knob_Image::image11,
        &QM_Knob_Image::image12,  &QM_Knob_Image::image13,  &QM_Knob_Image::image14,  &QM_Knob_Image::image15,
        &QM_Knob_Image::image16,  &QM_Knob_Image::image17,  &QM_Knob_Image::image18,  &QM_Knob_Image::image19,
        &QM_Knob_Image::image20,  &QM_Knob_Image::image21,  &QM_Knob_Image::image22,  &QM_Knob_Image::image23,
        &QM_Knob_Image::image24,  &QM_Knob_Image::image25,  &QM_Knob_Image::image26,  &QM_Knob_Image::image27,
        &QM_Knob_Image::image28,  &QM_Knob_Image::image29,  &QM_Knob_Image::image30,  &QM_Knob_Image::image31,
        &QM_Knob_Image::image32,  &QM_Knob_Image::image33,  &QM_Knob_Image::image34,  &QM_Knob_Image::image35,
        &QM_Knob_Image::image36,  &QM_Knob_Image::image37,  &QM_Knob_Image::image38,  &QM_Knob_Image::image39,
        &QM_Knob_Image::image40,  &QM_Knob_Image::image41,  &QM_Knob_Image::image42,  &QM_Knob_Image::image43,
        &QM_Knob_Image::image44,  &QM_Knob_Image::image45,  &QM_Knob_Image::image46,  &QM_Knob_Image::image47,
        &QM_Knob_Image::image48,  &QM_Knob_Image::image49,  &QM_Knob_Image::image50,  &QM_Knob_Image::image51,
        &QM_Knob_Image::image52,  &QM_Knob_Image::image53,  &QM_Knob_Image::image54,  &QM_Knob_Image::image55,
        &QM_Knob_Image::image56,  &QM_Knob_Image::image57,  &QM_Knob_Image::image58,  &QM_Knob_Image::image59,
        &QM_Knob_Image::image60,  &QM_Knob_Image::image61,  &QM_Knob_Image::image62,  &QM_Knob_Image::image63,
        &QM_Knob_Image::image64,  &QM_Knob_Image::image65,  &QM_Knob_Image::image66,  &QM_Knob_Image::image67,
        &QM_Knob_Image::image68,  &QM_Knob_Image::image69,  &QM_Knob_Image::image70,  &QM_Knob_Image::image71,
        &QM_Knob_Image::image72,  &QM_Knob_Image::image73,  &QM_Knob_Image::image74,  &QM_Knob_Image::image75,
        &QM_Knob_Image::image76,  &QM_Knob_Image::image77,  &QM_Knob_Image::image78,  &QM_Knob_Image::image79,
        &QM_Knob_Image::image80,  &QM_Knob_Image::image81,  &QM_Knob_Image::image82,  &QM_Knob_Image::image83,
        &QM_Knob_Image::image84,  &QM_Knob_Image::image85,  &QM_Knob_Image::image86,  &QM_Knob_Image::image87,
        &QM_Knob_Image::image88,  &QM_Knob_Image::image89,  &QM_Knob_Image::image90,  &QM_Knob_Image::image91,
        &QM_Knob_Image::image92,  &QM_Knob_Image::image93,  &QM_Knob_Image::image94,  &QM_Knob_Image::image95,
        &QM_Knob_Image::image96,  &QM_Knob_Image::image97,  &QM_Knob_Image::image98,  &QM_Knob_Image::image99,
        &QM_Knob_Image::image100, &QM_Knob_Image::image101, &QM_Knob_Image::image102, &QM_Knob_Image::image103,
        &QM_Knob_Image::image104, &QM_Knob_Image::image105, &QM_Knob_Image::image106, &QM_Knob_Image::image107,
        &QM_Knob_Image::image108, &QM_Knob_Image::image109, &QM_Knob_Image::image110, &QM_Knob_Image::image111,
        &QM_Knob_Image::image112, &QM_Knob_Image::image113, &QM_Knob_Image::image114, &QM_Knob_Image::image115,
        &QM_Knob_Image::image116, &QM_Knob_Image::image117, &QM_Knob_Image::image118, &QM_Knob_Image::image119,
        &QM_Knob_Image::image120, &QM_Knob_Image::image121, &QM_Knob_Image::image122, &QM_Knob_Image::image123,
        &QM_Knob_Image::image124, &QM_Knob_Image::image125, &QM_Knob_Image::image126, &QM_Knob_Image::image127,
        &QM_Knob_Image::image128, &QM_Knob_Image::image129, &QM_Knob_Image::image130, &QM_Knob_Image::image131,
        &QM_Knob_Image::image132, &QM_Knob_Image::image133, &QM_Knob_Image::image134, &QM_Knob_Image::image135,
        &QM_Knob_Image::image136, &QM_Knob_Image::image137 };
juce::Image QM_BrowserImage::*const browserMembers[]
    = { &QM_BrowserImage::image0,  &QM_BrowserImage::image1,  &QM_BrowserImage::image2,  &QM_BrowserImage::image3,
        &QM_BrowserImage::image4,  &QM_BrowserImage::image5,  &QM_BrowserImage::image6,  &QM_BrowserImage::image7,
        &QM_BrowserImage::image8,  &QM_BrowserImage::image9,  &QM_BrowserImage::image10, &QM_BrowserImage::image11,
        &QM_BrowserImage::image12, &QM_BrowserImage::image13, &QM_BrowserImage::image14, &QM_BrowserImage::image15,
        &QM_BrowserImage::image16, &QM_BrowserImage::image17, &QM_BrowserImage::image18, &QM_BrowserImage::image19,
        &QM_BrowserImage::image20, &QM_BrowserImage::image21, &QM_BrowserImage::image22, &QM_BrowserImage::image23,
        &QM_BrowserImage::image24, &QM_BrowserImage::image25, &QM_BrowserImage::image26, &QM_BrowserImage::image27,
        &QM_BrowserImage::image28, &QM_BrowserImage::image29, &QM_BrowserImage::image30, &QM_BrowserImage::image31,
        &QM_BrowserImage::image32, &QM_BrowserImage::image33, &QM_BrowserImage::image34, &QM_BrowserImage::image35,
        &QM_BrowserImage::image36, &QM_BrowserImage::image37, &QM_BrowserImage::image38, &QM_BrowserImage::image39,
        &QM_BrowserImage::image40 };

// Reads width and height from the PNG header, where the big-endian IHDR fields sit at bytes 16 and
// 20. The resource must be a PNG at least 24 bytes long.
juce::Rectangle<int> pngSize (int number)
{
    const auto item = corvex::resource (number);
    const auto* b = reinterpret_cast<const juce::uint8*> (item.data);
    return { 0, 0, (int) juce::ByteOrder::bigEndianInt (b + 16), (int) juce::ByteOrder::bigEndianInt (b + 20) };
}

// N is deduced from the member array, and resources must hold at least N entries. ASSERT_TRUE
// stops at the first invalid member.
template <typename Bank, size_t N>
void expectMembers (const Bank& bank, juce::Image Bank::*const (&members)[N], const int* resources)
{
    for (size_t k = 0; k < N; ++k)
    {
        SCOPED_TRACE ("member " + std::to_string (k));
        // Reaches member k of the bank through its pointer to member.
        const auto& image = bank.*members[k];
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), pngSize (resources[k]));
        // The member is the very handle of its resource.
        EXPECT_EQ (image.getPixelData(), Picture_Cache::get (resources[k]).getPixelData());
    }
}
} // namespace

TEST (Image_Banks, MembersHoldTheirResourcesAtTheirSizes)
{
    // Only the member tables are counted here; the resource tables are not checked by size.
    static_assert (sizeof (knobMembers) / sizeof (knobMembers[0]) == 138);
    static_assert (sizeof (browserMembers) / sizeof (browserMembers[0]) == 41);
    QM_Knob_Image knobs;
    QM_BrowserImage browser;
    expectMembers (knobs, knobMembers, knobResources);
    expectMembers (browser, browserMembers, browserResources);
    // These members hold resources 398 and 399. Their heights divide evenly by the frame counts
    // the gallery uses: 6642 / 81 = 82 and 11253 / 121 = 93.
    EXPECT_EQ (knobs.image107.getBounds(), juce::Rectangle<int> (94, 6642));
    EXPECT_EQ (knobs.image109.getBounds(), juce::Rectangle<int> (100, 11253));
}

TEST (Image_Banks, BanksSharePixelsAndOutliveEachOther)
{
    // Kept on the heap so it can be destroyed partway through the test.
    auto first = std::make_unique<QM_Knob_Image>();
    QM_Knob_Image second;
    for (auto member : knobMembers)
        EXPECT_EQ (((*first).*member).getPixelData(), (second.*member).getPixelData());

    // Decoding through one bank decodes for all; destroying it leaves the other's pixels readable.
    const auto colour = first->image0.getPixelAt (200, 45);
    EXPECT_TRUE (Picture_Cache::isDecoded (second.image0));
    first.reset();
    ASSERT_TRUE (second.image0.isValid());
    EXPECT_EQ (second.image0.getPixelAt (200, 45), colour);
    // image36 holds resource 136, the power button's on picture.
    EXPECT_EQ (second.image36.getWidth(), 170);
}

TEST (Image_Banks, PicturesDecodeOnlyWhenFirstRead)
{
    // A picture no other test and not the gallery touches (the "Analog Flavor" caption plate, 134 x 20): building a
    // bank must not decode it; drawing it does.
    QM_Knob_Image bank;
    // The width comes from the header before any pixels are decoded, which the next check
    // confirms.
    EXPECT_EQ (bank.image106.getWidth(), 134);
    EXPECT_FALSE (Picture_Cache::isDecoded (bank.image106));
    juce::Image target (juce::Image::ARGB, 134, 20, true);
    {
        juce::Graphics g (target);
        // Drawing reads the pixels, which triggers decoding.
        g.drawImage (bank.image106, 0, 0, 134, 20, 0, 0, 134, 20);
    }
    EXPECT_TRUE (Picture_Cache::isDecoded (bank.image106));
    // The centre pixel (67, 10) must have some alpha, so the decoded picture was actually drawn.
    EXPECT_GT (target.getPixelAt (67, 10).getAlpha(), 0);
}

TEST (Image_Banks, UnreadablePicturesGiveNullOrBlankImagesWithoutCrashing)
{
    // Not a PNG at all: a null image, which the widgets skip.
    static const char garbage[] = "definitely not a picture, just some bytes of text";
    // Garbage bytes, a null pointer with size 0, and a negative resource number each give an
    // invalid image.
    EXPECT_FALSE (Picture_Cache::fromPng (garbage, sizeof (garbage)).isValid());
    EXPECT_FALSE (Picture_Cache::fromPng (nullptr, 0).isValid());
    EXPECT_FALSE (Picture_Cache::get (-5).isValid());

    // A valid header over a broken body: the handle draws as transparent pixels of the announced size.
    const auto good = corvex::resource (43);
    // Static, so the bytes stay alive for the rest of the run whether or not fromPng copies them.
    static std::vector<char> broken;
    // The first 40 bytes cover the 8-byte signature and the 25-byte IHDR chunk. The rest is filled
    // with 'x' up to the original size.
    broken.assign (good.data, good.data + 40);
    broken.resize (good.size, 'x');
    auto image = Picture_Cache::fromPng (broken.data(), broken.size());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (25, 25));
    // The broken body leaves the pixels transparent: the centre pixel (12, 12) has alpha 0.
    EXPECT_EQ (image.getPixelAt (12, 12).getAlpha(), 0);
}
