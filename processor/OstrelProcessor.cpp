#include "processor/OstrelProcessor.h"

#include "dsp/OstrelDsp.h"

namespace Kesk
{
OstrelProcessor::OstrelProcessor()
{
    dsp = new OstrelDsp (this);
    createParameters();
}

OstrelProcessor::~OstrelProcessor()
{
    delete dsp;
}

void OstrelProcessor::createParameters() {}
} // namespace Kesk

// The framework's plug-in clients create the processor through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Kesk::OstrelProcessor();
}
