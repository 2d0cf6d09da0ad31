/*
 * Checks how the processor saves its parameters to a binary blob and restores them. blobOf builds
 * a frame by hand (the mark "VC2!", a four-byte length, the XML text and a zero byte) and textOf
 * takes the text back out of a saved one. The State fixture passes such blobs through save and
 * restore, then compares the raw parameter values before and after. The tests cover the exact
 * saved form, the frames that are refused, and what happens to parameters a blob leaves out.
 */
#include "RecordingDsp.h"

#include <gtest/gtest.h>

namespace
{
using namespace Kesk;

// The ids in character-code order, not in ParameterIndex order. A space sorts before letters, so
// "High Filter Freq" comes before "HighF On". A new parameter id has to be inserted at its sorted
// place.
const char* const idsInTreeOrder[] = {
    "AutoListen On",
    "High Filter Freq",
    "High Filter Gain",
    "High Filter Saturation",
    "High Medium Filter Freq",
    "High Medium Filter Gain",
    "High Medium Filter Saturation",
    "HighF On",
    "HighMidF On",
    "Input Gain",
    "LF On",
    "Listen Band",
    "Low Filter Freq",
    "Low Filter Gain",
    "Low Filter Saturation",
    "Low Medium Filter Freq",
    "Low Medium Filter Gain",
    "Low Medium Filter Saturation",
    "LowMidF On",
    "Medium Filter Freq",
    "Medium Filter Gain",
    "Medium Filter Saturation",
    "MediumF On",
    "Mix",
    "Mode",
    "Output Gain",
    "Power",
    "VUMode",
};

// lengthField is separate from the text so that a test can state a wrong length, and terminate =
// false leaves out the closing zero. With a true length, 10 bytes of text give a field of 10 and a
// blob of 19 bytes.
juce::MemoryBlock blobOf (const std::string& xml, int lengthField, bool terminate = true)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.write ("VC2!", 4);
    out.writeInt (lengthField);
    out.write (xml.data(), xml.size());
    if (terminate)
        out.writeByte (0);
    // The stream enlarges the block ahead of what is written; flushing trims it to the written
    // bytes, so the blob's size is exact when it is returned.
    out.flush();
    return blob;
}

juce::MemoryBlock blobOf (const std::string& xml) { return blobOf (xml, static_cast<int> (xml.size())); }

// Drops the 8 header bytes and the closing zero, 9 in all. The blob must hold at least 9 bytes,
// since the unsigned subtraction would wrap below that.
std::string textOf (const juce::MemoryBlock& blob)
{
    return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
}

class State : public testing::Test
{
protected:
    juce::MemoryBlock save (BaseProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    }

    void restore (BaseProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    // Values in ParameterIndex order, so a test can change one expectation with expected[Mix] and
    // compare the whole set at once.
    std::vector<float> raws (const BaseProcessor& p) const
    {
        std::vector<float> values;
        for (int k = 0; k < numParameterIndices; ++k)
            values.push_back (p.rawParameterValues[k]->load());
        return values;
    }

    // Declared before the processor so that JUCE is running when the processor is built and still
    // running when it is destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    OstrelProcessor processor;
};

TEST_F (State, NewProcessorsBlobIsFramedSingleLineXmlInTreeOrder)
{
    juce::MemoryBlock blob;
    blob.setSize (5000, true); // whatever the block held is replaced
    processor.getStateInformation (blob);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length is little-endian and counts the text alone. The bytes are read as unsigned,
    // because a signed byte above 127 would spread its sign over the higher ones.
    const auto length = static_cast<size_t> (bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24);
    EXPECT_EQ (length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = textOf (blob);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    // rfind with position 0 can match at the start only, so this is a prefix check.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK><PARAM id=\"AutoListen On\" value=", 0), 0u)
        << text;
    EXPECT_EQ (text.substr (text.size() - 5), "</OK>");

    size_t position = 0;
    // Each search starts behind the previous match, so an id that is present but out of order
    // fails too.
    for (const auto* id : idsInTreeOrder)
    {
        const auto element = std::string ("<PARAM id=\"") + id + "\" value=\"";
        const auto found = text.find (element, position);
        ASSERT_NE (found, std::string::npos) << id;
        position = found + element.size();
    }
    EXPECT_NE (text.find ("<PARAM id=\"Mix\" value=\"1.0\"/>"), std::string::npos) << text;
    EXPECT_NE (text.find ("<PARAM id=\"Power\" value=\"1.0\"/>"), std::string::npos) << text;
    EXPECT_NE (text.find ("<PARAM id=\"Mode\" value=\"0.5\"/>"), std::string::npos) << text;
}

TEST_F (State, RoundTripCarriesValuesButNotTheProgram)
{
    OstrelProcessor fresh;
    const auto defaults = raws (fresh);
    restore (fresh, save (processor));
    EXPECT_EQ (raws (fresh), defaults);

    // Both setters take normalised values: 0.25 stays 0.25 for Mix, while 1.0 for Listen Band
    // becomes the raw value 5.
    processor.valueTreeState.getParameter ("Mix")->setValueNotifyingHost (0.25f);
    processor.valueTreeState.getParameter ("Listen Band")->setValueNotifyingHost (1.0f);
    OstrelProcessor target;
    restore (target, save (processor));
    auto expected = defaults;
    expected[Mix] = 0.25f;
    expected[ListenBand] = 5.0f;
    EXPECT_EQ (raws (target), expected);
    EXPECT_EQ (target.getCurrentProgram(), 0);
    // The flag is still set after the restore, so the target's first program change will be
    // ignored as on a new processor.
    EXPECT_TRUE (target.ignoreNextProgramChange.load());
}

TEST_F (State, RejectedBlobsChangeNothing)
{
    // Move every parameter away from its default so that a restore would show.
    for (int k = 0; k < numParameterIndices; ++k)
        processor.valueTreeState.getParameter (processor.parameterIds[k])->setValueNotifyingHost (0.3f);
    const auto before = raws (processor);
    const auto beforeBlob = save (processor);

    const std::string powerOff = "<OK><PARAM id=\"Power\" value=\"0\"/><PARAM id=\"Mix\" value=\"0.9\"/></OK>";
    const auto good = blobOf (powerOff);
    // The failure message prints the position in this list: 0 to 8 are frames cut to that many
    // bytes, 9 has a wrong mark, 10 and 11 have lengths 0 and -1, 12 has a foreign root tag, 13 is
    // not XML, 14 has no text, and 15 starts its text with a zero byte.
    std::vector<juce::MemoryBlock> rejected;
    for (size_t size = 0; size <= 8; ++size)
        rejected.emplace_back (good.getData(), size);
    auto foreign = good;
    static_cast<char*> (foreign.getData())[3] = '?';
    rejected.push_back (foreign);
    rejected.push_back (blobOf (powerOff, 0));
    rejected.push_back (blobOf (powerOff, -1));
    rejected.push_back (blobOf ("<KO><PARAM id=\"Power\" value=\"0\"/></KO>"));
    rejected.push_back (blobOf ("not xml at all"));
    rejected.push_back (blobOf ("", 4));
    // The length 39 is given because the literal starts with a zero byte; without it the string
    // would be empty and the case would test something else.
    rejected.push_back (blobOf (std::string ("\0<OK><PARAM id=\"Power\" value=\"0\"/></OK>", 39)));

    for (size_t i = 0; i < rejected.size(); ++i)
    {
        restore (processor, rejected[i]);
        EXPECT_EQ (raws (processor), before) << "blob " << i;
    }
    // A null pointer with a positive size must be refused by the pointer, not by the size.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (raws (processor), before);
    EXPECT_EQ (save (processor), beforeBlob);

    // The same text in a well-formed frame is accepted.
    restore (processor, good);
    // Shows that the refusals above came from the damage to each blob and not from the text they
    // share.
    EXPECT_EQ (processor.rawParameterValues[Power]->load(), 0.0f);
}

TEST_F (State, LengthBeyondTheDataIsCutToTheData)
{
    const std::string xml = "<OK><PARAM id=\"Mix\" value=\"0.75\"/></OK>";
    // The field claims 100000 bytes and there is no closing zero, yet the text that is there gets
    // restored.
    restore (processor, blobOf (xml, 100000, false));
    EXPECT_FLOAT_EQ (processor.rawParameterValues[Mix]->load(), 0.75f);

    // A length shorter than the text cuts it, and a cut document is not accepted.
    restore (processor, blobOf ("<OK><PARAM id=\"Mix\" value=\"0.5\"/></OK>", 10));
    EXPECT_FLOAT_EQ (processor.rawParameterValues[Mix]->load(), 0.75f);
}

TEST_F (State, RootTagIsComparedWithoutCaseAndKeptAsWritten)
{
    restore (processor, blobOf ("<ok><PARAM id=\"Mix\" value=\"0.5\"/></ok>"));
    EXPECT_FLOAT_EQ (processor.rawParameterValues[Mix]->load(), 0.5f);
    const auto text = textOf (save (processor));
    // Mix comes first because it was the blob's only element; the parameters the blob did not name
    // follow it.
    EXPECT_NE (text.find ("?> <ok><PARAM id=\"Mix\""), std::string::npos) << text;
    EXPECT_EQ (text.substr (text.size() - 5), "</ok>");
}

TEST_F (State, BlobNamingOnlyPowerLeavesTheOthersAndOrdersTheTreeAnew)
{
    processor.valueTreeState.getParameter ("Mix")->setValueNotifyingHost (0.25f);
    auto expected = raws (processor);
    restore (processor,
             blobOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK><PARAM id=\"Power\" value=\"0\"/></OK>"));
    expected[Power] = 0.0f;
    EXPECT_EQ (raws (processor), expected);
    EXPECT_EQ (processor.valueTreeState.getParameter ("Power")->getCurrentValueAsText(), "Off");

    const auto tree = processor.valueTreeState.copyState();
    ASSERT_EQ (tree.getNumChildren(), numParameterIndices);
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "Power");
    // Power has moved to child 0, so the other ids are expected from child 1 on, in their usual
    // order.
    int next = 1;
    for (const auto* id : idsInTreeOrder)
        if (juce::String (id) != "Power")
            EXPECT_EQ (tree.getChild (next++)["id"].toString(), id);
    // Power is saved as "0", just as the blob spelled it, while a value the blob did not name has
    // the processor's own form "0.0".
    EXPECT_NE (textOf (save (processor))
                   .find ("<OK><PARAM id=\"Power\" value=\"0\"/><PARAM id=\"AutoListen On\" value=\"0.0\"/>"),
               std::string::npos);

    // The values the blob did not name are saved with the next blob, not lost.
    OstrelProcessor fresh;
    restore (fresh, save (processor));
    EXPECT_EQ (raws (fresh), expected);
}

TEST_F (State, UnknownIdsHaveNoEffectAndAMissingValueMeansTheDefault)
{
    processor.valueTreeState.getParameter ("Mode")->setValueNotifyingHost (0.9f);
    processor.valueTreeState.getParameter ("Mix")->setValueNotifyingHost (0.2f);
    auto expected = raws (processor);
    restore (processor, blobOf ("<OK><PARAM id=\"Nothing\" value=\"0.7\"/><PARAM id=\"Mode\"/></OK>"));
    // Mode is named without a value, so it goes from 0.9 to its default 0.5. Mix is not named and
    // keeps 0.2.
    expected[Mode] = 0.5f;
    EXPECT_EQ (raws (processor), expected);
}

TEST_F (State, RestoreNeitherChangesTheProgramNorTheIgnoreFlag)
{
    processor.setCurrentProgram (1); // ignored: clears the flag
    processor.setCurrentProgram (4);
    ASSERT_EQ (processor.getCurrentProgram(), 4);
    OstrelProcessor other;
    // The values now come from the other processor while the program number stays 4, so after a
    // restore the number no longer tells which values are set.
    restore (processor, save (other));
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_FALSE (processor.ignoreNextProgramChange.load());
    EXPECT_EQ (raws (processor), raws (other));
}
} // namespace
