// The parts of the device communication that its two sources share: the values an upload
// collects before it takes them, and a queued background read.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "framework/comm/devcomm.h"

namespace OrvFDT {

struct DevComm::Scratch {
    std::vector<std::pair<DevParam*, CComVariant>> values;
    void Put(DevParam* p, const CComVariant& v)
    {
        for (auto& [param, value] : values)
            if (param == p) {
                value = v;
                return;
            }
        values.emplace_back(p, v);
    }
};

struct DevComm::Job {
    UINT id = 0;
    bool parameterUpload = false;  // the framework's upload of the data set: PauseBackgroundUpload holds it
    DevTransferRule rule = DevTransferRule::Named;
    std::vector<CString> names;
    std::vector<std::pair<std::weak_ptr<void>, DevBackgroundDone>> owners;
    bool cancelled = false;
    bool planned = false;  // the plan is made at the first turn, from the cache of that moment
    std::vector<PlanStep> plan;
    CString problems;
    size_t next = 0;
    Scratch scratch;
};

}  // namespace OrvFDT
