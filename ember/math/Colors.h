/*
 * Defines colours as three bytes, four bytes or four floats, with conversions between them and a
 * named set for each. Conversions that drop alpha or precision are explicit; widening a Color3B
 * takes an alpha argument. Comparison within one type is memberwise, while Color4B and Color4F
 * each compare with the other by their own rule, so swapping the operands can change the answer.
 * The conversions from float channels and the mixed comparisons have their bodies in Colors.cpp.
 */
#pragma once

#include <cstdint>

namespace ember {

// Color3B names both types before they are defined, which reference parameters allow; the
// constructor bodies need the complete types and so cannot stand inside Color3B.
struct Color4B;
struct Color4F;

// Bytes 0..255 per channel (the GL unsigned-byte layout).
struct Color3B
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t rr, std::uint8_t gg, std::uint8_t bb) : r(rr), g(gg), b(bb) {}
    // Drops the alpha.
    explicit Color3B(const Color4B& color);
    // Each channel times 255, truncated toward zero; out-of-range channels saturate.
    explicit Color3B(const Color4F& color);

    constexpr bool operator==(const Color3B&) const = default;

    // The type is still incomplete inside its own body, so the constants are only declared here
    // and get their values after all three structs.
    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

// Four bytes in r, g, b, a order. A default-constructed value is fully transparent, unlike BLACK,
// whose alpha is 255.
struct Color4B
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t rr, std::uint8_t gg, std::uint8_t bb, std::uint8_t aa)
        : r(rr), g(gg), b(bb), a(aa) {}
    constexpr Color4B(const Color3B& color, std::uint8_t alpha) : r(color.r), g(color.g), b(color.b), a(alpha) {}
    // Scales and clamps as Color3B does, alpha included: 0.5 gives 127, 1.5 gives 255 and a
    // negative channel gives 0.
    explicit Color4B(const Color4F& color);

    constexpr bool operator==(const Color4B&) const = default;
    // Each byte equals the float channel times 255, truncated.
    bool operator==(const Color4F& color) const;
    // Negates the truncating comparison, not the exact one that Color4F uses.
    bool operator!=(const Color4F& color) const { return !(*this == color); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// 0..1 per channel; values outside are stored unchanged.
struct Color4F
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // The division by 255.0f is the one Color4F's comparison with Color4B uses, so these channels
    // match their source bytes exactly. Alpha is stored as given and must already be on the float
    // scale.
    constexpr Color4F(const Color3B& color, float alpha)
        : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(alpha) {}

    constexpr bool operator==(const Color4F&) const = default;
    // Each float channel exactly equals the byte divided by 255.
    bool operator==(const Color4B& color) const;
    bool operator!=(const Color4B& color) const { return !(*this == color); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

// The byte and float sets are written independently: byte orange has green
// 127, float orange 0.5; byte gray 166 is not exactly float gray 0.65.
constexpr Color3B Color3B::WHITE{255, 255, 255};
constexpr Color3B Color3B::YELLOW{255, 255, 0};
constexpr Color3B Color3B::GREEN{0, 255, 0};
constexpr Color3B Color3B::BLUE{0, 0, 255};
constexpr Color3B Color3B::RED{255, 0, 0};
constexpr Color3B Color3B::MAGENTA{255, 0, 255};
constexpr Color3B Color3B::BLACK{0, 0, 0};
constexpr Color3B Color3B::ORANGE{255, 127, 0};
constexpr Color3B Color3B::GRAY{166, 166, 166};

constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
constexpr Color4B Color4B::RED{255, 0, 0, 255};
constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
// Converting the float GRAY to bytes gives 165 (0.65 times 255 is 165.75, truncated), so it does
// not reproduce this value; the float ORANGE does give 127.
constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

} // namespace ember
