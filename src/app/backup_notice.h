// The notice of a start-up backup that did not go through.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxWindow;

// Tells the user once, in one box over the main window, what the backup could not do, as soon as
// the event loop runs (so after the window shows and after every question of the start). Nothing
// when there were no problems.
void tell_backup_problems(wxWindow* frame, const std::vector<std::string>& problems);
// The same for a backup that may still run: ready() says whether it has ended, take() then gives
// its problems (it is called once). Until ready(), the box waits, the window stays usable.
void tell_backup_problems(wxWindow* frame, std::function<bool()> ready,
                          std::function<std::vector<std::string>()> take);

// The box's text.
std::string backup_notice_text(const std::vector<std::string>& problems);
