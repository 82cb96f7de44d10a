// Where an annotation's titles go and whether it fits its file: the checks
// both writers make before they touch anything.
#pragma once

#include <string>

#include "annotate/annotate.h"

namespace annotate {

struct Layout {
    int titles_row = 0;  // 1-based; 0: the titles are not written
    std::string note;    // for the result of a success
    std::string error;   // nonempty: the annotation cannot be written
};

// `last_row`: the highest row (sheet) or record (table) the file can take;
// `unit`: "row" or "record", for messages.
Layout lay_out(const Annotation& annotation, int last_row, const std::string& unit);

}  // namespace annotate
