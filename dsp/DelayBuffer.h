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

    void write (int channel, double value)
    {
        int& p = position[channel];
        data[channel][p] = value;
        data[channel][p + length] = value;
        if (++p == length)
            p = 0;
    }

    // The sample written t writes ago is window (c)[length - t]; window (c)[0] is the oldest.
    const double* window (int channel) const { return data[channel] + position[channel]; }

    int numChannels = 0;
    int length = 0;
    double** data = nullptr;
    int* position = nullptr;
    DelayBuffer* previous = nullptr;
};
} // namespace Kesk
