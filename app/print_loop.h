#pragma once
// `tavrel --print`: the text of the default mode or of a script, made by the same cycle as for a title,
// written to standard output each time it changes instead of into a window. It touches no window, opens
// no display and takes no claim, so several can run beside a running copy.
#include <string>
#include <string_view>
#include <vector>

#include "app/status_bar_line.h"

namespace tavrel {

// arguments: the command line with the option's word taken out (the interval and script rules apply to
// the rest). Runs until a stop signal or until the output's reader goes away (0), or an error, whose
// message goes to standard error alone, with no dialog (1).
int RunPrintMode(const std::vector<std::string>& arguments, PrintFormat format, std::string_view program_name);

}  // namespace tavrel
