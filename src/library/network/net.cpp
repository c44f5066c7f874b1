#include "library/network/net.h"

// The network layer needs nothing at library start-up.
void net_stub() {}
