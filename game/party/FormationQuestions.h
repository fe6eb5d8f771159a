// What the formation screen's files share of its questions and notices:
// the tag each yes/no question carries, by which its answer knows what was
// asked, the texts more than one file shows, and how long a notice stays.
#pragma once

#include <cstdint>

// Question tags.
inline constexpr int kSellHeldItemTag = 501;
inline constexpr int kSellMarkedTag = 502;
inline constexpr int kDischargeTag = 503;
inline constexpr int kClassChangeTag = 504;

// "Your bag is full!"
inline constexpr std::int32_t kInventoryFullText = 21340;
// "Sell for %d gold?"
inline constexpr std::int32_t kSellQuestionText = 30112;
// "Ether -%d": a skill's cost on its card.
inline constexpr std::int32_t kEtherCostText = 21392;

// Seconds a notice of the screen stays.
inline constexpr float kNoticeSeconds = 1.0f;
