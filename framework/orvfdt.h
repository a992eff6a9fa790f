// The framework's public headers in one include.
#pragma once

#include "framework/document/fdtrecords.h"
#include "framework/document/fdtxmtrdoc.h"
#include "framework/document/localedate.h"
#include "framework/errors/fdtappinfo.h"
#include "framework/model/devbuscategory.h"
#include "framework/model/devcmd.h"
#include "framework/model/devcmdset.h"
#include "framework/model/devdescription.h"
#include "framework/model/devdescriptionloader.h"
#include "framework/model/devparam.h"
#include "framework/model/devparamhook.h"
#include "framework/model/devvalue.h"
#include "framework/resources/fdtmodule.h"
#include "framework/resources/resourcemanager.h"
#include "framework/resources/textformat.h"
#include "framework/resources/tildelist.h"
