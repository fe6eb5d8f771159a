/*
 * Feeds raw header lines to HttpReplyHeader one at a time and checks how it classes each line, the
 * text and status it builds, and the errors it reports. The object keeps its state between calls,
 * so the order of lines matters: a status line opens a reply, fields follow, and an empty line
 * ends the head. A later status line starts a new reply in place of the old one, but after a
 * malformed line nothing is accepted any more.
 */
#include "ember/network/HttpReplyHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ember::network {
namespace {

using Line = HttpReplyHeader::Line;

TEST(HttpReplyHeaderTest, ReadsStatusAndFieldsIntoTheHeaderText)
{
    HttpReplyHeader header;
    // The server's own wording is dropped: the header text below has "Not Found", the standard
    // text for 404.
    EXPECT_EQ(header.addLine("HTTP/1.1 404 Whatever The Server Says\r\n"), Line::STATUS);
    EXPECT_EQ(header.addLine("Content-Type:text/html\r\n"), Line::FIELD);
    // The line is split at its first colon. Blanks around the value are cut off, while the colon
    // inside it stays.
    EXPECT_EQ(header.addLine("X-Padded: \t a value: with colon \t\r\n"), Line::FIELD);
    // A bare newline ends a line as well as CR LF does, and an empty value is allowed.
    EXPECT_EQ(header.addLine("X-Empty:\n"), Line::FIELD);
    EXPECT_FALSE(header.isComplete());
    EXPECT_EQ(header.addLine("\r\n"), Line::END);
    EXPECT_TRUE(header.isComplete());
    // Trailers of a chunked body come after the head and are not kept.
    EXPECT_EQ(header.addLine("X-Trailer: 1\r\n"), Line::TRAILER);

    EXPECT_EQ(header.getStatusCode(), 404);
    EXPECT_EQ(header.headerText(),
              "HTTP/1.1 404 Not Found\nContent-Type: text/html\nX-Padded: a value: with colon\nX-Empty: ");
    EXPECT_FALSE(header.isMalformed());
}

TEST(HttpReplyHeaderTest, ALaterReplyReplacesTheEarlierOne)
{
    HttpReplyHeader header;
    for (const char* line : {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 302 Found\r\n", "Location: /x\r\n", "\r\n"})
        header.addLine(line);
    // A status line may lack its wording, as in HTTP/2. The text built from it still begins with
    // "HTTP/1.1 200 OK".
    EXPECT_EQ(header.addLine("HTTP/2 200 \r\n"), Line::STATUS);
    header.addLine("Server: two\r\n");
    header.addLine("\r\n");
    EXPECT_EQ(header.headerText(), "HTTP/1.1 200 OK\nServer: two");
}

TEST(HttpReplyHeaderTest, StatusTexts)
{
    // Codes without a text of their own take the name of their class: 299 gives "Success" and 450
    // gives "Client Error".
    const std::pair<int64_t, const char*> cases[] = {
        {200, "OK"}, {204, "No Content"}, {301, "Moved Permanently"}, {404, "Not Found"},
        {503, "Service Unavailable"}, {299, "Success"}, {199, "Informational"}, {450, "Client Error"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(HttpReplyHeader::statusText(code), text) << code;
}

TEST(HttpReplyHeaderTest, RefusesWhatBreaksTheGrammar)
{
    struct Case
    {
        std::vector<std::string> lines;
        const char* error;
    };
    const std::string status = "HTTP/1.1 200 OK\r\n";
    // Where a case has several lines, the last one is at fault. The length of 10 keeps the bytes
    // after the NUL in its string, and the X-Big line exceeds the size limit by its value and name
    // together.
    const Case cases[] = {
        {{"Content-Length: 1\r\n"}, "does not begin with a status line"},
        {{"HTTP/1.1 20 OK\r\n"}, "malformed status line"},
        {{"HTTP/1.1 2000\r\n"}, "malformed status line"},
        {{"HTTP/x 200 OK\r\n"}, "malformed status line"},
        {{"HTTP/1.1\r\n"}, "malformed status line"},
        {{"HTTP/1.1 099 Low\r\n"}, "out of range"},
        {{"HTTP/1.1 600 High\r\n"}, "out of range"},
        {{"HTTP/1.1 200 O\x01K\r\n"}, "control character"},
        {{status, "no colon\r\n"}, "without a colon"},
        {{status, ": no name\r\n"}, "malformed header name"},
        {{status, "Bad Name: x\r\n"}, "malformed header name"},
        {{status, "X-A: one\r\n", " folded\r\n"}, "folded"},
        {{status, std::string("X-A: a\0b\r\n", 10)}, "control character"},
        {{status, "X-A: a\rb\r\n"}, "control character"},
        {{status, "Content-Length: 12a\r\n"}, "malformed Content-Length"},
        {{status, "Content-Length: 2\r\n", "content-length: 3\r\n"}, "conflicting Content-Length"},
        {{status, "X-Big: " + std::string(HttpReplyHeader::kMaxHeadSize, 'x') + "\r\n"}, "larger than"},
    };
    for (const Case& c : cases) {
        HttpReplyHeader header;
        Line last = Line::STATUS;
        for (const std::string& line : c.lines) last = header.addLine(line);
        EXPECT_EQ(last, Line::MALFORMED) << c.error;
        EXPECT_NE(header.error().find(c.error), std::string::npos) << header.error();
        // Once malformed, always malformed.
        EXPECT_EQ(header.addLine("HTTP/1.1 200 OK\r\n"), Line::MALFORMED);
        // Fields read before the fault are dropped too, so a broken reply leaves nothing half read
        // behind.
        EXPECT_TRUE(header.getFields().empty());
    }
}

TEST(HttpReplyHeaderTest, RepeatedEqualLengthsAndManySmallRepliesAreFine)
{
    HttpReplyHeader header;
    header.addLine("HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(header.addLine("Content-Length: 2\r\n"), Line::FIELD);
    // Repeating the same length is harmless; only differing values, such as 2 and then 3, are
    // refused as conflicting.
    EXPECT_EQ(header.addLine("Content-Length: 2\r\n"), Line::FIELD);
    // The size limit counts each reply on its own.
    const std::string field = "X-Pad: " + std::string(1000, 'p') + "\r\n";
    // Each reply takes about 1 KB, all 300 together about 300 KB. No empty line comes between
    // them: the next status line alone starts a new reply and its count.
    for (int reply = 0; reply < 300; ++reply) {
        ASSERT_EQ(header.addLine("HTTP/1.1 100 Continue\r\n"), Line::STATUS);
        ASSERT_EQ(header.addLine(field), Line::FIELD);
    }
}

} // namespace
} // namespace ember::network
