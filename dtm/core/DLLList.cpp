/*
 * Registers the module's satellite library name when a list is constructed.
 */
#include "dtm/core/DLLList.h"

#include "dtm/core/QLM730Module.h"

DLLList::DLLList() { Add("orvfdtqlm730", &_Module, true, true); }
