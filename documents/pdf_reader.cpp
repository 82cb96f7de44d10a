// A PDF's text through poppler, page by page, a passage per line.
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>

#include "documents/documents.h"
#include "documents/passage_builder.h"
#include "documents/places.h"

namespace documents {
namespace {

constexpr std::string_view kPdfMagic = "%PDF-";

// poppler writes its complaints about damaged files to stderr, where they
// would garble the terminal; what matters reaches the caller as a clause.
void quiet(const std::string&, void*) {}

void silence_poppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(quiet, nullptr); });
}

// Files each line of a page's text as a passage.
void add_lines(const poppler::byte_array& utf8, int page, PassageBuilder& builder) {
    const std::string_view all(utf8.data(), utf8.size());
    std::size_t start = 0;
    while (start <= all.size() && !builder.full()) {
        std::size_t end = all.find_first_of("\n\f", start);
        if (end == std::string_view::npos) end = all.size();
        builder.add(all.substr(start, end - start));
        builder.finish(page_place(page));
        start = end + 1;
    }
}

}  // namespace

Read read_pdf(std::string_view bytes) {
    Read read;
    if (bytes.empty()) return fail(read, "空文件");
    // poppler takes an int length.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail(read, "文件过大");
    // poppler would also take a PDF buried in other bytes; a file that does
    // not open as one is no PDF.
    if (bytes.substr(0, 1024).find(kPdfMagic) == std::string_view::npos)
        return fail(read, "不是 PDF 文件");
    silence_poppler();
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document) return fail(read, "PDF 文件已损坏");
    if (document->is_locked()) return fail(read, "设有密码");

    PassageBuilder builder(read);
    const int pages = document->pages();
    for (int i = 0; i < pages && !builder.full(); ++i) {
        const std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page) continue;
        // The physical layout keeps each line's last character: the other
        // layouts drop a dash at a line's end and join the line to the next,
        // so "GB 50016-" over "2014" would read "GB 500162014".
        add_lines(page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8(), i + 1,
                  builder);
    }
    return require_text(read);
}

}  // namespace documents
