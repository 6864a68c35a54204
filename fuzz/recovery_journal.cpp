// The recovery journal's reader over any bytes: it refuses or reads, never
// crashes; what it reads rebuilds within the text's bounds, and writing the
// records read back gives a journal that reads the same.
// fuzz-sources: files/recovery_journal.cpp
#include "files/recovery_journal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    // As the file, and as records behind a valid magic line.
    for (const std::string& input :
         {std::string(bytes), std::string(q32::kJournalMagic) + std::string(bytes)}) {
        const auto content = q32::parseJournal(input, error);
        if (!content) {
            if (error.empty())
                std::abort(); // a refusal always says why
            continue;
        }
        const std::string base(content->header.baseLength < 4096 ? content->header.baseLength : 0,
                               'b');
        const auto text = q32::rebuildText(*content, base, error);
        std::string fit;
        if (text && !q32::editsFit(*content, fit))
            std::abort(); // rebuilt although an edit does not fit
        if (text && content->editsFit && text->size() != content->endLength)
            std::abort(); // the length told is not the text's

        // Written again record by record, it reads back the same.
        std::string again = q32::journalHeaderRecord(content->header);
        const auto snapshot = q32::snapshotText(*content);
        if (snapshot)
            again += q32::journalSnapshotRecord(*snapshot);
        std::uint64_t edits = 0;
        q32::visitEdits(*content, [&](const q32::JournalEdit& edit, std::string_view bytes) {
            again += edit.insert ? q32::journalInsertRecord(edit.position, bytes)
                                 : q32::journalDeleteRecord(edit.position, edit.length);
            ++edits;
        });
        const auto reread = q32::parseJournal(again, error);
        if (!reread || reread->cut || reread->header.path != content->header.path ||
            q32::snapshotText(*reread) != snapshot || edits != content->editCount ||
            reread->editCount != content->editCount)
            std::abort();
    }
    return 0;
}
