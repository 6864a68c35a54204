// Files changed on disk by another program while they are open here: told
// when the editor comes back to the front, with the offer to read them again.
#pragma once

namespace q32 {

class ViewWindow;

// Every file shown in a view whose file on disk is no longer the one read
// or written here (another size, time or inode) is named in a question
// offering to reload it; a document with unsaved changes says so in the
// question. Each change is asked about once; a file that is gone is left
// alone (saving writes it again).
void checkFilesChangedOnDisk();

// Reads the view's file again into its document, for every view of it: no
// undo history, not modified, each view near where it was. When the file
// cannot be read the document stays as it was and a "Could not open" box
// says why; false then.
bool reloadFromDisk(ViewWindow* view);

} // namespace q32
