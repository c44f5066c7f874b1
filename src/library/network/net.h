// Network layer start-up hook.
#pragma once

void net_stub();
