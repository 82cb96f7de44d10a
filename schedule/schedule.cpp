#include "schedule/schedule.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

#include "files/atomic_file.h"
#include "text/escape.h"
#include "text/one_line.h"
#include "text/system_reason.h"
#include "text/utf8.h"

namespace stdcheck::schedule {

namespace {

// The header lines the service carries for --list: systemd reads them as
// comments.
constexpr const char* kFileKey = "# stdcheck-file: ";
constexpr const char* kEveryKey = "# stdcheck-every: ";
constexpr const char* kAnnotateKey = "# stdcheck-annotate: ";
constexpr const char* kHostKey = "# stdcheck-host: ";
constexpr const char* kStoreKey = "# stdcheck-store: ";
constexpr const char* kSheetKey = "# stdcheck-sheet: ";  // one line per sheet, in order
constexpr const char* kMaxAgeKey = "# stdcheck-max-age: ";
constexpr const char* kPrefix = "stdcheck-recheck-";

// The count before the unit letter, or 0 when `every` is not digits and one
// letter.
int count_of(const std::string& every, char unit) {
    if (every.size() < 2 || every.size() > 4 || every.back() != unit) return 0;
    int n = 0;
    for (std::size_t i = 0; i + 1 < every.size(); ++i) {
        if (every[i] < '0' || every[i] > '9') return 0;
        n = n * 10 + (every[i] - '0');
    }
    return n;
}

bool has_control(const std::string& s) {
    for (const unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Specifiers written as themselves in a unit's free text.
std::string percent_doubled(const std::string& s) {
    std::string out;
    for (const char c : s) {
        out.push_back(c);
        if (c == '%') out.push_back('%');
    }
    return out;
}

std::string home_config() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
    if (config != nullptr && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config";
}

std::string after(const std::string& line, const char* key) {
    const std::string k = key;
    return line.rfind(k, 0) == 0 ? line.substr(k.size()) : std::string();
}

}  // namespace

std::optional<std::string> calendar_of(const std::string& every) {
    if (const int h = count_of(every, 'h'); h >= 1 && h <= 12 && 24 % h == 0)
        return "*-*-* 00/" + std::to_string(h) + ":00:00";
    const int d = count_of(every, 'd');
    if (d == 1) return "*-*-* 03:00:00";
    // A week counted from the 1st would leave a gap of two or three days at
    // each month's end.
    if (d == 7) return "Mon *-*-* 03:00:00";
    if (d >= 2 && d <= 28) return "*-*-01/" + std::to_string(d) + " 03:00:00";
    if (d == 30) return "*-*-01 03:00:00";
    if (d == 90) return "*-01,04,07,10-01 03:00:00";
    if (d == 365) return "*-01-01 03:00:00";
    return std::nullopt;
}

std::string every_message(const std::string& every) {
    return "--every " + every +
           " 无法安排：可用 1h、2h、3h、4h、6h、8h、12h，1d 至 28d，30d（每月）、90d（每季）或 "
           "365d（每年）";
}

std::string unit_folder() {
    return home_config() + "/systemd/user";
}

std::string absolute_file(const std::string& file) {
    std::error_code error;
    // Made absolute first: a relative path none of whose parts exists (a
    // register since deleted) would come back from weakly_canonical as it was.
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    std::filesystem::path path = std::filesystem::weakly_canonical(absolute, error);
    if (error) path = absolute.lexically_normal();
    return path.string();
}

std::string unit_name(const std::string& absolute) {
    // FNV-1a: stable across builds and machines, unlike std::hash.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : absolute) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return kPrefix + std::string(hex);
}

std::string report_path(const std::string& absolute) {
    const std::filesystem::path path(absolute);
    return (path.parent_path() / (path.stem().string() + "（查新报告）.html")).string();
}

std::string exec_quote(const std::string& arg) {
    std::string out = "\"";
    for (std::size_t i = 0; i < arg.size();) {
        // systemd takes a unit's text only in UTF-8; a byte outside it (a GBK
        // file name) is written as the C escape systemd turns back into it.
        const std::size_t width = text::utf8_sequence_at(arg, i);
        if (width == 0) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(arg[i]));
            out += escaped;
            ++i;
            continue;
        }
        const char c = arg[i];
        if (c == '\\' || c == '"') out.push_back('\\');
        if (c == '%' || c == '$') out.push_back(c);
        out.append(arg, i, width);
        i += width;
    }
    return out + "\"";
}

std::string service_text(const Schedule& s, const std::string& program) {
    std::vector<std::string> args = {
        program,     "batch",    s.file,    "--report", report_path(s.file),
        "--fail-on", "outdated", "--notify"};
    if (s.annotate) args.insert(args.end(), {"--annotate", "--output", s.file});
    std::string kept;
    for (const auto& [option, key, value] :
         {std::tuple{"--host", kHostKey, &s.host}, std::tuple{"--store", kStoreKey, &s.store},
          std::tuple{"--max-age", kMaxAgeKey, &s.max_age}}) {
        if (value->empty()) continue;
        args.insert(args.end(), {option, *value});
        kept += key + *value + "\n";
    }
    for (const std::string& sheet : s.sheets) {
        args.insert(args.end(), {"--sheet", sheet});
        kept += kSheetKey + sheet + "\n";
    }
    std::string exec = "ExecStart=";
    for (std::size_t i = 0; i < args.size(); ++i)
        exec += (i == 0 ? "" : " ") + exec_quote(args[i]);
    return std::string(kFileKey) + s.file + "\n" + kEveryKey + s.every + "\n" + kAnnotateKey +
           (s.annotate ? "yes" : "no") + "\n" + kept +
           "[Unit]\n"
           "Description=stdcheck 定期复查 " +
           percent_doubled(text::shown_path(s.file)) +
           "\n\n"
           "[Service]\n"
           "Type=oneshot\n" +
           // Rows that need attention (exit 4) are the run's result, told by the
           // notification; a site that did not answer (3) is a failure to see.
           "SuccessExitStatus=4\n" + exec + "\n";
}

std::string timer_text(const Schedule& s) {
    return "[Unit]\n"
           "Description=stdcheck 定期复查 " +
           percent_doubled(text::shown_path(s.file)) +
           "\n\n"
           "[Timer]\n"
           "OnCalendar=" +
           calendar_of(s.every).value_or("") +
           "\n"
           // A run missed while the machine was off happens at the next start.
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string write_units(const std::string& folder, const Schedule& s, const std::string& program) {
    if (has_control(s.file) || has_control(program) || has_control(s.store))
        return "路径含换行或控制字符，无法写入定时任务：" +
               text::shown_path(has_control(s.store) ? s.store : s.file);
    for (const std::string& sheet : s.sheets) {
        if (has_control(sheet))
            return "工作表名含换行或控制字符，无法写入定时任务：" + text::one_line(sheet);
    }
    if (!calendar_of(s.every)) return every_message(s.every);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return "无法创建 " + folder + "：" + text::system_reason(error.value());
    const std::string base = folder + "/" + s.name;
    if (std::string why = write_file_whole(base + ".service", service_text(s, program));
        !why.empty())
        return why;
    return write_file_whole(base + ".timer", timer_text(s));
}

std::vector<Schedule> read_schedules(const std::string& folder) {
    std::vector<Schedule> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0 || entry.path().extension() != ".service") continue;
        Schedule s;
        s.name = entry.path().stem().string();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line) && line.rfind("# ", 0) == 0;) {
            if (line.rfind(kFileKey, 0) == 0) s.file = after(line, kFileKey);
            if (line.rfind(kEveryKey, 0) == 0) s.every = after(line, kEveryKey);
            if (line.rfind(kAnnotateKey, 0) == 0) s.annotate = after(line, kAnnotateKey) == "yes";
            if (line.rfind(kHostKey, 0) == 0) s.host = after(line, kHostKey);
            if (line.rfind(kStoreKey, 0) == 0) s.store = after(line, kStoreKey);
            if (line.rfind(kSheetKey, 0) == 0) s.sheets.push_back(after(line, kSheetKey));
            if (line.rfind(kMaxAgeKey, 0) == 0) s.max_age = after(line, kMaxAgeKey);
        }
        if (!s.file.empty()) found.push_back(std::move(s));
    }
    std::sort(found.begin(), found.end(),
              [](const Schedule& a, const Schedule& b) { return a.file < b.file; });
    return found;
}

bool remove_units(const std::string& folder, const std::string& name) {
    std::error_code error;
    bool removed = std::filesystem::remove(folder + "/" + name + ".service", error);
    removed = std::filesystem::remove(folder + "/" + name + ".timer", error) || removed;
    return removed;
}

}  // namespace stdcheck::schedule
