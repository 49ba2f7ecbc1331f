// Stand-in: the check itself is not written yet, so it records nothing.
#include "cloud/update_check.h"

void check_update_process() {}
