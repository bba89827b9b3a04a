// Xlib's text-property conversions as the backend uses them, over a private X server (they ask the
// connection for the type atoms).
#include "platform/linux/x11_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/linux/x11_display.h"
#include "tests/support/private_x_server.h"
#include "tests/support/x_test_client.h"

namespace tavrel::platform::x11 {
namespace {

using tavrel::testing::PrivateXServer;
using tavrel::testing::XTestClient;

class X11TextTest : public ::testing::Test {
 protected:
  PrivateXServer server;
  XTestClient client{server.Display()};
  std::unique_ptr<SharedDisplay> display = SharedDisplay::Open(server.Display());
  TextCodec codec{display->Xlib()};
};

struct DecodeCase {
  const char* name;
  const char* type;
  std::string bytes;
  std::string utf8;
};

TEST_F(X11TextTest, DecodesStringAndCompoundTextInEveryCharacterSet) {
  const DecodeCase cases[] = {
      {"Latin1String", "STRING", "Caf\xE9 \xA0\xFF!", "Caf\u00E9 \u00A0\u00FF!"},
      {"StringEndsAtNul", "STRING", std::string("abc\0def", 7), "abc"},
      {"PlainCompoundText", "COMPOUND_TEXT", "Caf\xE9\tx", "Caf\u00E9\tx"},
      {"Utf8Segment", "COMPOUND_TEXT", "a \x1B%G\xE3\x82\xA8\xE3\x83\x87\x1B%@ b", "a \u30A8\u30C7 b"},
      // "エディタ" in JIS X 0208, right half (EUC form) and left half (JIS form).
      {"JisX0208InTheRightHalf", "COMPOUND_TEXT", "\x1B$)B\xA5\xA8\xA5\xC7\xA5\xA3\xA5\xBF x",
       "\u30A8\u30C7\u30A3\u30BF x"},
      {"JisX0208InTheLeftHalf", "COMPOUND_TEXT", "\x1B$(B%(%G\x1B(B ok", "\u30A8\u30C7 ok"},
      // "Łódź" in ISO 8859-2 and "Привет" in ISO 8859-5, each in the right half.
      {"Latin2", "COMPOUND_TEXT", "\x1B-B\xA3\xF3\x64\xBC", "\u0141\u00F3d\u017A"},
      {"Cyrillic", "COMPOUND_TEXT", "\x1B-L\xBF\xE0\xD8\xD2\xD5\xE2", "\u041F\u0440\u0438\u0432\u0435\u0442"},
      {"BackToLatin1", "COMPOUND_TEXT", "\x1B-L\xBF\x1B-A\xE9", "\u041F\u00E9"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codec.ToUtf8(client.Atom(c.type), c.bytes), c.utf8);
  }
  EXPECT_EQ(codec.ToUtf8(client.Atom("UTF8_STRING"), "x"), std::nullopt);
}

struct EncodeCase {
  const char* name;
  std::string utf8;
  TextCodec::Style style;
  const char* type;
};

// STRING holds Latin-1 only; anything else needs COMPOUND_TEXT, which must read back the same.
TEST_F(X11TextTest, EncodesAsStringWhileLatin1FitsElseAsCompoundText) {
  using Style = TextCodec::Style;
  const EncodeCase cases[] = {
      {"Latin1FitsString", "Caf\u00E9  - AC 87%", Style::kStringIfLatin1, "STRING"},
      {"CheckMarkNeedsCompoundText", "Caf\u00E9 \u2713", Style::kStringIfLatin1, "COMPOUND_TEXT"},
      {"CyrillicNeedsCompoundText", "\u041F\u0440\u0438\u0432\u0435\u0442  - AC 87%", Style::kStringIfLatin1,
       "COMPOUND_TEXT"},
      {"CompoundTextStaysCompoundText", "Caf\u00E9", Style::kCompoundText, "COMPOUND_TEXT"},
      {"Latin2", "\u0141\u00F3d\u017A  - DC 40%", Style::kCompoundText, "COMPOUND_TEXT"},
      {"Japanese", "\u30A8\u30C7\u30A3\u30BF", Style::kCompoundText, "COMPOUND_TEXT"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<EncodedText> encoded = codec.FromUtf8(c.utf8, c.style);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->type, client.Atom(c.type));
    EXPECT_EQ(codec.ToUtf8(encoded->type, encoded->bytes), c.utf8);
  }
  EXPECT_EQ(codec.FromUtf8("Caf\u00E9", Style::kStringIfLatin1)->bytes, "Caf\xE9");
}

}  // namespace
}  // namespace tavrel::platform::x11
