#include "processor/OstrelProcessor.h"

#include "dsp/OstrelDsp.h"
#include "editor/OstrelEditor.h"
#include "processor/ParameterTexts.h"

#include <iterator>

namespace Kesk
{
namespace
{
enum class ChoiceList
{
    none,
    offOn,
    inOut,
    bands
};

juce::StringArray choicesOf (ChoiceList list)
{
    switch (list)
    {
        case ChoiceList::offOn:
            return {"Off", "On"};
        case ChoiceList::inOut:
            return {"In", "Out"};
        case ChoiceList::bands:
            return {"None", "LF", "LMF", "MF", "HMF", "HF"};
        case ChoiceList::none:
            break;
    }
    return {};
}

// One registration. A choice parameter has a list and a default item; a float parameter (range 0 to 1)
// has a default value and its two text functions.
struct ParameterSetEntry
{
    ParameterIndex index;
    const char* id;
    ChoiceList choices;
    float defaultValue; // the default item for a choice parameter
    juce::String (*valueToText) (float, int);
    float (*textToValue) (const juce::String&);
};

// In registration order, which is the order in which the host lists the parameters.
const ParameterSetEntry parameterSet[] = {
    {Power, "Power", ChoiceList::offOn, 1.0f, nullptr, nullptr},
    {AutoListenOn, "AutoListen On", ChoiceList::offOn, 0.0f, nullptr, nullptr},
    {VUMode, "VUMode", ChoiceList::inOut, 1.0f, nullptr, nullptr},
    {ListenBand, "Listen Band", ChoiceList::bands, 0.0f, nullptr, nullptr},
    {InputGain, "Input Gain", ChoiceList::none, 0.5f, gainToText, textToGain},
    {OutputGain, "Output Gain", ChoiceList::none, 0.5f, gainToText, textToGain},
    {Mode, "Mode", ChoiceList::none, 0.5f, modeToText, textToPercent},
    {Mix, "Mix", ChoiceList::none, 1.0f, percentToText, textToPercent},
    {LFOn, "LF On", ChoiceList::offOn, 1.0f, nullptr, nullptr},
    {LowFilterGain, "Low Filter Gain", ChoiceList::none, 0.5f, bandGainToText, textToBandGain},
    {LowFilterFreq, "Low Filter Freq", ChoiceList::none, 0.5f, lowFreqToText, textToLowFreq},
    {LowFilterSaturation, "Low Filter Saturation", ChoiceList::none, 0.0f, percentToText, textToPercent},
    {LowMidFOn, "LowMidF On", ChoiceList::offOn, 1.0f, nullptr, nullptr},
    {LowMediumFilterGain, "Low Medium Filter Gain", ChoiceList::none, 0.5f, bandGainToText, textToBandGain},
    {LowMediumFilterFreq, "Low Medium Filter Freq", ChoiceList::none, 0.5f, lowMidFreqToText, textToLowMidFreq},
    {LowMediumFilterSaturation, "Low Medium Filter Saturation", ChoiceList::none, 0.0f, percentToText, textToPercent},
    {MediumFOn, "MediumF On", ChoiceList::offOn, 1.0f, nullptr, nullptr},
    {MediumFilterGain, "Medium Filter Gain", ChoiceList::none, 0.5f, bandGainToText, textToBandGain},
    {MediumFilterFreq, "Medium Filter Freq", ChoiceList::none, 0.5f, midFreqToText, textToMidFreq},
    {MediumFilterSaturation, "Medium Filter Saturation", ChoiceList::none, 0.0f, percentToText, textToPercent},
    {HighMidFOn, "HighMidF On", ChoiceList::offOn, 1.0f, nullptr, nullptr},
    {HighMediumFilterGain, "High Medium Filter Gain", ChoiceList::none, 0.5f, bandGainToText, textToBandGain},
    {HighMediumFilterFreq, "High Medium Filter Freq", ChoiceList::none, 0.5f, highMidFreqToText, textToHighMidFreq},
    {HighMediumFilterSaturation, "High Medium Filter Saturation", ChoiceList::none, 0.0f, percentToText, textToPercent},
    {HighFOn, "HighF On", ChoiceList::offOn, 1.0f, nullptr, nullptr},
    {HighFilterGain, "High Filter Gain", ChoiceList::none, 0.5f, bandGainToText, textToBandGain},
    {HighFilterFreq, "High Filter Freq", ChoiceList::none, 0.5f, highFreqToText, textToHighFreq},
    {HighFilterSaturation, "High Filter Saturation", ChoiceList::none, 0.0f, percentToText, textToPercent},
};
static_assert (std::size (parameterSet) == numParameterIndices);

const char* const programNames[OstrelProcessor::numFactoryPrograms] = {
    "Default",
    "Tebo-808 EQ",
    "Tebo - Percussion Parallel",
    "Tebo - Kick Parallel",
    "Tebo - Lead Vocal",
    "Tebo - Vocal Parallel",
    "Sparkling Drums",
    "Growling Bass",
    "Twangy Guitar",
    "Full Grand Piano",
    "Aggressive Organ",
};

// Normalised values by ParameterIndex (rows), one column per program number. Program 0 equals the
// registration defaults.
constexpr float programValues[numParameterIndices][OstrelProcessor::numFactoryPrograms] = {
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},                              // Power
    {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.466122f, 0.5f, 0.5f, 0.5f, 0.5f},                         // Mode
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},                              // Mix
    {0.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},                              // AutoListen On
    {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},                              // Input Gain
    {0.5f, 0.5f, 0.605f, 0.5f, 0.576493f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},                       // Output Gain
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.433523f, 0.0f, 0.0f, 0.0f, 0.0f},                         // Listen Band
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},                              // LF On
    {0.5f, 0.545f, 0.5f, 1.0f, 0.0f, 0.625f, 0.667585f, 0.739162f, 0.266065f, 0.582344f, 0.418111f}, // Low Filter Gain
    {0.5f, 0.185f, 0.5f, 0.405f, 0.435f, 0.81f, 0.662102f, 0.572074f, 0.5f, 0.727102f, 0.359418f},   // Low Filter Freq
    {0.0f, 0.0f, 0.0f, 0.065f, 0.0f, 0.0f, 0.0f, 0.226349f, 0.0f, 0.0f, 0.0f}, // Low Filter Saturation
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},        // LowMidF On
    {0.5f, 0.5f, 0.595f, 0.5f, 0.575f, 0.5f, 0.583239f, 0.359886f, 0.252273f, 0.43196f,
     0.582443f},                                                                             // Low Medium Filter Gain
    {0.5f, 0.0f, 0.225f, 0.5f, 0.229638f, 0.5f, 0.36919f, 0.418111f, 0.5f, 0.5f, 0.093082f}, // Low Medium Filter Freq
    {0.0f, 0.065f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.209474f, 0.0f, 0.232912f, 0.475952f}, // Low Medium Filter Saturation
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},                  // MediumF On
    {0.5f, 0.5f, 0.5f, 0.5f, 0.37f, 0.5f, 0.359375f, 0.720767f, 0.818352f, 0.420483f, 0.428807f}, // Medium Filter Gain
    {0.5f, 0.5f, 0.5f, 0.5f, 0.275f, 0.5f, 0.5f, 0.815156f, 0.5f, 0.5f, 0.266989f},               // Medium Filter Freq
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.508551f, 0.485895f, 0.255952f, 0.51554f}, // Medium Filter Saturation
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},                    // HighMidF On
    {0.5f, 0.5f, 0.61f, 0.5f, 0.535f, 0.5f, 0.654006f, 0.650085f, 0.591918f, 0.573594f,
     0.732827f},                                                                           // High Medium Filter Gain
    {0.5f, 0.5f, 0.155f, 0.5f, 0.075f, 0.5f, 0.587415f, 0.744489f, 0.5f, 0.5f, 0.191648f}, // High Medium Filter Freq
    {0.0f, 0.0f, 0.075f, 0.0f, 0.065f, 0.055f, 0.0f, 0.299332f, 0.505611f, 0.0f,
     0.274673f},                                                        // High Medium Filter Saturation
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, // HighF On
    {0.5f, 0.5f, 0.43f, 0.0f, 0.648707f, 0.34f, 0.659134f, 0.836648f, 0.087429f, 0.657614f,
     0.732216f},                                                                 // High Filter Gain
    {0.5f, 0.5f, 0.335f, 0.0f, 0.245f, 0.245f, 0.5f, 0.5f, 0.5f, 0.6675f, 0.5f}, // High Filter Freq
    {0.0f, 0.0f, 0.0f, 0.0f, 0.065f, 0.07f, 0.0f, 0.0f, 0.0f, 0.0f, 0.275099f},  // High Filter Saturation
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},          // VUMode
};
} // namespace

OstrelProcessor::OstrelProcessor()
{
    dsp = new OstrelDsp (this);
    try
    {
        createParameters();
        // Every parameter must exist before the tree is given: the tree then gets one child per parameter.
        valueTreeState.state = juce::ValueTree ("OK");
        createFactoryPresets();
    }
    catch (...)
    {
        // The destructor does not run for a half-built object.
        delete dsp;
        dsp = nullptr;
        throw;
    }
}

OstrelProcessor::~OstrelProcessor()
{
    // The signal processing goes before the parameters and their tree.
    delete dsp;
    dsp = nullptr;
}

juce::AudioProcessorEditor* OstrelProcessor::createEditor() { return new OstrelEditor (*this); }

void OstrelProcessor::createParameters()
{
    for (const auto& entry : parameterSet)
    {
        if (entry.choices != ChoiceList::none)
            addChoiceParameter (entry.index, entry.id, choicesOf (entry.choices),
                                static_cast<int> (entry.defaultValue));
        else
            addFloatParameter (entry.index, entry.id, entry.defaultValue, entry.valueToText, entry.textToValue);
    }
}

void OstrelProcessor::createFactoryPresets()
{
    for (int program = 0; program < numFactoryPrograms; ++program)
    {
        float values[numParameterIndices];
        for (int k = 0; k < numParameterIndices; ++k)
            values[k] = programValues[k][program];
        setFactoryPreset (program, programNames[program], values);
    }
}
} // namespace Kesk

// The framework's plug-in clients create the processor through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new Kesk::OstrelProcessor(); }
