#pragma once
// <windows.h> without the A/W macros whose names the platform interfaces use for their own operations
// (GetWindowText, SetWindowText, MessageBox): every file of the backend includes this instead.
#include <windows.h>

#undef GetWindowText
#undef SetWindowText
#undef MessageBox
