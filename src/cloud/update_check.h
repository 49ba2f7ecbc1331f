// The new-version check, run once off the user-interface thread; its only output is the file
// latest_version.txt.
#pragma once

void check_update_process();
