/*
 * Declares the factory that gives its caller sole ownership of a Backend.
 */
#pragma once
#include <memory>

#include "platform/backend.h"

namespace platform {
std::unique_ptr<Backend> make_sdl_backend();
}
