// Char codes for faces whose only character map is GB2312: each UTF-16
// character converted on its own through iconv (GBK), so that a character
// without a code cannot shift the codes of the ones after it.
#pragma once

namespace ember {

class GB2312Codes
{
public:
    GB2312Codes() = default;
    ~GB2312Codes();
    GB2312Codes(const GB2312Codes&) = delete;
    GB2312Codes& operator=(const GB2312Codes&) = delete;

    // Below 256 the character itself; else the big-endian byte pair, or 0
    // when it has no code (or the conversion is missing, logged once).
    unsigned int code(char16_t letter);

private:
    void* _iconv = nullptr; // opened on first use
    bool _failed = false;
};

} // namespace ember
