// A client socket driven byte by byte, as a hostile or slow client would
// drive it: bound to a chosen loopback address, sending whatever it is
// given, reading whatever comes back.
#pragma once

#include <chrono>
#include <string>

namespace ranking::server::test {

class RawConnection
{
public:
    // Connects to 127.0.0.1:port from `fromAddress` (any 127.x.y.z).
    RawConnection(int port, const std::string& fromAddress = "127.0.0.1");
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the peer no longer takes bytes.
    bool send(const std::string& bytes);
    // Reads until the peer closes, `until` appears in what was read, or the
    // deadline passes; everything read so far.
    const std::string& readUntil(const std::string& until,
                                 std::chrono::milliseconds deadline = std::chrono::seconds(20));
    // Waits until the peer has closed the connection (true) or the deadline
    // passes (false); what arrived before is kept.
    bool waitForClose(std::chrono::milliseconds deadline = std::chrono::seconds(20));
    const std::string& received() const { return received_; }
    // The status code of the first reply read, 0 when none.
    int status() const;

private:
    // Reads what is there within `wait`; false once the peer has closed.
    bool readSome(std::chrono::milliseconds wait);

    int fd_ = -1;
    bool closed_ = false;
    std::string received_;
};

} // namespace ranking::server::test
