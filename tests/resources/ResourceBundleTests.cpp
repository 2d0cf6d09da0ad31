#include "ProductResources.h"
#include "SharedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
using Lookup = const char* (*) (const char*, int&);
using FilenameLookup = const char* (*) (const char*);

// The bundles' name hash, written out independently: bytes read as signed, h = 31 * h + byte, mod 2^32.
uint32_t referenceHash (const std::string& name)
{
    // Unsigned arithmetic makes the overflow well defined. "Led_png" adds up to 70437117397
    // without wrapping; taking off 16 * 2^32 leaves 1717640661, the value tested below.
    uint32_t h = 0;
    for (char c : name)
        h = h * 31u + (uint32_t) (int32_t) (int8_t) c;
    return h;
}

// Returns 1 for n = 0, so an empty suffix leaves the prefix hash unscaled in collidingName.
uint32_t powerOf31 (size_t n)
{
    uint32_t p = 1;
    while (n-- > 0)
        p *= 31u;
    return p;
}

// Returns the x for which odd * x is 1 mod 2^32. The argument must be odd, since even numbers have
// no such inverse.
uint32_t inverse (uint32_t odd)
{
    uint32_t x = odd; // Newton's iteration doubles the correct low bits each step
    // An odd number is its own inverse mod 8, so the start has 3 correct bits. The steps give 6,
    // 12, 24 and 48, which covers all 32 bits by the fourth; the fifth changes nothing.
    for (int i = 0; i < 5; ++i)
        x *= 2u - odd * x;
    return x;
}

// A name of printable characters followed by `suffix` whose hash is `target`, unlike any resource name.
std::string collidingName (uint32_t target, const std::string& suffix)
{
    // hash (prefix + suffix) = hash (prefix) * 31^n + hash (suffix), and 31^n is invertible mod 2^32.
    const uint32_t prefixHash = (target - referenceHash (suffix)) * inverse (powerOf31 (suffix.size()));
    // Adding a multiple of 2^32 leaves the hash as it is but gives other characters, so each k is
    // a fresh attempt at a usable first character.
    for (uint64_t k = 0; k < 4096; ++k)
    {
        uint64_t v = prefixHash + (k << 32);
        std::string digits;
        // Takes characters off the end by running the hash backwards. For v = 1553 the character
        // is 48 + 1505 % 31 = 65, 'A', and (1553 - 65) / 31 leaves 48, '0'. The name "0A" hashes
        // to 48 * 31 + 65 = 1553 again.
        while (v > 126)
        {
            // Stays within 48 to 78, '0' to 'N', and has the same remainder by 31 as v, so the
            // division below is exact.
            const auto c = (char) (48 + (v - 48) % 31);
            digits.insert (digits.begin(), c);
            v = (v - (uint64_t) c) / 31;
        }
        // What is left becomes the first character. The loop ends at 126 or less, so just values
        // under 48 have to be given up for the next k.
        if (v >= 48)
        {
            auto name = std::string (1, (char) v) + digits + suffix;
            if (referenceHash (name) == target)
                return name;
        }
    }
    // An empty name means that no attempt worked; callers have to check for it.
    return {};
}

TEST (ResourceHash, WrapsAtThirtyTwoBitsAndReadsBytesAsSigned)
{
    EXPECT_EQ (referenceHash ("Led_png"), 1717640661u);
    EXPECT_EQ (referenceHash ("banner_png"), 3263621782u);
    EXPECT_EQ ((int32_t) referenceHash ("banner_png"), -1031345514);
    // The bytes read as -61 and -87, so the hash is 31 * -61 - 87 = -1978, which is 4294965318 as
    // an unsigned number.
    EXPECT_EQ (referenceHash ("\xC3\xA9"), 4294965318u);
    EXPECT_EQ ((int32_t) referenceHash ("\xC3\xA9"), -1978);
}

struct Bundle
{
    const char* name;
    Lookup lookup;
    FilenameLookup filename;
    const char* const* names;
    int count;
};

const Bundle bundles[] = {
    {"ProductResources", ProductResources::getNamedResource, ProductResources::getNamedResourceOriginalFilename,
     ProductResources::namedResourceList, ProductResources::namedResourceListSize},
    {"SharedResources", SharedResources::getNamedResource, SharedResources::getNamedResourceOriginalFilename,
     SharedResources::namedResourceList, SharedResources::namedResourceListSize},
};

TEST (ResourceLookup, FindsLedGridByNameOnly)
{
    struct Case
    {
        const char* name;
        bool found;
    };
    // "Led.png" is the original filename and not the resource name. The null and empty names must
    // give the same answer as an unknown one.
    const Case cases[] = {{"Led_png", true}, {"Led.png", false}, {"led_png", false},
                          {"Led_pn", false}, {"", false},        {nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name == nullptr ? "(null)" : c.name);
        // Starts at -1 so that a lookup that fails without writing the size is noticed.
        int size = -1;
        const char* data = ProductResources::getNamedResource (c.name, size);
        if (c.found)
        {
            // Compares addresses: the lookup must return the embedded array itself.
            EXPECT_EQ (data, ProductResources::Led_png);
            EXPECT_EQ (size, ProductResources::Led_pngSize);
        }
        else
        {
            EXPECT_EQ (data, nullptr);
            EXPECT_EQ (size, 0);
        }
    }
}

TEST (ResourceLookup, EveryBundleAnswersForItsOwnNamesOnly)
{
    for (const auto& bundle : bundles)
    {
        for (int i = 0; i < bundle.count; ++i)
        {
            SCOPED_TRACE (std::string (bundle.name) + "::" + bundle.names[i]);
            int size = 0;
            EXPECT_NE (bundle.lookup (bundle.names[i], size), nullptr);
            EXPECT_GT (size, 0);
            for (const auto& other : bundles)
            {
                // Both loops refer into the same array, so equal addresses mean the same bundle.
                if (&other == &bundle)
                    continue;
                size = -1;
                // Since the lookup goes by hash, this also fails if a name in one bundle happens
                // to hash like a name in the other.
                EXPECT_EQ (other.lookup (bundle.names[i], size), nullptr);
                EXPECT_EQ (size, 0);
            }
        }
    }
    int size = -1;
    EXPECT_EQ (SharedResources::getNamedResource ("KnobBlue_png", size), nullptr);
    EXPECT_EQ (size, 0);
}

// Pins down that a name is accepted on its hash alone. The cases ending in bytes above 127 collide
// only if the lookup reads those bytes as signed, as referenceHash does.
TEST (ResourceLookup, AnswersAnyNameWithAResourcesHashWithoutComparingIt)
{
    struct Case
    {
        Lookup lookup;
        const char* resource;
        const char* data;
        int size;
        std::string suffix;
    };
    const Case cases[] = {
        {ProductResources::getNamedResource, "Led_png", ProductResources::Led_png, ProductResources::Led_pngSize, ""},
        {ProductResources::getNamedResource, "Led_png", ProductResources::Led_png, ProductResources::Led_pngSize,
         "\xC3\xA9"},
        {SharedResources::getNamedResource, "banner_png", SharedResources::banner_png, SharedResources::banner_pngSize,
         ""},
        {SharedResources::getNamedResource, "banner_png", SharedResources::banner_png, SharedResources::banner_pngSize,
         "\xC3\xA9"},
    };
    for (const auto& c : cases)
    {
        const auto name = collidingName (referenceHash (c.resource), c.suffix);
        SCOPED_TRACE (name);
        ASSERT_FALSE (name.empty());
        // The name must differ from the real one, or the match below would prove nothing.
        ASSERT_NE (name, c.resource);
        int size = 0;
        EXPECT_EQ (c.lookup (name.c_str(), size), c.data);
        EXPECT_EQ (size, c.size);
    }
}

TEST (ResourceLookup, HashesBytesAboveSevenBitsAsNegative)
{
    // Read as unsigned, "Led_pl\xA5" would hash like "Led_png"; read as signed, "Led_pr\xEB" does.
    int size = -1;
    // "ng" adds 110 * 31 + 103 = 3513 to the hash. "l\xA5" gives 108 * 31 + 165 = 3513 unsigned
    // but 3257 signed; "r\xEB" gives 114 * 31 - 21 = 3513 signed.
    EXPECT_EQ (ProductResources::getNamedResource ("Led_pl\xA5", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (ProductResources::getNamedResource ("Led_pr\xEB", size), ProductResources::Led_png);
    EXPECT_EQ (size, ProductResources::Led_pngSize);
}

TEST (ResourceLookup, GivesOriginalFilenamesOfItsOwnEntries)
{
    EXPECT_STREQ (ProductResources::getNamedResourceOriginalFilename ("PowerLed_png"), "PowerLed.png");
    EXPECT_STREQ (SharedResources::getNamedResourceOriginalFilename ("source_sans_pro_otf"), "source_sans_pro.otf");
    EXPECT_EQ (ProductResources::getNamedResourceOriginalFilename ("Led.png"), nullptr);
    EXPECT_EQ (ProductResources::getNamedResourceOriginalFilename ("banner_png"), nullptr);
    // A colliding name is no resource name here: this lookup compares the text.
    EXPECT_EQ (
        ProductResources::getNamedResourceOriginalFilename (collidingName (referenceHash ("Led_png"), "").c_str()),
        nullptr);
}

//==============================================================================
// The pictures: sizes, frame layouts and PNG formats, from the decoded data.

struct Picture
{
    Lookup lookup;
    const char* name;
    int width, height;
    int columns, rows; // grid or filmstrip layout
    int colourType;    // PNG colour type: 3 palette, 6 RGBA
    bool opaque;
};

// The suites below select by position: 3 to 5 are knob strips, 6 to 8 LEDs, 9 the meter, 10 and 11
// the buttons. Inserting or moving a row means adjusting those offsets. Frame sizes follow from
// the layout, for example 19392 / 101 = 192 for a square knob frame.
const Picture pictures[] = {
    {ProductResources::getNamedResource, "Background_png", 2560, 944, 1, 1, 3, true},
    {ProductResources::getNamedResource, "BackgroundOff_png", 2560, 944, 1, 1, 3, true},
    {ProductResources::getNamedResource, "About_png", 2560, 944, 1, 1, 3, true},
    {ProductResources::getNamedResource, "KnobBlue_png", 192, 19392, 1, 101, 3, false},
    {ProductResources::getNamedResource, "KnobBlueDisabled_png", 192, 19392, 1, 101, 3, false},
    {ProductResources::getNamedResource, "KnobSilverA_png", 192, 19392, 1, 101, 3, false},
    {ProductResources::getNamedResource, "Led_png", 112, 112, 2, 2, 3, false},
    {ProductResources::getNamedResource, "MeterLed_png", 76, 76, 2, 2, 3, false},
    {ProductResources::getNamedResource, "PowerLed_png", 56, 112, 1, 2, 3, false},
    {ProductResources::getNamedResource, "VUMeter_png", 404, 23230, 1, 101, 3, false},
    {SharedResources::getNamedResource, "banner_png", 342, 108, 1, 2, 6, false},
    {SharedResources::getNamedResource, "settings_png", 46, 108, 1, 2, 6, false},
};

class PictureTest : public testing::TestWithParam<Picture>
{
protected:
    juce::ScopedJuceInitialiser_GUI framework;

    // Also fills data and bytes, so a test must call this before it reads either. An unknown name
    // gives an invalid image, which the tests assert against.
    juce::Image decode()
    {
        int size = 0;
        data = GetParam().lookup (GetParam().name, size);
        bytes = size;
        return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    const char* data = nullptr;
    int bytes = 0;
};

// Column and row count from 0. In the 112 x 112 LED grid, column 1 of row 0 is the 56 x 56 area at
// (56, 0). The division drops any remainder, so the picture's size must be a multiple of the
// layout.
juce::Image cell (const juce::Image& image, int column, int row, int columns, int rows)
{
    const int w = image.getWidth() / columns, h = image.getHeight() / rows;
    return image.getClippedImage ({column * w, row * h, w, h});
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}

// A sum over all pixels and not an average, so it can compare only images of equal size. Weighting
// by alpha makes fully transparent pixels count as nothing.
double brightness (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getFloatAlpha() * (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue());
        }
    return sum;
}

TEST_P (PictureTest, HasItsSizeFormatAndLayout)
{
    const auto& p = GetParam();
    const auto image = decode();
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), p.width);
    EXPECT_EQ (image.getHeight(), p.height);
    // Makes sure that the header bytes read below exist.
    ASSERT_GT (bytes, 26);
    EXPECT_EQ (std::string (data + 1, 3), "PNG");
    // Byte 25 is the colour type: 8 bytes of signature, 8 of chunk length and type, 8 of width and
    // height, and 1 of bit depth come before it. It is read from the file data because the decoded
    // image no longer tells whether a palette was used.
    EXPECT_EQ ((int) (unsigned char) data[25], p.colourType);
    EXPECT_EQ (image.getWidth() % p.columns, 0);
    EXPECT_EQ (image.getHeight() % p.rows, 0);

    if (p.opaque)
    {
        // Samples every seventh pixel both ways, about 49000 instead of 2.4 million for a full
        // panel, so a single clear pixel in between can go unnoticed.
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
    }
    else
    {
        // Every cell lets the panel show through its corner.
        for (int row = 0; row < p.rows; ++row)
            for (int column = 0; column < p.columns; ++column)
                EXPECT_LT (cell (image, column, row, p.columns, p.rows).getPixelAt (0, 0).getAlpha(), 255);
    }
}

// The resource name becomes part of the test name, which works because it has only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P (Bundles, PictureTest, testing::ValuesIn (pictures),
                          [] (const testing::TestParamInfo<Picture>& info) { return std::string (info.param.name); });

// A suite of its own, so it can run on selected pictures without repeating the PictureTest checks
// for them.
class StripTest : public PictureTest
{
};

TEST_P (StripTest, EveryFrameDiffersFromTheNextOne)
{
    const auto& p = GetParam();
    const auto image = decode();
    ASSERT_TRUE (image.isValid());
    // Compares neighbours only: 101 frames give 100 comparisons and a two-state button gives one.
    // Column 0 of 1 is assumed, so this suits single-column strips.
    for (int k = 0; k + 1 < p.rows; ++k)
        EXPECT_FALSE (samePixels (cell (image, 0, k, 1, p.rows), cell (image, 0, k + 1, 1, p.rows))) << "frame " << k;
}

INSTANTIATE_TEST_SUITE_P (Strips, StripTest, testing::ValuesIn (pictures + 3, pictures + 6),
                          [] (const testing::TestParamInfo<Picture>& info) { return std::string (info.param.name); });
INSTANTIATE_TEST_SUITE_P (Meter, StripTest, testing::Values (pictures[9]),
                          [] (const testing::TestParamInfo<Picture>& info) { return std::string (info.param.name); });
INSTANTIATE_TEST_SUITE_P (Buttons, StripTest, testing::ValuesIn (pictures + 10, pictures + 12),
                          [] (const testing::TestParamInfo<Picture>& info) { return std::string (info.param.name); });

class LedGridTest : public PictureTest
{
};

TEST_P (LedGridTest, LightsOnlyRowOneOfColumnZero)
{
    const auto& p = GetParam();
    const auto image = decode();
    ASSERT_TRUE (image.isValid());
    const auto unlit = cell (image, 0, 0, p.columns, 2);
    const auto lit = cell (image, 0, 1, p.columns, 2);
    // The lit LED must be clearly brighter, by more than half, so a slight difference in shading
    // is not enough.
    EXPECT_GT (brightness (lit), 1.5 * brightness (unlit));
    // The Power LED has a single column, so there is no second one to check.
    if (p.columns == 2)
    {
        // The Power-off look shows the unlit LED in both rows.
        EXPECT_TRUE (samePixels (cell (image, 1, 0, 2, 2), unlit));
        EXPECT_TRUE (samePixels (cell (image, 1, 1, 2, 2), unlit));
    }
}

INSTANTIATE_TEST_SUITE_P (Leds, LedGridTest, testing::ValuesIn (pictures + 6, pictures + 9),
                          [] (const testing::TestParamInfo<Picture>& info) { return std::string (info.param.name); });

TEST (Pictures, DisabledKnobIsGreyAndThePowerOffPanelDarker)
{
    juce::ScopedJuceInitialiser_GUI framework;
    auto load = [] (const char* name)
    {
        int size = 0;
        const char* data = ProductResources::getNamedResource (name, size);
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    };
    // Weighted by alpha so that the clear area around the knob does not count, and sampled at
    // every third pixel both ways.
    auto saturation = [] (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                sum += image.getPixelAt (x, y).getSaturation() * image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };
    // Frame 50 is the middle of the 101 frames, taken from both strips so that the same knob
    // position is compared.
    const auto blue = cell (load ("KnobBlue_png"), 0, 50, 1, 101);
    const auto grey = cell (load ("KnobBlueDisabled_png"), 0, 50, 1, 101);
    EXPECT_LT (saturation (grey), 0.3 * saturation (blue));
    // 640 x 236 is a quarter of the panel's width and height, which leaves a sixteenth of the
    // pixels to add up. Both must be scaled alike for the sums to be comparable.
    EXPECT_LT (brightness (load ("BackgroundOff_png").rescaled (640, 236)),
               brightness (load ("Background_png").rescaled (640, 236)));
}

TEST (Fonts, AboutFontIsSourceSansProRegularWithCffOutlines)
{
    juce::ScopedJuceInitialiser_GUI framework;
    ASSERT_GT (SharedResources::source_sans_pro_otfSize, 4);
    EXPECT_EQ (std::string (SharedResources::source_sans_pro_otf, 4), "OTTO");
    const auto typeface = juce::Typeface::createSystemTypefaceFor (SharedResources::source_sans_pro_otf,
                                                                   (size_t) SharedResources::source_sans_pro_otfSize);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Source Sans Pro");
#if JUCE_WINDOWS
    // The framework's Windows typeface made from memory (GDI) leaves the style name empty.
    EXPECT_EQ (typeface->getStyle(), "");
#else
    EXPECT_EQ (typeface->getStyle(), "Regular");
#endif
}
} // namespace
