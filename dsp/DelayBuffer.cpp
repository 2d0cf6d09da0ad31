/*
 * Manages the storage of DelayBuffer as a chain of generations, each owning the one it replaced
 * through previous.
 */
#include "DelayBuffer.h"

namespace Kesk
{
DelayBuffer* DelayBuffer::recreate (int newNumChannels, int newLength)
{
    // At most two generations survive: when B, made from A, is recreated as C, A is freed here and
    // C takes ownership of B. Deleting B separately would then free it twice.
    if (previous != nullptr)
    {
        previous->release();
        delete previous;
        previous = nullptr;
    }

    auto* buffer = new DelayBuffer();
    buffer->numChannels = newNumChannels;
    buffer->length = newLength;
    buffer->previous = this;
    buffer->data = new double*[(unsigned) newNumChannels];
    buffer->position = new int[(unsigned) newNumChannels]();
    for (int c = 0; c < newNumChannels; ++c)
        buffer->data[c] = new double[2u * (unsigned) newLength]();
    return buffer;
}

void DelayBuffer::release()
{
    // The members are nulled first, so a second release, such as the destructor's, finds nothing
    // to free.
    double** oldData = data;
    int* oldPosition = position;
    data = nullptr;
    position = nullptr;
    if (oldData != nullptr)
    {
        for (int c = 0; c < numChannels; ++c)
            delete[] oldData[c];
        delete[] oldData;
    }
    delete[] oldPosition;

    if (previous != nullptr)
    {
        previous->release();
        delete previous;
        previous = nullptr;
    }
}

void DelayBuffer::clear()
{
    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < 2 * length; ++i)
            data[c][i] = 0.0;
        position[c] = 0;
    }
}
} // namespace Kesk
