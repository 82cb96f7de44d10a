// A Word document's body: a passage per paragraph and one per table row,
// from word/document.xml.
#include <string>
#include <vector>

#include "archive/xml_archive.h"

#include "documents/documents.h"
#include "documents/limits.h"
#include "documents/passage_builder.h"
#include "documents/places.h"

namespace documents {
namespace {

const std::string kBodyPart = "word/document.xml";

class BodyHandler : public stdcheck::XmlHandler {
  public:
    BodyHandler(Read& read, DocxLayout* layout) : builder_(read), layout_(layout) {
        if (layout_ != nullptr) builder_.track_origins(&layout_->origins);
    }

    void start(std::string_view name, const char**) override {
        if (layout_ != nullptr) map_start(name);
        if (skipping_ > 0) {
            ++skipping_;
        } else if (name == "Fallback" || name == "delText" || name == "instrText") {
            // The fallback repeats the text box its choice holds; deleted
            // text and field codes are not the document's text.
            skipping_ = 1;
        } else if (name == "t") {
            in_text_ = true;
        } else if (name == "tab" || name == "br" || name == "cr") {
            builder_.add_space();
        } else if (name == "noBreakHyphen" || name == "softHyphen") {
            // Word keeps these hyphens out of the run's text; a number typed
            // with one (Ctrl+Shift+- or Ctrl+-) has its dash there.
            builder_.add(name == "noBreakHyphen" ? "\u2011" : "\u00AD");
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
            builder_.finish(row_place(tables_, row_));
        } else if (name == "p" && paragraphs_open_ > 0) {
            // A text box's paragraphs sit inside a paragraph and join it.
            if (--paragraphs_open_ > 0)
                builder_.add_space();
            else if (tables_open_ == 0)
                end_paragraph();
        }
        if (builder_.full()) halt();
    }

    void text(std::string_view utf8) override {
        if (in_text_ && skipping_ == 0) builder_.add(utf8);
    }

  private:
    // Runs and paragraphs as they open and close, so each character added
    // carries the run it stands in.
    void map_start(std::string_view name) {
        if (name == "p") {
            paragraph_stack_.push_back(next_paragraph_++);
        } else if (name == "r") {
            const int index = static_cast<int>(layout_->runs.size());
            layout_->runs.push_back({offset(), offset() + event_size(),
                                     paragraph_stack_.empty() ? -1 : paragraph_stack_.back()});
            run_stack_.push_back(index);
            builder_.set_origin(index);
        }
    }
    void map_end(std::string_view name) {
        if (name == "p" && !paragraph_stack_.empty()) {
            paragraph_stack_.pop_back();
        } else if (name == "r" && !run_stack_.empty()) {
            DocxRun& run = layout_->runs[static_cast<std::size_t>(run_stack_.back())];
            // The end of <w:r/> has no bytes of its own.
            if (event_size() > 0) run.end = offset() + event_size();
            run_stack_.pop_back();
        }
        builder_.set_origin(run_stack_.empty() ? -1 : run_stack_.back());
    }

    void end_paragraph() {
        if (builder_.finish(paragraph_place(paragraphs_ + 1))) ++paragraphs_;
    }

    PassageBuilder builder_;
    DocxLayout* layout_;
    std::vector<int> run_stack_;
    std::vector<int> paragraph_stack_;
    int next_paragraph_ = 0;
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

}  // namespace

Read read_docx(std::string_view bytes, DocxLayout* layout) {
    Read read;
    if (bytes.empty()) return fail(read, "空文件");
    if (stdcheck::compound_file_kind(bytes) != stdcheck::CompoundFile::kNone)
        return fail(read, "设有密码，或是 Word 97-2003 的 .doc 文档");
    stdcheck::XmlArchive archive(bytes);
    BodyHandler body(read, layout);
    if (!archive.parse(kBodyPart, body)) return fail(read, clause_of(archive));
    return require_text(read);
}

}  // namespace documents
