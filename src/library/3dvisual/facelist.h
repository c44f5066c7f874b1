// The face-list walk shared by the object drawer and the shadows: one reading of the opcodes
// of a list the object reader checked, with what each opcode does left to a visitor.
#pragma once
#include <cstdint>

struct facelist_visitor {
    // The state word the branches test and the winding of the last polygon or plane.
    virtual uint32_t state() const = 0;
    virtual int32_t last_winding() const = 0;
    virtual void set_last_winding(int32_t w) = 0;
    // A polygon record: returns the address after it, or null after a fatal error.
    virtual const uint8_t* polygon(const uint8_t* rec) = 0;
    // A detail polygon record, walked only while the last winding is not negative.
    virtual bool detail(const uint8_t* rec) = 0;
    // The winding of a splitting plane's polygon of n point indices.
    virtual int32_t plane(const uint8_t* indices, int n) = 0;
    virtual bool sub_instance(uint8_t slot) = 0;

  protected:
    ~facelist_visitor() = default;
};

// Walks the list from p to its end; false after a fatal error (an unknown opcode among them).
bool facelist_walk(const uint8_t* p, facelist_visitor& v);
