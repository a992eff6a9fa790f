// The connector lines of the output blocks' diagrams, which the analog and the discrete
// output block draw alike: the cascade inputs into the setpoint stage, the setpoint up to the
// remote-cascade and back-calculation outputs, the main path through the output stage to
// simulate and OUT, the read-back path along the bottom with the invert or convert stage up to
// the process value, the fault-state path and simulate to the channel.
#pragma once

#include "base/fbviews/FBViewSupport.h"

inline constexpr FBLine kFBOutputBlockLines[] = {
    {130, 172, 150, 172, 150, 5}, {130, 222, 150, 222, 150, 5}, {230, 70, 230, 150, 150, 6},
    {210, 20, 170, 150, 20, 6},   {250, 190, 300, 190, 250, 5}, {275, 190, 290, 250, 250, 6},
    {400, 190, 450, 190, 400, 5}, {550, 190, 590, 280, 570, 5}, {570, 190, 650, 70, 600, 5},
    {270, 390, 250, 450, 390, 6}, {250, 450, 570, 412, 570, 5}, {570, 412, 640, 322, 362, 6},
    {370, 390, 390, 300, 390, 6}, {510, 390, 540, 390, 510, 5}, {500, 222, 540, 391, 252, 6},
    {690, 280, 720, 280, 690, 5},
};
