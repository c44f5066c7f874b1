// The comms panel: three lines of cockpit messages, the most urgent first, with status lines
// when nothing is queued. Any module posts through comms_add_message; every posted line is also
// written to stderr ("comms: ..."), which headless runs and tests follow.
#pragma once
#include <cstdint>

enum : int32_t { COMMS_NODES = 16, COMMS_TEXT = 32, COMMS_LINES = 3 };

struct comms_message {
    comms_message* next;
    comms_message* prev;
    char text[COMMS_TEXT];
    int32_t duration;  // ticks left; below 1 the node is free
    int32_t shown;     // only a node that has been on the panel runs down
    int32_t persistent;
    int32_t priority;  // 1..4, higher first
    int32_t kind;
};

void comms_init();
void comms_shutdown();
// Posts a copy of the text (cut to 31 characters); a 17th message is dropped.
void comms_add_message(const char* text, int32_t priority, int32_t duration);
// A message that stays until it is removed by its text; one node a text.
void comms_add_persistent(const char* text, int32_t priority);
void comms_remove_persistent(const char* text);
// One simulation step: shown messages run down and expire.
void comms_tick();
// Fills the panel's lines for this frame (messages, or the status lines).
void comms_fill_lines();
// Draws the panel onto the current screen (the cockpit panorama) in the cockpit view.
void comms_draw_panel();

// The flicker's generator state (tests fix it).
void comms_seed_flicker(uint32_t seed);

// The last line posted, for whoever watches the panel.
const char* comms_last_message();
// What the panel holds: the queued count, the queue's head, and the three lines last filled.
int32_t comms_count();
const comms_message* comms_head();
const char* comms_line(int32_t line);
