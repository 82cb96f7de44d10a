// GoogleTest main for the window tests: a headless QApplication whose event
// loop the pool's waits serve, as in the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "app/confirm.h"
#include "http/request_object.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    http::platform_http_start();
    // A question no test answers would wait for a user who never comes.
    app::set_confirm_seam([](const QString& question) {
        ADD_FAILURE() << "unanswered question: " << question.toStdString();
        return true;
    });
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::_Exit(code);  // tasks some tests leave behind end with the process
}
