/*
 * Holds the usage texts of tavrel, tavrel-dialog and tavrel-eval as string_view constants, which
 * serve as the columns of the catalogue rows TavrelUsage, DialogUsage and EvalUsage. Being string
 * literals, they are NUL-terminated like every other row, and each one is a complete multi-line
 * text that ends in a newline. Only the two tavrel texts carry a "%s", which takes the first word
 * passed to FormatText. The other two contain no placeholder, so FormatPattern returns them
 * unchanged whatever words are given.
 */
#pragma once
// The programs' usage texts, too long for a line of messages/message_rows.h, which names them.
#include <string_view>

namespace tavrel::messages {

// The first word is the exclusion list's path.
inline constexpr std::string_view kTavrelUsageOriginal =
    "使い方: tavrel [スクリプト] [間隔]\n"
    "        tavrel --stop | --help | --version\n"
    "\n"
    "最前面のウィンドウのタイトルの末尾に電源の状態を表示します。実行中にもう一度\n"
    "tavrel を起動すると、実行中の tavrel が終了します。\n"
    "\n"
    "  スクリプト  表示するテキストを作るスクリプトファイル (65536 バイト未満)\n"
    "  間隔        最後の引数: タイトルを確かめ直す間隔 (ミリ秒、0～1000、既定値 100)\n"
    "引数はどれも間隔としても、スクリプトファイルとしても読まれます。\n"
    "\n"
    "除外リスト: %s\n"
    "  この中の空でない行をタイトルに含むウィンドウには触れません。\n"
    "\n"
    "  --stop     このディスプレイで実行中の tavrel を終了させます\n"
    "  --help     この説明を表示して終了します\n"
    "  --version  バージョンを表示して終了します\n";

// The English column of the TavrelUsage row. Its single "%s", in the exclusion list line, takes
// the same word as the original text, so both languages are formatted from one word list. Its
// INTERVAL entry wraps the default onto an extra indented line, so the two texts do not correspond
// line for line.
inline constexpr std::string_view kTavrelUsageEnglish =
    "Usage: tavrel [SCRIPT] [INTERVAL]\n"
    "       tavrel --stop | --help | --version\n"
    "\n"
    "Shows the power state at the end of the foreground window's title. Starting tavrel\n"
    "again while a copy runs stops that copy.\n"
    "\n"
    "  SCRIPT    a script file (fewer than 65536 bytes) that computes the text\n"
    "  INTERVAL  the last argument: milliseconds between checks of the title, 0 to 1000\n"
    "            (default 100)\n"
    "Every argument is read both as an interval and as a script file.\n"
    "\n"
    "Exclusion list: %s\n"
    "  A window whose title contains any non-empty line of it is never touched.\n"
    "\n"
    "  --stop     stop the copy running on this display\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// Serves as both columns of DialogUsage, so the text is the same in either language, and with no
// "%" in it no word can change it. The flag layout it states adds up: buttons 4 (Yes/No) plus icon
// 0x20 (question) is --flags=0x24, or 36 in decimal. The button codes and exit statuses listed
// here are what the text promises a caller, so they have to stay in line with what tavrel-dialog
// prints and returns.
inline constexpr std::string_view kDialogUsage =
    "Usage:\n"
    "  tavrel-dialog message [--title=TITLE] [--flags=N] [--] TEXT\n"
    "  tavrel-dialog input [--title=TITLE] [--prompt=PROMPT] [--default=TEXT]\n"
    "  tavrel-dialog error [--title=TITLE] [--] TEXT\n"
    "  tavrel-dialog message|input|error [--flags=N] --texts-on-stdin\n"
    "  tavrel-dialog --help | --version\n"
    "\n"
    "Shows one modal dialog, centred on the screen, and reports the answer.\n"
    "Options also take their value as the next argument (--title TITLE). Texts are bytes in the\n"
    "locale's code page (UTF-8 unless the locale's codeset is Shift_JIS/CP932); bytes that do not\n"
    "decode are shown as replacement characters.\n"
    "--texts-on-stdin takes the texts from standard input instead of the command line, each ended\n"
    "by a NUL byte: TITLE and TEXT for message and error, TITLE, PROMPT and DEFAULT for input.\n"
    "Any length is taken there. A NUL ends a text; each text is shown up to 1 MiB (1048576\n"
    "bytes), and a longer one is cut there and ends with \" [...]\".\n"
    "\n"
    "message  A message box styled by N, the Windows MB_ flags (decimal, or hexadecimal after 0x):\n"
    "           buttons  0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No,\n"
    "                    5 Retry/Cancel, 6 Cancel/Try Again/Continue\n"
    "           icon     0x10 error, 0x20 question, 0x30 warning, 0x40 information\n"
    "           default  0x000 first, 0x100 second, 0x200 third button\n"
    "         Other bits (modality, topmost) are accepted and ignored: every box stays above other\n"
    "         windows, since no window of the caller is there to own it.\n"
    "         Prints the code of the button that closed it: 1 OK, 2 Cancel, 3 Abort, 4 Retry,\n"
    "         5 Ignore, 6 Yes, 7 No, 10 Try Again, 11 Continue. Escape and the close button answer\n"
    "         Cancel where there is one and OK for a lone OK; Abort/Retry/Ignore and Yes/No cannot\n"
    "         be closed that way.\n"
    "input    An input box titled TITLE with the label PROMPT and an entry holding TEXT, selected,\n"
    "         that takes at most 255 characters. OK (or Return) prints the entry's text and a\n"
    "         newline; Cancel, Escape or closing prints nothing and exits with status 1.\n"
    "error    An error dialog titled TITLE showing TEXT; exits when it is closed.\n"
    "\n"
    "Exit status: 0 answered, 1 input cancelled, 2 usage error, 3 no display could be opened.\n";

// Serves as both columns of EvalUsage and, like kDialogUsage, holds no placeholder. The 65536-byte
// bound it gives for SCRIPT is the same one the tavrel texts state. Exit status 2 stands for both
// wrong usage and a script that would not be loaded.
inline constexpr std::string_view kEvalUsage =
    "usage: tavrel-eval [--set NAME=VALUE]... [--define SYMBOL]... [--runs N] SCRIPT\n"
    "       tavrel-eval --status\n"
    "\n"
    "Runs SCRIPT as Tavrel does in script mode and prints the text it leaves in `result`,\n"
    "one line per run. The published names carry the current power status.\n"
    "\n"
    "  --set NAME=VALUE  give the published INTEGER name NAME (any letter case) the signed\n"
    "                    64-bit decimal VALUE before every run\n"
    "  --define SYMBOL   add the line SYMBOL to the defined symbols that IsDefine looks at\n"
    "  --runs N          run the script cycle N times (default 1)\n"
    "  --status          print every published name with its current value and exit\n"
    "  --help            print this text and exit\n"
    "  --version         print the version and exit\n"
    "\n"
    "SCRIPT must be what Tavrel loads: a regular file (a link to one included) of fewer\n"
    "than 65536 bytes.\n"
    "\n"
    "Exit status: 0 success, 1 the script failed (its message goes to standard error),\n"
    "2 wrong usage, or a script Tavrel would not load (the reason goes to standard error).\n";

}  // namespace tavrel::messages
