// What is read from sway's JSON: the windows of a tree (native and XWayland, tiled and floating) with
// their own titles, the focused one, window events, command replies; and what is refused.
#include "platform/linux/sway_tree.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tavrel::platform::sway {
namespace {

// The shape of sway 1.7's get_tree, cut down to the fields that matter and a few that do not.
constexpr char kTree[] = R"({"id":1,"type":"root","name":"root","focused":false,"nodes":[
  {"id":2147483647,"type":"output","name":"__i3","nodes":[{"id":2147483646,"type":"workspace","name":"__i3_scratch",
    "nodes":[],"floating_nodes":[]}],"floating_nodes":[]},
  {"id":3,"type":"output","name":"HEADLESS-1","focused":false,"nodes":[
    {"id":4,"type":"workspace","name":"1","focused":false,"nodes":[
      {"id":8,"type":"con","name":null,"layout":"splitv","nodes":[
        {"id":5,"type":"con","name":"Editor","shell":"xdg_shell","app_id":"foot","focused":false,"nodes":[],
         "floating_nodes":[]},
        {"id":6,"type":"con","name":"XEditor","shell":"xwayland","app_id":null,"focused":true,
         "window_properties":{"class":"XTerm","instance":"xterm","title":"XEditor"},"nodes":[],"floating_nodes":[]}],
       "floating_nodes":[]}],
     "floating_nodes":[{"id":9,"type":"floating_con","name":"Float \"q\" 日本","shell":"xdg_shell","app_id":"gedit",
       "focused":false,"nodes":[],"floating_nodes":[]}]}],
   "floating_nodes":[]}]})";

// Of the nodes in kTree, only 5, 6 and 9 have a shell and are counted as windows. The __i3 scratch
// output, the workspace and the splitv container 8, whose name is null, add none.
TEST(SwayTreeTest, ReadsEveryWindowWithItsOwnTitleAndTheFocusedOne) {
  const SwayTree tree = ParseTree(kTree);
  ASSERT_EQ(tree.windows.size(), 3u);
  EXPECT_EQ(tree.focused, 6u);
  // 5 sits two levels down under container 8, and 9 is found through the workspace's
  // floating_nodes.
  EXPECT_EQ(tree.windows.at(5).name, "Editor");
  EXPECT_EQ(tree.windows.at(5).app_id, "foot");
  EXPECT_EQ(tree.windows.at(6).name, "XEditor");
  // The XWayland window's null app_id is read as an empty string.
  EXPECT_EQ(tree.windows.at(6).app_id, "");
  // The class comes from window_properties, which only the XWayland window has.
  EXPECT_EQ(tree.windows.at(6).window_class, "XTerm");
  // The escaped quote and the UTF-8 are both decoded.
  EXPECT_EQ(tree.windows.at(9).name, "Float \"q\" 日本");
}

// Focus on a node that is not a window leaves focused at 0, and 0 means no window has focus.
TEST(SwayTreeTest, AFocusedWorkspaceIsNoWindow) {
  const SwayTree tree = ParseTree(
      R"({"id":1,"nodes":[{"id":4,"type":"workspace","focused":true,"nodes":[
           {"id":5,"name":"A","shell":"xdg_shell","focused":false,"nodes":[]}]}]})");
  EXPECT_EQ(tree.focused, 0u);
  // A node with a shell counts as a window even with no "type" field.
  EXPECT_EQ(tree.windows.count(5), 1u);
}

// 100000 nested nodes: recursing once per level could overflow the stack, so the walk must keep
// its own stack.
TEST(SwayTreeTest, ADeepTreeIsWalkedWithoutRecursion) {
  std::string deep;
  constexpr int kDepth = 100000;
  // The nodes that wrap it have neither a shell nor a name, so only the innermost node, id 5, is a
  // window.
  for (int i = 0; i < kDepth; ++i) deep += R"({"id":)" + std::to_string(i + 10) + R"(,"nodes":[)";
  deep += R"({"id":5,"name":"Deep","shell":"xdg_shell","focused":true})";
  for (int i = 0; i < kDepth; ++i) deep += "]}";
  EXPECT_EQ(ParseTree(deep).focused, 5u);
}

struct EventCase {
  const char* json;
  WindowEvent::Change change;
  std::uint64_t id;
  const char* name;
};

TEST(SwayWindowEventTest, ReadsTheChangeAndTheContainer) {
  // Each change other than focus, title and close, here "new", is read as kOther.
  const EventCase cases[] = {
      {R"({"change":"focus","container":{"id":5,"name":"Editor","shell":"xdg_shell"}})", WindowEvent::Change::kFocus, 5,
       "Editor"},
      {R"({"change":"title","container":{"id":6,"name":"New name","shell":"xwayland"}})", WindowEvent::Change::kTitle,
       6, "New name"},
      {R"({"change":"close","container":{"id":7,"name":null}})", WindowEvent::Change::kClose, 7, ""},
      {R"({"change":"new","container":{"id":8,"name":"x"}})", WindowEvent::Change::kOther, 8, "x"},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.json);
    const WindowEvent event = ParseWindowEvent(c.json);
    EXPECT_EQ(event.change, c.change);
    EXPECT_EQ(event.id, c.id);
    EXPECT_EQ(event.window.name, c.name);
  }
}

TEST(SwayRepliesTest, CommandResultsAndTheConfigText) {
  // nullopt stands for success; a failure gives sway's error text.
  EXPECT_EQ(CommandFailure(R"([{"success":true}])"), std::nullopt);
  EXPECT_EQ(CommandFailure(R"([{"success":false,"parse_error":false,"error":"No matching node."}])"),
            "No matching node.");
  EXPECT_EQ(ConfigText(R"({"config":"font pango:x\n"})"), "font pango:x\n");
  EXPECT_TRUE(Subscribed(R"({"success":true})"));
  EXPECT_FALSE(Subscribed(R"({"success":false})"));
}

TEST(SwayRepliesTest, WhatIsNotTheExpectedJsonIsRefused) {
  // Refused: empty, cut-off or non-JSON text, an array at the top level, nodes that are not an
  // array of objects, a window with no id or a negative one, and a focused that is not a boolean.
  const char* trees[] = {"",
                         "{",
                         "garbage",
                         "[]",
                         R"({"id":1,"nodes":{}})",
                         R"({"id":1,"nodes":[5]})",
                         R"({"name":"x","shell":"xdg_shell"})",
                         R"({"id":-1,"shell":"xdg_shell"})",
                         R"({"id":1,"shell":"xdg_shell","focused":"yes"})"};
  for (const char* text : trees) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseTree(text), std::invalid_argument);
  }
  // An event must be an object with a container, and the container must have an id.
  const char* events[] = {"[]", R"({"change":"focus"})", R"({"change":"focus","container":{"name":"x"}})"};
  for (const char* text : events) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseWindowEvent(text), std::invalid_argument);
  }
  // A command reply must be a non-empty array of objects whose success is a boolean.
  for (const char* text : {"{}", "[]", "[1]", R"([{"success":"no"}])"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(CommandFailure(text), std::invalid_argument);
  }
  EXPECT_THROW(ConfigText("[]"), std::invalid_argument);
}

}  // namespace
}  // namespace tavrel::platform::sway
