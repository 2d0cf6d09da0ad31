// Numbers the processor writes (value texts, the state blob) are the same in every locale of the host
// process, and the same as the framework's own conversions give in the classic locale.
#include "processor/NumberText.h"
#include "processor/OstrelProcessor.h"
#include "processor/ParameterTexts.h"

#include "tests/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace Kesk;
using Kesk::Testing::underCommaLocale;

// Values across the whole range of doubles, with the boundaries where the framework changes its form.
std::vector<double> sampleDoubles()
{
    // The nextafter entries lie one representable step from 1.0e-5, 1.0e-4 and 1.0e6, so those
    // boundaries are tested both on the value and right beside it.
    std::vector<double> values{0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.5,
                               0.25,
                               2.0,
                               5.0,
                               1.0e-5,
                               -1.0e-5,
                               std::nextafter (1.0e-5, 1.0),
                               1.0e-4,
                               std::nextafter (1.0e-4, 0.0),
                               1.0e-3,
                               1.0e-2,
                               0.1,
                               9.999999999999999e5,
                               999999.5,
                               1.0e6,
                               std::nextafter (1.0e6, 0.0),
                               -1.0e6,
                               123456.7,
                               1234567.0,
                               1.0e100,
                               1.0e-100,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               2.0000000000000004,
                               0.30000001192092896};
    // Multiples of 1/1024 fit a float exactly, so the casts lose nothing. Both 0 and 1 are
    // included.
    for (int k = 0; k <= 1024; ++k)
        values.push_back (static_cast<double> (static_cast<float> (k / 1024.0)));
    // The seed is fixed because the tests call sampleDoubles separately, and a failing value has
    // to come back in the next run.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_real_distribution<double> exponent (-12.0, 12.0);
    for (int k = 0; k < 20000; ++k)
    {
        values.push_back (static_cast<double> (unit (random))); // parameter values as the tree holds them
        // Drawing the exponent instead of the number spreads the samples evenly over 24 decades. A
        // uniform draw up to 1e12 would hardly ever give a value below 1.
        const double magnitude = std::pow (10.0, exponent (random));
        values.push_back (k % 2 == 0 ? magnitude : -magnitude);
    }
    return values;
}

TEST (NumberText, TreeNumbersAreTheValueTreesOwnTextInTheClassicLocale)
{
    // ASSERT stops at the first difference, where EXPECT could report thousands. The message
    // prints x with 20 decimals, because neighbouring doubles look alike in a shorter text.
    for (const double x : sampleDoubles())
        ASSERT_EQ (formatTreeNumber (x), juce::var (x).toString()) << juce::String (x, 20, true);
    // The loop only ties the text to the framework's. These literals pin the form itself: whole
    // numbers keep ".0", and 2.5e-6 and 1.0e6 are written with an exponent.
    EXPECT_EQ (formatTreeNumber (0.25), "0.25");
    EXPECT_EQ (formatTreeNumber (0.0), "0.0");
    EXPECT_EQ (formatTreeNumber (3.0), "3.0");
    EXPECT_EQ (formatTreeNumber (2.5e-6), "2.5e-6");
    EXPECT_EQ (formatTreeNumber (1.0e6), "1.0e6");
}

TEST (NumberText, GeneralNumbersArePrintfsInTheClassicLocale)
{
    for (const double x : sampleDoubles())
        for (const int digits : {1, 6, 17})
        {
            char expected[512];
            // snprintf follows the C locale of the process, so the expected text has a point only
            // while the classic locale, in which a program starts, is in force here.
            std::snprintf (expected, sizeof (expected), "%.*g", digits, x);
            ASSERT_EQ (formatGeneral (x, digits), juce::String (expected)) << expected;
        }
    // Without a digit count the reference is the framework's own conversion, not printf's.
    for (const double x : sampleDoubles())
        ASSERT_EQ (formatGeneral (x), juce::String (x, 0, false)) << juce::String (x, 20, true);
}

TEST (NumberText, NoLocaleChangesTheText)
{
    const auto values = sampleDoubles();
    const auto texts = [&values]
    {
        juce::StringArray all;
        // Seven shares no factor with the four-step pattern of the random samples (unit, positive,
        // unit, negative), so the thinned list still meets each kind.
        for (size_t k = 0; k < values.size(); k += 7)
            all.add (formatTreeNumber (values[k]) + " " + formatGeneral (values[k]) + " " +
                     formatGeneral (values[k], 17));
        return all.joinIntoString ("\n");
    };
    // The two arguments may be evaluated in either order, so this also relies on underCommaLocale
    // having put the locale back when it returns.
    EXPECT_EQ (underCommaLocale (texts), texts());
    // The general form rounds 123456.7 to six digits, giving 123457, while the tree form keeps the
    // fraction of 123456.75. That fraction is where a comma would show.
    EXPECT_EQ (underCommaLocale ([] { return formatGeneral (123456.7) + " " + formatTreeNumber (123456.75); }),
               "123457 123456.75");
}

class LocaleFree : public testing::Test
{
protected:
    // Lives in the fixture so that it exists before the processors the test bodies create and is
    // destroyed after them.
    juce::ScopedJuceInitialiser_GUI framework;
};

// Every parameter's text at many values, as the host shows them, one a line.
juce::String allValueTexts (OstrelProcessor& processor)
{
    juce::StringArray texts;
    const float extra[] = {0.0000001f, 0.0001f, 0.123f, 1.0f / 3.0f, 0.999f, 0.4999f, 0.125f, 0.005f, 0.995f};
    for (auto* parameter : processor.getParameters())
    {
        // Gives 201 evenly spaced normalised values with both ends. The length limit of 1024 is
        // far above what a value text needs, so no difference is hidden by a cut.
        for (int k = 0; k <= 200; ++k)
            texts.add (parameter->getText (static_cast<float> (k) / 200.0f, 1024));
        for (const float v : extra)
            texts.add (parameter->getText (v, 1024));
    }
    return texts.joinIntoString ("\n");
}

TEST_F (LocaleFree, PercentTextsKeepTheirPoint)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // The stored fraction is shown times 100 with six significant digits: 1/3 becomes 33.3333, and
    // 0.0000001 becomes 1e-05. The expected texts are literals, so a comma cannot slip into both
    // sides.
    const Case cases[] = {{0.0f, "0 %"},      {0.0000001f, "1e-05 %"},    {0.0001f, "0.01 %"},
                          {0.123f, "12.3 %"}, {1.0f / 3.0f, "33.3333 %"}, {0.999f, "99.9 %"},
                          {1.0f, "100 %"}};
    for (const auto& c : cases)
        EXPECT_EQ (underCommaLocale ([&c] { return percentToText (c.value, 1024); }), juce::String (c.text));
}

TEST_F (LocaleFree, EveryParameterTextIsTheClassicLocalesText)
{
    OstrelProcessor processor;
    // Taken before the locale is switched. getText receives the value as an argument, so both
    // passes ask the same processor the same questions.
    const auto classic = allValueTexts (processor);
    EXPECT_EQ (underCommaLocale ([&processor] { return allValueTexts (processor); }), classic);
}

TEST_F (LocaleFree, TypedValuesReadTheSame)
{
    OstrelProcessor processor;
    // Each text goes to each parameter, whether or not its unit fits, and only equal readings are
    // asked for. A reader that obeyed a comma locale would stop at the point and take "0.47" as 0.
    // A NaN result would fail as well, since it does not equal itself.
    const char* const typed[] = {"12.5 %", "0.47", "-4.5dB", "3900", "12.8 kHz", "1e-3", "50", "inf", "abc"};
    const auto read = [&processor, &typed]
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            for (const auto* text : typed)
                values.push_back (parameter->getValueForText (text));
        return values;
    };
    EXPECT_EQ (underCommaLocale (read), read());
}

class LocaleFreeState : public LocaleFree
{
protected:
    // The blob's bytes, so that a difference shows as text.
    static std::string save (BaseProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        // The size is passed because the blob holds zero bytes, at which a string built from the
        // pointer alone would end.
        return std::string (static_cast<const char*> (blob.getData()), blob.getSize());
    }

    static void restore (BaseProcessor& p, const std::string& blob)
    {
        p.setStateInformation (blob.data(), static_cast<int> (blob.size()));
    }

    static std::vector<float> raws (const BaseProcessor& p)
    {
        std::vector<float> values;
        for (int k = 0; k < numParameterIndices; ++k)
            values.push_back (p.rawParameterValues[k]->load());
        return values;
    }

    // Takes the normalised value from 0 to 1, whereas raws returns values in the parameter's own
    // range.
    static void set (OstrelProcessor& p, int index, float normalised)
    {
        p.valueTreeState.getParameter (p.parameterIds[index])->setValueNotifyingHost (normalised);
    }
};

TEST_F (LocaleFreeState, BlobIsTheClassicLocalesAndRestoresExactly)
{
    OstrelProcessor processor;
    set (processor, Mix, 0.25f);
    set (processor, Mode, 0.466122f);
    set (processor, InputGain, 0.0000123f);
    set (processor, ListenBand, 0.4f);
    set (processor, LowFilterFreq, 1.0f / 3.0f);
    set (processor, HighFilterSaturation, 0.999f);
    set (processor, Power, 0.0f);

    const auto comma = underCommaLocale ([&processor] { return save (processor); });
    EXPECT_EQ (comma, save (processor));
    // Comparing two saves would not notice a form that is wrong in both, so one element is checked
    // literally.
    EXPECT_NE (comma.find ("<PARAM id=\"Mix\" value=\"0.25\"/>"), std::string::npos) << comma;

    OstrelProcessor restored;
    restore (restored, comma);
    // Equality without tolerance: the text must carry enough digits to give each float back
    // exactly, including 1/3, which has no finite decimal form.
    EXPECT_EQ (raws (restored), raws (processor));
}

TEST_F (LocaleFreeState, ValuesKeptFromAPartialBlobAreWrittenTheSame)
{
    // A blob that names only Power: the processor appends the 27 others with their current values.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK><PARAM id=\"Power\" value=\"0\"/></OK>";
    juce::MemoryBlock block;
    {
        // The inner scope matters: the stream grows the block ahead of what is written and trims
        // it to the real size when destroyed, which has to happen before getSize is read below.
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt (static_cast<int> (xml.size()));
        out.write (xml.data(), xml.size());
        out.writeByte (0);
    }
    const std::string partial (static_cast<const char*> (block.getData()), block.getSize());
    const auto saveAfterRestore = [&partial]
    {
        // A new processor for each run, so that the second does not start from the state the first
        // one restored. Both the reading and the writing of the blob happen under the locale being
        // tested.
        OstrelProcessor processor;
        set (processor, Mode, 0.466122f);
        set (processor, LowMediumFilterGain, 0.3f);
        restore (processor, partial);
        return save (processor);
    };
    EXPECT_EQ (underCommaLocale (saveAfterRestore), saveAfterRestore());
}
} // namespace
