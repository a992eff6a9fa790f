// The framework's public headers in one include.
#pragma once

#include "framework/bo/dtmbo.h"
#include "framework/bo/dtmbohook.h"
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
