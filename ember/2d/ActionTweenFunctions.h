#pragma once

namespace ember {
namespace tweenfunc {

// Easing curves: progress t in 0..1 to eased progress; 0 and 1 are fixed
// points for any positive rate. Rates are not validated.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float quintEaseOut(float t);

} // namespace tweenfunc
} // namespace ember
