// Every kind of error the engine raises names its place: the line and column of the token at which
// the engine stood, in Source, through every text the run cuts out of the program, and in a text the
// host hands the engine while it runs. The message stays what it was.
#include "script/error_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/case_names.h"

namespace korvo {
namespace {

using tavrel::platform::CodePage;

// "MESSAGE @ LINE:COLUMN" (or "@ -" without a place in Source), then " run LINE:COLUMN" for a place in
// a text the host ran; "no error" when the run ended well.
std::string PlaceOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EKorvoBase& e) {
    const TScriptPlace& place = e.Place();
    std::string out = std::string(e.what()) + " @ ";
    out += place.InSource.Known() ? std::to_string(place.InSource.Line) + ":" + std::to_string(place.InSource.Column)
                                  : "-";
    if (place.InRunText.Known()) {
      out += " run " + std::to_string(place.InRunText.Line) + ":" + std::to_string(place.InRunText.Column);
    }
    return out;
  }
  return "no error";
}

// A host like Tavrel's, and two host routines that run a text the script built: Calc(S) evaluates S
// as an integer expression, Run(S) runs S as statements.
class PlaceHost {
 public:
  PlaceHost() {
    k.AddStrVar("result", "", false);
    k.AddIntVar("SLifePer", true, 87);
    k.DeclarePrototype() = {"procedure Print(S:String);Index 1;", "function Calc(S:String):Integer;Index 2;",
                            "procedure Run(S:String);Index 3;"};
    k.IntFuncParam = [this](const std::string&, std::int32_t, const TParamList& args, std::int32_t& err,
                            std::int64_t& value) {
      value = k.EvalInteger(args[0].Record.StrValue);
      err = 0;
    };
    k.ProcParam = [this](const std::string&, std::int32_t index, const TParamList& args, std::int32_t& err) {
      if (index != 3) return;  // Print: nothing serves it
      k.RunStatements(args[0].Record.StrValue);
      err = 0;
    };
  }
  std::string Run(std::vector<std::string> source) {
    k.Source() = std::move(source);
    return PlaceOf([&] { k.Execute(); });
  }
  TKorvo k;
};

struct PlaceCase {
  std::vector<std::string> source;
  std::string expect;
};

class PlaceTable : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTable, NamesTheTokenWhereTheEngineStood) {
  PlaceHost host;
  host.k.SetMaxStringLength(64);
  EXPECT_EQ(host.Run(GetParam().source), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PlaceTable,
    testing::Values(
        // Syntax: the offending token.
        PlaceCase{{"// battery", "  result := IntToStr(SLifePer) + %;"}, "文法エラーです[%] @ 2:34"},
        PlaceCase{{"VAR a: Word;", "BEGIN END."}, "文法エラーです[Word] @ 1:8"},
        PlaceCase{{"BEGIN", "  result := 'a';", "  42 := 1;", "END."}, "文法エラーです[42] @ 3:3"},
        // An expression that ran out: the end of its last token.
        PlaceCase{{"result := 'a' +", std::string("  'b' +\0 'c';", 13)}, "文法エラーです[] @ 2:8"},
        // Unknown name, wrong type, wrong result type.
        PlaceCase{{"result := IntToStr(SLifPer);"}, "変数または関数は定義されていません[SLifPer] @ 1:20"},
        PlaceCase{{"VAR s: String; i: Integer;", "BEGIN", "  i := 1 + s;", "END."}, "変数の型が違います[s] @ 3:12"},
        PlaceCase{{"VAR r: Real;", "BEGIN r := Copy('a', 1, 1) END."}, "関数の戻り値の型が違います[Copy] @ 2:12"},
        // Read-only and duplicate names; a tab is one character.
        PlaceCase{{"BEGIN", "\tSLifePer := 1;", "END"}, "読取専用オブジェクトには代入できません[SLifePer] @ 2:2"},
        PlaceCase{{"VAR a: Integer;", "    b, SLIFEPER: String;", "BEGIN END."},
                  "変数/定数名の重複定義[SLIFEPER] @ 2:8"},
        PlaceCase{{"VAR a: Integer;", "BEGIN", "  a := 1;"}, "endがありません[Block] @ 2:1"},
        // Arithmetic: the operator, in a statement that spans lines.
        PlaceCase{{"VAR i: Integer;", "BEGIN i := 7 +", "  3 div (i - i);", "END."}, "ゼロによる除算 @ 3:5"},
        PlaceCase{{"VAR r: Real;", "BEGIN r := 1e300 *   1e300; END."}, "浮動小数点数のオーバーフロー @ 2:18"},
        // Conversion: the character code.
        PlaceCase{{"result := 'a' + #;"}, "'' は整数ではありません @ 1:17"},
        // The string limit (64 here): the "+" that would pass it.
        PlaceCase{{"result := 'abcdefghijklmnopqrstuvwxyz012345' + 'abcdefghijklmnopqrstuvwxyz012345'", "  + 'x';"},
                  "文字列が長すぎます[上限64バイト] @ 2:3"},
        // Print reaches no handler: the host's empty message, at the call.
        PlaceCase{{"BEGIN", "  result := 'x';", "  Print(result);", "END."}, " @ 3:3"},
        // Inside a loop body, an IF branch, a call's arguments, a CASE arm.
        PlaceCase{{"VAR i: Integer;", "BEGIN", "  FOR i := 1 TO 3 DO", "  BEGIN", "    result := result + 'x';",
                   "    IF i = 3 THEN result := Nope;", "  END;", "END."},
                  "変数または関数は定義されていません[Nope] @ 6:29"},
        PlaceCase{{"IF SLifePer > 50 THEN", "  result := 'high' + 1", "ELSE", "  result := 'low';"},
                  "文法エラーです[1] @ 2:22"},
        PlaceCase{{"WHILE SLifePer > 0 DO", "  result := Copy('abc',", "    1 div 0, 2);"}, "ゼロによる除算 @ 3:7"},
        PlaceCase{{"CASE SLifePer OF", "  0..50: result := 'low';", "  51..100: result := 'high' + ;", "END;"},
                  "文法エラーです[] @ 3:31"},
        PlaceCase{{"CASE SLifePer OF", "  0..50: result := 'low';", "  51..Top: result := 'high';", "END;"},
                  "変数または関数は定義されていません[Top] @ 3:7"},
        // A keyword's error has no token of its own: the start of its statement.
        PlaceCase{{"BEGIN", "  result := '';", "  WHILE SLifePer > 0", "END."}, "文法エラーです[while] @ 3:3"},
        // Text the script built and the host ran: its own place, beside the call's place in Source.
        PlaceCase{{"BEGIN", "  result := IntToStr(Calc('1 + ' + 'nope'));", "END."},
                  "変数または関数は定義されていません[nope] @ 2:22 run 1:5"},
        PlaceCase{{"Run('result := ''a'';' + #13#10 + '  result := IntToStr(1 div 0)');"},
                  "ゼロによる除算 @ 1:1 run 2:24"},
        // Columns count characters: UTF-8 lead bytes only.
        PlaceCase{{"result := '\xC3\xA4\xC3\xB6' + x;"}, "変数または関数は定義されていません[x] @ 1:18"},
        // Wide characters are one character each; a byte that is no UTF-8 is shown as U+FFFD, one
        // character; a tab is one; a line that ends in CR LF is read as its tokens.
        PlaceCase{{"result := '\xE3\x81\x82\xE3\x81\x84' + x;"}, "変数または関数は定義されていません[x] @ 1:18"},
        PlaceCase{{"result := '\x80\xE3' + x;"}, "変数または関数は定義されていません[x] @ 1:18"},
        PlaceCase{{"BEGIN\r", "\tresult := '\xE3\x81\x82' +\t1;\r", "END.\r"}, "文法エラーです[1] @ 2:18"},
        // A call statement's own argument list: the token where the list went wrong, as in an
        // expression.
        PlaceCase{{"BEGIN", "  Sleep(1, 10);", "END."}, "文法エラーです[,] @ 2:10"},
        PlaceCase{{"  Copy('a',1,1,2);"}, "文法エラーです[,] @ 1:15"},
        PlaceCase{{"  Sleep 10;"}, "文法エラーです[10] @ 1:9"},
        PlaceCase{{"VAR i: Integer;", "BEGIN", "  FOR i := 1 TO 2 DO", "    Sleep(i, 'x');", "END."},
                  "文法エラーです[,] @ 4:12"},
        PlaceCase{{"  result := Copy('a',1,1,2);"}, "文法エラーです[,] @ 1:25"},
        // The other bodies: REPEAT, ELSE, a compound, a FOR bound, a CASE's ELSE.
        PlaceCase{{"REPEAT", "  result := result + 1", "UNTIL 1;"}, "文法エラーです[1] @ 2:22"},
        PlaceCase{{"IF SLifePer < 50 THEN result := 'low'", "ELSE BEGIN", "  result := 'high' + * 2", "END;"},
                  "文法エラーです[*] @ 3:22"},
        PlaceCase{{"VAR i: Integer;", "BEGIN", "  FOR i := 1 TO 10 div 0 DO result := 'x';", "END."},
                  "ゼロによる除算 @ 3:20"},
        PlaceCase{{"CASE SLifePer OF", "  0: result := 'low';", "ELSE", "  result := 'x' + Nope", "END;"},
                  "変数または関数は定義されていません[Nope] @ 4:19"},
        PlaceCase{{"VAR i: Integer;", "BEGIN", "  i := 0;", "  REPEAT i := i + 1 UNTIL i div (i - 1) > 0;", "END."},
                  "ゼロによる除算 @ 4:29"}),
    tavrel::test_names::ByRowAnd<&PlaceCase::source>());

TEST(ErrorPlace, HostTextsAreTheirOwnPlace) {
  TKorvo k;
  EXPECT_EQ(PlaceOf([&] { k.EvalInteger("1 +\n  2 div 0"); }), "ゼロによる除算 @ - run 2:5");
  EXPECT_EQ(PlaceOf([&] { k.EvalString("'a' + b"); }), "変数または関数は定義されていません[b] @ - run 1:7");
  EXPECT_EQ(PlaceOf([&] { k.EvalReal("1.5 / 0"); }), "0 による浮動小数点数除算 @ - run 1:5");
  EXPECT_EQ(PlaceOf([&] { k.RunStatements("x := 1"); }), "文法エラーです[x] @ - run 1:1");
}

TEST(ErrorPlace, ErrorsOutsideAnyTextHaveNone) {
  TKorvo k;
  EXPECT_EQ(PlaceOf([&] { k.AddIntVar("true", false, 1); }), "変数/定数名の重複定義[true] @ -");
  k.DeclarePrototype() = {"procedure"};
  k.Source() = {"BEGIN END."};
  EXPECT_EQ(PlaceOf([&] { k.Execute(); }), PlaceOf([&] { k.DeclareRoutine("procedure", false); }));
  EXPECT_EQ(PlaceOf([&] { k.Execute(); }).substr(PlaceOf([&] { k.Execute(); }).size() - 4), " @ -");
}

TEST(ErrorPlace, TheSameRunTwiceGivesTheSamePlace) {
  PlaceHost host;
  const std::vector<std::string> source = {"VAR i: Integer;", "BEGIN", "  i := 1;", "  i := i div (i - 1);", "END."};
  EXPECT_EQ(host.Run(source), "ゼロによる除算 @ 4:10");
  EXPECT_EQ(host.Run(source), "ゼロによる除算 @ 4:10");
}

struct ColumnCase {
  CodePage code_page;
  std::string line;
  std::size_t offset;
  std::uint32_t column;
};

TEST(ErrorPlace, ColumnsCountCharactersOfTheCodePage) {
  const ColumnCase cases[] = {
      {CodePage::Utf8, "ab", 1, 2},
      {CodePage::Utf8, "\xE3\x81\x82x", 3, 2},
      // A byte that starts no valid character is shown as U+FFFD: one character.
      {CodePage::Utf8, "\x80x", 1, 2},
      {CodePage::Utf8, "\xE3\x81x", 2, 3},
      {CodePage::Utf8, "\xC0\xAFx", 2, 3},
      {CodePage::Utf8, "\xE3x", 1, 2},
      {CodePage::ShiftJis, "\x82\xA0x", 2, 2},
      {CodePage::ShiftJis, "a\x82\xA0\x82\xA0x", 5, 4},
      {CodePage::DoubleByte, "\xB0\xA1x", 2, 2},
      {CodePage::SingleByte, "\xE4\xF6x", 2, 3},
      // An offset past the line stands at its end.
      {CodePage::Utf8, "ab", 9, 3},
  };
  for (const ColumnCase& c : cases) EXPECT_EQ(ColumnAt(c.line, c.offset, c.code_page), c.column) << c.line;
}

TEST(ErrorPlace, LinesOfAHostTextEndAtEveryLineBreak) {
  const std::string text = "a\r\nb\rc\nd";
  EXPECT_EQ(PlaceInText(text, 0, CodePage::Utf8).Line, 1u);
  EXPECT_EQ(PlaceInText(text, 3, CodePage::Utf8).Line, 2u);
  EXPECT_EQ(PlaceInText(text, 5, CodePage::Utf8).Line, 3u);
  const TTextPlace d = PlaceInText(text, 7, CodePage::Utf8);
  EXPECT_EQ(d.Line, 4u);
  EXPECT_EQ(d.Column, 1u);
  EXPECT_EQ(d.Offset, 0u);
}

TEST(ErrorPlace, ShiftJisScriptsCountDoubleByteCharactersOnce) {
  TKorvoServices services;
  services.CodePage = CodePage::ShiftJis;
  TKorvo k(services);
  k.AddStrVar("result", "", false);
  k.Source() = {"result := '\x82\xA0\x82\xA2' + y;"};
  EXPECT_EQ(PlaceOf([&] { k.Execute(); }), "変数または関数は定義されていません[y] @ 1:18");
}

}  // namespace
}  // namespace korvo
