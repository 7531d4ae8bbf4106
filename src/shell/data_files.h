// Where the game finds sounds.dat, tapeswirl.mod and its default text when
// it is not started from its own folder.
#ifndef KX52_DATA_FILES_H
#define KX52_DATA_FILES_H

#include <string>
#include <vector>

std::vector<std::string> data_folders(void);
std::string find_data_file(const std::vector<std::string> &folders, const char *name);
void find_data_files(void);

#endif
