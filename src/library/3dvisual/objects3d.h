// 3D object definitions: the object and texture files and object drawing.
#pragma once
#include <cstdint>

#include "library/3dvisual/view3d.h"
#include "library/graphics/poly.h"

struct object_instance;

enum : int32_t { OBJ_ROTATABLE = 0, OBJ_WORLD_ALIGNED = 1 };
// OBJ_MAP_SYMBOL: shown on the plan-view map (as its map outline when it has one).
enum : int32_t {
    OBJ_CASTS_SHADOW = 1,
    OBJ_RECEIVES_SHADOW = 2,
    OBJ_COLLIDABLE = 4,
    OBJ_MAP_SYMBOL = 8
};
// A map outline holds at most this many polygons of at most this many points.
constexpr int OBJ_MAP_POLYGONS = 64;
constexpr int OBJ_MAP_POINTS = 64;
// The game data word holding the object number of the damaged form; -1 when there is none.
constexpr int OBJ_GAME_NEXT_STATE = 7;
constexpr int OBJ_MAX_POINTS = 256;
constexpr int OBJ_MAX_NORMALS = 256;
// Sub-objects nest at most this many levels below the top-level instance.
constexpr int OBJ_MAX_NESTING = 5;
// The markings swap reaches texture 206.
constexpr int OBJ_MIN_TEXTURES = 207;

struct sub_object_entry {
    int32_t object;  // 0: taken from the creator's variable list
    viewpoint place;
};

// One definition, decoded and checked at load. The face list stays bytecode inside the file
// image; every offset in it was checked by the loader.
struct object_3d {
    int32_t number;
    int32_t kind;
    int32_t lod_distance;  // -1: last of its chain
    int32_t lod_next;
    int32_t min_x, max_x, min_y, max_y, min_z, max_z;  // max_z 0: flat on the ground
    int32_t radius, height;
    char name[16];
    char long_name[64];
    int32_t flags;
    int32_t game[8];
    int32_t sub_count;
    const sub_object_entry* subs;  // null when none
    // Bounds corners and points: rotatable objects in object units (x 16 = world units);
    // world-aligned objects as their six packed bytes (coarse x, y, z, fine x, y, z).
    bool has_bounds;
    int16_t bounds[8][3];
    uint8_t bounds_packed[8][6];
    int32_t point_count;
    const int16_t* points;         // 3 per point, rotatable
    const uint8_t* points_packed;  // 6 per point, world-aligned
    int32_t normal_count, face_normal_count;
    const int8_t* normals;  // 3 per normal
    int32_t* light_table;   // world-aligned: one value per normal
    const uint8_t* faces;   // face list, null when none
    // The plan-view map outline (the block at 0x40), checked: int16 polygon count, then per
    // polygon an int16 point count and int16 (x, y) pairs in object units. Null when none.
    const uint8_t* map_outline;
};

extern object_3d** objects3d_table;  // by object number, null for absent numbers
extern int32_t objects3d_count;
extern int32_t objects3d_max_height;
// Texture table: at least OBJ_MIN_TEXTURES entries, null for absent numbers.
extern poly_texture** objects3d_textures;
extern int32_t objects3d_texture_count;

// Loads "3DDATA\3DOBJS.BIN" and "3DDATA\OBJTEXT.BIN" once per run.
void objects3d_load();
// Checks and installs the two file images (the caller's buffers, kept for the run). Returns
// false after a fatal error naming the first fault.
bool objects3d_install(uint8_t* objects, int32_t objects_size, uint8_t* textures,
                       int32_t textures_size);
void objects3d_unload();
// The definition of an object number, or null when there is none.
const object_3d* objects3d_get(int32_t number);
void objects3d_relight();

void object_draw(object_instance* inst);

// Object stack: five levels of saved drawing state. Both return false after their fatal error.
bool objstack_push();
bool objstack_pop();
int objstack_depth();
