#pragma once

#include "processor/BaseProcessor.h"

namespace Kesk
{
class OstrelProcessor : public BaseProcessor
{
public:
    OstrelProcessor();
    ~OstrelProcessor() override;

    void createParameters() override;
};
} // namespace Kesk
