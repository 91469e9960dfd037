#pragma once

namespace lumiq::test {

// A socket bound to a free port on 127.0.0.1 (close-on-exec, address reuse),
// not yet listening; the port is written to *port.
int BindLoopback(int* port);

// A port on 127.0.0.1 that was free a moment ago, for servers that take a fixed port.
int FreePort();

// Waits up to ten seconds until something accepts connections on the port.
bool WaitForPort(int port);

}  // namespace lumiq::test
