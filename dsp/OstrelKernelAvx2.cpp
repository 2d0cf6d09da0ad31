// The kernel compiled for AVX2; chosen at run time where the processor has it.
#include "OstrelKernel.h"

namespace Kesk
{
KernelEntry avx2Kernel() { return thisKernel(); }
} // namespace Kesk
