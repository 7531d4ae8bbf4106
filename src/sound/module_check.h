// A check that keeps the one kind of module that crashes DUMB's MOD reader
// away from it.
#ifndef KX52_MODULE_CHECK_H
#define KX52_MODULE_CHECK_H

// Returns 0 for a missing file, a null path, or a module tagged "FLT8";
// nonzero for any other file, which DUMB reads or refuses safely.
int check_module_file(const char *path);

#endif
