// Word comments at the standards a design document cites. The body keeps its
// text: markers go around the runs that hold a number and a reference run
// after them; the comments part gains ours and loses our earlier ones; every
// other part is copied as it was packed.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "annotate/annotate.h"
#include "annotate/cell_xml.h"
#include "annotate/package_parts.h"
#include "annotate/text_edits.h"
#include "archive/part_names.h"
#include "archive/xml_archive.h"
#include "documents/documents.h"
#include "files/atomic_file.h"
#include "numbers/recognize.h"
#include "text/text.h"
#include "text/utf8.h"

namespace annotate {
namespace {

using stdcheck::XmlArchive;
using stdcheck::XmlHandler;

const std::string kDocument = "word/document.xml";
const std::string kAuthor = kDocxCommentAuthor;
constexpr char kCommentsRelationship[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
constexpr char kCommentsContentType[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
constexpr char kMainNamespace[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
// Other citations a comment names before it counts the rest.
constexpr std::size_t kMaxSeeAlso = 10;
// The largest annotation id we give or look at: Word and LibreOffice read
// ids as signed 32-bit numbers.
constexpr long long kLargestId = std::numeric_limits<std::int32_t>::max();

Result failed(std::string why) {
    return {false, std::move(why)};
}

// What stopped the archive, said of a Word document.
std::string document_fault(const XmlArchive& archive) {
    using stdcheck::ArchiveFault;
    switch (archive.fault()) {
        case ArchiveFault::kNotAnArchive:
        case ArchiveFault::kEmpty:
            return "不是 .docx 文档（已损坏、不完整或已加密）";
        case ArchiveFault::kMissingPart:
            return "不是 .docx 文档（缺少 " + archive.failed_part() + "）";
        case ArchiveFault::kEncrypted:
            return "文档有密码保护";
        case ArchiveFault::kTooLarge:
            return "文档解压后太大";
        default:
            return "文档已损坏：" + archive.detail();
    }
}

// The namespace prefix, with its colon, of the element whose tag starts at
// `at` in `xml`; "" when it has none.
std::string prefix_at(std::string_view xml, std::int64_t at) {
    std::size_t i = static_cast<std::size_t>(at) + 1;
    const std::size_t start = i;
    while (i < xml.size() && !is_xml_space(xml[i]) && xml[i] != '>' && xml[i] != '/' &&
           xml[i] != ':')
        ++i;
    if (i < xml.size() && xml[i] == ':') return std::string(xml.substr(start, i - start + 1));
    return {};
}

// Whether the part is UTF-8, as everything written into it is.
bool is_utf8_part(std::string_view xml) {
    if (xml.starts_with("\xFF\xFE") || xml.starts_with("\xFE\xFF")) return false;
    if (!xml.starts_with("<?xml")) return true;
    const std::string_view declaration = xml.substr(0, xml.find("?>"));
    const std::optional<TagAttribute> encoding = find_tag_attribute(declaration, "encoding");
    if (!encoding) return true;
    return text::same_ignoring_case(encoding->value, "UTF-8") ||
           text::same_ignoring_case(encoding->value, "UTF8");
}

// An annotation id as the document writes it, 0 to kLargestId; nullopt for
// any other text or number, which no id of ours can equal.
std::optional<long long> annotation_id(const char* s) {
    if (s == nullptr) return std::nullopt;
    long long n = 0;
    const std::string_view v(s);
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < 0 || n > kLargestId)
        return std::nullopt;
    return n;
}

// `count` ids none of `taken` holds, all within 0 to kLargestId: after the
// highest taken where they fit, else the lowest free ones; fewer when the
// range has not that many left.
std::vector<long long> free_ids(const std::set<long long>& taken, std::size_t count) {
    std::vector<long long> ids;
    long long next = taken.empty() ? 0 : *taken.rbegin() + 1;
    if (kLargestId - next + 1 < static_cast<long long>(count)) next = 0;
    for (; ids.size() < count && next <= kLargestId; ++next) {
        if (taken.count(next) == 0) ids.push_back(next);
    }
    return ids;
}

// The edit that drops [begin, end) of a part.
TextEdit dropped(std::int64_t begin, std::int64_t end) {
    return {static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin), {}};
}

// An element's whole extent while its part is parsed: from its start tag to
// past its end tag.
struct OpenElement {
    std::int64_t begin = 0;
    std::int64_t start_end = 0;  // past the start tag
    int depth = 0;
};

// The comments part: its root's prefix and end, the ids it uses, and our
// earlier comments (by author) to drop.
class CommentsScan : public XmlHandler {
  public:
    explicit CommentsScan(std::string_view author) : author_(author) {}

    void start(std::string_view name, const char** attributes) override {
        ++depth_;
        if (depth_ == 1) {
            root_begin = offset();
            root_name = name;
        }
        if (depth_ == 2 && name == "comment") {
            const std::optional<long long> id =
                annotation_id(stdcheck::attribute(attributes, "id", true));
            if (id) taken.insert(*id);
            const char* author = stdcheck::attribute(attributes, "author", true);
            if (id && author != nullptr && author == author_) {
                ours.insert(*id);
                open_ = {offset(), offset() + event_size(), depth_};
                in_ours_ = true;
            }
        }
    }
    void end(std::string_view) override {
        if (in_ours_ && depth_ == open_.depth) {
            const std::int64_t end = event_size() > 0 ? offset() + event_size() : open_.start_end;
            drops.push_back(dropped(open_.begin, end));
            in_ours_ = false;
        }
        --depth_;
    }

    std::int64_t root_begin = 0;
    std::string root_name;
    std::set<long long> taken;
    std::set<long long> ours;
    std::vector<TextEdit> drops;

  private:
    std::string author_;
    int depth_ = 0;
    OpenElement open_;
    bool in_ours_ = false;
};

// The body: its root's prefix, the ids its elements use (comment ids are
// kept apart from the others' all the same), and the markers and reference
// runs of the comments being dropped.
class BodyScan : public XmlHandler {
  public:
    explicit BodyScan(const std::set<long long>& dropped) : dropped_(dropped) {}

    void start(std::string_view name, const char** attributes) override {
        ++depth_;
        if (depth_ == 1) root_begin = offset();
        const std::optional<long long> id =
            annotation_id(stdcheck::attribute(attributes, "id", true));
        if (id) taken.insert(*id);
        const bool dropped = id && dropped_.count(*id) != 0 &&
                             (name == "commentRangeStart" || name == "commentRangeEnd" ||
                              name == "commentReference");
        if (!runs_.empty() && depth_ == runs_.back().element.depth + 1 && name != "rPr" && !dropped)
            runs_.back().holds_more = true;
        if (name == "r") {
            runs_.push_back({{offset(), offset() + event_size(), depth_}});
        } else if (dropped) {
            marker_ = {offset(), offset() + event_size(), depth_};
            in_marker_ = true;
            if (name == "commentReference" && !runs_.empty() &&
                depth_ == runs_.back().element.depth + 1)
                runs_.back().holds_dropped = true;
        }
    }
    void end(std::string_view name) override {
        const std::int64_t end_of = event_size() > 0 ? offset() + event_size() : -1;
        if (in_marker_ && depth_ == marker_.depth) {
            const TextEdit drop = dropped(marker_.begin, end_of >= 0 ? end_of : marker_.start_end);
            in_marker_ = false;
            if (!runs_.empty() && runs_.back().holds_dropped && name == "commentReference") {
                runs_.back().reference = drop;
            } else {
                drops.push_back(drop);
            }
        }
        if (name == "r" && !runs_.empty() && depth_ == runs_.back().element.depth) {
            const Run& run = runs_.back();
            if (run.holds_dropped) {
                // A run made to hold our reference goes with it; a run the
                // writer gave more keeps the rest.
                if (run.holds_more)
                    drops.push_back(run.reference);
                else
                    drops.push_back(
                        dropped(run.element.begin, end_of >= 0 ? end_of : run.element.start_end));
            }
            runs_.pop_back();
        }
        --depth_;
    }

    std::int64_t root_begin = 0;
    std::set<long long> taken;
    std::vector<TextEdit> drops;

  private:
    struct Run {
        OpenElement element;
        bool holds_dropped = false;
        bool holds_more = false;
        TextEdit reference{};
    };
    const std::set<long long>& dropped_;
    std::vector<Run> runs_;
    OpenElement marker_;
    bool in_marker_ = false;
    int depth_ = 0;
};

// The document's relationships: where its comments part is, if anywhere. A
// comments relationship to something outside the package is no part to
// write into: ours goes beside it, before it, since LibreOffice reads only
// the first and refuses the document when that is outside.
class RelationshipsScan : public XmlHandler {
  public:
    void start(std::string_view name, const char** attributes) override {
        if (name != "Relationship") return;
        const char* type = stdcheck::attribute(attributes, "Type");
        const char* target = stdcheck::attribute(attributes, "Target");
        const char* mode = stdcheck::attribute(attributes, "TargetMode");
        if (type == nullptr || target == nullptr || std::string_view(type) != kCommentsRelationship)
            return;
        if (mode == nullptr || std::string_view(mode) == "Internal") {
            if (comments.empty()) comments = stdcheck::resolve_part("word/", target);
        } else if (!outside_at) {
            outside_at = offset();
        }
    }
    void end(std::string_view) override {}

    std::string comments;  // the part's name in the archive; "" for none
    // Where the first comments relationship to outside the package starts.
    std::optional<std::int64_t> outside_at;
};

// The content types: whether a part already has its override.
class ContentTypesScan : public XmlHandler {
  public:
    explicit ContentTypesScan(std::string part) : part_("/" + std::move(part)) {}
    void start(std::string_view name, const char** attributes) override {
        if (name != "Override") return;
        const char* part = stdcheck::attribute(attributes, "PartName");
        // Part names are compared without regard to case.
        found = found || (part != nullptr && text::same_ignoring_case(part, part_));
    }
    void end(std::string_view) override {}

    bool found = false;

  private:
    std::string part_;
};

// One citation of a standard: its place and, when a comment can be marked
// around it, where its number stands.
struct Citation {
    std::string place;
    // In the body's runs (not in a header or a footnote), and in ones that
    // take comment marks (not an equation's).
    bool in_body = false;
    bool markable = false;
    int first_run = 0;
    int last_run = 0;
    // The number's bytes in the body: its first character's and past its last's.
    std::int64_t from = 0;
    std::int64_t to = 0;
    // Whether its first run holds text before it, its last run text after
    // it: the run is then split there, so the marks are on the number alone.
    bool text_before = false;
    bool text_after = false;
};

// The standards a document's comments are for, each once, by edition: each
// note's key, and the note that stands for its standard.
struct Standards {
    std::map<std::string, std::string> key_of;                       // a note's number -> its key
    std::map<std::string, const std::vector<std::string>*> note_of;  // key -> the note's lines
};

Standards standards_of(const std::map<std::string, std::vector<std::string>>& notes) {
    Standards s;
    for (const auto& [number, lines] : notes) {
        const std::optional<numbers::StandardNumber> n = numbers::parse_standard_number(number);
        const std::string key = n ? numbers::edition_key(*n) : number;
        s.key_of[number] = key;
        s.note_of.try_emplace(key, &lines);  // forms of one standard: the first note stands
    }
    return s;
}

// Past the character whose first byte is at `at` in `xml`: a reference to
// it, the element standing for it, a line end or the character itself.
std::int64_t character_end(std::string_view xml, std::int64_t at) {
    const auto i = static_cast<std::size_t>(at);
    if (i >= xml.size()) return at;
    std::size_t end = i + 1;
    if (xml[i] == '&' || xml[i] == '<') {
        end = xml.find(xml[i] == '&' ? ';' : '>', i);
        end = end == std::string_view::npos ? xml.size() : end + 1;
    } else if (xml[i] == '\r' && i + 1 < xml.size() && xml[i + 1] == '\n') {
        end = i + 2;
    } else {
        const auto c = static_cast<unsigned char>(xml[i]);
        end = i + (c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1);
    }
    return static_cast<std::int64_t>(std::min(end, xml.size()));
}

// Every citation of each standard `standards` has a note for, by key, in
// document order. A number in an equation (m:r) is left unmarked: its runs
// take no comment marks.
std::map<std::string, std::vector<Citation>> find_citations(const documents::Read& read,
                                                            const documents::DocxLayout& layout,
                                                            std::string_view body,
                                                            const std::string& prefix,
                                                            const Standards& standards) {
    const auto run_at = [&](int run) -> const documents::DocxRun& {
        return layout.runs[static_cast<std::size_t>(run)];
    };
    const auto wordprocessing = [&](int run) {
        return prefix_at(body, run_at(run).begin) == prefix;
    };
    std::map<std::string, std::vector<Citation>> citations;
    for (std::size_t i = 0; i < read.passages.size() && i < layout.origins.size(); ++i) {
        const std::vector<documents::DocxOrigin>& origins = layout.origins[i];
        for (const numbers::StandardNumber& n : numbers::recognize(read.passages[i].text)) {
            if (!n.cut_by.empty()) continue;
            const std::string key = numbers::edition_key(n);
            if (!standards.note_of.contains(key)) continue;
            Citation c{read.passages[i].place};
            std::size_t first = origins.size();
            std::size_t last = origins.size();
            for (std::size_t b = n.begin; b < n.end && b < origins.size(); ++b) {
                const int run = origins[b].run;
                if (run < 0) continue;
                if (first == origins.size()) first = b;
                // A number that runs on into a text box is marked in the
                // paragraph it starts in.
                if (run_at(run).paragraph == run_at(origins[first].run).paragraph) last = b;
            }
            c.in_body = first < origins.size();
            if (c.in_body && origins[first].at >= 0 && origins[last].at >= 0) {
                c.first_run = origins[first].run;
                c.last_run = origins[last].run;
                c.markable = wordprocessing(c.first_run) && wordprocessing(c.last_run);
                c.from = origins[first].at;
                c.to = character_end(body, origins[last].at);
                for (std::size_t b = 0; b < first; ++b)
                    c.text_before = c.text_before || origins[b].run == c.first_run;
                for (std::size_t b = last + 1; b < origins.size(); ++b)
                    c.text_after = c.text_after || origins[b].run == c.last_run;
            }
            citations[key].push_back(std::move(c));
        }
    }
    return citations;
}

// The places of a standard's citations but the one commented, for its
// comment: "第5段、表1 第2行、页眉".
std::string see_also(const std::vector<Citation>& citations, const Citation& commented) {
    std::vector<std::string> places;
    for (const Citation& c : citations) {
        if (c.place != commented.place &&
            std::find(places.begin(), places.end(), c.place) == places.end())
            places.push_back(c.place);
    }
    std::string line;
    for (std::size_t i = 0; i < places.size() && i < kMaxSeeAlso; ++i)
        line += (i > 0 ? "、" : "") + places[i];
    if (places.size() > kMaxSeeAlso) line += " 等 " + std::to_string(places.size()) + " 处";
    return line;
}

// The edits that put `mark` at byte `at` of the body, inside a run whose
// properties are `properties`: the run is closed there and opened again
// after the mark with the same properties, its text kept. Inside a text
// element that too is closed and opened again, both halves keeping their
// spaces; `preserved` holds the text elements already told to.
void split_run_at(std::string_view body, std::int64_t at, const std::string& w,
                  std::string_view properties, const std::string& mark,
                  std::set<std::size_t>& preserved, std::vector<TextEdit>& edits) {
    const auto i = static_cast<std::size_t>(at);
    if (body[i] == '<') {
        edits.push_back({i, 0, "</" + w + "r>" + mark + "<" + w + "r>" + std::string(properties)});
        return;
    }
    // Text holds no '<': the last one before it opens its text element.
    const std::size_t open = body.rfind('<', i);
    const std::size_t close = body.find('>', open);
    const std::string t = prefix_at(body, static_cast<std::int64_t>(open)) + "t";
    const std::string_view tag = body.substr(open, close + 1 - open);
    if (!find_tag_attribute(tag, "xml:space") && preserved.insert(close).second)
        edits.push_back({close, 0, " xml:space=\"preserve\""});
    edits.push_back({i, 0,
                     "</" + t + "></" + w + "r>" + mark + "<" + w + "r>" + std::string(properties) +
                         "<" + t + " xml:space=\"preserve\">"});
}

// Text as Word's character data: XML cannot carry most control characters,
// and Word has no escape for them; a tab or line break becomes a space.
std::string word_text(std::string_view utf8) {
    const std::string s = text::valid_utf8(utf8);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '\t' || c == '\n' || c == '\r') {
            out += ' ';
        } else if (c < 0x20 || c == 0x7F) {
            continue;
        } else if (c == 0xEF && i + 2 < s.size() && s[i + 1] == '\xBF' &&
                   (s[i + 2] == '\xBE' || s[i + 2] == '\xBF')) {
            i += 2;  // U+FFFE, U+FFFF: no XML character
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string text_run(const std::string& w, const std::string& utf8) {
    return "<" + w + "r><" + w + "t xml:space=\"preserve\">" + word_text(utf8) + "</" + w + "t></" +
           w + "r>";
}

std::string comment_element(const std::string& w, long long id, const DocxComments& comments,
                            const std::vector<std::string>& lines) {
    std::string xml = "<" + w + "comment " + w + "id=\"" + std::to_string(id) + "\" " + w +
                      "author=\"" + word_text(kAuthor) + "\"";
    if (!comments.date.empty()) xml += " " + w + "date=\"" + word_text(comments.date) + "\"";
    xml += ">";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        xml += "<" + w + "p>";
        if (i == 0) xml += "<" + w + "r><" + w + "annotationRef/></" + w + "r>";
        xml += text_run(w, lines[i]) + "</" + w + "p>";
    }
    if (lines.empty())
        xml += "<" + w + "p><" + w + "r><" + w + "annotationRef/></" + w + "r></" + w + "p>";
    return xml + "</" + w + "comment>";
}

// The body as the write needs it: read, checked and scanned into `scan`.
struct DocxBody {
    std::string error;
    std::string xml;
    std::string prefix;  // its elements' namespace prefix, with the colon
};

DocxBody read_body(XmlArchive& archive, BodyScan& scan) {
    DocxBody body;
    if (archive.failed() || !archive.read(kDocument, body.xml)) {
        body.error = document_fault(archive);
        return body;
    }
    if (!is_utf8_part(body.xml)) {
        body.error = "文档正文不是 UTF-8 编码，无法加批注";
        return body;
    }
    if (!archive.parse(kDocument, scan)) {
        body.error = document_fault(archive);
        return body;
    }
    body.prefix = prefix_at(body.xml, scan.root_begin);
    if (body.prefix.empty()) body.error = "文档正文没有用 w: 前缀写成，无法加批注";
    return body;
}

}  // namespace

// The text itself was read when the list was; only the package's fitness is
// checked here.
Result check_docx(std::string_view docx_bytes) {
    XmlArchive archive(docx_bytes);
    const std::set<long long> none;
    BodyScan scan(none);
    const DocxBody body = read_body(archive, scan);
    if (!body.error.empty()) return failed(body.error);
    return {true, {}};
}

Result annotate_docx(std::string_view docx_bytes, const DocxComments& comments,
                     const std::string& out_path) {
    XmlArchive archive(docx_bytes, stdcheck::ArchiveUse::kRewrite);
    const std::string rels_part = stdcheck::relationships_of(kDocument);
    std::string rels;
    RelationshipsScan relationships;
    const bool has_rels = archive.has(rels_part);
    if (has_rels && (!archive.read(rels_part, rels) || !archive.parse(rels_part, relationships)))
        return failed(document_fault(archive));
    std::string comments_part =
        relationships.comments.empty() ? "word/comments.xml" : relationships.comments;
    const bool related = !relationships.comments.empty();

    // Our earlier comments, by author, go: they are written again from this check.
    CommentsScan earlier(kAuthor);
    std::string comments_xml;
    const bool has_comments = archive.has(comments_part);
    if (has_comments) {
        if (!archive.read(comments_part, comments_xml) || !archive.parse(comments_part, earlier))
            return failed(document_fault(archive));
        if (!is_utf8_part(comments_xml)) return failed("文档的批注不是 UTF-8 编码，无法加批注");
    }
    BodyScan body(earlier.ours);
    const DocxBody read = read_body(archive, body);
    if (!read.error.empty()) return failed(read.error);
    documents::DocxLayout layout;
    const documents::Read text = documents::read_docx(docx_bytes, &layout);
    // A document without words has nothing to comment, and is still handed back.
    if (!text.ok() && !layout.origins.empty()) return failed("文档读不了：" + text.error);

    const Standards standards = standards_of(comments.notes);
    const std::map<std::string, std::vector<Citation>> citations =
        find_citations(text, layout, read.xml, read.prefix, standards);
    // Each standard's comment goes on its first citation that can take one,
    // the comments in document order.
    std::vector<std::pair<const Citation*, const std::string*>> commented;  // citation, key
    std::size_t outside = 0;  // standards cited only where Word has no comments
    std::size_t missed = 0;   // and those the body holds in no run of its text
    for (const auto& [key, note] : standards.note_of) {
        const auto found = citations.find(key);
        const std::vector<Citation> none;
        const std::vector<Citation>& all = found != citations.end() ? found->second : none;
        const auto markable =
            std::find_if(all.begin(), all.end(), [](const Citation& c) { return c.markable; });
        if (markable != all.end()) {
            commented.emplace_back(&*markable, &key);
        } else if (!all.empty() && std::none_of(all.begin(), all.end(),
                                                [](const Citation& c) { return c.in_body; })) {
            ++outside;
        } else {
            ++missed;
        }
    }
    std::sort(commented.begin(), commented.end(),
              [](const auto& a, const auto& b) { return a.first->from < b.first->from; });
    std::set<long long> taken = body.taken;
    taken.insert(earlier.taken.begin(), earlier.taken.end());
    const std::vector<long long> ids = free_ids(taken, commented.size());
    if (ids.size() < commented.size()) return failed("文档的批注编号已用尽，无法再加批注");
    const std::string& w = read.prefix;
    std::vector<TextEdit> body_edits = body.drops;
    std::string added;
    const std::string comment_prefix =
        has_comments ? prefix_at(comments_xml, earlier.root_begin) : std::string("w:");
    if (has_comments && comment_prefix.empty())
        return failed("文档的批注没有用 w: 前缀写成，无法加批注");
    std::set<std::size_t> preserved;
    for (std::size_t k = 0; k < commented.size(); ++k) {
        const Citation& first = *commented[k].first;
        std::vector<std::string> text = *standards.note_of.at(*commented[k].second);
        if (const std::string also = see_also(citations.at(*commented[k].second), first);
            !also.empty())
            text.push_back("另见：" + also);
        const long long id = ids[k];
        const std::string id_attribute = w + "id=\"" + std::to_string(id) + "\"";
        const std::string start = "<" + w + "commentRangeStart " + id_attribute + "/>";
        const std::string end = "<" + w + "commentRangeEnd " + id_attribute + "/><" + w + "r><" +
                                w + "commentReference " + id_attribute + "/></" + w + "r>";
        const documents::DocxRun& from = layout.runs[static_cast<std::size_t>(first.first_run)];
        const documents::DocxRun& to = layout.runs[static_cast<std::size_t>(first.last_run)];
        const auto properties = [&](const documents::DocxRun& run) {
            return std::string_view(read.xml).substr(
                static_cast<std::size_t>(run.properties_begin),
                static_cast<std::size_t>(run.properties_end - run.properties_begin));
        };
        if (first.text_before) {
            split_run_at(read.xml, first.from, w, properties(from), start, preserved, body_edits);
        } else {
            body_edits.push_back({static_cast<std::size_t>(from.begin), 0, start});
        }
        if (first.text_after) {
            split_run_at(read.xml, first.to, w, properties(to), end, preserved, body_edits);
        } else {
            body_edits.push_back({static_cast<std::size_t>(to.end), 0, end});
        }
        added += comment_element(comment_prefix, id, comments, text);
    }

    std::string body_xml;
    if (!apply_edits(read.xml, std::move(body_edits), body_xml))
        return failed("文档正文的结构无法加批注");
    std::vector<XmlArchive::NewPart> parts{{kDocument, body_xml}};
    std::string content_types;
    if (has_comments) {
        std::string kept;
        if (!apply_edits(comments_xml, earlier.drops, kept) || !insert_before_end(kept, added))
            return failed("文档的批注已损坏");
        comments_xml = std::move(kept);
        parts.push_back({comments_part, comments_xml});
    } else if (!added.empty()) {
        comments_xml = std::string(kDeclaration) + "<w:comments xmlns:w=\"" + kMainNamespace +
                       "\">" + added + "</w:comments>";
        parts.push_back({comments_part, comments_xml, true});
    }
    if (!added.empty() || has_comments) {
        // The comments part is known to the package and to the body.
        if (!related) {
            if (!has_rels)
                rels = std::string(kDeclaration) + "<Relationships xmlns=\"" +
                       kRelationshipsNamespace + "\"></Relationships>";
            const std::string target =
                comments_part.starts_with("word/") ? comments_part.substr(5) : "/" + comments_part;
            const std::string ours =
                relationship_element(unused_id(rels, "rIdComments"), kCommentsRelationship, target);
            if (relationships.outside_at) {
                rels.insert(static_cast<std::size_t>(*relationships.outside_at), ours);
            } else if (!insert_before_end(rels, ours)) {
                return failed("文档的关系部件已损坏");
            }
            parts.push_back({rels_part, rels, !has_rels});
        }
        ContentTypesScan types(comments_part);
        if (!archive.read(kContentTypes, content_types) || !archive.parse(kContentTypes, types))
            return failed(document_fault(archive));
        if (!types.found) {
            if (!insert_before_end(content_types,
                                   override_element(comments_part, kCommentsContentType)))
                return failed("文档的内容类型部件已损坏");
            parts.push_back({kContentTypes, content_types});
        }
    }
    std::string packed;
    if (!archive.rewrite(parts, packed)) return failed(document_fault(archive));
    if (std::string write_error = stdcheck::write_file_whole(out_path, packed);
        !write_error.empty())
        return failed(std::move(write_error));
    std::string note = "已加 " + std::to_string(commented.size()) + " 条批注";
    if (outside > 0)
        note += "；" + std::to_string(outside) +
                " 个编号只在页眉、页脚或脚注里，Word 不能在那里加批注，未加批注";
    if (missed > 0)
        note += "；" + std::to_string(missed) + " 个编号在正文里找不到（跨段或在公式里），未加批注";
    return {true, note};
}

}  // namespace annotate
