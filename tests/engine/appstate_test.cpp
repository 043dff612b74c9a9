// Opening web pages: only http and https addresses, kept for the dumps; everything else is
// refused with one error line. No test ever starts the desktop's opener.

#include <gtest/gtest.h>

#include "engine/facilities.h"

namespace {

TEST(OpenUrl, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.hoofshot.game", true},
        {"http://example.org/", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"https://", false},  // nothing after the scheme
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"--help", false},  // would read as an option of the opener
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--new-window", false},
        {"", false},
    };
    for (const auto& c : cases) {
        engine::LogSink log(nullptr);
        engine::Clock clock(1);
        engine::AppState app(log, clock);
        app.open_url(c.url);
        const auto opened = app.take_opened();
        const auto lines = log.take_recent();
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.url;
        ASSERT_EQ(lines.size(), c.opened ? 0u : 1u) << c.url;
        if (!c.opened) {
            EXPECT_TRUE(lines[0].error);
            EXPECT_EQ(lines[0].text.find('\n'), std::string::npos)
                << "the log line shows the address on one line";
        }
    }
    std::string with_nul = "https://example.org/";
    with_nul += '\0';
    with_nul += "x";
    EXPECT_FALSE(engine::AppState::is_web_address(with_nul));
}

}  // namespace
