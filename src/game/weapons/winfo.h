// Weapon-type and object-type tables.
#pragma once

void winfo_init();
void winfo_init_pylon_types();
void winfo_init_pod_types();
