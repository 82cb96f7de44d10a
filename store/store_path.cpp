#include "store/store_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace store {
namespace {

constexpr std::string_view kAppFolder = "stdcheck";

// An environment variable's value, "" when unset.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string home_folder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    // Services and cron jobs may run without HOME; the password database still knows it.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return ".";
}

}  // namespace

std::string default_store_path() {
    std::string data = environment("XDG_DATA_HOME");
    // The XDG rules ignore a relative value: it would move with the working folder.
    if (data.empty() || data.front() != '/') data = home_folder() + "/.local/share";
    while (!data.empty() && data.back() == '/')
        data.pop_back();
    return data + "/" + std::string(kAppFolder) + "/" + kStoreFileName;
}

std::string store_path(const std::optional<std::string>& explicit_path) {
    if (explicit_path) return *explicit_path;
    std::string from_environment = environment(kStoreEnvironment);
    if (!from_environment.empty()) return from_environment;
    return default_store_path();
}

}  // namespace store
