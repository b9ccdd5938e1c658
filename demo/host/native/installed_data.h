// Where the native hosts find the installed data: from the program's own place, whatever prefix it was
// installed under.
#pragma once

// True with the folder of the installed data (canonical, shown for a message: control bytes as '?') in
// `shown` when its sheet is there and the folder is not the current one, so that a missing data file is
// worth a word about where to run the demo; false otherwise.
bool installed_data_elsewhere(char* shown, int capacity);
