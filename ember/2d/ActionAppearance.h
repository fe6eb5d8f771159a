#pragma once

#include <cstdint>

#include "ember/2d/ActionInterval.h"
#include "ember/math/Colors.h"

namespace ember {

// Fades the node's opacity from its value at the start to `opacity`.
class FadeTo : public ActionInterval
{
public:
    static FadeTo* create(float duration, std::uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, std::uint8_t opacity);

protected:
    FadeTo() = default;
    friend class FadeIn;
    friend class FadeOut;

    std::uint8_t _toOpacity = 0;
    std::uint8_t _fromOpacity = 0;
};

// Fades to 255, or, when made as the reverse of a FadeOut, back to the
// opacity that FadeOut started from.
class FadeIn : public FadeTo
{
public:
    static FadeIn* create(float duration);

    ~FadeIn() override;

    FadeIn* clone() const override;
    // A FadeOut linked to this action.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    // Holds a reference, so the link stays valid however long this lives.
    void setReverseAction(FadeTo* action);

protected:
    FadeIn() = default;

    FadeTo* _reverseAction = nullptr;
};

// Fades to 0, or, when made as the reverse of a FadeIn, back to the opacity
// that FadeIn started from.
class FadeOut : public FadeTo
{
public:
    static FadeOut* create(float duration);

    ~FadeOut() override;

    FadeOut* clone() const override;
    // A FadeIn linked to this action.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    void setReverseAction(FadeTo* action);

protected:
    FadeOut() = default;

    FadeTo* _reverseAction = nullptr;
};

// Tints the node's colour from its value at the start to the given colour.
class TintTo : public ActionInterval
{
public:
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    bool initWithDuration(float duration, const Color3B& color);

protected:
    TintTo() = default;

    Color3B _to;
    Color3B _from;
};

} // namespace ember
