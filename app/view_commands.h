// The commands the frame passes on to the active view, each number with its
// handler in one table (view_commands.cpp).
#pragma once

namespace q32 {

class ViewWindow;

// Runs command `id` on `view`. A view that has left the table, or a number
// the table does not hold, does nothing.
void runViewCommand(ViewWindow* view, int id);

} // namespace q32
