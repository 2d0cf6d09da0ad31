/*
 * Holds the expected contents of the factory programs as constant tables, plus the rule that turns
 * a stored value into the value a parameter ends up with. A program is a column index from 0 to
 * 10, shared by the name list and by the values array of each row; a row stands for one parameter.
 * The stored numbers may lie between two items of a choice parameter, so a comparison with a
 * parameter's applied value goes through appliedValue rather than reading the table directly.
 */
#pragma once

#include <cmath>

// The factory program names as users see them, written out independently of the processor's table.
namespace Kesk::Testing
{
// The position is the program's index, so the order matters: entry 6, "Sparkling Drums", belongs
// to values[6] in each row below.
constexpr const char* expectedProgramNames[] = {"Default",
                                                "Tebo-808 EQ",
                                                "Tebo - Percussion Parallel",
                                                "Tebo - Kick Parallel",
                                                "Tebo - Lead Vocal",
                                                "Tebo - Vocal Parallel",
                                                "Sparkling Drums",
                                                "Growling Bass",
                                                "Twangy Guitar",
                                                "Full Grand Piano",
                                                "Aggressive Organ"};

// Sizes the values arrays but not the name list, whose length comes from its initialiser. Adding a
// program means changing the names, this number and every row together.
constexpr int numExpectedPrograms = 11;

// One parameter's value in each program, normalised, as the program table stores it. A choice
// parameter (numItems > 0) takes the nearest item, halves to the even one.
struct ExpectedProgramValues
{
    // Spelling is irregular ("LF On" beside "Low Filter Gain"), so copy an id exactly instead of
    // deriving it from its neighbours.
    const char* id;
    // The table uses 0, 2 and 6. A count of 1 must not appear: it would make appliedValue divide
    // by zero.
    int numItems;
    // A row with too few numbers still compiles and ends in zeros; one with too many does not
    // compile.
    float values[numExpectedPrograms];
};

// In ParameterIndex order.
constexpr ExpectedProgramValues expectedProgramValues[] = {
    {"Power", 2, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"Mode", 0, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.466122f, 0.5f, 0.5f, 0.5f, 0.5f}},
    {"Mix", 0, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"AutoListen On", 2, {0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"Input Gain", 0, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
    {"Output Gain", 0, {0.5f, 0.5f, 0.605f, 0.5f, 0.576493f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
    {"Listen Band", 6, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.433523f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {"LF On", 2, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"Low Filter Gain",
     0,
     {0.5f, 0.545f, 0.5f, 1.0f, 0.0f, 0.625f, 0.667585f, 0.739162f, 0.266065f, 0.582344f, 0.418111f}},
    {"Low Filter Freq",
     0,
     {0.5f, 0.185f, 0.5f, 0.405f, 0.435f, 0.81f, 0.662102f, 0.572074f, 0.5f, 0.727102f, 0.359418f}},
    {"Low Filter Saturation", 0, {0.0f, 0.0f, 0.0f, 0.065f, 0.0f, 0.0f, 0.0f, 0.226349f, 0.0f, 0.0f, 0.0f}},
    {"LowMidF On", 2, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"Low Medium Filter Gain",
     0,
     {0.5f, 0.5f, 0.595f, 0.5f, 0.575f, 0.5f, 0.583239f, 0.359886f, 0.252273f, 0.43196f, 0.582443f}},
    {"Low Medium Filter Freq",
     0,
     {0.5f, 0.0f, 0.225f, 0.5f, 0.229638f, 0.5f, 0.36919f, 0.418111f, 0.5f, 0.5f, 0.093082f}},
    {"Low Medium Filter Saturation",
     0,
     {0.0f, 0.065f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.209474f, 0.0f, 0.232912f, 0.475952f}},
    {"MediumF On", 2, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"Medium Filter Gain",
     0,
     {0.5f, 0.5f, 0.5f, 0.5f, 0.37f, 0.5f, 0.359375f, 0.720767f, 0.818352f, 0.420483f, 0.428807f}},
    {"Medium Filter Freq", 0, {0.5f, 0.5f, 0.5f, 0.5f, 0.275f, 0.5f, 0.5f, 0.815156f, 0.5f, 0.5f, 0.266989f}},
    {"Medium Filter Saturation",
     0,
     {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.508551f, 0.485895f, 0.255952f, 0.51554f}},
    {"HighMidF On", 2, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"High Medium Filter Gain",
     0,
     {0.5f, 0.5f, 0.61f, 0.5f, 0.535f, 0.5f, 0.654006f, 0.650085f, 0.591918f, 0.573594f, 0.732827f}},
    {"High Medium Filter Freq",
     0,
     {0.5f, 0.5f, 0.155f, 0.5f, 0.075f, 0.5f, 0.587415f, 0.744489f, 0.5f, 0.5f, 0.191648f}},
    {"High Medium Filter Saturation",
     0,
     {0.0f, 0.0f, 0.075f, 0.0f, 0.065f, 0.055f, 0.0f, 0.299332f, 0.505611f, 0.0f, 0.274673f}},
    {"HighF On", 2, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {"High Filter Gain",
     0,
     {0.5f, 0.5f, 0.43f, 0.0f, 0.648707f, 0.34f, 0.659134f, 0.836648f, 0.087429f, 0.657614f, 0.732216f}},
    {"High Filter Freq", 0, {0.5f, 0.5f, 0.335f, 0.0f, 0.245f, 0.245f, 0.5f, 0.5f, 0.5f, 0.6675f, 0.5f}},
    {"High Filter Saturation", 0, {0.0f, 0.0f, 0.0f, 0.0f, 0.065f, 0.07f, 0.0f, 0.0f, 0.0f, 0.0f, 0.275099f}},
    {"VUMode", 2, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
};

// The normalised value the parameter holds once `program` is applied.
inline float appliedValue (const ExpectedProgramValues& parameter, int program)
{
    // No range check: program must be from 0 to numExpectedPrograms - 1.
    const float stored = parameter.values[program];
    if (parameter.numItems == 0)
        return stored;
    // Items are spread evenly over 0 to 1 with both ends included, so 6 items have 5 steps between
    // them.
    const float steps = static_cast<float> (parameter.numItems - 1);
    // nearbyint follows the current rounding mode, by default halves to even; std::round would
    // take halves away from zero. "AutoListen On" in program 2 stores 0.5 with one step, which
    // gives 0, not 1. "Listen Band" in program 6 stores 0.433523: times 5 is about 2.17, rounded
    // to 2, so 0.4 is returned.
    return std::nearbyint (stored * steps) / steps;
}
} // namespace Kesk::Testing
