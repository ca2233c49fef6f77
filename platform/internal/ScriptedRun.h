// A scripted run of a program on the headless host: the keys of an input
// script pressed at given main-loop steps, and the pictures the program
// presents written to a folder, so a run can be replayed and compared.
//
// The environment settings of the layer:
//   PELVORA_SCRIPT  the input script (a host path)
//   PELVORA_FRAMES  the folder the frames go to (a host path; made if missing)
//
// The script, one command a line, blank lines and text after '#' ignored:
//   <step> down <key>     the key goes down before the step
//   <step> up <key>       the key comes up before the step
//   <step> press <key>    down before the step, up before the next
//   <step> frame <name>   <name>.ppm: the picture shown after the step
//   <step> close          the window is asked to close
//   limit <steps>         the run is ended at that step (default: the last
//                         command's step + 1200), which run.txt then reports
// Keys: ESC SPACE ENTER TAB BACKSPACE LEFT RIGHT UP DOWN F1-F12 A-Z 0-9
// KP_PLUS KP_MINUS LSHIFT LCTRL LALT, or a keyboard usage number.
//
// A step is one pass of the program's main loop: each time the program
// presents a picture (its window's, once a pass, or a full-screen frame), the
// virtual clock moves on by PELVORA_STEP_MS milliseconds (default 50), and a
// loop of that step length runs one logic step a pass. Frames are binary PPM pictures (P6, 8 bits a channel).
// run.txt in the frames folder tells how the run ended: "ended at step N"
// when the program's window went, "limit reached at step N" when the limit
// closed it.
#pragma once

#include <string>

namespace Platform::ScriptedRun {

// Reads the script named by PELVORA_SCRIPT and plays it through the run;
// Platform::Start calls it once the host is made. Nothing happens (true) off
// the headless host or without the setting; false, with why on standard error
// and in Error(), when the script cannot be read or holds a line it does not
// understand, or the folder cannot be made.
bool Begin();

// Why the last Begin failed.
const std::string& Error();

}  // namespace Platform::ScriptedRun
