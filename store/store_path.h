// Where the answer store lives: a path given on the command line, else the
// STDCHECK_STORE environment variable, else the user's data folder.
#pragma once

#include <optional>
#include <string>

namespace store {

inline constexpr const char* kStoreEnvironment = "STDCHECK_STORE";
inline constexpr const char* kStoreFileName = "answers.sqlite";

// $XDG_DATA_HOME/stdcheck/answers.sqlite, else ~/.local/share/stdcheck/...;
// the folder is made when the store is opened.
std::string default_store_path();

// The explicit path when there is one, else STDCHECK_STORE when set and not
// empty, else default_store_path().
std::string store_path(const std::optional<std::string>& explicit_path);

}  // namespace store
