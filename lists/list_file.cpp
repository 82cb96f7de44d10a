#include "lists/list_file.h"
#include "files/extension.h"
#include "lists/csv_list.h"
#include "lists/text_list.h"
#include "lists/xls_list.h"
#include "lists/xlsx_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "archive/xml_archive.h"
#include "documents/documents.h"
#include "files/files.h"
#include "lists/number_column.h"
#include "text/one_line.h"
#include "text/system_reason.h"

namespace stdcheck {
namespace {

constexpr std::string_view kStandardInput = "-";
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
// Reading one byte past the cap tells a file at the cap from a larger one.
constexpr std::size_t kReadLimit = static_cast<std::size_t>(kMaxReadFile) + 1;

// A read buffer grown by half its size at a time through realloc, which for
// large blocks remaps pages instead of copying them, so a stream of unknown
// length peaks near 1.5 times its size.
class ReadBuffer {
  public:
    ReadBuffer() = default;
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;
    ~ReadBuffer() { std::free(data_); }

    bool reserve(std::size_t capacity) {
        void* grown = std::realloc(data_, capacity);
        if (grown == nullptr) return false;
        data_ = static_cast<char*>(grown);
        capacity_ = capacity;
        return true;
    }
    char* end() { return data_ + size_; }
    std::size_t room() const { return capacity_ - size_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    void grew_by(std::size_t n) { size_ += n; }
    std::string_view view() const { return {data_, size_}; }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

ListRead failure(FileError error, std::string detail = {}) {
    ListRead read;
    read.error = error;
    read.detail = std::move(detail);
    return read;
}

// Reads `fd` to its end into `buffer`; a failed read instead of a list.
std::optional<ListRead> read_all(int fd, ReadBuffer& buffer) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failure(FileError::kUnreadable, text::system_reason(errno));
    if (S_ISDIR(st.st_mode)) return failure(FileError::kIsDirectory);
    if (S_ISREG(st.st_mode) && st.st_size > kMaxReadFile) return failure(FileError::kTooLarge);
    // A regular file's size is known, so it fits at once with a byte to spare
    // for seeing its end; files that report no size and streams grow.
    const std::size_t first = S_ISREG(st.st_mode) && st.st_size > 0
                                  ? static_cast<std::size_t>(st.st_size) + 1
                                  : kFirstChunk;
    if (!buffer.reserve(std::min(first, kReadLimit)))
        return failure(FileError::kUnreadable, text::system_reason(ENOMEM));
    for (;;) {
        if (buffer.room() == 0) {
            if (buffer.capacity() >= kReadLimit) return failure(FileError::kTooLarge);
            const std::size_t grown = buffer.capacity() + buffer.capacity() / 2;
            if (!buffer.reserve(std::min(grown, kReadLimit)))
                return failure(FileError::kUnreadable, text::system_reason(ENOMEM));
        }
        const ssize_t n = ::read(fd, buffer.end(), buffer.room());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(FileError::kUnreadable, text::system_reason(errno));
        if (n == 0) break;
        buffer.grew_by(static_cast<std::size_t>(n));
    }
    if (buffer.size() > static_cast<std::size_t>(kMaxReadFile))
        return failure(FileError::kTooLarge);
    return std::nullopt;
}

// kSaveAsXlsx and kSaveAsDocx: WPS's own spreadsheets and documents (.et,
// .wps) and older Word documents (.doc), read once saved in the Office Open
// XML kind.
enum class ListKind { kText, kCsv, kTsv, kXlsx, kXls, kDocument, kSaveAsXlsx, kSaveAsDocx };

ListKind kind_of(std::string_view path) {
    const std::string extension = lowered_extension(path);
    if (extension == "csv") return ListKind::kCsv;
    if (extension == "tsv") return ListKind::kTsv;
    if (extension == "xlsx") return ListKind::kXlsx;
    if (extension == "xls") return ListKind::kXls;
    if (extension == "et") return ListKind::kSaveAsXlsx;
    if (extension == "wps" || extension == "doc") return ListKind::kSaveAsDocx;
    if (extension == "docx" || extension == "pdf" || extension == "html" || extension == "htm")
        return ListKind::kDocument;
    return ListKind::kText;
}

// How a message names the list's file.
std::string shown_name(const std::string& path) {
    return path == kStandardInput ? "标准输入" : path;
}

std::string reason(const ListRead& read) {
    switch (read.error) {
        case FileError::kNone:
            return {};
        case FileError::kUnreadable:
            return read.detail;
        case FileError::kIsDirectory:
            return "这是文件夹，不是文件";
        case FileError::kTooLarge:
            return read.detail.empty() ? "超过 " + std::to_string(kMaxReadFile >> 20) + " MiB"
                                       : read.detail;
        case FileError::kNotASpreadsheet:
            return "不是可读的表格（" +
                   (read.detail.empty() ? "文件损坏、不完整或已加密" : read.detail) + "）";
        case FileError::kTooManyNumbers:
            return "标准编号超过 " + grouped(kMaxListNumbers) + " 个";
        case FileError::kTooManyEntries:
            return read.detail;
        case FileError::kBadCsv:
            return read.detail;
        case FileError::kNotText:
            return "不是文本清单（" + read.detail + "）";
        case FileError::kNoSuchSheet:
            return read.detail;
        case FileError::kSaveAs:
            break;  // said whole by describe
    }
    return read.detail;
}

// What a kind read only once saved as another is, for the line that asks for it.
std::string kind_name(const std::string& path) {
    const std::string extension = lowered_extension(path);
    if (extension == "et") return "WPS 表格";
    if (extension == "wps") return "WPS 文字文档";
    if (extension == "doc") return "旧版 Word 文档";
    return "." + extension + " 文件";
}

// Every passage an entry, numbered in the document's order.
ListRead read_document_list(std::string_view bytes, const std::string& path) {
    documents::Read document = documents::read_document(bytes, path);
    if (!document.ok()) return failure(FileError::kUnreadable, std::move(document.error));
    ListRead read;
    read.document = true;
    int order = 0;
    for (documents::Passage& passage : document.passages) {
        if (passage.unreadable) note_mended(read, passage.place);
        if (!add_entry(read, {std::move(passage.text), std::move(passage.place), ++order, {}},
                       kMaxListPassages, "段"))
            return read;
    }
    return read;
}

}  // namespace

std::string describe(const ListRead& read, const std::string& path) {
    if (read.ok()) return {};
    if (read.error == FileError::kSaveAs) {
        return text::one_line(shown_name(path) + "：" + kind_name(path) + "，请另存为 " +
                              read.detail + " 后再导入");
    }
    return text::one_line("无法读取 " + shown_name(path) + "：" + reason(read));
}

bool holds_numbers(const std::vector<text::Text>& numbers) {
    return std::any_of(numbers.begin(), numbers.end(),
                       [](const text::Text& n) { return !text::trim_text(n).empty(); });
}

std::string describe_no_numbers(const std::string& path) {
    return text::one_line(shown_name(path) + " 中没有找到标准编号");
}

std::string write_back_extension(const std::string& path) {
    if (can_write_back(path)) return lowered_extension(path);
    if (path != kStandardInput && kind_of(path) == ListKind::kXls) return "xlsx";
    return {};
}

bool is_table_file(const std::string& path) {
    if (path == kStandardInput) return false;
    const ListKind kind = kind_of(path);
    return kind == ListKind::kCsv || kind == ListKind::kTsv || kind == ListKind::kXlsx;
}

bool can_write_back(const std::string& path) {
    return is_table_file(path) || (path != kStandardInput && lowered_extension(path) == "docx");
}

ListRead read_list_file(const std::string& path, std::string* bytes,
                        const std::vector<std::string>& sheets) {
    const bool from_stdin = path == kStandardInput;
    // Told before the file is read: its bytes would not change the answer.
    const ListKind kind = from_stdin ? ListKind::kText : kind_of(path);
    if (kind == ListKind::kSaveAsXlsx) return failure(FileError::kSaveAs, ".xlsx");
    if (kind == ListKind::kSaveAsDocx) return failure(FileError::kSaveAs, ".docx");
    const int fd = from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure(FileError::kUnreadable, text::system_reason(errno));
    ReadBuffer buffer;
    std::optional<ListRead> failed = read_all(fd, buffer);
    if (!from_stdin) ::close(fd);
    if (failed) return std::move(*failed);
    if (bytes != nullptr) bytes->assign(buffer.view());

    switch (kind) {
        case ListKind::kCsv:
            return read_csv_list(buffer.view(), ',');
        case ListKind::kTsv:
            return read_csv_list(buffer.view(), '\t');
        case ListKind::kXlsx:
            // An older workbook renamed .xlsx is read for what it is.
            if (compound_file_kind(buffer.view()) == CompoundFile::kOlderFormat)
                return read_xls_list(buffer.view(), sheets);
            return read_xlsx_list(buffer.view(), sheets);
        case ListKind::kXls:
            // Saved as .xls by hand or by a program: an .xlsx, a workbook, or
            // a text table (as many systems export), each read as what it is.
            if (compound_file_kind(buffer.view()) != CompoundFile::kNone)
                return read_xls_list(buffer.view(), sheets);
            if (buffer.view().starts_with("PK\x03\x04"))
                return read_xlsx_list(buffer.view(), sheets);
            break;
        case ListKind::kDocument:
            return read_document_list(buffer.view(), path);
        case ListKind::kText:
        case ListKind::kSaveAsXlsx:
        case ListKind::kSaveAsDocx:
            break;
    }
    return read_text_list(buffer.view());
}

}  // namespace stdcheck
