// Console command lines (splitting, typed arguments, running and completing
// through the registry) and the printf-style formatter. The first input
// byte picks the arguments the format gets; the rest is the line and, read
// once narrow and once wide, the format.
#include <array>
#include <string>
#include <vector>

#include "engine/core/console_command.h"
#include "engine/core/format.h"
#include "fuzz_support.h"

namespace {

// Feeds console lines and format strings from one input through the registry and the formatter.
// The receiver supplies two commands, and its handler reads each argument as text, numbers and a
// flag, joining them into the answer. The entry function runs the line, asks for completions of
// it, then formats the same text.
class Receiver : public Orvo::ConsoleCommandReceiver {
public:
    Receiver() {
        addCommand(L"echo", 0, L"echo Text; answers the text");
        addCommand(L"SET_Value", 2, L"SET_Value Name Number; stores a number");
    }
    void handleCommand(Orvo::ConsoleCommand&, Orvo::TypedConsoleCommand& line) override {
        std::wstring answer;
        // Runs from -1 to the count inclusive, so two arguments give the indices -1, 0, 1 and 2.
        for (int32_t i = -1; i <= line.getArgCount(); ++i) {
            answer += line.getArg(i) + line.getArgLower(i);
            answer += std::to_wstring(line.getArgInt(i)) + std::to_wstring(line.getArgFloat(i)) +
                      std::to_wstring(line.getArgDouble(i)) + std::to_wstring(line.getArgHex(i)) +
                      std::to_wstring(line.getArgBool(i));
        }
        line.setResult(answer);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogger(), true);
    (void)quiet;
    // Static, so the commands are added once, not for every input.
    static Receiver receiver;
    // An empty input has no first byte to pick arguments with, and size - 1 would wrap round.
    if (size == 0) return 0;
    const std::wstring text = fuzz::textOf(data + 1, size - 1);

    Orvo::TypedConsoleCommand line(text);
    Orvo::getConsoleCommandRegistry().run(line);
    std::vector<std::wstring> completions;
    Orvo::getConsoleCommandRegistry().complete(line, completions);

    const std::wstring wide = L"wide";
    const std::string narrow = "narrow";
    const std::array<Orvo::FormatArg, 8> all = {
        Orvo::FormatArg(-42),  Orvo::FormatArg(3.5e300),           Orvo::FormatArg(wide),    Orvo::FormatArg(narrow),
        Orvo::FormatArg(L'x'), Orvo::FormatArg(uint64_t(1) << 63), Orvo::FormatArg(nullptr), Orvo::FormatArg(-0.0)};
    std::vector<Orvo::FormatArg> args;
    // Byte 5 has bits 0 and 2 set and passes -42 and the wide string; byte 0 passes no arguments.
    for (int bit = 0; bit < 8; ++bit)
        if (data[0] & (1 << bit)) args.push_back(all[static_cast<std::size_t>(bit)]);
    Orvo::vformatWide(text, args);
    Orvo::vformatWide(text, args, 16);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    Orvo::vformatNarrow(bytes, args);
    return 0;
}
