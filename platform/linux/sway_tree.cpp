/*
 * Turns the JSON texts sway sends into this program's types: the window tree, one window event, a
 * command's result, the configuration text and a subscribe answer. Each public function hands its
 * text to ParseAndRead, which parses it once and runs a reader over the value. Every reader throws
 * std::invalid_argument on a shape it does not expect, and the library's own type errors are
 * rethrown as the same exception.
 */
#include "platform/linux/sway_tree.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace tavrel::platform::sway {
namespace {

using nlohmann::json;

json Parse(std::string_view text) {
  // Parsed without exceptions; invalid text yields a discarded value, which is turned into
  // std::invalid_argument here.
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) throw std::invalid_argument("not JSON");
  return value;
}

std::string StringField(const json& node, const char* key) {
  const auto found = node.find(key);
  // A missing key or a non-string value both give an empty string, so absent fields read as "".
  return found != node.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::uint64_t Id(const json& node) {
  const auto found = node.find("id");
  // A negative, fractional or missing id throws, so every window kept has a real con_id.
  if (found == node.end() || !found->is_number_unsigned()) throw std::invalid_argument("a node without an id");
  return found->get<std::uint64_t>();
}

// A view carries the shell that made it (xdg_shell, xwayland); containers that only hold others do not.
bool IsView(const json& node) { return node.contains("shell"); }

SwayWindow Window(const json& node) {
  SwayWindow window{StringField(node, "name"), StringField(node, "app_id"), {}};
  if (const auto properties = node.find("window_properties"); properties != node.end() && properties->is_object())
    window.window_class = StringField(*properties, "class");
  return window;
}

// Walks the tree without recursion, so that no nesting sway might send can exhaust the stack.
SwayTree ReadTree(const json& root) {
  SwayTree tree;
  std::vector<const json*> pending{&root};
  while (!pending.empty()) {
    const json& node = *pending.back();
    pending.pop_back();
    if (!node.is_object()) throw std::invalid_argument("a node that is not an object");
    if (IsView(node)) {
      const std::uint64_t id = Id(node);
      // A repeated id overwrites the earlier window.
      tree.windows[id] = Window(node);
      // When several views say focused, the one visited last wins; with none, focused stays 0.
      if (node.value("focused", false)) tree.focused = id;
    }
    // Floating windows live under floating_nodes, so both lists are walked; a node with neither
    // list is a leaf.
    for (const char* key : {"nodes", "floating_nodes"}) {
      const auto children = node.find(key);
      if (children == node.end()) continue;
      if (!children->is_array()) throw std::invalid_argument("nodes that are not a list");
      for (const json& child : *children) pending.push_back(&child);
    }
  }
  return tree;
}

WindowEvent ReadWindowEvent(const json& event) {
  if (!event.is_object()) throw std::invalid_argument("an event that is not an object");
  const auto container = event.find("container");
  if (container == event.end() || !container->is_object()) throw std::invalid_argument("an event without a container");
  WindowEvent parsed;
  // The checks are independent; any other change, or a missing one, leaves kOther.
  const std::string change = StringField(event, "change");
  if (change == "focus") parsed.change = WindowEvent::Change::kFocus;
  if (change == "title") parsed.change = WindowEvent::Change::kTitle;
  if (change == "close") parsed.change = WindowEvent::Change::kClose;
  // Read before the window so that a container without an id throws before anything is filled in.
  parsed.id = Id(*container);
  parsed.window = Window(*container);
  return parsed;
}

// Parses text and reads it, turning the library's errors about unexpected types into std::invalid_argument.
template <typename Read>
auto ParseAndRead(std::string_view text, Read read) {
  try {
    return read(Parse(text));
  } catch (const json::exception& e) {
    throw std::invalid_argument(e.what());
  }
}

}  // namespace

SwayTree ParseTree(std::string_view json_text) { return ParseAndRead(json_text, ReadTree); }

WindowEvent ParseWindowEvent(std::string_view json_text) { return ParseAndRead(json_text, ReadWindowEvent); }

std::optional<std::string> CommandFailure(std::string_view json_text) {
  return ParseAndRead(json_text, [](const json& reply) -> std::optional<std::string> {
    // Only the first result is examined, even when the reply holds more than one.
    if (!reply.is_array() || reply.empty() || !reply.front().is_object())
      throw std::invalid_argument("a command reply that is not a list of results");
    const json& result = reply.front();
    // A missing or non-boolean "success" counts as failure; a missing "error" then gives an empty
    // string rather than std::nullopt.
    if (result.value("success", false)) return std::nullopt;
    return StringField(result, "error");
  });
}

std::string ConfigText(std::string_view json_text) {
  return ParseAndRead(json_text, [](const json& reply) {
    if (!reply.is_object()) throw std::invalid_argument("a configuration reply that is not an object");
    return StringField(reply, "config");
  });
}

bool Subscribed(std::string_view json_text) {
  // Never throws for a well-formed JSON answer of the wrong shape; it just reads as not
  // subscribed.
  return ParseAndRead(json_text, [](const json& reply) { return reply.is_object() && reply.value("success", false); });
}

}  // namespace tavrel::platform::sway
