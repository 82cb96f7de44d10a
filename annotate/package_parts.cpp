/*
 * Small text builders for adding a part to an Office Open XML package. They edit XML as a plain
 * string, without parsing it: putting a new child at the end of a root element, choosing a
 * relationship id not yet in use, and writing Override and Relationship elements. Values go into
 * attributes exactly as given.
 */
#include "annotate/package_parts.h"

#include "annotate/cell_xml.h"

namespace annotate {

const std::string kContentTypes = "[Content_Types].xml";

bool insert_before_end(std::string& xml, const std::string& element) {
    std::size_t end = xml.size();
    // Trailing whitespace is skipped so that the last '>' belongs to the root's end tag or its
    // empty tag.
    while (end > 0 && is_xml_space(xml[end - 1]))
        --end;
    if (end < 2 || xml[end - 1] != '>') return false;
    // For example, "<Types/>" with element E becomes "<Types>E</Types>". The name runs from just
    // after '<' to the first space, or to the '/'.
    if (xml[end - 2] == '/') {
        // An empty root: its one tag opens and closes it.
        const std::size_t open = xml.rfind('<', end - 2);
        // A '?' or '!' after '<' marks a declaration or a comment, not a root.
        if (open == std::string::npos || open + 1 >= xml.size() || xml[open + 1] == '?' ||
            xml[open + 1] == '!')
            return false;
        std::size_t name_end = open + 1;
        while (name_end < end - 2 && !is_xml_space(xml[name_end]))
            ++name_end;
        const std::string name = xml.substr(open + 1, name_end - open - 1);
        xml.replace(end - 2, 2, ">" + element + "</" + name + ">");
        return true;
    }
    // A root with content takes the element just before its last "</", which is the root's end
    // tag.
    const std::size_t close = xml.rfind("</", end);
    if (close == std::string::npos) return false;
    xml.insert(close, element);
    return true;
}

std::string unused_id(const std::string& rels, std::string_view stem) {
    // Tries stem1, stem2 and so on, and takes the first one not found as a quoted value in either
    // quote style. With "rId1" and "rId2" present and stem "rId", it returns rId3.
    for (int n = 1;; ++n) {
        const std::string id = std::string(stem) + std::to_string(n);
        if (rels.find("\"" + id + "\"") == std::string::npos &&
            rels.find("'" + id + "'") == std::string::npos)
            return id;
    }
}

std::string override_element(std::string_view part, std::string_view content_type) {
    return "<Override PartName=\"/" + std::string(part) + "\" ContentType=\"" +
           std::string(content_type) + "\"/>";
}

std::string relationship_element(std::string_view id, std::string_view type,
                                 std::string_view target) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) +
           "\" Target=\"" + std::string(target) + "\"/>";
}

}  // namespace annotate
