/*
 * Holds every user-facing text of the programs in one table, a row per MessageId with the id's
 * name and its text in the original language and in English. Lookups index the table directly by
 * the id's numeric value, and compile-time checks keep that sound: the rows must follow the enum's
 * order and cover it up to its last id. One language is chosen for the whole program and read back
 * by MessageLanguage; FormatText picks a row's text in a language and fills its "%s" placeholders,
 * in order, through FormatPattern.
 */
#include "platform/messages.h"

#include <array>
#include <cstddef>

namespace tavrel::platform {

namespace {

// The first word is the exclusion list's path.
constexpr std::string_view kTavrelUsageOriginal =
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

// The English column of the tavrel usage row, holding the same single "%s" for the exclusion
// list's path. Both columns of a row must hold the same placeholders in the same order, since
// FormatText fills them from one list of words whichever language is chosen.
constexpr std::string_view kTavrelUsageEnglish =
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

// Help text of tavrel-dialog, used for both columns of its row. It holds no "%s", so FormatPattern
// returns it whole: the first word given, if any, finds no placeholder and the loop stops at once.
// A percent sign here would be copied as it stands.
constexpr std::string_view kDialogUsage =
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

// Help text of tavrel-eval, again shared by both columns and free of placeholders; the backquotes
// around result are ordinary characters.
constexpr std::string_view kEvalUsage =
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

// The table itself; std::array deduces its length from the rows listed, so adding a row needs no
// size written anywhere. Each row holds the id, the id's name as a string, the original text and
// the English text. A new message needs its MessageId enumerator and its row at the same position,
// or the checks below stop the build. Rows whose two columns are equal print the same bytes
// whatever language is set.
constexpr std::array kRows{
    // The script engine.
    MessageRow{MessageId::Syntax, "Syntax", "文法エラーです[%s]", "Syntax error [%s]"},
    MessageRow{MessageId::MissingRightParen, "MissingRightParen", "右括弧がありません", "Missing right parenthesis"},
    MessageRow{MessageId::VarType, "VarType", "変数の型が違います[%s]", "Wrong variable type [%s]"},
    MessageRow{MessageId::FuncType, "FuncType", "関数の戻り値の型が違います[%s]", "Wrong function result type [%s]"},
    MessageRow{MessageId::Undefined, "Undefined", "変数または関数は定義されていません[%s]",
               "Variable or function not defined [%s]"},
    MessageRow{MessageId::NoBuiltinFunc, "NoBuiltinFunc", "未宣言の組み込み関数です[%s]",
               "Undeclared built-in function [%s]"},
    MessageRow{MessageId::NoBuiltinProc, "NoBuiltinProc", "未宣言の組み込み手続きです[%s]",
               "Undeclared built-in procedure [%s]"},
    MessageRow{MessageId::Definition, "Definition", "定義エラーです", "Definition error"},
    MessageRow{MessageId::DuplicateRoutine, "DuplicateRoutine", "手続き/関数の重複宣言[%s]",
               "Procedure/function declared twice [%s]"},
    MessageRow{MessageId::DuplicateParam, "DuplicateParam", "仮引数名の重複定義[%s]",
               "Parameter name defined twice [%s]"},
    MessageRow{MessageId::DuplicateVar, "DuplicateVar", "変数/定数名の重複定義[%s]",
               "Variable/constant name defined twice [%s]"},
    MessageRow{MessageId::MissingEnd, "MissingEnd", "endがありません[%s]", "Missing end [%s]"},
    MessageRow{MessageId::ReadOnly, "ReadOnly", "読取専用オブジェクトには代入できません[%s]",
               "Cannot assign to a read-only object [%s]"},
    MessageRow{MessageId::MissingOf, "MissingOf", "ofがありません[%s]", "Missing of [%s]"},
    MessageRow{MessageId::BadExpression, "BadExpression", "式が不正です[%s]", "Invalid expression [%s]"},
    MessageRow{MessageId::TooDeep, "TooDeep", "入れ子が深すぎます", "Nesting too deep"},
    MessageRow{MessageId::Reentrant, "Reentrant", "スクリプトの実行中にExecuteは呼び出せません",
               "Execute cannot be called while a script is running"},
    MessageRow{MessageId::StringTooLong, "StringTooLong", "文字列が長すぎます[上限%sバイト]",
               "String too long [limit %s bytes]"},
    // Arithmetic and conversion errors of the script engine.
    MessageRow{MessageId::DivByZero, "DivByZero", "ゼロによる除算", "Division by zero"},
    MessageRow{MessageId::InvalidOp, "InvalidOp", "不正な浮動小数点数演算命令", "Invalid floating point operation"},
    MessageRow{MessageId::FloatDivByZero, "FloatDivByZero", "0 による浮動小数点数除算",
               "Floating point division by zero"},
    MessageRow{MessageId::FloatOverflow, "FloatOverflow", "浮動小数点数のオーバーフロー", "Floating point overflow"},
    MessageRow{MessageId::NotInteger, "NotInteger", "'%s' は整数ではありません", "'%s' is not a valid integer value"},
    // An allocation that failed, wherever it happened.
    MessageRow{MessageId::OutOfMemory, "OutOfMemory", "メモリが不足しています", "Out of memory"},
    // Files; the second word is the system's detail.
    MessageRow{MessageId::FileOpen, "FileOpen", "ファイル[%s]を開けません (%s)", "Cannot open the file [%s] (%s)"},
    MessageRow{MessageId::FileCreate, "FileCreate", "ファイル[%s]を作成できません (%s)",
               "Cannot create the file [%s] (%s)"},
    MessageRow{MessageId::FileKeepsVanishing, "FileKeepsVanishing", "open: the file keeps vanishing",
               "open: the file keeps vanishing"},
    // A file that is no regular file (the second word is its kind, one of the FileKind rows) or larger
    // than a reader takes (the second word is the limit in bytes).
    MessageRow{MessageId::FileNotRegular, "FileNotRegular", "ファイル[%s]は通常のファイルではありません (%s)",
               "The file [%s] is not a regular file (%s)"},
    MessageRow{MessageId::FileTooLarge, "FileTooLarge", "ファイル[%s]が大きすぎます (%s バイトまで)",
               "The file [%s] is too large (at most %s bytes)"},
    MessageRow{MessageId::FileKindFolder, "FileKindFolder", "フォルダ", "a folder"},
    MessageRow{MessageId::FileKindFifo, "FileKindFifo", "FIFO", "a FIFO"},
    MessageRow{MessageId::FileKindDevice, "FileKindDevice", "デバイス", "a device"},
    MessageRow{MessageId::FileKindSocket, "FileKindSocket", "ソケット", "a socket"},
    MessageRow{MessageId::FileKindOther, "FileKindOther", "特殊ファイル", "a special file"},
    // The X display.
    MessageRow{MessageId::DisplayOpen, "DisplayOpen", "ディスプレイ[%s]を開けません", "Cannot open the display [%s]"},
    MessageRow{MessageId::DisplayLost, "DisplayLost", "ディスプレイ[%s]との接続が切れました",
               "Lost the connection to the display [%s]"},
    // sway and other Wayland desktops; the first word names sway's socket, or the desktop.
    MessageRow{MessageId::SwaySocketNotOwn, "SwaySocketNotOwn", "SWAYSOCK[%s]はあなたのソケットではありません",
               "SWAYSOCK [%s] does not name a socket of your own"},
    MessageRow{MessageId::SwayConnect, "SwayConnect", "swayのソケット[%s]に接続できません (%s)",
               "Cannot connect to sway's socket [%s] (%s)"},
    MessageRow{MessageId::SwayLost, "SwayLost", "swayのソケット[%s]との接続が切れました",
               "Lost the connection to sway's socket [%s]"},
    MessageRow{MessageId::SwayUnreadable, "SwayUnreadable", "swayのソケット[%s]の応答を読めません (%s)",
               "Cannot read the answer of sway's socket [%s] (%s)"},
    MessageRow{MessageId::WaylandXWaylandOnly, "WaylandXWaylandOnly",
               "%sではWaylandのウィンドウに届きません。XWaylandのウィンドウだけに表示します",
               "Under %s, native Wayland windows cannot be reached: Tavrel shows its text in XWayland windows only"},
    MessageRow{MessageId::WaylandXWaylandOnlyUnnamed, "WaylandXWaylandOnlyUnnamed",
               "このWaylandデスクトップではWaylandのウィンドウに届きません。XWaylandのウィンドウだけに表示します",
               "Under this Wayland desktop, native Wayland windows cannot be reached: Tavrel shows its text in "
               "XWayland windows only"},
    MessageRow{MessageId::WaylandWithoutX, "WaylandWithoutX",
               "swayもXサーバーもないWaylandセッションでは、届くウィンドウがありません (DISPLAYが未設定)",
               "A Wayland session without sway and without an X server: there is no window Tavrel can reach "
               "(DISPLAY is not set)"},
    // Shared memory; the details name the failed check as a system call's error does.
    MessageRow{MessageId::SharedMemoryOpen, "SharedMemoryOpen", "共有メモリ[%s]を開けません (%s)",
               "Cannot open the shared memory [%s] (%s)"},
    MessageRow{MessageId::SharedMemorySize, "SharedMemorySize", "size %s", "size %s"},
    MessageRow{MessageId::SharedMemoryEmpty, "SharedMemoryEmpty", "mmap: EINVAL (empty block)",
               "mmap: EINVAL (empty block)"},
    // The first word of these is the path of the block's file or folder; the owner is "name (uid N)".
    MessageRow{MessageId::SharedMemoryNotRegularFile, "SharedMemoryNotRegularFile", "%s: not a regular file",
               "%s: not a regular file"},
    MessageRow{MessageId::SharedMemoryOwner, "SharedMemoryOwner", "%s: owned by %s", "%s: owned by %s"},
    MessageRow{MessageId::SharedMemoryOpenToOthers, "SharedMemoryOpenToOthers", "%s: EPERM (accessible to other users)",
               "%s: EPERM (accessible to other users)"},
    MessageRow{MessageId::SharedMemoryTooSmall, "SharedMemoryTooSmall", "fstat: EINVAL (block smaller than requested)",
               "fstat: EINVAL (block smaller than requested)"},
    MessageRow{MessageId::SharedMemoryHardLink, "SharedMemoryHardLink", "%s: %s links (a hard link)",
               "%s: %s links (a hard link)"},
    MessageRow{MessageId::SharedMemoryNotFolder, "SharedMemoryNotFolder", "%s: not a folder", "%s: not a folder"},
    MessageRow{MessageId::SharedMemoryFolderOpenToOthers, "SharedMemoryFolderOpenToOthers", "%s: open to other users",
               "%s: open to other users"},
    // tavrel's options; the version line is the program's name and its version.
    MessageRow{MessageId::TavrelUsage, "TavrelUsage", kTavrelUsageOriginal, kTavrelUsageEnglish},
    MessageRow{MessageId::TavrelNotRunning, "TavrelNotRunning", "tavrel は実行されていません", "tavrel is not running"},
    MessageRow{MessageId::ProgramVersion, "ProgramVersion", "%s %s", "%s %s"},
    // Dialog buttons; "_" marks the access key. The English OK and Cancel are GTK's own labels, which
    // GTK shows in the user's language.
    MessageRow{MessageId::ButtonOk, "ButtonOk", "OK", "_OK"},
    MessageRow{MessageId::ButtonCancel, "ButtonCancel", "キャンセル", "_Cancel"},
    MessageRow{MessageId::ButtonAbort, "ButtonAbort", "中止(_A)", "_Abort"},
    MessageRow{MessageId::ButtonRetry, "ButtonRetry", "再試行(_R)", "_Retry"},
    MessageRow{MessageId::ButtonIgnore, "ButtonIgnore", "無視(_I)", "_Ignore"},
    MessageRow{MessageId::ButtonYes, "ButtonYes", "はい(_Y)", "_Yes"},
    MessageRow{MessageId::ButtonNo, "ButtonNo", "いいえ(_N)", "_No"},
    MessageRow{MessageId::ButtonTryAgain, "ButtonTryAgain", "再実行(_T)", "_Try Again"},
    MessageRow{MessageId::ButtonContinue, "ButtonContinue", "続行(_C)", "_Continue"},
    // tavrel-dialog; the developer tools speak English in both columns.
    MessageRow{MessageId::DialogUsage, "DialogUsage", kDialogUsage, kDialogUsage},
    MessageRow{MessageId::DialogNoKind, "DialogNoKind", "no dialog kind given", "no dialog kind given"},
    MessageRow{MessageId::DialogUnknownKind, "DialogUnknownKind", "unknown dialog kind: %s", "unknown dialog kind: %s"},
    MessageRow{MessageId::DialogOptionNeedsValue, "DialogOptionNeedsValue", "option --%s needs a value",
               "option --%s needs a value"},
    MessageRow{MessageId::DialogBadFlags, "DialogBadFlags", "bad --flags value: %s", "bad --flags value: %s"},
    MessageRow{MessageId::DialogUnknownOption, "DialogUnknownOption", "unknown option --%s for %s",
               "unknown option --%s for %s"},
    MessageRow{MessageId::DialogInputTakesNoText, "DialogInputTakesNoText", "input takes no text argument",
               "input takes no text argument"},
    MessageRow{MessageId::DialogNeedsOneText, "DialogNeedsOneText", "%s takes exactly one TEXT argument",
               "%s takes exactly one TEXT argument"},
    MessageRow{MessageId::DialogNoDisplay, "DialogNoDisplay", "cannot open display '%s'", "cannot open display '%s'"},
    MessageRow{MessageId::DialogNoButtonSet, "DialogNoButtonSet", "no button set %s", "no button set %s"},
    MessageRow{MessageId::DialogTextsOnStdinOnly, "DialogTextsOnStdinOnly",
               "--texts-on-stdin takes every text from standard input",
               "--texts-on-stdin takes every text from standard input"},
    MessageRow{MessageId::DialogCannotReadTexts, "DialogCannotReadTexts", "cannot read the texts from standard input",
               "cannot read the texts from standard input"},
    // tavrel-eval.
    MessageRow{MessageId::EvalUsage, "EvalUsage", kEvalUsage, kEvalUsage},
    MessageRow{MessageId::EvalOptionNeedsValue, "EvalOptionNeedsValue", "option %s needs a value",
               "option %s needs a value"},
    MessageRow{MessageId::EvalSetNeedsPair, "EvalSetNeedsPair", "--set takes NAME=VALUE, not '%s'",
               "--set takes NAME=VALUE, not '%s'"},
    MessageRow{MessageId::EvalNotPublishedName, "EvalNotPublishedName", "'%s' is not a published INTEGER name",
               "'%s' is not a published INTEGER name"},
    MessageRow{MessageId::EvalNotInt64, "EvalNotInt64", "'%s' is not a signed 64-bit decimal integer",
               "'%s' is not a signed 64-bit decimal integer"},
    MessageRow{MessageId::EvalBadRuns, "EvalBadRuns", "--runs takes a whole number of at least 1, not '%s'",
               "--runs takes a whole number of at least 1, not '%s'"},
    MessageRow{MessageId::EvalOneScript, "EvalOneScript", "only one SCRIPT may be given",
               "only one SCRIPT may be given"},
    MessageRow{MessageId::EvalUnknownOption, "EvalUnknownOption", "unknown option %s", "unknown option %s"},
    MessageRow{MessageId::EvalStatusTakesNoScript, "EvalStatusTakesNoScript", "--status takes no SCRIPT",
               "--status takes no SCRIPT"},
    MessageRow{MessageId::EvalNoScript, "EvalNoScript", "no SCRIPT given", "no SCRIPT given"},
    MessageRow{MessageId::EvalUnreadableScript, "EvalUnreadableScript", "Tavrel would not load this script: %s",
               "Tavrel would not load this script: %s"},
    // Where a script error arose: a line and column in a text the host ran, and the error box's line.
    MessageRow{MessageId::ScriptRunTextPlace, "ScriptRunTextPlace", "in text run by the host, %s",
               "in text run by the host, %s"},
    MessageRow{MessageId::ScriptLinePlace, "ScriptLinePlace", "%s, line %s: %s", "%s, line %s: %s"},
};

// Lookups index the table by id, so its rows must stand in the order of MessageId, one for each.
constexpr bool RowsFollowIds() {
  // Compares each row's id with its index, at compile time since the result feeds a static_assert.
  // Example: with Syntax and MissingRightParen listed the other way round, row 0 would hold id 1
  // and the function would return false.
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<std::size_t>(kRows[i].id) != i) return false;
  }
  // Reached when every present row matches; rows missing at the end go unseen here, hence the size
  // check below.
  return true;
}
// A swapped or misplaced row therefore cannot compile.
static_assert(RowsFollowIds(), "the rows must follow the order of MessageId");
// Catches what the loop cannot: a table that stops short of the last ids. It takes ScriptLinePlace
// as the last MessageId, so an enumerator added after it needs this expression to name the new
// last one; with both checks passing, indexing by any id up to ScriptLinePlace stays inside the
// table.
static_assert(kRows.size() == static_cast<std::size_t>(MessageId::ScriptLinePlace) + 1,
              "every MessageId needs its row");

// One program, one language: chosen once at start-up, before any text is made.
Language g_message_language = Language::Original;

}  // namespace

// Stores the choice for the whole program; later MessageLanguage calls return it, while strings
// already formatted keep the language they were made in.
void SetMessageLanguage(Language language) { g_message_language = language; }

// Language::Original until SetMessageLanguage says otherwise, that being the global's initial
// value.
Language MessageLanguage() { return g_message_language; }

// A view over the static table, valid for the program's whole run; because the rows follow the
// ids, element i of the span is the row of the MessageId whose value is i.
std::span<const MessageRow> MessageRows() { return kRows; }

// Indexes the row by the id's value with no bounds check, which the static_asserts above make
// sound for every id up to ScriptLinePlace. Only Language::English picks the English column; any
// other value gets the original text. The returned view points into the static table, so it stays
// valid.
std::string_view MessageText(MessageId id, Language language) {
  const MessageRow& row = kRows[static_cast<std::size_t>(id)];
  return language == Language::English ? row.english : row.original;
}

std::string FormatPattern(std::string_view pattern, std::initializer_list<std::string_view> words) {
  // Only this two-byte sequence is a placeholder; any other percent sequence, such as "%d", is
  // copied as it stands, and a literal "%s" cannot be escaped.
  constexpr std::string_view kPlaceholder = "%s";
  std::string out;
  // from marks the first pattern byte not yet copied to out.
  std::size_t from = 0;
  for (std::string_view word : words) {
    // The search runs in pattern, never in out, so a word that itself contains "%s" is inserted as
    // is and not filled again.
    const std::size_t at = pattern.find(kPlaceholder, from);
    // No placeholder left: the remaining words are ignored.
    if (at == std::string_view::npos) break;
    // Copies the literal text between the previous placeholder and this one; at - from is 0 when
    // two placeholders touch.
    out.append(pattern.substr(from, at - from));
    out.append(word);
    // Skips the two placeholder bytes so the next search and the tail start after them.
    from = at + kPlaceholder.size();
  }
  // Appends whatever follows the last filled placeholder, or the whole pattern when none was
  // filled, unfilled "%s" included.
  out.append(pattern.substr(from));
  return out;
}

// Looks up the id's text in the given language and fills it; e.g. FileOpen with {"x", "No such
// file or directory"} in English gives "Cannot open the file [x] (No such file or directory)".
std::string FormatText(MessageId id, std::initializer_list<std::string_view> words, Language language) {
  return FormatPattern(MessageText(id, language), words);
}

}  // namespace tavrel::platform
