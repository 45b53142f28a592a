#pragma once
// Moves bytes between a file descriptor (a socket or a pseudo-terminal) and
// the simulated line with the real clock, in small real-time slices.

#include <cstdint>

class ISimEndpoint;

namespace SimPump {

// Milliseconds on a monotonic clock.
int64_t now();

enum class Result { Going, PeerClosed, LineClosed };

// Waits at most waitMs for bytes, hands what came to the endpoint and writes
// back what the endpoint has due.
Result pumpOnce(int fd, ISimEndpoint& endpoint, int waitMs);

}  // namespace SimPump
