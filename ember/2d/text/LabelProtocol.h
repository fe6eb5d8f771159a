// What every text node answers: its text, as UTF-8.
#pragma once

#include <string>

namespace ember {

class LabelProtocol
{
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace ember
