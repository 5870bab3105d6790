// The JSON documents of every command against the shape that docs/console.md documents, read from
// that page itself (compiled in): every key of every object is documented with the type it has, and
// every documented key turns up.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "RuleTestSupport.h"

extern const unsigned char kConsolePage[];
extern const std::size_t kConsolePageSize;

namespace brisko::test {
namespace {

// Key path ("locations[].file_list[].path") -> the types it may have ("string", "null", ...).
using TShape = std::map<std::string, std::set<std::string>>;

// The rows of the page's table of the JSON document: "| `path` | type or type | meaning |".
TShape DocumentedShape() {
  const std::string page(reinterpret_cast<const char*>(kConsolePage), kConsolePageSize);
  const std::size_t start = page.find("\n## The JSON document\n");
  if (start == std::string::npos) return {};
  const std::size_t end = page.find("\n#", start + 1);
  std::istringstream section(page.substr(start, end - start));
  TShape shape;
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::size_t keyEnd = line.find("` | ", 3);
    const std::size_t typesEnd = keyEnd == std::string::npos ? keyEnd : line.find(" |", keyEnd + 4);
    if (typesEnd == std::string::npos) continue;
    const std::string key = line.substr(3, keyEnd - 3);
    if (key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_.[]") != std::string::npos) continue;
    std::istringstream types(line.substr(keyEnd + 4, typesEnd - keyEnd - 4));
    for (std::string type; types >> type;)
      if (type != "or") shape[key].insert(type);
  }
  return shape;
}

std::string TypeOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer";
    case Json::value_t::string:
      return "string";
    case Json::value_t::array:
      return "array";
    case Json::value_t::object:
      return "object";
    default:
      return "other";
  }
}

// Checks an object found at `path` ("" for the document) and everything in it; records the keys
// seen.
void Check(const Json& object, const std::string& path, const TShape& shape, std::set<std::string>& seen,
           const std::string& label) {
  std::set<std::string> expected;
  for (const auto& [key, types] : shape) {
    const std::string prefix = path.empty() ? "" : path + ".";
    if (key.rfind(prefix, 0) == 0 && key.find_first_of(".[", prefix.size()) == std::string::npos)
      expected.insert(key);
  }
  std::set<std::string> present;
  for (const auto& [name, value] : object.items()) {
    const std::string key = path.empty() ? name : path + "." + name;
    present.insert(key);
    seen.insert(key);
    const auto documented = shape.find(key);
    if (documented == shape.end()) continue;
    EXPECT_EQ(documented->second.count(TypeOf(value)), 1u) << label << ": " << key << " is " << TypeOf(value);
    if (value.is_object()) Check(value, key, shape, seen, label);
    if (value.is_array())
      for (const Json& element : value) {
        EXPECT_TRUE(element.is_object()) << label << ": " << key << "[] holds " << TypeOf(element);
        if (element.is_object()) Check(element, key + "[]", shape, seen, label);
      }
  }
  EXPECT_EQ(present, expected) << label << ": the keys of " << (path.empty() ? "the document" : path);
}

TEST(CliJson, EveryCommandPrintsTheDocumentedShape) {
  const TShape shape = DocumentedShape();
  ASSERT_GT(shape.size(), 30u) << "docs/console.md documents the JSON document in a table under \"## The JSON document\"";

  TCliMachine machine;
  machine.SetLocations({{"Logs", machine / "logs"}, {"Relative", "logs"}});
  WriteFile(machine / "logs/a.log", 100);
  WriteFile(machine / "logs/stuck", 100);
  WriteFile(machine / "logs/old/b.log", 100);
  WriteFile(machine.Builtin(1, "old.tmp"), 100);
  const std::vector<std::vector<std::string>> runs = {
      {"list", "--json"},
      {"analyze", "--json"},
      {"analyze", "--json", "--files"},
      {"clean", "--all", "--dry-run", "--json"},
      {"clean", "--all", "--json", "--files"},
      {"clean", "--all", "--json"},
  };
  std::set<std::string> seen;
  for (const auto& args : runs) {
    std::string label;
    for (const std::string& arg : args) label += arg + " ";
    const TFinished run = machine.Run(args, {{"BRISKO_CLI_REFUSE", "stuck"}});
    const Json document = Document(run);
    ASSERT_TRUE(document.is_object()) << label;
    EXPECT_EQ(document["command"], args[0]) << label;
    Check(document, "", shape, seen, label);
  }
  // Without a settings file, the document says so.
  const TFinished bare = RunProgram(FixtureProgram(), {"list", "--json"}, {{"BRISKO_CLI_FIXTURE", machine / "machine"}});
  const Json document = Document(bare);
  EXPECT_TRUE(document["settings_file"].is_null());
  Check(document, "", shape, seen, "list without a settings file");

  for (const auto& [key, types] : shape) EXPECT_EQ(seen.count(key), 1u) << key << " is documented but never printed";
}

}  // namespace
}  // namespace brisko::test
