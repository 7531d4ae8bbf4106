// Opening the game's data files whatever their folder is called.
#ifndef KX52_DATA_FOLDER_H
#define KX52_DATA_FOLDER_H

#include <string>

// The folder to come back to: by name, or where the current folder has no
// name (it was deleted) by the platform's hold of it (hold_current_folder).
struct DATA_FOLDER_BACK {
   std::string path;
   int folder = -1;
};

const char *enter_data_folder(const char *path, DATA_FOLDER_BACK *back);
void leave_data_folder(DATA_FOLDER_BACK *back);

#endif
