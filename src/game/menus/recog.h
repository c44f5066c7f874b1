// The vehicle recognition screen: a turning 3D model of the chosen aircraft, vehicle or ship.
#pragma once
#include <cstdint>

struct ui_object;
struct object_instance;

extern ui_object* recog_screen;
extern ui_object* aircraft_button;
extern ui_object* recog_view;
extern object_instance* recog_instance;
extern int32_t recog_running;  // the "Vehicle Visual" thread's id, 0 when stopped

enum : int { RECOG_AIRCRAFT, RECOG_VEHICLES, RECOG_SHIPS };
// The three lists of object numbers, each ended by -1.
extern const int32_t* const recog_lists[3];
extern int recog_list;
extern int recog_index;

void recog_create();
void recog_show_object(int32_t object);
// The camera distance of the object shown: the larger of its two size values, or of the
// distance its entry in the framing table gives, so that it is seen whole whatever its size.
int32_t recog_framing_distance();
// Category, then previous (-1) or next (+1): the list and index they lead to.
void recog_choose_list(int list);
void recog_step(int by);
void recog_visual();
// One frame of the turning model into the view's bitmap.
void recog_draw_frame();
