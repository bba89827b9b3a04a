/*
 * Host objects registered with AddIntVarEx and AddStrVarEx are read through the IntObjParam and
 * StrObjParam events each time an expression names them. The value the event hands back is used
 * for that read only, while the stored value stays as registered. The fixture's constructor sets
 * up both objects and an ErrorProc before each test, so a read with no handler installed ends in
 * the message that ErrorProc builds from the code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/korvo.h"
#include "tests/script/script_errors.h"

namespace korvo {
namespace {

using testing_support::ErrorOf;

// A host with one object per type and an error report that names the code.
class HostObjectReads : public testing::Test {
 protected:
  HostObjectReads() {
    // Stored value 7, and the last argument 3 reaches the handler as its index, as the expected
    // "Tick:3:0:7" shows.
    k.AddIntVarEx("Tick", true, 7, true, 3);
    k.AddStrVarEx("Title", "stored", true, true, 4);
    k.ErrorProc = [](std::int32_t code, std::string& message) { message = "host error " + std::to_string(code); };
  }
  TKorvo k;
};

TEST_F(HostObjectReads, ObjectsAreReadThroughTheirEvents) {
  std::vector<std::string> reads;
  k.IntObjParam = [&](const std::string& name, std::int32_t index, std::uint8_t mode, std::int32_t& err,
                      std::int64_t& value) {
    reads.push_back(name + ":" + std::to_string(index) + ":" + std::to_string(mode) + ":" + std::to_string(value));
    value = 99;
    err = 0;
  };
  k.StrObjParam = [&](const std::string& name, std::int32_t, std::uint8_t, std::int32_t& err, std::string& value) {
    reads.push_back(name + ":" + value);
    value = "live";
    err = 0;
  };
  // The name matches whatever its case: the handler returns 99, so 99 + 1 gives 100.
  EXPECT_EQ(k.EvalInteger("tick + 1"), 100);
  EXPECT_EQ(k.EvalReal("Tick / 2"), 49.5);
  EXPECT_EQ(k.EvalString("Title + '!'"), "live!");
  // There is one event per evaluation, and each arrives with mode 0 and the stored value, which is
  // 7 and not the 99 of an earlier read.
  EXPECT_EQ(reads, (std::vector<std::string>{"Tick:3:0:7", "Tick:3:0:7", "Title:stored"}));
  EXPECT_EQ(k.VarList().Lookup("Tick")->IntValue, 7) << "a read does not store the host's value";
  EXPECT_EQ(k.GetStrVar("Title"), "stored");
}

TEST_F(HostObjectReads, ObjectWithoutHandlerEndsInHostError) {
  // With no handler the code is -1, and ErrorProc turns it into the message.
  EXPECT_EQ(ErrorOf([&] { k.EvalInteger("Tick"); }), "script: host error -1");
  EXPECT_EQ(ErrorOf([&] { k.EvalString("Title"); }), "script: host error -1");
}

}  // namespace
}  // namespace korvo
