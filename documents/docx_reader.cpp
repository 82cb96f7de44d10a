// A Word document's text: a passage per paragraph and one per table row of
// its body (word/document.xml), then of its footnotes, endnotes, headers and
// footers, each of those placed by the note or the header it stands in.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archive/relationships.h"
#include "archive/xml_archive.h"

#include "documents/documents.h"
#include "documents/limits.h"
#include "documents/passage_builder.h"
#include "documents/places.h"

namespace documents {
namespace {

const std::string kBodyPart = "word/document.xml";

// One part of the document that holds text of its own, and how its passages
// are placed: the body's by paragraph and table row; a header's or footer's
// all at one place; a note's at the note they stand in.
class StoryHandler : public stdcheck::XmlHandler {
  public:
    // The body; `layout`, when given, receives where its runs stand.
    StoryHandler(PassageBuilder& builder, DocxLayout* layout)
        : builder_(builder), layout_(layout) {}
    // A header or footer, every passage at `place`.
    StoryHandler(PassageBuilder& builder, std::string place)
        : builder_(builder), place_(std::move(place)), story_(Story::kHeaderFooter) {}
    // Footnotes or endnotes: each note's passages at its place by its id;
    // a note with none is not shown (a separator) and left out.
    StoryHandler(PassageBuilder& builder, const std::map<std::string, std::string>& note_places)
        : builder_(builder), note_places_(&note_places), story_(Story::kNotes) {}

    void start(std::string_view name, const char** attributes) override {
        ++depth_;
        if (layout_ != nullptr) map_start(name);
        if (skipping_ > 0) {
            ++skipping_;
        } else if (name == "Fallback" || name == "delText" || name == "instrText") {
            // The fallback repeats the text box its choice holds; deleted
            // text and field codes are not the document's text.
            skipping_ = 1;
        } else if (story_ == Story::kNotes && depth_ == 2) {
            const char* id = stdcheck::attribute(attributes, "id", true);
            const auto place = id != nullptr ? note_places_->find(id) : note_places_->end();
            if (place == note_places_->end()) {
                skipping_ = 1;
            } else {
                place_ = place->second;
            }
        } else if (name == "t") {
            in_text_ = true;
        } else if (name == "tab" || name == "br" || name == "cr") {
            builder_.add_space();
        } else if (name == "noBreakHyphen" || name == "softHyphen") {
            // Word keeps these hyphens out of the run's text; a number typed
            // with one (Ctrl+Shift+- or Ctrl+-) has its dash there.
            if (layout_ != nullptr) builder_.set_source(offset(), false);
            builder_.add(name == "noBreakHyphen" ? "\u2011" : "\u00AD");
            builder_.set_source(-1, false);
        } else if (name == "headerReference" || name == "footerReference") {
            if (const char* id = stdcheck::attribute(attributes, "id", true))
                (name == "headerReference" ? header_ids : footer_ids).push_back(id);
        } else if (name == "footnoteReference" || name == "endnoteReference") {
            if (const char* id = stdcheck::attribute(attributes, "id", true))
                (name == "footnoteReference" ? footnote_ids : endnote_ids).push_back(id);
        } else if (name == "tbl") {
            if (tables_open_++ == 0) {
                end_paragraph();
                ++tables_;
                row_ = 0;
            }
        } else if (name == "tr" && tables_open_ == 1) {
            ++row_;
        } else if (name == "p") {
            ++paragraphs_open_;
            builder_.add_space();
        } else if (name == "tc") {
            builder_.add_space();
        }
    }

    void end(std::string_view name) override {
        if (layout_ != nullptr) map_end(name);
        if (skipping_ > 0) {
            --skipping_;
        } else if (name == "t") {
            in_text_ = false;
        } else if (name == "tbl" && tables_open_ > 0) {
            --tables_open_;
        } else if (name == "tr" && tables_open_ == 1) {
            builder_.finish(story_ == Story::kBody ? row_place(tables_, row_) : place_);
        } else if (name == "p" && paragraphs_open_ > 0) {
            // A text box's paragraphs sit inside a paragraph and join it.
            if (--paragraphs_open_ > 0)
                builder_.add_space();
            else if (tables_open_ == 0)
                end_paragraph();
        }
        --depth_;
        if (builder_.full()) halt();
    }

    void text(std::string_view utf8) override {
        if (!in_text_ || skipping_ != 0) return;
        // Expat hands a reference or a line end apart from the text around
        // it, so only text of its own length stands there byte for byte.
        if (layout_ != nullptr)
            builder_.set_source(offset(), static_cast<std::size_t>(event_size()) == utf8.size());
        builder_.add(utf8);
        builder_.set_source(-1, false);
    }

    // What the body refers to, in the order it does: its headers' and
    // footers' relationship ids, and its notes' ids.
    std::vector<std::string> header_ids;
    std::vector<std::string> footer_ids;
    std::vector<std::string> footnote_ids;
    std::vector<std::string> endnote_ids;

  private:
    enum class Story { kBody, kHeaderFooter, kNotes };

    // Runs and paragraphs as they open and close, so each character added
    // carries the run it stands in.
    void map_start(std::string_view name) {
        if (name == "p") {
            paragraph_stack_.push_back(next_paragraph_++);
        } else if (name == "r") {
            const int index = static_cast<int>(layout_->runs.size());
            layout_->runs.push_back({offset(), offset() + event_size(),
                                     paragraph_stack_.empty() ? -1 : paragraph_stack_.back()});
            run_stack_.push_back({index, depth_});
            builder_.set_run(index);
        } else if (name == "rPr" && !run_stack_.empty() && run_stack_.back().depth == depth_ - 1) {
            properties_ = {offset(), offset() + event_size()};
        }
    }
    void map_end(std::string_view name) {
        if (name == "p" && !paragraph_stack_.empty()) {
            paragraph_stack_.pop_back();
        } else if (name == "r" && !run_stack_.empty() && run_stack_.back().depth == depth_) {
            DocxRun& run = layout_->runs[static_cast<std::size_t>(run_stack_.back().index)];
            // The end of <w:r/> has no bytes of its own.
            if (event_size() > 0) run.end = offset() + event_size();
            run_stack_.pop_back();
        } else if (name == "rPr" && !run_stack_.empty() && run_stack_.back().depth == depth_ - 1) {
            DocxRun& run = layout_->runs[static_cast<std::size_t>(run_stack_.back().index)];
            run.properties_begin = properties_.first;
            // <w:rPr/> ends with its start tag.
            run.properties_end = event_size() > 0 ? offset() + event_size() : properties_.second;
        }
        builder_.set_run(run_stack_.empty() ? -1 : run_stack_.back().index);
    }
    void end_paragraph() {
        if (story_ != Story::kBody) {
            builder_.finish(place_);
        } else if (builder_.finish(paragraph_place(paragraphs_ + 1))) {
            ++paragraphs_;
        }
    }

    struct OpenRun {
        int index = 0;
        int depth = 0;
    };

    PassageBuilder& builder_;
    DocxLayout* layout_ = nullptr;
    std::string place_;
    const std::map<std::string, std::string>* note_places_ = nullptr;
    Story story_ = Story::kBody;
    std::vector<OpenRun> run_stack_;
    std::vector<int> paragraph_stack_;
    std::pair<std::int64_t, std::int64_t> properties_;  // the open rPr: begin, past its start tag
    int next_paragraph_ = 0;
    int depth_ = 0;
    int skipping_ = 0;
    bool in_text_ = false;
    int paragraphs_open_ = 0;
    int tables_open_ = 0;
    int tables_ = 0;
    int row_ = 0;
    int paragraphs_ = 0;
};

// The archive's fault as a clause about a Word document.
std::string clause_of(const stdcheck::XmlArchive& archive) {
    using stdcheck::ArchiveFault;
    switch (archive.fault()) {
        case ArchiveFault::kNotAnArchive:
            return "不是 .docx 文档";
        case ArchiveFault::kMissingPart:
            return "不是 .docx 文档（缺少 " + kBodyPart + "）";
        case ArchiveFault::kEncrypted:
            return "设有密码";
        case ArchiveFault::kDocumentType:
            return "含文档类型声明（DOCTYPE）";
        default:
            return archive.detail();
    }
}

// Each note's place by its id: the number it shows, which is the order the
// body first refers to it in.
std::map<std::string, std::string> note_places(const std::vector<std::string>& ids,
                                               std::string (*place)(int)) {
    std::map<std::string, std::string> places;
    for (const std::string& id : ids) {
        if (!places.contains(id)) places[id] = place(static_cast<int>(places.size()) + 1);
    }
    return places;
}

// The parts the body refers to by `ids` through relationships of the type
// ending in `type`, each once, in the order first referred to.
std::vector<std::string> referred_parts(const std::vector<std::string>& ids,
                                        const std::vector<stdcheck::Relationship>& rels,
                                        std::string_view type) {
    std::vector<std::string> parts;
    for (const std::string& id : ids) {
        for (const stdcheck::Relationship& r : rels) {
            if (r.id != id || !std::string_view(r.type).ends_with(type)) continue;
            if (std::find(parts.begin(), parts.end(), r.target) == parts.end())
                parts.push_back(r.target);
            break;
        }
    }
    return parts;
}

}  // namespace

Read read_docx(std::string_view bytes, DocxLayout* layout) {
    Read read;
    if (bytes.empty()) return fail(read, "空文件");
    if (stdcheck::compound_file_kind(bytes) != stdcheck::CompoundFile::kNone)
        return fail(read, "设有密码，或是 Word 97-2003 的 .doc 文档");
    stdcheck::XmlArchive archive(bytes);
    PassageBuilder builder(read);
    if (layout != nullptr) builder.track_origins(&layout->origins);
    StoryHandler body(builder, layout);
    if (!archive.parse(kBodyPart, body)) return fail(read, clause_of(archive));
    if (!read.ok()) return read;

    std::vector<stdcheck::Relationship> rels;
    if (!stdcheck::read_relationships(archive, kBodyPart, rels))
        return fail(read, clause_of(archive));
    // A part that is read into `story`; one the package lacks has nothing to read.
    const auto read_story = [&](const std::string& part, StoryHandler&& story) {
        builder.discard();
        if (!archive.has(part)) return true;
        return archive.parse(part, story) && read.ok();
    };
    const struct {
        const std::vector<std::string>& ids;
        std::string_view type;
        std::string (*place)(int);
    } notes[] = {{body.footnote_ids, "/footnotes", footnote_place},
                 {body.endnote_ids, "/endnotes", endnote_place}};
    for (const auto& kind : notes) {
        const stdcheck::Relationship* part = stdcheck::find_type(rels, kind.type);
        if (part == nullptr || kind.ids.empty()) continue;
        const std::map<std::string, std::string> places = note_places(kind.ids, kind.place);
        if (!read_story(part->target, StoryHandler(builder, places)))
            return read.ok() ? fail(read, clause_of(archive)) : read;
    }
    const struct {
        const std::vector<std::string>& ids;
        std::string_view type;
        std::string (*place)(int, int);
    } margins[] = {{body.header_ids, "/header", header_place},
                   {body.footer_ids, "/footer", footer_place}};
    for (const auto& kind : margins) {
        const std::vector<std::string> parts = referred_parts(kind.ids, rels, kind.type);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string place =
                kind.place(static_cast<int>(i) + 1, static_cast<int>(parts.size()));
            if (!read_story(parts[i], StoryHandler(builder, place)))
                return read.ok() ? fail(read, clause_of(archive)) : read;
        }
    }
    return require_text(read);
}

}  // namespace documents
