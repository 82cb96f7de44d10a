// A 查新报告 page read back by tests/export/read_report.py (Python's own HTML
// parser), and a Markdown table split as a Markdown reader splits it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace reporttest {

struct ReadReport {
    std::vector<std::string> risky;  // tags, place attributes and style urls: none expected
    // label -> standards and citations
    std::map<std::string, std::pair<std::string, std::string>> counts;
    std::map<std::string, std::string> facts;  // 清单, 查新时间, 查询网站
    std::vector<std::vector<std::string>> needs, unanswered, all;  // each body row's cells
    std::vector<std::string> sign;                                 // the sign-off's labels
    bool sign_filled = false;                                      // a sign-off cell holds text
    std::vector<std::string> texts;                                // text outside tables
};

inline std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        parts.push_back(line.substr(start, tab - start));
    parts.push_back(line.substr(start));
    return parts;
}

inline ReadReport read_report(const std::string& path) {
    const testsupport::Outcome o =
        testsupport::run_program("/usr/bin/python3", {STDCHECK_READ_REPORT, path});
    EXPECT_EQ(o.code, 0) << o.err;
    ReadReport report;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        const std::string rest = line.substr(space + 1);
        if (kind == "count") {
            const std::vector<std::string> parts = split_tabs(rest);
            report.counts[parts[0]] = {parts.size() > 1 ? parts[1] : "",
                                       parts.size() > 2 ? parts[2] : ""};
        } else if (kind == "fact") {
            const std::vector<std::string> parts = split_tabs(rest);
            report.facts[parts[0]] = parts.size() > 1 ? parts[1] : "";
        } else if (kind == "sign") {
            report.sign = split_tabs(rest);
        } else if (line == "sign_filled") {
            report.sign_filled = true;
        } else if (kind == "row") {
            std::vector<std::string> cells = split_tabs(rest);
            const std::string section = cells.front();
            cells.erase(cells.begin());
            (section == "needs"        ? report.needs
             : section == "unanswered" ? report.unanswered
                                       : report.all)
                .push_back(cells);
        } else if (kind == "text") {
            report.texts.push_back(rest);
        } else {
            report.risky.push_back(line);
        }
    }
    return report;
}

// The cells of one Markdown table row: split at each "|" not after a
// backslash, outer pipes dropped, cells trimmed, escapes left as written.
inline std::vector<std::string> markdown_cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            cell += line.substr(i, 2);
            ++i;
        } else if (line[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    cells.push_back(cell);
    if (!cells.empty() && cells.front().find_first_not_of(' ') == std::string::npos)
        cells.erase(cells.begin());
    if (!cells.empty() && cells.back().find_first_not_of(' ') == std::string::npos)
        cells.pop_back();
    for (std::string& c : cells) {
        const std::size_t first = c.find_first_not_of(' ');
        c = first == std::string::npos ? "" : c.substr(first, c.find_last_not_of(' ') - first + 1);
    }
    return cells;
}

// The table under the heading that starts with `heading` ("## 全部"): its
// header row's cells, then each body row's.
inline std::vector<std::vector<std::string>> markdown_table(const std::string& markdown,
                                                            const std::string& heading) {
    std::vector<std::vector<std::string>> table;
    std::istringstream lines(markdown);
    bool under = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## ", 0) == 0) {
            if (under && !table.empty()) break;
            under = line.rfind(heading, 0) == 0;
            continue;
        }
        if (!under || line.empty() || line[0] != '|') continue;
        if (line.rfind("| ---", 0) == 0) continue;  // the alignment row
        table.push_back(markdown_cells(line));
    }
    return table;
}

}  // namespace reporttest
