/*
 * Declares read-only spans over the frame's menu-entry and accelerator tables.
 */
#pragma once

#include "platform/accelerators.h"
#include "platform/menu_bar.h"

#include <span>

namespace q32 {

std::span<const MenuEntry> frameMenuTable();
std::span<const Accelerator> frameAcceleratorTable();

} // namespace q32
