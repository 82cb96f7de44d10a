// A part added to an Office Open XML package: known to the package by its
// content type and to the part that uses it by a relationship.
#pragma once

#include <string>
#include <string_view>

namespace annotate {

extern const std::string kContentTypes;  // "[Content_Types].xml"

// `element` put as the last child of the root of the document `xml`, whose
// root may be written empty (<Types/>); false when `xml` has no root.
bool insert_before_end(std::string& xml, const std::string& element);

// A relationship id, `stem` and a number, that the relationships part `rels`
// does not use yet.
std::string unused_id(const std::string& rels, std::string_view stem);

// The content types' override for the part `part` (no leading slash).
std::string override_element(std::string_view part, std::string_view content_type);
// A relationship from the part whose relationships `rels` holds.
std::string relationship_element(std::string_view id, std::string_view type,
                                 std::string_view target);

}  // namespace annotate
