/*
 * Pure string handling of package part names; nothing here reads the archive.
 */
#include "archive/part_names.h"

#include <algorithm>
#include <vector>

namespace stdcheck {

std::string folder_of(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    // The slash stays so a target can be appended directly: "xl/worksheets/sheet1.xml" gives
    // "xl/worksheets/".
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string resolve_part(std::string_view base_folder, std::string_view target) {
    std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                                 : std::string(base_folder) + std::string(target);
    std::vector<std::string> segments;
    std::size_t pos = 0;
    // The loop runs while pos <= size so the last segment, after the final slash, is taken too.
    // Empty and "." segments drop, and ".." pops one but never climbs above the root: "xl/" with
    // "../docProps/app.xml" gives "docProps/app.xml".
    while (pos <= joined.size()) {
        const std::size_t slash = std::min(joined.find('/', pos), joined.size());
        const std::string segment = joined.substr(pos, slash - pos);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        pos = slash + 1;
    }
    std::string path;
    for (const std::string& s : segments)
        path += (path.empty() ? "" : "/") + s;
    return path;
}

std::string relationships_of(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
    // A part at the root gets its relationships at the root too: "workbook.xml" gives
    // "_rels/workbook.xml.rels".
    return folder_of(part) + "_rels/" + std::string(name) + ".rels";
}

}  // namespace stdcheck
