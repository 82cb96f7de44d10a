// What the export tests share: rows built from the texts the export must
// show, a scratch folder per test, and the read-back of a written file by
// tests/support/read_back.py under Debian's own Python.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/row_store.h"
#include "export/export_columns.h"
#include "tests/support/run_program.h"
#include "text/codepage.h"

namespace exporttest {

// A row's texts as the export shows them, UTF-8, in export column order.
using Shown = std::array<std::string, stdcheck::kExportColumnCount>;

inline stdcheck::Row make_row(const Shown& shown, int http_status = 0) {
    stdcheck::Row row;
    for (int c = 0; c < stdcheck::kColumnCount; ++c)
        row.cell(c) = text::utf8_to_gbk(shown[static_cast<std::size_t>(c)]);
    row.details.publish_date = text::utf8_to_gbk(shown[stdcheck::kExportPublishDate]);
    row.details.publisher = text::utf8_to_gbk(shown[stdcheck::kExportPublisher]);
    row.details.edition_status = text::utf8_to_gbk(shown[stdcheck::kExportEditionStatus]);
    row.details.reason = text::utf8_to_gbk(shown[stdcheck::kExportReason]);
    row.details.url = text::utf8_to_gbk(shown[stdcheck::kExportUrl]);
    // The dates and the answer's origin are read from times, not texts; a
    // test that needs them sets asked_at, from_store and previous_checked_at.
    row.details.source = text::utf8_to_gbk(shown[stdcheck::kExportSource]);
    row.details.place = text::Utf8Text(shown[stdcheck::kExportPlace]);
    row.status = stdcheck::status_of(row.cell(stdcheck::kColumnStatus));
    row.details.previous_status =
        stdcheck::status_of(text::utf8_to_gbk(shown[stdcheck::kExportPreviousStatus]));
    row.details.change_note = text::utf8_to_gbk(shown[stdcheck::kExportChangeNote]);
    row.details.http_status = http_status;
    return row;
}

// A folder of its own under the test temporary directory, removed afterwards
// with whatever a test left in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = ::testing::TempDir() + "export_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // The folder's entries, sorted, hidden ones included.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::string path_;
};

inline std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_whole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The facts read_back.py printed: "KIND KEY" to its value, texts decoded.
class Facts {
  public:
    bool has(const std::string& kind, const std::string& key) const {
        return facts_.count(kind + " " + key) != 0;
    }
    std::string get(const std::string& kind, const std::string& key) const {
        const auto it = facts_.find(kind + " " + key);
        return it == facts_.end() ? "<absent>" : it->second;
    }
    std::size_t count(const std::string& kind) const {
        return static_cast<std::size_t>(
            std::count_if(facts_.begin(), facts_.end(),
                          [&](const auto& f) { return f.first.rfind(kind + " ", 0) == 0; }));
    }
    void add(const std::string& line) {
        std::istringstream in(line);
        std::string kind, key, value;
        in >> kind >> key;
        std::getline(in >> std::ws, value);
        if (kind == "text" || kind == "link" || kind == "last") value = from_hex(value);
        facts_[kind + " " + key] = value;
    }

  private:
    std::map<std::string, std::string> facts_;
};

// Debian's Python, not whatever python3 comes first on PATH: openpyxl is
// installed for that one.
constexpr char kPython[] = "/usr/bin/python3";

inline Facts read_back(const std::string& mode, const std::string& path) {
    const testsupport::Outcome o =
        testsupport::run_program(kPython, {STDCHECK_READ_BACK, mode, path});
    EXPECT_EQ(o.code, 0) << o.err;
    Facts facts;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);)
        facts.add(line);
    return facts;
}

// "A1"-style name of a sheet cell, both 0-based.
inline std::string cell_name(int row, int column) {
    return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

}  // namespace exporttest
