// The command families are the one declaration of the page's commands; the page's guide
// (host/BRIDGE.md) and the client's binding restate them, and must agree with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/permissions.h"
#include "commands/shell_operations.h"
#include "files/file_road.h"
#include "store/store_service.h"

namespace veridex::commands {
namespace {

// An argument's name and the kind of value it takes, as "name: kind".
using Typed = std::vector<std::string>;

struct Declared {
  std::vector<std::string> arguments;  // required, in order
  std::string permission;              // of the family
  std::string grant;                   // of the command alone
  Typed typed;                         // the arguments with their kinds, in order
};

std::string kindName(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::String:
      return "string";
    case ArgumentKind::Boolean:
      return "boolean";
    case ArgumentKind::Object:
      return "object";
    case ArgumentKind::Integer:
      return "integer";
    case ArgumentKind::Bytes:
      return "bytes";
  }
  return "?";
}

template <class Handler>
void collect(const CommandFamily<Handler>& family, std::map<std::string, Declared>& into,
             std::vector<std::string>& names) {
  for (const auto& spec : family.commands) {
    Declared declared{{}, std::string(family.permission), std::string(spec.grant), {}};
    for (const auto& argument : spec.arguments) {
      declared.arguments.emplace_back(argument.name);
      declared.typed.push_back(std::string(argument.name) + ": " + kindName(argument.kind));
    }
    into.emplace(spec.name, declared);
    names.emplace_back(spec.name);
  }
}

// Every command of every family, and their names as listed (duplicates kept).
std::map<std::string, Declared> declared(std::vector<std::string>* listed = nullptr) {
  std::map<std::string, Declared> commands;
  std::vector<std::string> names;
  collect(CommandTable::commands(), commands, names);
  collect(store::storeCommands(), commands, names);
  collect(files::FileRoad::commands(), commands, names);
  collect(shellOperations(), commands, names);
  if (listed != nullptr) *listed = names;
  return commands;
}

std::string readSource(const std::string& path) {
  std::ifstream in(std::string(VERIDEX_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> backticked(const std::string& text) {
  static const std::regex word("`([A-Za-z_:][A-Za-z0-9_:]*)`");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) {
    out.push_back((*it)[1]);
  }
  return out;
}

// The arguments of a cell of the guide with the kind the text after each names ("`key`:
// string"); names listed before a shared kind ("`key`, `value`: strings") take that kind.
Typed typedArguments(const std::string& cell) {
  static const std::regex word("`([A-Za-z_:][A-Za-z0-9_:]*)`");
  static const std::regex kind(R"(\b(string|boolean|object|integer|ArrayBuffer)s?\b)");
  std::vector<std::pair<std::string, std::string>> found;  // name, kind
  std::vector<std::smatch> names;
  for (std::sregex_iterator it(cell.begin(), cell.end(), word), end; it != end; ++it) {
    names.push_back(*it);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto from = names[i].position(0) + names[i].length(0);
    const auto to = i + 1 < names.size() ? names[i + 1].position(0) : cell.size();
    const std::string after = cell.substr(from, to - from);
    std::smatch named;
    std::string k = std::regex_search(after, named, kind) ? named[1].str() : "";
    if (k == "ArrayBuffer") k = "bytes";
    found.emplace_back(names[i][1], k);
  }
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    if (it->second.empty() && it != found.rbegin()) it->second = std::prev(it)->second;
  }
  Typed out;
  for (const auto& [name, k] : found) out.push_back(name + ": " + k);
  return out;
}

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream in(row.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) out.push_back(cell);
  return out;
}

// The rows of the guide's tables whose first cell names one command: its arguments (the
// backticked names of the second cell) and the permission the text before the table names.
std::map<std::string, Declared> documented(const std::string& markdown) {
  static const std::regex permission(R"(permission\s+`([^`]+)`)");
  static const std::regex onlyName(R"(^\s*`([^`]+)`\s*$)");
  std::map<std::string, Declared> commands;
  std::string before;  // the text since the previous table
  std::string tablePermission;
  bool inTable = false;
  std::stringstream in(markdown);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("|")) {
      if (inTable) before.clear();
      inTable = false;
      before += line + "\n";
      continue;
    }
    if (!inTable) {
      std::smatch found;
      tablePermission = std::regex_search(before, found, permission) ? found[1].str() : "";
      inTable = true;
    }
    const auto row = cells(line);
    std::smatch name;
    if (row.size() < 2 || !std::regex_match(row[0], name, onlyName)) continue;
    commands[name[1]] = Declared{backticked(row[1]), tablePermission, "", typedArguments(row[1])};
  }
  return commands;
}

// The commands a client source sends through send(...), nothing(...) or call(bridge, ...), with
// the names of the object it sends as arguments.
std::map<std::string, std::set<std::string>> bound(const std::string& source) {
  static const std::regex sent(
      R"re(\b(?:send|nothing|call)(?:<[^>]*>)?\(\s*(?:bridge,\s*)?"([^"]+)"\s*(?:,\s*\{([^}]*)\})?)re");
  static const std::regex key(R"(([A-Za-z_$][A-Za-z0-9_$]*)\s*(?::[^,]*)?(?:,|$))");
  std::map<std::string, std::set<std::string>> commands;
  for (std::sregex_iterator it(source.begin(), source.end(), sent), end; it != end; ++it) {
    std::set<std::string> keys;
    const std::string object = (*it)[2];
    for (std::sregex_iterator k(object.begin(), object.end(), key); k != end; ++k) {
      keys.insert((*k)[1]);
    }
    commands[(*it)[1]] = keys;
  }
  return commands;
}

// The client's HostCommandArgs: each command's arguments with the kind their TypeScript type
// stands for (number for integer, ArrayBuffer for bytes, any other object type for object).
std::map<std::string, Typed> clientTyped(const std::string& source) {
  static const std::regex entry(R"re("?([A-Za-z_:]+)"?\s*:\s*(NoArgs|\{([^}]*)\}))re");
  static const std::regex field(R"(\s*([A-Za-z_$][A-Za-z0-9_$]*)\s*:\s*([^;]+?)\s*$)");
  const auto start = source.find("interface HostCommandArgs {");
  EXPECT_NE(start, std::string::npos) << "no HostCommandArgs in the client's binding";
  if (start == std::string::npos) return {};
  const auto body = source.substr(start, source.find("\n}", start) - start);
  std::map<std::string, Typed> commands;
  for (std::sregex_iterator it(body.begin(), body.end(), entry), end; it != end; ++it) {
    Typed typed;
    std::stringstream fields((*it)[3].str());
    for (std::string one; std::getline(fields, one, ';');) {
      std::smatch f;
      if (!std::regex_match(one, f, field)) continue;
      const std::string type = f[2];
      const std::string k = type == "string"        ? "string"
                            : type == "boolean"     ? "boolean"
                            : type == "number"      ? "integer"
                            : type == "ArrayBuffer" ? "bytes"
                                                    : "object";
      typed.push_back(f[1].str() + ": " + k);
    }
    commands[(*it)[1]] = typed;
  }
  return commands;
}

std::string describe(const std::map<std::string, Declared>& commands) {
  std::string out;
  for (const auto& [name, d] : commands) {
    out += name + " (" + d.permission + "):";
    for (const auto& argument : d.typed) out += " " + argument + ",";
    out += "\n";
  }
  return out;
}

TEST(CommandFamilies, NameEachCommandOnceWithItsOwnGrant) {
  std::vector<std::string> names;
  const auto commands = declared(&names);
  EXPECT_EQ(commands.size(), names.size()) << "a command is declared twice";
  for (const auto& [name, d] : commands) {
    if (d.grant.empty()) continue;
    std::string expected = "allow-" + name;
    std::replace(expected.begin(), expected.end(), '_', '-');
    EXPECT_EQ(d.grant, expected);
    const auto granted = grantedBy(d.grant);
    EXPECT_EQ(std::vector<std::string_view>(granted.begin(), granted.end()),
              std::vector<std::string_view>{name});
  }
  for (const auto& [name, d] : commands) {
    EXPECT_TRUE(permitted(kMainWindow, name)) << name;
    EXPECT_EQ(isShellOperation(name), d.permission == shellOperations().permission) << name;
    EXPECT_EQ(isHostCommand(name), !isShellOperation(name)) << name;
  }
}

TEST(CommandFamilies, AreTheCommandsTheBridgeGuideDocuments) {
  auto expected = declared();
  for (auto& [name, d] : expected) d.grant.clear();
  const auto found = documented(readSource("host/BRIDGE.md"));
  EXPECT_EQ(describe(found), describe(expected));
}

TEST(CommandFamilies, AreTheCommandsTheClientSendsWithTheirArguments) {
  std::map<std::string, std::set<std::string>> expected;
  for (const auto& [name, d] : declared()) {
    expected[name] = std::set<std::string>(d.arguments.begin(), d.arguments.end());
  }
  auto found = bound(readSource("client/core/host/binding.ts"));
  found.merge(bound(readSource("client/core/host/window.ts")));
  EXPECT_EQ(found, expected);
}

TEST(CommandFamilies, AreTheCommandsTheClientTypesWithTheirArgumentKinds) {
  std::map<std::string, Typed> expected;
  for (const auto& [name, d] : declared()) expected[name] = d.typed;
  EXPECT_EQ(clientTyped(readSource("client/core/host/commands.ts")), expected);
}

}  // namespace
}  // namespace veridex::commands
