// A part's relationships as its .rels part lists them: the parts inside the
// package it points to, by id and type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/xml_archive.h"

namespace stdcheck {

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // resolved to a path inside the archive
};

// The relationships of `part` ("" for the package's own), those to outside
// the package left out, appended to `found`. A part without a relationships
// part has none, unless they are `required`. False when the archive fails
// reading them: see its fault().
bool read_relationships(XmlArchive& archive, std::string_view part,
                        std::vector<Relationship>& found, bool required = false);

// The first relationship whose type ends in `type_end` ("/styles"); nullptr
// when there is none.
const Relationship* find_type(const std::vector<Relationship>& all, std::string_view type_end);

}  // namespace stdcheck
