// The help pages: one picture a page under "manual", shown at 800 x 600 beside a stripe of
// navigation buttons.
#pragma once
#include <cstdint>

struct ui_object;

enum : int32_t { HELP_PAGES = 10000, HELP_SUMMARY = 101, HELP_CONTENTS = 102, HELP_INDEX = 4395 };

extern ui_object* help_screen;
extern int32_t help_page;
extern uint8_t help_page_present[HELP_PAGES];

void help_screen_create();
void help_show();
void help_goto_page(int32_t n);
void help_set_exit_callback(void (*fn)());
// Fills the page table from the listing of "manual" ("page*.lbm" in any letter case).
void help_scan_pages();
// The navigation: the page a button leads to from the current page, or -1 for none.
enum help_move { HELP_BACK_PAGE, HELP_FORWARD_PAGE, HELP_BACK_CHAPTER, HELP_FORWARD_CHAPTER };
int32_t help_target(help_move move, int32_t current);
// The first present page p from 0 with p mod 100 = target (a contents line).
int32_t help_contents_target(int32_t target);
