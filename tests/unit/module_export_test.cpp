#include "site/module_export.h"

#include <gtest/gtest.h>

#include "fake_files.h"
#include "site/plan_checks.h"
#include "site/plan_reader.h"
#include "test_records.h"

namespace lanthorn {
namespace {

using testing::TestRecord;

ModuleRow Row(const TestRecord& r, std::string network = "eth0",
              std::vector<std::string> problems = {}) {
  const BoardConfig record = BoardConfig::Decode(r.bytes());
  return ModuleRow{MacKeyText(record.Mac), record, std::move(network), std::move(problems)};
}

std::vector<const ModuleRow*> Pointers(const std::vector<ModuleRow>& rows) {
  std::vector<const ModuleRow*> out;
  for (const ModuleRow& row : rows) out.push_back(&row);
  return out;
}

std::string ErrorOf(std::string_view plan) {
  try {
    ReadPlan("site.csv", plan);
  } catch (const PlanError& error) {
    return error.what();
  }
  return "read";
}

constexpr char kHeader[] =
    "mac,address,subnet,gateway,port,mode,server,server-port,dns,dns-server,domain,baud,"
    "data-bits,parity,stop-bits,flow,packing-char,packing-size,packing-time,idle-time,debug,"
    "udp-mode,dhcp,firmware,connection,network,problems\r\n";

TEST(ModuleExportTest, ExtensionChoosesTheFormatAndNothingElsePasses) {
  const struct {
    const char* name;
    std::optional<ExportFormat> format;
  } cases[] = {
      {"/home/me/site.csv", ExportFormat::kCsv},
      {"SITE.CSV", ExportFormat::kCsv},
      {"site.json", ExportFormat::kJson},
      {"site.Json", ExportFormat::kJson},
      {"site.txt", std::nullopt},
      {"site.csv.bak", std::nullopt},
      {"csv", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportFormatFor(c.name), c.format) << c.name;
  EXPECT_STREQ(kExportExtensionRefused,
               "Choose a file name ending in .csv or .json: the export writes only these two.");
}

TEST(ModuleExportTest, WritesInOneStepOrSaysWhyNot) {
  const std::vector<ModuleRow> rows{Row(TestRecord())};
  testing::FakeFiles files;
  files.put("old.csv", {'o', 'l', 'd'});
  files.unreachable.insert("old.csv");
  const struct {
    const char* path;
    std::string error;  // empty: written
  } cases[] = {
      {"site.csv", ""},
      {"site.JSON", ""},
      {"site.txt", kExportExtensionRefused},
      {"old.csv", "The export could not be written: Cannot write old.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const int writes = files.writes;
    std::string error;
    try {
      WriteExport(files, c.path, Pointers(rows));
    } catch (const ExportError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      const std::string text = Export(*ExportFormatFor(c.path), Pointers(rows));
      EXPECT_EQ(files.files.at(c.path), Bytes(text.begin(), text.end()));
    }
    if (c.error == kExportExtensionRefused) {
      EXPECT_EQ(files.writes, writes);
    }
  }
  EXPECT_EQ(files.files.at("old.csv"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(files.files.count("site.txt"), 0u);
}

TEST(ModuleExportTest, CsvQuotesWhatNeedsItAndGuardsDomainsAgainstFormulas) {
  TestRecord r;
  r.dns = 1;
  r.dns_server = {10, 77, 0, 53};
  r.domain = "=HYPERLINK(\"x\",1)";
  const std::vector<ModuleRow> rows{
      Row(r, "eth0",
          {"Same address as 02:00:00:00:00:02, 02:00:00:00:00:03", "Address of this PC"}),
  };
  EXPECT_EQ(ExportCsv(Pointers(rows)),
            std::string(kHeader) +
                "02:00:00:00:00:01,10.77.0.20,255.255.255.0,10.77.0.1,10003,mixed,10.77.0.4,8083,"
                "on,10.77.0.53,\"'=HYPERLINK(\"\"x\"\",1)\",19200,8,none,1,none,0D,64,100,5,off,"
                "off,off,1.5,Connected,eth0,"
                "\"Same address as 02:00:00:00:00:02, 02:00:00:00:00:03; Address of this PC\"\r\n");
  EXPECT_EQ(ExportCsv({}), kHeader);

  for (const char* guarded : {"=1+1", "+1", "-1", "@SUM(A1)", "'quoted"}) {
    EXPECT_EQ(GuardFormula(guarded), std::string("'") + guarded);
    EXPECT_EQ(UnguardFormula(GuardFormula(guarded)), guarded);
  }
  EXPECT_EQ(GuardFormula("plant.example"), "plant.example");
  EXPECT_EQ(GuardFormula(""), "");
}

TEST(ModuleExportTest, JsonGivesNumbersAsNumbersAndFirmwareAsText) {
  TestRecord r;
  r.domain = "a\"b\\c\x01";
  r.version = {2, 10};
  r.data_bits = 9;  // a value the editor cannot show stays a number
  const std::vector<ModuleRow> rows{Row(r, "eth0", {"Address of this PC"}), Row(r, "", {})};
  const std::string json = ExportJson(Pointers(rows));
  const std::string first =
      "[\n  {\"mac\": \"02:00:00:00:00:01\", \"address\": \"10.77.0.20\", \"subnet\": "
      "\"255.255.255.0\", \"gateway\": \"10.77.0.1\", \"port\": 10003, \"mode\": \"mixed\", "
      "\"server\": \"10.77.0.4\", \"server-port\": 8083, \"dns\": \"off\", \"dns-server\": "
      "\"0.0.0.0\", \"domain\": \"a\\\"b\\\\c\\u0001\", \"baud\": 19200, \"data-bits\": 9, "
      "\"parity\": \"none\", \"stop-bits\": 1, \"flow\": \"none\", \"packing-char\": \"0D\", "
      "\"packing-size\": 64, \"packing-time\": 100, \"idle-time\": 5, \"debug\": \"off\", "
      "\"udp-mode\": \"off\", \"dhcp\": \"off\", \"firmware\": \"2.10\", \"connection\": "
      "\"Connected\", \"network\": \"eth0\", \"problems\": [\"Address of this PC\"]},\n  {";
  EXPECT_EQ(json.substr(0, first.size()), first);
  EXPECT_TRUE(json.ends_with("\"network\": \"\", \"problems\": []}\n]\n")) << json;
  EXPECT_EQ(ExportJson({}), "[]\n");
}

TEST(ModuleExportTest, AnExportReadsBackAsAPlanThatChangesNothing) {
  TestRecord plain = TestRecord::WithMac(1);
  TestRecord awkward = TestRecord::WithMac(2);
  awkward.dns = 1;
  awkward.domain = "-x,\"q\"\ncaf\xE9";  // Windows-1252 bytes, as a module holds them
  awkward.baud_code = 0xBB;
  awkward.packing_char = 0xAB;
  awkward.debug_off = 0;
  TestRecord odd = TestRecord::WithMac(3);
  odd.op_mode = 3;
  odd.data_bits = 7;
  odd.parity = 0;
  odd.baud_code = 0x00;
  odd.flow = 4;
  const std::vector<ModuleRow> rows{Row(plain), Row(awkward, "lan1", {"Address of this PC"}),
                                    Row(odd)};

  const std::vector<PlanRow> plan = ReadPlan("site.csv", ExportCsv(Pointers(rows)));
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[1].line, 3);
  EXPECT_EQ(plan[2].line, 5);  // the domain's line break moved it down
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(plan[i].mac, rows[i].mac);
    std::size_t given = 0;  // an empty cell gives nothing
    for (const ModuleFieldInfo& info : ModuleFields()) {
      given += info.writable && info.field != ModuleField::kMac &&
               !FieldText(rows[i].record, info.field).empty();
    }
    EXPECT_EQ(plan[i].settings.size(), given);
    EXPECT_EQ(given, i == 1 ? 22u : 21u);
    for (const PlanSetting& s : plan[i].settings) {
      EXPECT_EQ(s.setting.text, FieldText(rows[i].record, s.setting.field))
          << InfoOf(s.setting.field).name;
    }
  }
  EXPECT_EQ(plan[1].settings[9].setting.text, "-x,\"q\"\ncaf\xC3\xA9");
  for (const PlanRowOutcome& outcome : ApplyPlan("site.csv", plan, rows, {})) {
    EXPECT_EQ(outcome.planned.after, outcome.module->record) << outcome.planned.mac;
    EXPECT_TRUE(outcome.planned.changes.empty());
  }
}

TEST(ModuleExportTest, PlanTakesAnyColumnsInAnyOrderAndSkipsEmptyCells) {
  const std::string text =
      "\xEF\xBB\xBF"
      "port,firmware,mac,domain\n"
      "4001,9.9,02-00-00-00-00-01,\n"
      "\n"
      ",,02:00:00:00:00:02,\"'=x\"\r\n";
  const std::vector<PlanRow> plan = ReadPlan("p.csv", text);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].mac, "02:00:00:00:00:01");
  ASSERT_EQ(plan[0].settings.size(), 1u);
  EXPECT_EQ(plan[0].settings[0].setting.field, ModuleField::kPort);
  EXPECT_EQ(plan[0].settings[0].column, 1);
  EXPECT_EQ(plan[1].line, 4);
  ASSERT_EQ(plan[1].settings.size(), 1u);
  EXPECT_EQ(plan[1].settings[0].setting.text, "=x");
  EXPECT_EQ(plan[1].ColumnOf(ModuleField::kDomain), 4);
}

TEST(ModuleExportTest, BadPlansNameFileLineAndColumn) {
  const struct {
    const char* plan;
    const char* error;
  } cases[] = {
      {"", "site.csv, line 1: no header row"},
      {"port,address\n1,1.2.3.4\n", "site.csv, line 1: no \"mac\" column"},
      {"mac,colour\n", "site.csv, line 1, column 2: no field is named \"colour\""},
      {"mac,port,address,port\n", "site.csv, line 1, column 4: column \"port\" repeats column 2"},
      {"mac,port\n02:00:00:00:00:01,70000\n",
       "site.csv, line 2, column 2: port: \"70000\" is not a number from 0 to 65535"},
      {"mac,port\n02:00:00:00:00:1,7\n",
       "site.csv, line 2, column 1: mac: \"02:00:00:00:00:1\" is not a MAC address"},
      {"mac,port\n02:00:00:00:00:01,7\n02:00:00:00:00:02\n",
       "site.csv, line 3, column 2: the row has 1 cells where the header has 2"},
      {"mac,port\n02:00:00:00:00:01,7,8\n",
       "site.csv, line 2, column 3: the row has 3 cells where the header has 2"},
      {"mac,port\n02:00:00:00:00:01,7\n02-00-00-00-00-01,8\n",
       "site.csv, line 3, column 1: mac 02:00:00:00:00:01 repeats line 2"},
      {"mac,domain\n02:00:00:00:00:01,\"abc\n",
       "site.csv, line 2, column 2: a quote is not closed"},
      {"mac,domain\n02:00:00:00:00:01,\"abc\"d\n",
       "site.csv, line 2, column 2: text follows a closing quote"},
      {"mac,domain\n02:00:00:00:00:01,ab\"c\n",
       "site.csv, line 2, column 2: a quote inside an unquoted cell"},
      {"mac,address,mode\n02:00:00:00:00:01,\"1.2\n.3.4\",auto\n",
       "site.csv, line 2, column 2: address: \"1.2\n.3.4\" is not an address (four numbers 0 to "
       "255 joined by \".\")"},
      {"mac,port,mode\n02:00:00:00:00:01,\"1\n\",auto\n",
       "site.csv, line 2, column 2: port: \"1\n\" is not a number from 0 to 65535"},
      {"mac,port,mode\n02:00:00:00:00:01,\"1\",auto\n",
       "site.csv, line 2, column 3: mode: \"auto\" is not one of client, mixed, server"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.plan), c.error) << c.plan;
}

}  // namespace
}  // namespace lanthorn
