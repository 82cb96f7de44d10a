// Part names inside an Office Open XML package: a part's folder, where a
// relationship's target points, and where a part's relationships are kept.
#pragma once

#include <string>
#include <string_view>

namespace stdcheck {

// The folder of a part, with its trailing slash; "" for the package's root.
std::string folder_of(std::string_view part);

// A relationship's target inside the archive: relative to the folder of the
// part that points, or from the root when it starts with "/".
std::string resolve_part(std::string_view base_folder, std::string_view target);

// The relationships part of `part`: "xl/_rels/workbook.xml.rels" for
// "xl/workbook.xml".
std::string relationships_of(std::string_view part);

}  // namespace stdcheck
