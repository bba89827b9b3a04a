// The rows of the message catalogue, one per message: its id, the text as the program has always shown it
// (the Japanese ones as UTF-8) and an English text. Patterns mark an inserted word with "%s". Including
// this file expands TAVREL_MESSAGE(id, original, english) once per row, in order: messages/messages.h
// makes MessageId from it, messages/messages.cpp the rows. A new message is one line here; the long usage
// texts are named here and written out in messages/usage_texts.h.

// The script engine.
TAVREL_MESSAGE(Syntax, "文法エラーです[%s]", "Syntax error [%s]")
TAVREL_MESSAGE(MissingRightParen, "右括弧がありません", "Missing right parenthesis")
TAVREL_MESSAGE(VarType, "変数の型が違います[%s]", "Wrong variable type [%s]")
TAVREL_MESSAGE(FuncType, "関数の戻り値の型が違います[%s]", "Wrong function result type [%s]")
TAVREL_MESSAGE(Undefined, "変数または関数は定義されていません[%s]", "Variable or function not defined [%s]")
TAVREL_MESSAGE(NoBuiltinFunc, "未宣言の組み込み関数です[%s]", "Undeclared built-in function [%s]")
TAVREL_MESSAGE(NoBuiltinProc, "未宣言の組み込み手続きです[%s]", "Undeclared built-in procedure [%s]")
TAVREL_MESSAGE(Definition, "定義エラーです", "Definition error")
TAVREL_MESSAGE(DuplicateRoutine, "手続き/関数の重複宣言[%s]", "Procedure/function declared twice [%s]")
TAVREL_MESSAGE(DuplicateParam, "仮引数名の重複定義[%s]", "Parameter name defined twice [%s]")
TAVREL_MESSAGE(DuplicateVar, "変数/定数名の重複定義[%s]", "Variable/constant name defined twice [%s]")
TAVREL_MESSAGE(MissingEnd, "endがありません[%s]", "Missing end [%s]")
TAVREL_MESSAGE(ReadOnly, "読取専用オブジェクトには代入できません[%s]", "Cannot assign to a read-only object [%s]")
TAVREL_MESSAGE(MissingOf, "ofがありません[%s]", "Missing of [%s]")
TAVREL_MESSAGE(BadExpression, "式が不正です[%s]", "Invalid expression [%s]")
// Nesting of expressions and statement lists beyond the engine's limit.
TAVREL_MESSAGE(TooDeep, "入れ子が深すぎます", "Nesting too deep")
// Execute called again while a script of the same component runs (from a host event).
TAVREL_MESSAGE(Reentrant, "スクリプトの実行中にExecuteは呼び出せません",
               "Execute cannot be called while a script is running")
// A string that would grow past the engine's limit; the word is the limit in bytes.
TAVREL_MESSAGE(StringTooLong, "文字列が長すぎます[上限%sバイト]", "String too long [limit %s bytes]")
// Arithmetic and conversion errors of the script engine.
TAVREL_MESSAGE(DivByZero, "ゼロによる除算", "Division by zero")
TAVREL_MESSAGE(InvalidOp, "不正な浮動小数点数演算命令", "Invalid floating point operation")
TAVREL_MESSAGE(FloatDivByZero, "0 による浮動小数点数除算", "Floating point division by zero")
TAVREL_MESSAGE(FloatOverflow, "浮動小数点数のオーバーフロー", "Floating point overflow")
TAVREL_MESSAGE(NotInteger, "'%s' は整数ではありません", "'%s' is not a valid integer value")
// An allocation that failed, wherever it happened.
TAVREL_MESSAGE(OutOfMemory, "メモリが不足しています", "Out of memory")
// Files; the second word is the system's detail.
TAVREL_MESSAGE(FileOpen, "ファイル[%s]を開けません (%s)", "Cannot open the file [%s] (%s)")
TAVREL_MESSAGE(FileCreate, "ファイル[%s]を作成できません (%s)", "Cannot create the file [%s] (%s)")
TAVREL_MESSAGE(FileKeepsVanishing, "open: the file keeps vanishing", "open: the file keeps vanishing")
// A file that is no regular file (the second word is its kind, one of the FileKind rows) or larger
// than a reader takes (the second word is the limit in bytes).
TAVREL_MESSAGE(FileNotRegular, "ファイル[%s]は通常のファイルではありません (%s)",
               "The file [%s] is not a regular file (%s)")
TAVREL_MESSAGE(FileTooLarge, "ファイル[%s]が大きすぎます (%s バイトまで)",
               "The file [%s] is too large (at most %s bytes)")
TAVREL_MESSAGE(FileKindFolder, "フォルダ", "a folder")
TAVREL_MESSAGE(FileKindFifo, "FIFO", "a FIFO")
TAVREL_MESSAGE(FileKindDevice, "デバイス", "a device")
TAVREL_MESSAGE(FileKindSocket, "ソケット", "a socket")
TAVREL_MESSAGE(FileKindOther, "特殊ファイル", "a special file")
// The X display.
TAVREL_MESSAGE(DisplayOpen, "ディスプレイ[%s]を開けません", "Cannot open the display [%s]")
TAVREL_MESSAGE(DisplayClaimForeign,
               "ディスプレイ[%s]の %s はこのユーザーの tavrel ではないウィンドウ %s が持っています",
               "On the display [%s], %s is held by window %s, which is not this user's tavrel")
TAVREL_MESSAGE(DisplayLost, "ディスプレイ[%s]との接続が切れました", "Lost the connection to the display [%s]")
// sway and other Wayland desktops; the first word names sway's socket, or the desktop.
TAVREL_MESSAGE(SwaySocketNotOwn, "SWAYSOCK[%s]はあなたのソケットではありません",
               "SWAYSOCK [%s] does not name a socket of your own")
TAVREL_MESSAGE(SwayConnect, "swayのソケット[%s]に接続できません (%s)", "Cannot connect to sway's socket [%s] (%s)")
TAVREL_MESSAGE(SwayLost, "swayのソケット[%s]との接続が切れました", "Lost the connection to sway's socket [%s]")
TAVREL_MESSAGE(SwayUnreadable, "swayのソケット[%s]の応答を読めません (%s)",
               "Cannot read the answer of sway's socket [%s] (%s)")
TAVREL_MESSAGE(WaylandXWaylandOnly, "%sではWaylandのウィンドウに届きません。XWaylandのウィンドウだけに表示します",
               "Under %s, native Wayland windows cannot be reached: Tavrel shows its text in XWayland windows only")
TAVREL_MESSAGE(WaylandXWaylandOnlyUnnamed,
               "このWaylandデスクトップではWaylandのウィンドウに届きません。XWaylandのウィンドウだけに表示します",
               "Under this Wayland desktop, native Wayland windows cannot be reached: Tavrel shows its text in "
               "XWayland windows only")
TAVREL_MESSAGE(WaylandWithoutX,
               "swayもXサーバーもないWaylandセッションでは、届くウィンドウがありません (DISPLAYが未設定)",
               "A Wayland session without sway and without an X server: there is no window Tavrel can reach "
               "(DISPLAY is not set)")
// Shared memory; the details name the failed check as a system call's error does.
TAVREL_MESSAGE(SharedMemoryOpen, "共有メモリ[%s]を開けません (%s)", "Cannot open the shared memory [%s] (%s)")
TAVREL_MESSAGE(SharedMemorySize, "size %s", "size %s")
TAVREL_MESSAGE(SharedMemoryEmpty, "mmap: EINVAL (empty block)", "mmap: EINVAL (empty block)")
// The first word of these is the path of the block's file or folder; the owner is "name (uid N)".
TAVREL_MESSAGE(SharedMemoryNotRegularFile, "%s: not a regular file", "%s: not a regular file")
TAVREL_MESSAGE(SharedMemoryOwner, "%s: owned by %s", "%s: owned by %s")
TAVREL_MESSAGE(SharedMemoryOpenToOthers, "%s: EPERM (accessible to other users)",
               "%s: EPERM (accessible to other users)")
TAVREL_MESSAGE(SharedMemoryTooSmall, "fstat: EINVAL (block smaller than requested)",
               "fstat: EINVAL (block smaller than requested)")
TAVREL_MESSAGE(SharedMemoryHardLink, "%s: %s links (a hard link)", "%s: %s links (a hard link)")
TAVREL_MESSAGE(SharedMemoryNotFolder, "%s: not a folder", "%s: not a folder")
TAVREL_MESSAGE(SharedMemoryFolderOpenToOthers, "%s: open to other users", "%s: open to other users")
// tavrel's options; the version line is the program's name and its version.
TAVREL_MESSAGE(TavrelUsage, kTavrelUsageOriginal, kTavrelUsageEnglish)
TAVREL_MESSAGE(TavrelNotRunning, "tavrel は実行されていません", "tavrel is not running")
TAVREL_MESSAGE(ProgramVersion, "%s %s", "%s %s")
// --print=json: the tooltip, the power state in words, with the charge (the second word) and the time
// left or until full (the second word, made by PrintHoursMinutes from hours and minutes) where known.
TAVREL_MESSAGE(PrintStateNoBattery, "バッテリーなし", "No battery")
TAVREL_MESSAGE(PrintStateUnknown, "電源の状態は不明です", "Power state unknown")
TAVREL_MESSAGE(PrintStateCharging, "充電中", "Charging")
TAVREL_MESSAGE(PrintStateCritical, "バッテリー駆動、残りわずか", "On battery, critically low")
TAVREL_MESSAGE(PrintStateDischarging, "バッテリー駆動", "On battery")
TAVREL_MESSAGE(PrintStateFull, "AC電源、充電していません", "On mains power, not charging")
TAVREL_MESSAGE(PrintWithPercent, "%s (%s%)", "%s (%s%)")
TAVREL_MESSAGE(PrintTimeLeft, "%s、残り%s", "%s, %s left")
TAVREL_MESSAGE(PrintTimeToFull, "%s、満充電まで%s", "%s, %s until full")
TAVREL_MESSAGE(PrintHoursMinutes, "%s時間%s分", "%s h %s min")
// The default caption text, "  - AC 100% Charging": the program's own output, the same in every language.
TAVREL_MESSAGE(CaptionLead, "  - ", "  - ")
TAVREL_MESSAGE(CaptionAcLine, "AC ", "AC ")
TAVREL_MESSAGE(CaptionBattery, "DC ", "DC ")
TAVREL_MESSAGE(CaptionPercent, "%", "%")
TAVREL_MESSAGE(CaptionCharging, " Charging", " Charging")
// Dialog buttons; "_" marks the access key. The English OK and Cancel are GTK's own labels, which
// GTK shows in the user's language.
TAVREL_MESSAGE(ButtonOk, "OK", "_OK")
TAVREL_MESSAGE(ButtonCancel, "キャンセル", "_Cancel")
TAVREL_MESSAGE(ButtonAbort, "中止(_A)", "_Abort")
TAVREL_MESSAGE(ButtonRetry, "再試行(_R)", "_Retry")
TAVREL_MESSAGE(ButtonIgnore, "無視(_I)", "_Ignore")
TAVREL_MESSAGE(ButtonYes, "はい(_Y)", "_Yes")
TAVREL_MESSAGE(ButtonNo, "いいえ(_N)", "_No")
TAVREL_MESSAGE(ButtonTryAgain, "再実行(_T)", "_Try Again")
TAVREL_MESSAGE(ButtonContinue, "続行(_C)", "_Continue")
// tavrel-dialog; the developer tools speak English in both columns.
TAVREL_MESSAGE(DialogUsage, kDialogUsage, kDialogUsage)
TAVREL_MESSAGE(DialogNoKind, "no dialog kind given", "no dialog kind given")
TAVREL_MESSAGE(DialogUnknownKind, "unknown dialog kind: %s", "unknown dialog kind: %s")
TAVREL_MESSAGE(DialogOptionNeedsValue, "option --%s needs a value", "option --%s needs a value")
TAVREL_MESSAGE(DialogBadFlags, "bad --flags value: %s", "bad --flags value: %s")
TAVREL_MESSAGE(DialogUnknownOption, "unknown option --%s for %s", "unknown option --%s for %s")
TAVREL_MESSAGE(DialogInputTakesNoText, "input takes no text argument", "input takes no text argument")
TAVREL_MESSAGE(DialogNeedsOneText, "%s takes exactly one TEXT argument", "%s takes exactly one TEXT argument")
TAVREL_MESSAGE(DialogNoDisplay, "cannot open display '%s'", "cannot open display '%s'")
TAVREL_MESSAGE(DialogNoButtonSet, "no button set %s", "no button set %s")
TAVREL_MESSAGE(DialogTextsOnStdinOnly, "--texts-on-stdin takes every text from standard input",
               "--texts-on-stdin takes every text from standard input")
TAVREL_MESSAGE(DialogCannotReadTexts, "cannot read the texts from standard input",
               "cannot read the texts from standard input")
// tavrel-eval.
TAVREL_MESSAGE(EvalUsage, kEvalUsage, kEvalUsage)
TAVREL_MESSAGE(EvalOptionNeedsValue, "option %s needs a value", "option %s needs a value")
TAVREL_MESSAGE(EvalSetNeedsPair, "--set takes NAME=VALUE, not '%s'", "--set takes NAME=VALUE, not '%s'")
TAVREL_MESSAGE(EvalNotPublishedName, "'%s' is not a published INTEGER name", "'%s' is not a published INTEGER name")
TAVREL_MESSAGE(EvalNotInt64, "'%s' is not a signed 64-bit decimal integer",
               "'%s' is not a signed 64-bit decimal integer")
TAVREL_MESSAGE(EvalBadRuns, "--runs takes a whole number of at least 1, not '%s'",
               "--runs takes a whole number of at least 1, not '%s'")
TAVREL_MESSAGE(EvalOneScript, "only one SCRIPT may be given", "only one SCRIPT may be given")
TAVREL_MESSAGE(EvalUnknownOption, "unknown option %s", "unknown option %s")
TAVREL_MESSAGE(EvalStatusTakesNoScript, "--status takes no SCRIPT", "--status takes no SCRIPT")
TAVREL_MESSAGE(EvalNoScript, "no SCRIPT given", "no SCRIPT given")
TAVREL_MESSAGE(EvalUnreadableScript, "Tavrel would not load this script: %s", "Tavrel would not load this script: %s")
// Where a script error arose: a line and column in a text the host ran, and the error box's line.
TAVREL_MESSAGE(ScriptRunTextPlace, "in text run by the host, %s", "in text run by the host, %s")
TAVREL_MESSAGE(ScriptLinePlace, "%s, line %s: %s", "%s, line %s: %s")
