// How long the shell's screens stay and how long their transitions take,
// in seconds.
#pragma once

inline constexpr float kLogoSeconds = 1.0f;
inline constexpr float kLogoFadeSeconds = 0.5f;
inline constexpr float kSplashSeconds = 1.0f;
inline constexpr float kSplashFadeSeconds = 0.5f;
inline constexpr float kLoadingSeconds = 1.5f;
inline constexpr float kLoadingFadeSeconds = 0.5f;
inline constexpr float kStoryFadeSeconds = 0.5f;
inline constexpr float kCreditsFadeSeconds = 0.3f;
