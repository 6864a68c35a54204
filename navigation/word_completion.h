// Complete Word: every word of the open documents that begins with the letters
// before the caret, and the names of the view's API catalogue containing them,
// offered sorted in the editing component's completion list.
#pragma once

#include <string>
#include <string_view>

namespace q32 {

class Editor;
class ViewWindow;

// The run of word characters that ends at the caret of `editor`; empty when
// completion does not apply (caret at a line start, after a non-word
// character, or after digits only).
std::string completionPrefix(const Editor* editor);

// How the documents are read. Both give the same candidates: the component's
// search (one SCI_FINDTEXT with SCFIND_WORDSTART per match, 77 bytes fetched
// per match) or one pass over each document's bytes with the component's
// rules for word starts and case.
enum class CandidateScan { Component, Direct };

// The candidate list " w1 w2 ... wn ": the words of every open document
// (each once, in view-table order) that begin, at a word start and with case
// ignored, with `prefix` and are longer than it (the prefix itself at
// `prefixStart` in `active`'s document skipped), each as it is written and
// listed once; then the catalogue heads containing `prefix`. Marks every
// record as searched.
std::string completionCandidates(std::string_view prefix, long prefixStart,
                                 const ViewWindow* active, CandidateScan scan);

// The words of a candidate list, sorted with case ignored (compareNoCase) and
// joined by single blanks, as the completion list shows them.
std::string sortedCandidates(const std::string& list);

// The command: the sorted candidates in the completion list of the active
// view, or an open list cancelled when there are none.
void completeWord();

} // namespace q32
