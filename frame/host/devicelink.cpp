#include "frame/host/devicelink.h"

namespace orvframe {

std::unique_ptr<DeviceLink> DeviceLink::Open(const LinkOptions&, std::string& error)
{
    error = "this build has no communication channel to the simulated transmitter";
    return nullptr;
}

}  // namespace orvframe
