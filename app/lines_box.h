// Lines the window shows in a box of their own (a standard's history, the
// schedules); tests read them through a seam, as they answer confirm().
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace app {

// A modal message box titled `title` holding `lines`, one to a line.
void show_lines(QWidget* parent, const QString& title, const QStringList& lines);

// Takes every box instead of the user; returns the seam it replaces. An
// empty seam puts the message box back.
using LinesSeam = std::function<void(const QString& title, const QStringList& lines)>;
LinesSeam set_lines_seam(LinesSeam seam);

}  // namespace app
