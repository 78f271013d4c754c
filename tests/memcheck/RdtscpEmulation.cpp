// RDTSCP for programs run under valgrind on processors that do not announce it.
//
// The Highway library (loaded with libavcodec, through the JPEG XL codec) reads the time stamp counter
// with RDTSCP while it loads, without asking the processor whether it has that instruction. Virtual
// machines often hide the instruction's CPUID bit while the instruction itself works; valgrind then
// does not decode it and raises SIGILL in the program. This handler carries the instruction out as the
// processor would (the counter from RDTSC, which valgrind decodes; processor number 0) and lets the
// program go on; any other SIGILL ends the program as before.
#include <x86intrin.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ucontext.h>

namespace {

constexpr std::uint8_t kRdtscp[3] = {0x0F, 0x01, 0xF9};

void OnIllegalInstruction(int ASignal, siginfo_t*, void* AContext) {
  auto* context = static_cast<ucontext_t*>(AContext);
  greg_t* regs = context->uc_mcontext.gregs;
  const auto* at = reinterpret_cast<const std::uint8_t*>(regs[REG_RIP]);
  if (std::memcmp(at, kRdtscp, sizeof kRdtscp) != 0) {
    std::signal(ASignal, SIG_DFL);
    std::raise(ASignal);
    return;
  }
  const std::uint64_t counter = __rdtsc();
  regs[REG_RAX] = static_cast<greg_t>(counter & 0xFFFFFFFFu);
  regs[REG_RDX] = static_cast<greg_t>(counter >> 32);
  regs[REG_RCX] = 0;
  regs[REG_RIP] += sizeof kRdtscp;
}

const bool kInstalled = [] {
  struct sigaction action {};
  action.sa_sigaction = OnIllegalInstruction;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGILL, &action, nullptr) == 0;
}();

}  // namespace
