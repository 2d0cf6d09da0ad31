/*
 * Checks how a processor's state is saved to a blob and restored from it. A blob is the four
 * characters "VC2!", a four-byte length, a line of XML and a closing zero byte. blobOf builds such
 * frames, with a wrong length or no final zero if asked, and textOf takes the XML back out. The
 * State fixture feeds them to a processor and compares the parameters' raw values, often the next
 * saved blob too, since the tree behind the parameters can change without the values showing it.
 * Two parameterised suites on the same fixture cover which XML is accepted and how value texts are
 * read.
 */
#include "RecordingDsp.h"
#include "processor/StateTextChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace Kesk;

// Sorted by character code, so a space comes before letters and capitals before small letters:
// "High Medium Filter Saturation" precedes "HighF On", and "LF On" precedes "Listen Band". A new
// parameter belongs at its sorted place. This is not the order of ParameterIndex, which raws uses.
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

// The length field is given separately from the text so that tests can make the two disagree, and
// terminate = false leaves out the final zero byte.
juce::MemoryBlock blobOf (const std::string& xml, int lengthField, bool terminate = true)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.write ("VC2!", 4);
    out.writeInt (lengthField);
    out.write (xml.data(), xml.size());
    if (terminate)
        out.writeByte (0);
    // The stream allocates ahead, and flushing trims the block to the bytes written. Without it
    // the returned copy could be taken before the stream's destructor does the trimming.
    out.flush();
    return blob;
}

// The honest frame: the length counts the XML bytes but not the zero that follows them.
juce::MemoryBlock blobOf (const std::string& xml) { return blobOf (xml, static_cast<int> (xml.size())); }

// Drops the 8 header bytes and the final zero, 9 in all. The blob must have at least 9 bytes,
// because the unsigned subtraction would wrap around on a shorter one.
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

    // Values in each parameter's own range, ordered by ParameterIndex, so that expected[Mix] can
    // be addressed directly and whole states compared with ==.
    std::vector<float> raws (const BaseProcessor& p) const
    {
        std::vector<float> values;
        for (int k = 0; k < numParameterIndices; ++k)
            values.push_back (p.rawParameterValues[k]->load());
        return values;
    }

    // Declared before the processor, so it is constructed first and destroyed last.
    juce::ScopedJuceInitialiser_GUI framework;
    OstrelProcessor processor;
};

TEST_F (State, NewProcessorsBlobIsFramedSingleLineXmlInTreeOrder)
{
    juce::MemoryBlock blob;
    blob.setSize (5000, true); // whatever the block held is replaced
    processor.getStateInformation (blob);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    // An ASSERT, because the reads and the subtractions of 9 below need a blob that is long
    // enough.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length is stored low byte first: 300, which is 0x12C, would be the bytes 2C 01 00 00.
    const auto length = static_cast<size_t> (bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24);
    EXPECT_EQ (length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = textOf (blob);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK><PARAM id=\"AutoListen On\" value=", 0), 0u)
        << text;
    EXPECT_EQ (text.substr (text.size() - 5), "</OK>");

    // Each search starts behind the previous hit, so an id that is present but out of order is
    // reported as not found.
    size_t position = 0;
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
    // Carrying defaults onto defaults must change nothing. This rules out that a restore itself
    // shifts a value, before changed values are tried.
    restore (fresh, save (processor));
    EXPECT_EQ (raws (fresh), defaults);

    processor.valueTreeState.getParameter ("Mix")->setValueNotifyingHost (0.25f);
    processor.valueTreeState.getParameter ("Listen Band")->setValueNotifyingHost (1.0f);
    OstrelProcessor target;
    restore (target, save (processor));
    auto expected = defaults;
    expected[Mix] = 0.25f;
    // The normalised 1.0 set above is the top of the parameter's range, which is 5 in raw terms.
    expected[ListenBand] = 5.0f;
    EXPECT_EQ (raws (target), expected);
    EXPECT_EQ (target.getCurrentProgram(), 0);
    // The flag that makes a processor ignore its first program change is still set, so a restore
    // does not count as that change.
    EXPECT_TRUE (target.ignoreNextProgramChange.load());
}

TEST_F (State, RejectedBlobsChangeNothing)
{
    // Move every parameter away from its default so that a restore would show.
    for (int k = 0; k < numParameterIndices; ++k)
        processor.valueTreeState.getParameter (processor.parameterIds[k])->setValueNotifyingHost (0.3f);
    // Both the values and the blob are kept. The blob also shows changes to the tree that leave
    // the values alone, such as another order or root tag.
    const auto before = raws (processor);
    const auto beforeBlob = save (processor);

    const std::string powerOff = "<OK><PARAM id=\"Power\" value=\"0\"/><PARAM id=\"Mix\" value=\"0.9\"/></OK>";
    const auto good = blobOf (powerOff);
    std::vector<juce::MemoryBlock> rejected;
    // Sizes 0 to 8 end within the header or right after it, so none of them contains a byte of
    // XML.
    for (size_t size = 0; size <= 8; ++size)
        rejected.emplace_back (good.getData(), size);
    auto foreign = good;
    // Spoils only the last of the four identifying characters; length and text stay good.
    static_cast<char*> (foreign.getData())[3] = '?';
    rejected.push_back (foreign);
    rejected.push_back (blobOf (powerOff, 0));
    rejected.push_back (blobOf (powerOff, -1));
    rejected.push_back (blobOf ("<KO><PARAM id=\"Power\" value=\"0\"/></KO>"));
    rejected.push_back (blobOf ("not xml at all"));
    // An empty text with a length of 4, which reaches past the single zero byte that follows the
    // header.
    rejected.push_back (blobOf ("", 4));
    // The explicit size of 39 keeps the leading zero byte and the markup after it. Built from the
    // literal alone, the string would be empty. Count again if the text is edited.
    rejected.push_back (blobOf (std::string ("\0<OK><PARAM id=\"Power\" value=\"0\"/></OK>", 39)));
    // Text the framework's XML reader cannot take safely: a UTF-8 sequence cut off at the end (it read
    // past the text), and a processing instruction before text inside an element (it never returned).
    rejected.push_back (blobOf ("<OK><PARAM id=\"Power\" value=\"0\"/>\xe7"));
    rejected.push_back (
        blobOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK><PARAM id=\"Power\" value=\"0\"/><?x?>0</OK>"));
    rejected.push_back (blobOf ("<OK><?x?><PARAM id=\"Power\" value=\"0\"/></OK>"));

    // Nothing is reset between the blobs: each must leave the state as it was, so the comparison
    // with the first snapshot holds throughout, and the index names the blob that broke it.
    for (size_t i = 0; i < rejected.size(); ++i)
    {
        restore (processor, rejected[i]);
        EXPECT_EQ (raws (processor), before) << "blob " << i;
        EXPECT_EQ (save (processor), beforeBlob) << "blob " << i;
    }
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (raws (processor), before);
    EXPECT_EQ (save (processor), beforeBlob);

    // The same text in a well-formed frame is accepted.
    restore (processor, good);
    EXPECT_EQ (processor.rawParameterValues[Power]->load(), 0.0f);
}

TEST_F (State, LengthBeyondTheDataIsCutToTheData)
{
    const std::string xml = "<OK><PARAM id=\"Mix\" value=\"0.75\"/></OK>";
    // Wrong in two ways at once: the length claims 100000 bytes, and no zero byte ends the text.
    // The restore must stop at the end of the data by itself.
    restore (processor, blobOf (xml, 100000, false));
    EXPECT_FLOAT_EQ (processor.rawParameterValues[Mix]->load(), 0.75f);

    // A length shorter than the text cuts it, and a cut document is not accepted.
    restore (processor, blobOf ("<OK><PARAM id=\"Mix\" value=\"0.5\"/></OK>", 10));
    // The ten bytes kept are "<OK><PARAM", so the 0.75 from the first restore remains.
    EXPECT_FLOAT_EQ (processor.rawParameterValues[Mix]->load(), 0.75f);
}

TEST_F (State, RootTagIsComparedWithoutCaseAndKeptAsWritten)
{
    restore (processor, blobOf ("<ok><PARAM id=\"Mix\" value=\"0.5\"/></ok>"));
    EXPECT_FLOAT_EQ (processor.rawParameterValues[Mix]->load(), 0.5f);
    const auto text = textOf (save (processor));
    // Mix comes directly after the root because the blob's own element stays first and the
    // parameters it does not name are appended behind it.
    EXPECT_NE (text.find ("?> <ok><PARAM id=\"Mix\""), std::string::npos) << text;
    EXPECT_EQ (text.substr (text.size() - 5), "</ok>");
}

TEST_F (State, BlobNamingOnlyPowerLeavesTheOthersAndOrdersTheTreeAnew)
{
    processor.valueTreeState.getParameter ("Mix")->setValueNotifyingHost (0.25f);
    // Taken after Mix was moved to 0.25, so a restore that reset unnamed parameters to their
    // defaults would fail the comparison.
    auto expected = raws (processor);
    restore (processor,
             blobOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OK><PARAM id=\"Power\" value=\"0\"/></OK>"));
    expected[Power] = 0.0f;
    EXPECT_EQ (raws (processor), expected);
    EXPECT_EQ (processor.valueTreeState.getParameter ("Power")->getCurrentValueAsText(), "Off");

    const auto tree = processor.valueTreeState.copyState();
    ASSERT_EQ (tree.getNumChildren(), numParameterIndices);
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "Power");
    // Child 0 is Power. The index advances only for the other ids, so they must follow in sorted
    // order without a gap.
    int next = 1;
    for (const auto* id : idsInTreeOrder)
        if (juce::String (id) != "Power")
            EXPECT_EQ (tree.getChild (next++)["id"].toString(), id);
    // Power keeps the text "0" it had in the blob, while an appended value is written as a number,
    // "0.0". A saved blob can therefore hold both forms.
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
    // The two cases differ: Mode is named without a value and returns to 0.5, but Mix is not named
    // at all and keeps its 0.2.
    restore (processor, blobOf ("<OK><PARAM id=\"Nothing\" value=\"0.7\"/><PARAM id=\"Mode\"/></OK>"));
    expected[Mode] = 0.5f;
    EXPECT_EQ (raws (processor), expected);
}

TEST_F (State, RestoreNeitherChangesTheProgramNorTheIgnoreFlag)
{
    processor.setCurrentProgram (1); // ignored: clears the flag
    // The second call is the one that takes effect. Without the ignored call before it, the
    // program would stay at 0 and the test would show nothing.
    processor.setCurrentProgram (4);
    ASSERT_EQ (processor.getCurrentProgram(), 4);
    OstrelProcessor other;
    restore (processor, save (other));
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_FALSE (processor.ignoreNextProgramChange.load());
    // The values now come from the blob while the program number still says 4, so the number does
    // not tell which values are in force.
    EXPECT_EQ (raws (processor), raws (other));
}
// The restore lets only the XML subset that blobs are written in reach the framework's reader. Every
// text sets "Power" to 0 when it is accepted.
struct XmlCase
{
    // Also becomes part of the test's name, so it must be unique and made of letters and digits
    // only.
    const char* name;
    std::string xml;
    bool accepted;
};

// GoogleTest finds this overload through the type's namespace and uses it in its messages, which
// keeps raw bytes of the XML out of the output.
void PrintTo (const XmlCase& test, std::ostream* out) { *out << test.name; }

class XmlSubset : public State, public testing::WithParamInterface<XmlCase>
{
};

TEST_P (XmlSubset, DecidesWhatReachesTheFrameworksReader)
{
    // Moves Mix off its default, so that a refused text which still reset the parameters would be
    // noticed.
    processor.valueTreeState.getParameter ("Mix")->setValueNotifyingHost (0.3f);
    const auto before = raws (processor);
    const auto beforeBlob = save (processor);
    restore (processor, blobOf (GetParam().xml));
    if (GetParam().accepted)
    {
        // A new processor has Power at 1.0, so 0 can only come from the blob.
        EXPECT_EQ (processor.rawParameterValues[Power]->load(), 0.0f);
    }
    else
    {
        EXPECT_EQ (raws (processor), before);
        EXPECT_EQ (save (processor), beforeBlob);
    }
}

// A std::string rather than a character array, so that the cases can join it to literals with +.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string power = "<PARAM id=\"Power\" value=\"0\"/>";

std::string nested (int depth)
{
    std::string open, close;
    // Starts at 1 because the root counts as the first level: depth 3 gives <OK>, the Power
    // element, then <a><a></a></a> and </OK>. The closing tags are put in front, though their
    // order does not matter while the names are equal.
    for (int i = 1; i < depth; ++i)
        open += "<a>", close = "</a>" + close;
    return "<OK>" + power + open + close + "</OK>";
}

// Several cases come in pairs around a limit, and both sides should move together: nesting at
// maxStateXmlDepth and one deeper, &#x10FFFF; and &#x110000;, the raw bytes ED 9F BF and ED A0 80,
// or F4 8F BF BF and F4 90 80 80. Refused texts hold the Power element too, so a wrongly accepted
// one changes a value. When adding raw bytes, note that a \x escape swallows any hex digits that
// follow it, so a letter from a to f directly behind one needs a split literal.
INSTANTIATE_TEST_SUITE_P (
    Texts, XmlSubset,
    testing::Values (
        XmlCase{"WrittenForm", declaration + " <OK>" + power + "</OK>", true},
        XmlCase{"NoDeclaration", "<OK>" + power + "</OK>", true},
        XmlCase{"WhitespaceAndComments",
                " \r\n" + declaration + "\n<!-- a -- b --><OK >\t<!-- x -->" + power + "\n</OK >\n<!-- -->\n", true},
        XmlCase{"SingleQuotesAndSpacedAttributes", "<OK><PARAM id = 'Power'\n value='0' /></OK>", true},
        XmlCase{
            "EntitiesAndReferences",
            "<OK><PARAM note=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x41;&#x1F600;&#1;&#0000000065;&#x10FFFF;\" id=\"Power\" "
            "value=\"0\"/></OK>",
            true},
        XmlCase{"RawUtf8AndAngleInAValue",
                "<OK><PARAM note=\"\xc3\xa9 > \xe2\x82\xac\" id=\"Power\" value=\"0\"/></OK>", true},
        XmlCase{"NestedToTheLimit", nested (maxStateXmlDepth), true},
        XmlCase{"NestedTooDeep", nested (maxStateXmlDepth + 1), false},
        XmlCase{"UnterminatedReferenceAtTheEnd", "<OK>" + power + "&#x", false},
        XmlCase{"UnterminatedReferenceInAValue", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&#x\"/></OK>", false},
        XmlCase{"ReferenceWithoutSemicolon", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&#65 \"/></OK>", false},
        XmlCase{"ReferenceToZero", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&#x0;\"/></OK>", false},
        XmlCase{"ReferenceBeyondUnicode", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&#x110000;\"/></OK>", false},
        XmlCase{"ReferenceToASurrogate", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&#xD800;\"/></OK>", false},
        XmlCase{"ReferenceWithTooManyDigits", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&#x000000041;\"/></OK>",
                false},
        XmlCase{"UpperCaseHexMarker", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&#X41;\"/></OK>", false},
        XmlCase{"OtherEntity", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&nbsp;\"/></OK>", false},
        XmlCase{"EntityInUpperCase", "<OK><PARAM id=\"Power\" value=\"0\" note=\"&AMP;\"/></OK>", false},
        XmlCase{"BareAmpersand", "<OK><PARAM id=\"Power\" value=\"0\" note=\"a & b\"/></OK>", false},
        XmlCase{"AngleBracketInAValue", "<OK><PARAM id=\"Power\" value=\"0\" note=\"<\"/></OK>", false},
        XmlCase{"ControlCharacterInAValue", "<OK><PARAM id=\"Power\" value=\"0\" note=\"\x01\"/></OK>", false},
        XmlCase{"TextInsideAnElement", "<OK>0" + power + "</OK>", false},
        XmlCase{"EntityOutsideAValue", "<OK>&amp;" + power + "</OK>", false},
        XmlCase{"CData", "<OK>" + power + "<![CDATA[x]]></OK>", false},
        XmlCase{"DocumentType", declaration + "<!DOCTYPE OK><OK>" + power + "</OK>", false},
        XmlCase{"ProcessingInstructionAfterTheDeclaration", declaration + "<?x?><OK>" + power + "</OK>", false},
        XmlCase{"ProcessingInstructionInside", "<OK><?x?>" + power + "</OK>", false},
        XmlCase{"DeclarationWithOtherContent", "<?xml version=\"1.0\" <x>?><OK>" + power + "</OK>", false},
        XmlCase{"DeclarationLookalike", "<?xml-model x?><OK>" + power + "</OK>", false},
        XmlCase{"MismatchedClosingTag", "<OK><PARAM id=\"Power\" value=\"0\"></X></OK>", false},
        XmlCase{"UnclosedRoot", "<OK>" + power, false}, XmlCase{"TextAfterTheRoot", "<OK>" + power + "</OK>x", false},
        XmlCase{"SecondRoot", "<OK>" + power + "</OK><OK/>", false},
        XmlCase{"AttributesWithoutSpace", "<OK><PARAM id=\"Power\"value=\"0\"/></OK>", false},
        XmlCase{"SpaceBeforeTheTagName", "< OK>" + power + "</OK>", false},
        XmlCase{"UnterminatedComment", "<OK>" + power + "</OK><!-- ", false},
        XmlCase{"ByteOrderMark", "\xef\xbb\xbf<OK>" + power + "</OK>", false},
        XmlCase{"VerticalTabAsWhitespace", "<OK>\v" + power + "</OK>", false},
        XmlCase{"CutUtf8Sequence", "<OK>" + power + "</OK>\xe7", false},
        XmlCase{"RawUtf8OfEveryLength",
                "<OK><PARAM note=\"\x7f \xc2\x80 \xe0\xa0\x80 \xed\x9f\xbf \xef\xbf\xbf \xf0\x90\x80\x80 "
                "\xf4\x8f\xbf\xbf\" id=\"Power\" value=\"0\"/></OK>",
                true},
        XmlCase{"OverlongTwoByteForm", "<OK><PARAM id=\"Power\" value=\"0\" note=\"\xc1\xb2\"/></OK>", false},
        XmlCase{"OverlongThreeByteForm", "<OK><PARAM id=\"Power\" value=\"0\" note=\"\xe0\x80\xaf\"/></OK>", false},
        XmlCase{"OverlongFourByteForm", "<OK><PARAM id=\"Power\" value=\"0\" note=\"\xf0\x8f\xbf\xbf\"/></OK>", false},
        XmlCase{"RawSurrogate", "<OK><PARAM id=\"Power\" value=\"0\" note=\"\xed\xa0\x80\"/></OK>", false},
        XmlCase{"RawBeyondUnicode", "<OK><PARAM id=\"Power\" value=\"0\" note=\"\xf4\x90\x80\x80\"/></OK>", false},
        XmlCase{"LoneContinuationByte", "<OK><PARAM id=\"Power\" value=\"0\" note=\"\x80\"/></OK>", false},
        XmlCase{"LeadWithoutContinuation", "<OK><PARAM id=\"Power\" value=\"0\" note=\"\xe2\x82x\"/></OK>", false}),
    [] (const testing::TestParamInfo<XmlCase>& info) { return std::string (info.param.name); });

// Value texts that are not finite numbers, or that the framework's number reader would overflow on,
// restore as a PARAM without a value: "Mode" goes back to its default 0.5. Others read as before, out
// of range values clamped.
struct ValueCase
{
    // Pasted into the attribute unescaped, so a quote, an ampersand or an angle bracket here would
    // test the XML rules instead of the number reading.
    const char* text;
    float mode;
};

// The quotes make the empty text and leading spaces visible in a message.
void PrintTo (const ValueCase& test, std::ostream* out) { *out << '"' << test.text << '"'; }

class ValueText : public State, public testing::WithParamInterface<ValueCase>
{
};

TEST_P (ValueText, RestoresAFiniteValueAndSavesNoOther)
{
    processor.valueTreeState.getParameter ("Mode")->setValueNotifyingHost (0.9f);
    processor.valueTreeState.getParameter ("Mix")->setValueNotifyingHost (0.3f);
    auto expected = raws (processor);
    // Mix follows Mode in the same blob: its 0.75 shows that an unusable number costs only its own
    // element and the blob as a whole is still accepted.
    restore (processor, blobOf (std::string ("<OK><PARAM id=\"Mode\" value=\"") + GetParam().text +
                                "\"/><PARAM id=\"Mix\" value=\"0.75\"/></OK>"));
    expected[Mode] = GetParam().mode;
    expected[Mix] = 0.75f;
    EXPECT_EQ (raws (processor), expected);

    // The next blob holds finite numbers only and restores to the same values.
    const auto blob = save (processor);
    // Lower case, because contains distinguishes case and the text may say NaN or INF. The search
    // covers the ids as well, so a parameter id containing either word would trip it.
    const auto text = juce::String (textOf (blob)).toLowerCase();
    EXPECT_FALSE (text.contains ("nan") || text.contains ("inf")) << text;
    OstrelProcessor fresh;
    restore (fresh, blob);
    EXPECT_EQ (raws (fresh), expected);
}

// Mode starts at 0.9, so 0.5 means the default was taken. The exponent's length counts, not only
// its value: 1e-00001 with five digits gives the default, 25E-0002 with four reads as 0.25, and a
// zero with a huge exponent gives the default too. 1e309 exceeds a double, but 1e39 fits one and
// is clamped to 1. Texts without a leading number, and the empty one, read as 0 and not as the
// default; "0,75" stops at the comma and gives 0.
INSTANTIATE_TEST_SUITE_P (
    Texts, ValueText,
    testing::Values (ValueCase{"nan", 0.5f}, ValueCase{"NaN", 0.5f}, ValueCase{"-nan", 0.5f}, ValueCase{" nan", 0.5f},
                     ValueCase{"inf", 0.5f}, ValueCase{"-inf", 0.5f}, ValueCase{"+Infinity", 0.5f},
                     ValueCase{"1e309", 0.5f}, ValueCase{"-1e309", 0.5f}, ValueCase{"0.27319e49388980865", 0.5f},
                     ValueCase{"0e4554065465927124", 0.5f}, ValueCase{"1e-00001", 0.5f}, ValueCase{"0.25", 0.25f},
                     ValueCase{" 0.25", 0.25f}, ValueCase{"2.5e-1", 0.25f}, ValueCase{"25E-0002", 0.25f},
                     ValueCase{"7", 1.0f}, ValueCase{"-3", 0.0f}, ValueCase{"1e39", 1.0f}, ValueCase{"abc", 0.0f},
                     ValueCase{"", 0.0f}, ValueCase{"0,75", 0.0f}),
    [] (const testing::TestParamInfo<ValueCase>& info) { return "Text" + std::to_string (info.index); });

// The framework reads the first of several "value"s of one element; a following save writes that one.
TEST_F (State, OfSeveralValuesTheFirstCountsAndIsSaved)
{
    restore (processor, blobOf ("<OK><PARAM id=\"Mode\" value=\"0.25\" value=\"nan\"/></OK>"));
    EXPECT_EQ (processor.rawParameterValues[Mode]->load(), 0.25f);
    // The closing "/>" directly after the value shows that the second attribute is gone from the
    // saved element.
    EXPECT_NE (textOf (save (processor)).find ("<PARAM id=\"Mode\" value=\"0.25\"/>"), std::string::npos);

    // Moves Mode away from both 0.25 and 0.5, so the result below tells which of the two was
    // taken.
    processor.valueTreeState.getParameter ("Mode")->setValueNotifyingHost (0.9f);
    restore (processor, blobOf ("<OK><PARAM id=\"Mode\" value=\"nan\" value=\"0.25\"/></OK>"));
    // The first value is unusable, yet the second does not step in for it: the element counts as
    // having no value and gives the default.
    EXPECT_EQ (processor.rawParameterValues[Mode]->load(), 0.5f);
    EXPECT_EQ (textOf (save (processor)).find ("nan"), std::string::npos);
}
} // namespace
