// The whole front end built on the headless display, without its threads and without data
// files (every picture draws black); the war zones load no theatre.
#pragma once
#include <string>
#include <vector>

#include "game/menus/gameflow.h"
#include "game/menus/objects.h"
#include "library/3dvisual/world3d.h"
#include "library/config/prefs.h"
#include "library/ui/ui_fixture.h"

struct MenusTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        // The base fixture's root is destroyed and its pointer cleared, so nothing later reaches
        // the dead object.
        ui_object_destroy(root);
        root = nullptr;
        world3d_stages = world3d_stock_stages;
        // The stage table is global. Starting from the stock table and emptying just the loaders
        // keeps its other stages as they are; TearDown puts the stock table back.
        world3d_stages.terrain_load = [](const char*, const char*) {};
        for (auto* stage :
             {&world3d_stages.features_load, &world3d_stages.objects3d_load,
              &world3d_stages.gndobjs_load, &world3d_stages.stars_load, &world3d_stages.pal3d_load,
              &world3d_stages.explosions_load, &world3d_stages.smoke_load})
            *stage = [] {};
        prefs_load(nullptr);
        gameflow_set(FLOW_NONE);
        menus_create_all();
        ui_flush_layout();
    }
    void TearDown() override {
        world3d_stages = world3d_stock_stages;
        world3d_setup_ptr = nullptr;
        ui_screen_count = 0;
        UiTest::TearDown();
    }
    // Depth first: a child is compared before its own descendants, so of two objects with one name
    // the first met wins. The starting object itself is not compared.
    static ui_object* find(ui_object* under, const std::string& name) {
        for (ui_object* c = under->first_child; c; c = c->next) {
            if (name == c->name) return c;
            if (ui_object* f = find(c, name)) return f;
        }
        return nullptr;
    }
    // Calls the handler directly. A null object fails the assertion and returns from this helper
    // alone; the calling test goes on.
    static void select(ui_object* o) {
        ASSERT_NE(o, nullptr);
        event ev{EV_SELECT, 0, 0, 0, 0};
        o->handler(o, &ev);
    }
    static ui_object* shown() {
        return ui_screen_count ? ui_screen_stack[ui_screen_count - 1] : nullptr;
    }
};
