// What the annotation tests share: a scratch folder per test, files in and
// out, and the Python helper that makes workbooks and reads results back.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace annotatetest {

// Debian's Python, for which python3-openpyxl is installed.
constexpr char kPython[] = "/usr/bin/python3";

inline std::string from_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string to_hex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// The helper's output, "KIND KEY VALUE" a line, kept as KIND KEY -> VALUE.
using Facts = std::map<std::string, std::string>;

inline Facts run_helper(std::vector<std::string> args) {
    args.insert(args.begin(), STDCHECK_ANNOTATE_PY);
    const testsupport::Outcome o = testsupport::run_program(kPython, args);
    EXPECT_EQ(o.code, 0) << o.err;
    Facts facts;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind, key, value;
        in >> kind >> key;
        std::getline(in >> std::ws, value);
        facts[kind + " " + key] = value;
    }
    return facts;
}

class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // The process id too: the same test run from another build or checkout
        // at the same time must not remove this one's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("annotate_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The names in the folder: a failed write must leave no temporary file.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir_;
};

}  // namespace annotatetest
