#pragma once
// Console commands. A manager that owns commands derives from
// ConsoleCommandReceiver, registers its commands with addCommand and
// overrides handleCommand (and completeCommand for argument completion).
// Typed lines reach every receiver through the process-wide registry.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sigslot.h"
#include "engine/core/typed_console_command.h"

namespace Orvo {

// What the console answers when no receiver takes a line.
inline const std::wstring CONSOLE_COMMAND_NOT_FOUND = L"Befehl nicht gefunden!";

// A command name, its minimum argument count and its help text, by
// convention the command with its argument names, a semicolon and a
// description ("SPL_reload Name; lädt das Objekt erneut"). Listeners
// connected to the command are called with it and the line each time it runs.
class ConsoleCommand : public sigslot::signal2<ConsoleCommand&, TypedConsoleCommand&> {
public:
    ConsoleCommand(const std::wstring& name, int32_t minArgs, const std::wstring& help);
    ~ConsoleCommand();
    ConsoleCommand(const ConsoleCommand&) = delete;
    ConsoleCommand& operator=(const ConsoleCommand&) = delete;

    // Compares with A-Z folded to a-z, nothing else.
    bool isName(const std::wstring& name) const;

    const std::wstring& getName() const { return name_; }
    const std::wstring& getLowerName() const { return lowerName_; }
    int32_t getMinArgs() const { return minArgs_; }
    const std::wstring& getHelp() const { return help_; }

private:
    std::wstring name_;
    std::wstring lowerName_;
    int32_t minArgs_;
    std::wstring help_;
};

class ConsoleCommandReceiver : public sigslot::has_slots<sigslot::single_threaded> {
public:
    // Connects to the registry: receivers are asked in construction order.
    ConsoleCommandReceiver();
    ~ConsoleCommandReceiver() override;
    ConsoleCommandReceiver(const ConsoleCommandReceiver&) = delete;
    ConsoleCommandReceiver& operator=(const ConsoleCommandReceiver&) = delete;

    // Registers the command under its lower-cased name and takes ownership.
    // When a command of that name exists, the new one is deleted and the
    // registered one stays. Returns the registered command.
    ConsoleCommand* addCommand(std::unique_ptr<ConsoleCommand> command);
    ConsoleCommand* addCommand(const std::wstring& name, int32_t minArgs, const std::wstring& help);

    // By name, A-Z compared without case; null when not registered.
    ConsoleCommand* findCommand(const std::wstring& name) const;
    // Keyed by lower-cased name; completion visits them in this order.
    const std::map<std::wstring, std::unique_ptr<ConsoleCommand>>& getCommands() const { return commands_; }

    // Runs a command of this receiver whose line has enough arguments; the
    // answer goes into the line's result.
    virtual void handleCommand(ConsoleCommand& command, TypedConsoleCommand& line);
    // Adds argument candidates for a line that names a command of this
    // receiver in full and has arguments.
    virtual void completeCommand(const TypedConsoleCommand& line, std::vector<std::wstring>& candidates);

    // Slots of the registry's signals.
    void onExecute(TypedConsoleCommand& line, bool& handled);
    void onComplete(const TypedConsoleCommand& line, std::vector<std::wstring>& completions);

private:
    std::map<std::wstring, std::unique_ptr<ConsoleCommand>> commands_;
};

class ConsoleCommandRegistry {
public:
    sigslot::signal2<TypedConsoleCommand&, bool&> executeSignal;
    sigslot::signal2<const TypedConsoleCommand&, std::vector<std::wstring>&> completionSignal;

    // Offers the line to every receiver; each one that registered the name
    // runs it (or answers the help text when arguments are missing).
    void execute(TypedConsoleCommand& line);
    // What the console does with an entered line: the result starts as
    // "Befehl nicht gefunden!" and stays so when no receiver takes the line.
    void run(TypedConsoleCommand& line);
    // Every receiver appends its candidates for the partly typed line.
    void complete(const TypedConsoleCommand& line, std::vector<std::wstring>& completions);

    // Drops every connection so that a test starts without receivers left
    // behind by another.
    static void resetForTests();
};

// The process-wide registry, created on first use.
ConsoleCommandRegistry& getConsoleCommandRegistry();

}  // namespace Orvo
