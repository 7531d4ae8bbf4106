// Opening the game's data files whatever their folder is called.
#ifndef KX52_DATA_FOLDER_H
#define KX52_DATA_FOLDER_H

#include <string>

const char *enter_data_folder(const char *path, std::string *back);
void leave_data_folder(const std::string &back);

#endif
