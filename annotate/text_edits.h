// Pieces of an XML part's text replaced in one pass, everything between them
// copied as it was: how a write-back changes a part without rewriting it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace annotate {

// text[at, at + size) becomes `with`; an insertion has size 0.
struct TextEdit {
    std::size_t at = 0;
    std::size_t size = 0;
    std::string with;
};

// `text` with `edits` made into `out`, in order of `at`; at one place what is
// inserted goes before what is replaced, insertions in the order given. False,
// `out` left empty, when two edits overlap or one runs past the end.
bool apply_edits(std::string_view text, std::vector<TextEdit> edits, std::string& out);

}  // namespace annotate
