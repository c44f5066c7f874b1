// The quick-start mission's world: the demo theatre around the airfield, written once as the
// lines of a mission data file for the quick-start files to hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The tasks, drones, routes and gameplay map of the quick start in a war zone (1..4): every
// zone shares the layout around the airfield, and the ships sail on that zone's sea. The
// player's route is the given waypoint lines, or without them a sweep east over the town and
// back to the airfield.
std::vector<std::string> quickstart_dta_lines(int32_t zone,
                                              const std::vector<std::string>& player_route = {});
