#pragma once
// Collects what the logger writes while the object lives (it stands in as
// the logger's console).
#include <string>
#include <string_view>

#include "engine/core/logger.h"

namespace Orvo::test {

class LogCapture : public Orvo::LogConsole {
public:
    LogCapture() { Orvo::MyLogger_buff::getInstance().setConsole(this); }
    ~LogCapture() override { Orvo::MyLogger_buff::getInstance().setConsole(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void setTextAttribute(uint16_t) override {}
    void write(std::wstring_view written) override { text_ += written; }
    void show(bool) override {}

    // Everything written so far.
    const std::wstring& text() {
        Orvo::MyLogger_buff::getInstance().pubsync();
        return text_;
    }
    bool contains(std::wstring_view part) { return text().find(part) != std::wstring::npos; }

private:
    std::wstring text_;
};

}  // namespace Orvo::test
