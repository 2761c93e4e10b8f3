/*
 * Checks how a JavaScript print options object becomes the settings dictionary and the printer's
 * name. Each test evaluates option source in a Node environment, passes the object to
 * BuildPrintSettings and compares JSON text, so both values and their types count. One helper
 * serialises the whole dictionary, the other a single key. The device name comes back through an
 * out parameter, apart from the dictionary.
 */
#include "src/contents/print_settings_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/json/json_writer.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// GoogleTest makes a new fixture for each test, so tests share no script state, while all the
// cases of one table run in the same environment.
class PrintSettingsBuilderTest : public testing::Test {
 protected:
  // The settings of the options `source` evaluates to, as JSON.
  std::string Build(const std::string& source, std::string* device = nullptr) {
    // The parentheses make a leading brace an object literal; bare, it would parse as a block. The
    // source must evaluate to an object, since the expectation does not stop the cast that
    // follows.
    v8::Local<v8::Value> options = env_.RunScript("(" + source + ")");
    EXPECT_TRUE(options->IsObject()) << source;
    std::u16string device_name;
    base::Value::Dict settings = BuildPrintSettings(
        env_.isolate(), options.As<v8::Object>(), &device_name);
    if (device) {
      *device = base::UTF16ToUTF8(device_name);
    }
    std::string json;
    base::JSONWriter::Write(base::Value(std::move(settings)), &json);
    return json;
  }

  // One setting of the options' settings as JSON, "absent" without it.
  std::string Setting(const std::string& source, const std::string& key) {
    v8::Local<v8::Value> options = env_.RunScript("(" + source + ")");
    std::u16string device_name;
    base::Value::Dict settings = BuildPrintSettings(
        env_.isolate(), options.As<v8::Object>(), &device_name);
    const base::Value* value = settings.Find(key);
    // A missing key differs from a string setting of the same text, which the writer would put in
    // quotes.
    if (!value) {
      return "absent";
    }
    std::string json;
    base::JSONWriter::Write(*value, &json);
    return json;
  }

  test::NodeTestEnvironment env_;
};

// The expected text has its keys in alphabetical order, and a new default must be added in its
// place. The default sheet is 210000 by 297000 microns, that is 210 by 297 mm, with an imageable
// area covering all of it.
TEST_F(PrintSettingsBuilderTest, DefaultsFillEverySetting) {
  // A non-empty start shows that the empty name was really written back.
  std::string device = "unset";
  EXPECT_EQ(Build("{ silent: true }", &device),
            "{\"collate\":true,\"color\":2,\"copies\":1,\"duplex\":0,"
            "\"headerFooterEnabled\":false,\"landscape\":false,"
            "\"marginsType\":0,\"mediaSize\":{\"height_microns\":297000,"
            "\"imageable_area_bottom_microns\":0,"
            "\"imageable_area_left_microns\":0,"
            "\"imageable_area_right_microns\":210000,"
            "\"imageable_area_top_microns\":297000,\"is_default\":true,"
            "\"width_microns\":210000},\"pagesPerSheet\":1,\"printerType\":2,"
            "\"rasterizePDF\":false,\"scaleFactor\":100,"
            "\"shouldPrintBackgrounds\":false,"
            "\"shouldPrintSelectionOnly\":false,\"silent\":true}");
  EXPECT_EQ(device, "");
}

TEST_F(PrintSettingsBuilderTest, OptionsBecomeTheirSettings) {
  // Page ranges go from zero-based to one-based: 0 to 0 becomes 1 to 1. A range with a missing or
  // negative end is dropped, and without a usable range the key is left out. The largest int stays
  // 2147483647, as adding one would overflow. Custom margins fill missing sides with 0, other
  // margin types ignore the sides, and a dpi with one axis gives the other 72.
  struct Case {
    const char* options;
    const char* key;
    const char* expected;
  } cases[] = {
      {"{ pageRanges: [{ from: 0, to: 0 }] }", "pageRange",
       "[{\"from\":1,\"to\":1}]"},
      {"{ pageRanges: [{ from: 3 }, { to: 4 }] }", "pageRange", "absent"},
      {"{ pageRanges: [] }", "pageRange", "absent"},
      {"{ pageRanges: [{ from: -1, to: 2 }, { from: 1, to: 2147483647 }] }",
       "pageRange", "[{\"from\":2,\"to\":2147483647}]"},
      {"{ pageRanges: 'x' }", "pageRange", "absent"},
      {"{ margins: { marginType: 'custom' } }", "marginsCustom",
       "{\"marginBottom\":0,\"marginLeft\":0,\"marginRight\":0,"
       "\"marginTop\":0}"},
      {"{ margins: { marginType: 'custom', top: 9, left: 4 } }",
       "marginsCustom",
       "{\"marginBottom\":0,\"marginLeft\":4,\"marginRight\":0,"
       "\"marginTop\":9}"},
      {"{ margins: { marginType: 'none', top: 5 } }", "marginsType", "1"},
      {"{ margins: { marginType: 'none', top: 5 } }", "marginsCustom",
       "absent"},
      {"{ margins: { marginType: 'odd' } }", "marginsType", "0"},
      {"{ header: '', footer: '' }", "headerFooterEnabled", "false"},
      {"{ header: '', footer: '' }", "title", "absent"},
      {"{ header: 'Head' }", "headerFooterEnabled", "true"},
      {"{ header: 'Head' }", "title", "\"Head\""},
      {"{ header: 'Head' }", "url", "\"\""},
      {"{ pageSize: { width_microns: 100000, height_microns: 200000 } }",
       "mediaSize", "{\"height_microns\":200000,\"width_microns\":100000}"},
      {"{ dpi: { horizontal: 150 } }", "dpiHorizontal", "150"},
      {"{ dpi: { horizontal: 150 } }", "dpiVertical", "72"},
      {"{ copies: 2 }", "dpiHorizontal", "absent"},
      {"{ duplexMode: 'shortEdge' }", "duplex", "2"},
      {"{ duplexMode: 'longEdge' }", "duplex", "1"},
      {"{ color: false }", "color", "1"},
      {"{ copies: 3, collate: false }", "copies", "3"},
      {"{ copies: 'three' }", "copies", "1"},
      {"{ scaleFactor: 50, pagesPerSheet: 2 }", "scaleFactor", "50"},
      {"{ printBackground: true }", "shouldPrintBackgrounds", "true"},
      // Own properties only.
      {"Object.create({ copies: 5 })", "copies", "1"},
      {"{ deviceName: 'office' }", "deviceName", "absent"},
  };
  // Expectations let the loop go on, so one run reports every failing case, named by its options
  // and key.
  for (const Case& c : cases) {
    EXPECT_EQ(Setting(c.options, c.key), c.expected)
        << c.options << " " << c.key;
  }
}

// The table above shows that this name stays out of the dictionary; here it arrives through the
// out parameter, slash included.
TEST_F(PrintSettingsBuilderTest, DeviceNameSelectsThePrinter) {
  std::string device;
  Build("{ deviceName: 'office/2' }", &device);
  EXPECT_EQ(device, "office/2");
}

}  // namespace
}  // namespace vireo
