#pragma once

namespace Kesk
{
// Multi-channel circular buffer that stores every sample twice, so the `length` most recent samples of a
// channel always lie contiguously at data[c][position[c]] ... data[c][position[c] + length - 1], oldest first.
// A buffer keeps the generation it replaced until the next reconfiguration.
class DelayBuffer
{
public:
    DelayBuffer() = default;
    ~DelayBuffer() { release(); }

    DelayBuffer (const DelayBuffer&) = delete;
    DelayBuffer& operator= (const DelayBuffer&) = delete;

    // A new, zeroed buffer that keeps this one behind it; the generation behind this one is freed.
    DelayBuffer* recreate (int newNumChannels, int newLength);

    // Frees the storage and every older generation.
    void release();

    void clear();

    // Both accessors are always inlined: the kernel is compiled twice, for two instruction sets, and an
    // out-of-line copy would be shared by both, so that one of them could run the other's instructions.
    [[gnu::always_inline]] void write (int channel, double value)
    {
        const int p = position[channel];
        double* const d = data[channel];
        d[p] = value;
        d[p + length] = value;
        position[channel] = p + 1 == length ? 0 : p + 1;
    }

    // The sample written t writes ago is window (c)[length - t]; window (c)[0] is the oldest.
    [[gnu::always_inline]] const double* window (int channel) const { return data[channel] + position[channel]; }

    int numChannels = 0;
    int length = 0;
    double** data = nullptr;
    int* position = nullptr;
    DelayBuffer* previous = nullptr;
};
} // namespace Kesk
