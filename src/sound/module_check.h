// A structure check that keeps broken music files away from DUMB's MOD
// reader, which trusts much of what a module's header says.
#ifndef KX52_MODULE_CHECK_H
#define KX52_MODULE_CHECK_H

// Returns nonzero only when the file at path is a signed 31-sample module
// (a 4-channel or plain n-channel tag) whose order table is sane and whose
// pattern and sample data are all present; 0 for anything else, including
// a missing file or a null path.
int check_module_file(const char *path);

#endif
