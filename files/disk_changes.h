// Files changed on disk by another program while they are open here: told
// when the editor comes back to the front, with the offer to read them again.
#pragma once

namespace q32 {

class ViewWindow;

// Every file shown in a view whose file on disk is no longer the one read
// or written here (another size, time, inode or inode change time) is named
// in a question offering to reload it; a document with unsaved changes says
// so in the question. A file that is no longer on disk is named in a
// question offering to keep it open (saving creates it anew) or to close it.
// Each change is asked about once.
void checkFilesChangedOnDisk();

// Reads the view's file again into its document, for every view of it: no
// undo history, not modified, each view near where it was. When the file
// cannot be read the document stays as it was and a "Could not open" box
// says why; false then.
bool reloadFromDisk(ViewWindow* view);

} // namespace q32
