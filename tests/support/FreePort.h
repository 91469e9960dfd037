#pragma once

namespace lumiq::test {

// A port on 127.0.0.1 that was free a moment ago, for servers that take a fixed port.
int FreePort();

// Waits up to ten seconds until something accepts connections on the port.
bool WaitForPort(int port);

}  // namespace lumiq::test
