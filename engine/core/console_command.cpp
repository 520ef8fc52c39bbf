/*
 * Routes typed console lines to the objects that own the commands. Each receiver connects itself
 * to the process-wide registry when constructed; the registry then emits a line to the connected
 * receivers, and each looks the lower-cased name up in its own map. Execution and completion
 * travel over separate signals, and answers come back through the line's result or the completion
 * list.
 */
#include "engine/core/console_command.h"

#include "platform/os/text.h"
#include "platform/os/test_reset.h"

namespace Orvo {

using platform::os::asciiToLower;

ConsoleCommand::ConsoleCommand(const std::wstring& name, int32_t minArgs, const std::wstring& help)
    : name_(name), lowerName_(asciiToLower(name)), minArgs_(minArgs), help_(help) {}

ConsoleCommand::~ConsoleCommand() { disconnect_all(); }

bool ConsoleCommand::isName(const std::wstring& name) const { return asciiToLower(name) == lowerName_; }

ConsoleCommandReceiver::ConsoleCommandReceiver() {
    ConsoleCommandRegistry& registry = getConsoleCommandRegistry();
    registry.executeSignal.connect(this, &ConsoleCommandReceiver::onExecute);
    registry.completionSignal.connect(this, &ConsoleCommandReceiver::onComplete);
}

ConsoleCommandReceiver::~ConsoleCommandReceiver() {
    commands_.clear();
    disconnect_all();
}

// try_emplace first makes an empty slot, which is filled at once, so the map never holds a null
// command and onExecute can dereference without a check.
ConsoleCommand* ConsoleCommandReceiver::addCommand(std::unique_ptr<ConsoleCommand> command) {
    if (!command) return nullptr;
    auto [it, inserted] = commands_.try_emplace(command->getLowerName());
    if (inserted) it->second = std::move(command);
    return it->second.get();
}

ConsoleCommand* ConsoleCommandReceiver::addCommand(const std::wstring& name, int32_t minArgs,
                                                   const std::wstring& help) {
    return addCommand(std::make_unique<ConsoleCommand>(name, minArgs, help));
}

ConsoleCommand* ConsoleCommandReceiver::findCommand(const std::wstring& name) const {
    auto it = commands_.find(asciiToLower(name));
    return it != commands_.end() ? it->second.get() : nullptr;
}

void ConsoleCommandReceiver::handleCommand(ConsoleCommand&, TypedConsoleCommand&) {}

void ConsoleCommandReceiver::completeCommand(const TypedConsoleCommand&, std::vector<std::wstring>&) {}

void ConsoleCommandReceiver::onExecute(TypedConsoleCommand& line, bool& handled) {
    auto it = commands_.find(line.getLowerName());
    if (it == commands_.end()) return;
    // Set even when arguments are missing, because the help text also counts as an answer.
    handled = true;
    ConsoleCommand& command = *it->second;
    // With a minimum of 1, a line without arguments gets the help text; surplus arguments are let
    // through.
    if (line.getArgCount() >= command.getMinArgs()) {
        command.emit(command, line);
        handleCommand(command, line);
    } else {
        line.setResult(command.getHelp());
    }
}

void ConsoleCommandReceiver::onComplete(const TypedConsoleCommand& line, std::vector<std::wstring>& completions) {
    const std::wstring& typed = line.getLowerName();
    for (const auto& [lowerName, command] : commands_) {
        // A typed "spl" matches "spl_reload"; an empty name matches every command.
        if (lowerName.compare(0, typed.size(), typed) != 0) continue;
        const bool exact = lowerName.size() == typed.size();
        // Once arguments follow, the name can no longer grow, so mere prefixes drop out.
        if (line.getArgCount() > 0 && !exact) continue;
        if (!exact) {
            completions.push_back(command->getName());
            continue;
        }
        std::vector<std::wstring> candidates;
        completeCommand(line, candidates);
        // The command name is put in front so that each completion is a whole line.
        for (const std::wstring& candidate : candidates) completions.push_back(command->getName() + L" " + candidate);
    }
}

void ConsoleCommandRegistry::execute(TypedConsoleCommand& line) {
    bool handled = false;
    executeSignal.emit(line, handled);
}

void ConsoleCommandRegistry::run(TypedConsoleCommand& line) {
    // Must precede execute, or it would overwrite the receivers' answers.
    line.setResult(CONSOLE_COMMAND_NOT_FOUND);
    execute(line);
}

void ConsoleCommandRegistry::complete(const TypedConsoleCommand& line, std::vector<std::wstring>& completions) {
    completionSignal.emit(line, completions);
}

// Receivers that still exist are not reconnected; only ones constructed afterwards get lines.
void ConsoleCommandRegistry::resetForTests() {
    ConsoleCommandRegistry& registry = getConsoleCommandRegistry();
    registry.executeSignal.disconnect_all();
    registry.completionSignal.disconnect_all();
}

// Receiver constructors call this, so the registry is complete before any static receiver is and
// outlives it at exit.
ConsoleCommandRegistry& getConsoleCommandRegistry() {
    static ConsoleCommandRegistry registry;
    return registry;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, Orvo::ConsoleCommandRegistry::resetForTests)
