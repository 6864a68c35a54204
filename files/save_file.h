// Writing a view's document back to disk.
#pragma once

namespace q32 {

class ViewWindow;

// Writes the view's document, first asking for a name when askName is 1.
// Returns 1 when the document was written, 0 when cancelled or failed.
int saveFile(ViewWindow* view, int askName);

// Asks about every modified view in table order and saves on Yes.
void saveAll();

} // namespace q32
