// What the window keeps between runs (QSettings: the speed, the tries, the
// stored answers' age, the last import and export places, its own size and
// place, the site chosen in 设置) and the local answer store it opens at start-up.
#pragma once

#include "cli/command_line.h"

namespace app {

class MainWindow;

// Opens the store where the command line would (--store, STDCHECK_STORE,
// else the user's data folder; none with --no-store). A store that cannot be
// opened is said on the status bar; the window then runs without one.
void open_answer_store(MainWindow& window, const stdcheck::WindowOptions& options = {});

// Puts back what save_window_settings kept. A host given at start-up
// (--host, STDCHECK_HOST) is asked for this run only: it wins over the site
// chosen in 设置 and is never kept, so a demo or a test run leaves a plain
// start as it was.
void restore_window_settings(MainWindow& window, const stdcheck::WindowOptions& options = {});
void save_window_settings(const MainWindow& window);
// The site chosen in 设置 (as --host takes it), asked from now on and at every
// start that names none; the public site forgets the choice.
void keep_chosen_site(MainWindow& window, const std::string& host);
// The speed, tries and maximum age the window was started with, over the kept ones.
void apply_start_options(MainWindow& window, const stdcheck::WindowOptions& options);

}  // namespace app
