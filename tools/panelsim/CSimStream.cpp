/*
 * Passes bytes between caller and endpoint at the clock's present time; a count of zero or less
 * returns 0 untouched.
 */
#include "tools/panelsim/CSimStream.h"

#include "platform/IClock.h"
#include "tools/panelsim/ISimEndpoint.h"

int CSimStream::write(const unsigned char* data, int count)
{
    if (count <= 0)
        return 0;
    endpoint_.input(data, count, clock_.now());
    written_ += count;
    return count;
}

int CSimStream::read(unsigned char* data, int max)
{
    if (max <= 0)
        return 0;
    return endpoint_.output(data, max, clock_.now());
}
