// A look at a module's header before DUMB's reader sees it.
#ifndef KX52_MODULE_CHECK_H
#define KX52_MODULE_CHECK_H

int check_module_file(const char *path);

#endif
