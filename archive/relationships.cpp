/*
 * Reads a part's relationships and picks one by type. read_relationships names the relationships
 * part and streams it into RelationshipsHandler, which appends each internal relationship to the
 * caller's vector with its target resolved against the part's folder; find_type then scans that
 * vector.
 */
#include "archive/relationships.h"

#include "archive/part_names.h"

namespace stdcheck {
namespace {

class RelationshipsHandler final : public XmlHandler {
  public:
    RelationshipsHandler(std::string base_folder, std::vector<Relationship>& found)
        : base_(std::move(base_folder)), found_(found) {}
    void start(std::string_view name, const char** attributes) override {
        if (name != "Relationship") return;
        const char* id = attribute(attributes, "Id");
        const char* type = attribute(attributes, "Type");
        const char* target = attribute(attributes, "Target");
        const char* mode = attribute(attributes, "TargetMode");
        // A relationship without Id or Target is dropped; a missing Type is kept as "".
        if (id == nullptr || target == nullptr) return;
        if (mode != nullptr && std::string_view(mode) == "External") return;
        found_.push_back({id, type ? type : "", resolve_part(base_, target)});
    }
    void end(std::string_view) override {}

  private:
    std::string base_;
    std::vector<Relationship>& found_;
};

}  // namespace

bool read_relationships(XmlArchive& archive, std::string_view part,
                        std::vector<Relationship>& found, bool required) {
    const std::string rels = part.empty() ? std::string("_rels/.rels") : relationships_of(part);
    // An absent optional part adds nothing and returns true, unless the archive had already
    // failed.
    if (!required && !archive.has(rels)) return !archive.failed();
    RelationshipsHandler handler(folder_of(part), found);
    return archive.parse(rels, handler);
}

const Relationship* find_type(const std::vector<Relationship>& all, std::string_view type_end) {
    for (const Relationship& r : all) {
        // Document order decides, so the earlier of two matches wins; the pointer dangles once the
        // vector grows.
        if (std::string_view(r.type).ends_with(type_end)) return &r;
    }
    return nullptr;
}

}  // namespace stdcheck
