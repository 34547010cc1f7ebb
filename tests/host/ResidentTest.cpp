// The installed module on the machine: its installation, its vectors and memory, a
// service call and statements through the CPU, and its state from one program to the
// next.

#include <gtest/gtest.h>

#include <sstream>

#include "resident/ResidentImage.h"
#include "resident/ServiceId.h"
#include "tests/host/support/MachineFixture.h"

namespace rts86::host::testing {
namespace {

using ResidentTest = MachineFixture;

uint16_t vectorOffset(Machine& m, uint8_t vector) {
  return m.memory().read16(0, static_cast<uint16_t>(vector * 4));
}
uint16_t vectorSegment(Machine& m, uint8_t vector) {
  return m.memory().read16(0, static_cast<uint16_t>(vector * 4 + 2));
}

TEST_F(ResidentTest, InstallationKeepsThePrefixCodeAndResidentData) {
  const InstalledResident& installed = machine.residents().back();
  const uint16_t code = residentCodeSegment(installed.psp);
  EXPECT_EQ(installed.resident.codeSegment(), code);
  EXPECT_EQ(vectorSegment(machine, SERVICE_VECTOR), code);
  EXPECT_EQ(vectorOffset(machine, SERVICE_VECTOR), layout::SERVICE_ENTRY);
  EXPECT_EQ(vectorSegment(machine, STATEMENT_VECTOR), code);
  EXPECT_EQ(vectorOffset(machine, STATEMENT_VECTOR), layout::STATEMENT_ENTRY);
  EXPECT_EQ(installed.resident.dataSegment(), residentDataSegment(installed.psp));

  // The chain: the resident's environment, its block of 688 paragraphs, the free rest.
  const auto chain = machine.kernel().arena().blocks();
  ASSERT_TRUE(chain.has_value());
  ASSERT_EQ(chain->size(), 3u);
  EXPECT_EQ((*chain)[0].owner, installed.psp);
  EXPECT_EQ((*chain)[1].segment(), installed.psp);
  EXPECT_EQ((*chain)[1].owner, installed.psp);
  EXPECT_EQ((*chain)[1].paragraphs, 688);
  EXPECT_EQ((*chain)[2].owner, 0);
  EXPECT_TRUE((*chain)[2].last);
  // The block holds every byte of resident data.
  EXPECT_GE(installed.psp + 688u,
            residentDataSegment(installed.psp) + layout::RESIDENT_DATA_BYTES / 16u);
  EXPECT_EQ(machine.memory().read16(installed.psp, 2), 0xA000) << "the start-up's allocation";
}

TEST(ResidentInstallation, TooLittleMemoryForTheModuleInstallsNothing) {
  TestConsole console;
  std::ostringstream diagnostics;
  Machine machine{console, diagnostics};
  // Leave room for the environment (two paragraphs and their control block) and a block
  // one paragraph short of the module's image after its prefix: DOS refuses to load it,
  // as it refuses any program whose minimum allocation does not fit. (The start-up's own
  // check of a smaller allocation is tested with the module.)
  MemoryArena& arena = machine.kernel().arena();
  const uint16_t room = 3 + 0x10 + layout::IMAGE_PARAGRAPHS - 1;
  ASSERT_TRUE(arena.allocate(static_cast<uint16_t>(arena.largestFree() - room - 1), 8).ok());
  const auto error = machine.installResident();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("not enough memory"), std::string::npos) << *error;
  EXPECT_EQ(console.output(), "");
  EXPECT_TRUE(machine.residents().empty());
  EXPECT_EQ(arena.largestFree(), room);
}

TEST_F(ResidentTest, ASecondCopyTakesTheVectorsOverAndTheFirstStays) {
  const uint16_t firstPsp = machine.residents().front().psp;
  ASSERT_FALSE(machine.installResident().has_value());
  ASSERT_EQ(machine.residents().size(), 2u);
  const Resident& first = machine.residents().front().resident;
  const Resident& second = machine.residents().back().resident;
  EXPECT_EQ(vectorSegment(machine, SERVICE_VECTOR), second.codeSegment());
  EXPECT_EQ(vectorSegment(machine, STATEMENT_VECTOR), second.codeSegment());
  EXPECT_EQ(machine.memory().read16(firstPsp - 1, 3), 688);

  ASSERT_EQ(run("service.com").code, 0);
  EXPECT_EQ(first.clientDs(), 0);
  EXPECT_NE(second.clientDs(), 0);
}

TEST_F(ResidentTest, AServiceCallReturnsAsTheConventionSays) {
  const RunOutcome outcome = run("service.com");
  EXPECT_EQ(outcome.end, RunEnd::exited);
  EXPECT_EQ(outcome.code, 0) << "the check that failed";
  // The dispatcher kept the client's DS (its prefix) and the return address.
  EXPECT_EQ(resident().clientDs(), resident().returnTargetSegment());
}

TEST_F(ResidentTest, AProgramsOwnHandlersForDosAndTheServiceInterruptAreCalled) {
  EXPECT_EQ(run("hook60.com").code, 0x60);
  EXPECT_EQ(run("hook21.com").code, 0x21);
}

// A program that ends with the resident's vectors pointing elsewhere (at memory that is
// freed with it, or at nothing) would send the next program's services and statements
// there: they point at the resident again, and stderr says so.
TEST_F(ResidentTest, VectorsAProgramLeavesBehindPointAtTheResidentAgain) {
  const uint16_t code = resident().codeSegment();
  const RunOutcome outcome = run("clobber60.com");
  EXPECT_EQ(outcome.end, RunEnd::exited);
  EXPECT_EQ(outcome.code, 3);
  EXPECT_EQ(vectorSegment(machine, SERVICE_VECTOR), code);
  EXPECT_EQ(vectorOffset(machine, SERVICE_VECTOR), layout::SERVICE_ENTRY);
  EXPECT_EQ(vectorSegment(machine, STATEMENT_VECTOR), code);
  EXPECT_EQ(vectorOffset(machine, STATEMENT_VECTOR), layout::STATEMENT_ENTRY);
  const std::string report = diagnostics.str();
  EXPECT_EQ(report.rfind("rts86: clobber60.com left vector 60h at F000:1234, vector 61h at ", 0),
            0u)
      << report;
  EXPECT_NE(report.find("; they point at the resident again\n"), std::string::npos) << report;
  EXPECT_EQ(run("service.com").code, 0);

  // A program that gives the vectors back is not spoken of.
  diagnostics.str("");
  EXPECT_EQ(run("hook60.com").code, 0x60);
  EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(ResidentTest, AServicesDivideErrorIsDeliveredAtTheServiceCall) {
  EXPECT_EQ(run("longdivzero.com").code, 0x0D);
}

TEST_F(ResidentTest, StatementsCountDownInTheResidentAndCarryOverToTheNextProgram) {
  setCountdown(1000);
  const RunOutcome outcome = run("statements.com");
  EXPECT_EQ(outcome.end, RunEnd::exited);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(countdown(), 990);
  EXPECT_EQ(run("countdown.com").code, 990 & 0xFF);
}

TEST_F(ResidentTest, TheDebuggerStopsAtTheFirstStatementAndRunsOn) {
  console.type(" ");
  const RunOutcome outcome = run("debugged.exe");
  EXPECT_EQ(outcome.end, RunEnd::exited);
  EXPECT_EQ(outcome.code, 5);
  EXPECT_EQ(console.output().rfind("MAIN", 0), 0u) << console.output();
  EXPECT_NE(console.output().find("Debug: "), std::string::npos) << console.output();
  // The exit service left the next program to stop at its first statement.
  EXPECT_EQ(countdown(), 0);
}

TEST_F(ResidentTest, CtrlCAtThePromptEndsTheProgramWithoutTheModulesExit) {
  console.type("\x03");
  const RunOutcome outcome = run("debugged.exe");
  EXPECT_EQ(outcome.end, RunEnd::ctrlBreak);
  const std::string output = console.takeOutput();
  EXPECT_EQ(output.substr(output.size() - 10), "Debug:^C\r\n");
  // The stop's countdown stayed: the next program runs without stopping.
  EXPECT_EQ(countdown(), 100);
  const RunOutcome next = run("debugged.exe");
  EXPECT_EQ(next.end, RunEnd::exited);
  EXPECT_EQ(next.code, 5);
  EXPECT_EQ(console.output(), "");
}

}  // namespace
}  // namespace rts86::host::testing
